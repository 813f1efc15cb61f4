#include "ui_components/suggest.h"

#include <algorithm>

namespace ui_components::table {

size_t suggest_highlighted(const SuggestState& state, size_t count) {
  return count == 0 ? 0 : std::min(state.selected, count - 1);
}

bool suggest_active(const SuggestState& state, size_t count) { return count > 0 && state.open && !state.dismissed; }

std::optional<SuggestMsg> suggest_key(const SuggestState& state, size_t count, SuggestKey key) {
  const size_t h = suggest_highlighted(state, count);
  if (!suggest_active(state, count)) {
    if (key == SuggestKey::Enter) return suggest::Submit{};
    return std::nullopt;
  }
  switch (key) {
    case SuggestKey::Enter:
    case SuggestKey::Tab: return suggest::Pick{h};
    case SuggestKey::Escape: return suggest::Close{};
    case SuggestKey::Up: return suggest::Move{h == 0 ? 0 : h - 1};
    case SuggestKey::Down: return suggest::Move{std::min(h + 1, count - 1)};
    case SuggestKey::Other: break;
  }
  return std::nullopt;
}

float suggest_popup_width(std::span<const Completion> items) {
  return static_cast<float>(std::max<size_t>(longest_label(items), 12) + 6);
}

SuggestOutcome suggest_update(SuggestState& state, const SuggestMsg& msg, size_t count) {
  SuggestOutcome out;
  if (const auto* m = std::get_if<suggest::Edited>(&msg)) {
    state.selected = 0;
    state.open = true;
    state.dismissed = false;
    out.edited = m->text;
  } else if (const auto* mv = std::get_if<suggest::Move>(&msg)) {
    state.selected = mv->index;
  } else if (const auto* p = std::get_if<suggest::Pick>(&msg)) {
    state.open = false;
    if (p->index < count) out.picked = p->index;
  } else if (std::holds_alternative<suggest::Close>(msg)) {
    state.dismissed = true;
  } else if (std::holds_alternative<suggest::Submit>(msg)) {
    state.open = false;
    out.submitted = true;
  }  // Hovered: nothing
  return out;
}

}  // namespace ui_components::table
