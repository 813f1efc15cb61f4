#include "ui_components/toast.h"

#include <algorithm>

namespace ui_components::toast {

void push(Toasts& toasts, ToastKind kind, std::string text) {
  toasts.next_id += 1;
  toasts.toasts.push_back(Toast{std::move(text), std::nullopt, toasts.next_id, kind});
  if (toasts.toasts.size() > kMaxToasts) toasts.toasts.erase(toasts.toasts.begin());
}

void push_str(Toasts& toasts, ToastKind kind, std::string_view text) {
  push(toasts, kind, std::string(text));
}

void tick(Toasts& toasts, float now) {
  for (Toast& t : toasts.toasts) {
    if (!t.deadline) t.deadline = now + kToastSeconds;
  }
  std::erase_if(toasts.toasts, [now](const Toast& t) { return now >= *t.deadline; });
}

void dismiss(Toasts& toasts, uint64_t id) {
  std::erase_if(toasts.toasts, [id](const Toast& t) { return t.id == id; });
}

}  // namespace ui_components::toast
