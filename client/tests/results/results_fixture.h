#pragma once
// A fresh application state for the result handler, the replies it is fed, and what it showed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/messages.h"
#include "state/state.h"
#include "ui_components/toast.h"

namespace quarndesk::state::testing {

inline const std::string kBoom = "HTTP 500: boom";

// An error reply of any kind.
inline base::Err boom() { return base::Err(kBoom); }

// The toasts on screen as "ok: text" / "error: text", oldest first.
inline std::vector<std::string> toasts_of(const AppState& s) {
  std::vector<std::string> out;
  for (const auto& t : s.toasts.toasts) {
    const char* kind = t.kind == ui_components::ToastKind::Success ? "ok: "
                       : t.kind == ui_components::ToastKind::Error ? "error: "
                                                                    : "info: ";
    out.push_back(kind + t.text);
  }
  return out;
}

// "empty", "loaded" or the error text of a slot.
template <class T>
std::string slot_of(const Loadable<T>& slot) {
  if (slot.is_empty()) return "empty";
  if (slot.is_loaded()) return "loaded";
  return *slot.error();
}

inline void open_detail(AppState& s, const std::string& name) {
  s.strategies.selected = name;
  StrategyDetail d;
  d.name = name;
  s.strategies.detail = std::move(d);
}

}  // namespace quarndesk::state::testing
