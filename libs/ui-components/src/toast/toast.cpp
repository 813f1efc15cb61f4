#include "ui_components/toast.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace ui_components::toast {

namespace {

// The byte count a toast keeps of the text: kMaxToastBytes, or less where the text's
// kMaxToastLines-th line ends first.
size_t kept_bytes(std::string_view text) {
  size_t lines = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos && at < kMaxToastBytes; at = text.find('\n', at + 1)) {
    if (++lines == kMaxToastLines) return at;
  }
  return kMaxToastBytes;
}

}  // namespace

std::string kept_text(std::string_view text, size_t cut_from) {
  const size_t keep = kept_bytes(text);
  if (text.size() <= keep) return std::string(text);
  // A text cut where it arrived (an error body of megabytes) already names its whole size: its
  // head is cut shorter and keeps that mark, so the toast does not name the cut text's size.
  if (cut_from != 0) {
    const std::string mark = base::cut_mark(cut_from);
    if (text.ends_with(mark)) {
      const std::string_view head = text.substr(0, text.size() - mark.size());
      std::string kept(base::trim_white_space_end(base::utf8_cut(head, kept_bytes(head))));
      kept += mark;
      return kept;
    }
  }
  return base::cut_text(text, keep);
}

namespace {

void append(Toasts& toasts, ToastKind kind, std::string kept) {
  toasts.next_id += 1;
  toasts.toasts.push_back(Toast{std::move(kept), std::nullopt, toasts.next_id, kind});
  if (toasts.toasts.size() > kMaxToasts) toasts.toasts.erase(toasts.toasts.begin());
}

}  // namespace

void push(Toasts& toasts, ToastKind kind, std::string text, size_t cut_from) {
  if (kept_bytes(text) < text.size()) text = kept_text(text, cut_from);  // else the text is kept as it is
  append(toasts, kind, std::move(text));
}

void push_str(Toasts& toasts, ToastKind kind, std::string_view text, size_t cut_from) {
  append(toasts, kind, kept_text(text, cut_from));
}

void push(Toasts& toasts, ToastKind kind, std::string_view head, std::string_view tail) {
  // What is kept is decided within the first kMaxToastBytes bytes and the character that
  // straddles them, so a few bytes past it are all that need joining.
  const size_t whole = head.size() + tail.size();
  std::string joined(head.substr(0, kMaxToastBytes + 4));
  joined.append(tail.substr(0, kMaxToastBytes + 4 - joined.size()));
  if (joined.size() == whole) {
    push(toasts, kind, std::move(joined));
    return;
  }
  std::string kept(base::trim_white_space_end(base::utf8_cut(joined, kept_bytes(joined))));
  kept += base::cut_mark(whole);
  append(toasts, kind, std::move(kept));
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
