/*
 * Turns key presses in a suggest input into messages and applies those messages to the state.
 * ListKeys takes a snapshot of the list's length, highlight and visibility and decides what a key
 * does; suggest_key phrases that as a message, which changes nothing until suggest_update gets it.
 * The highlight and visibility queries go through the same snapshot, so what they report agrees
 * with what the keys act on.
 */
#include "ui_components/suggest.h"

#include <algorithm>

namespace ui_components::table {

SuggestKey suggest_key_of(gfx::window::NamedKey k) {
  using gfx::window::NamedKey;
  switch (k) {
    case NamedKey::Enter: return SuggestKey::Enter;
    case NamedKey::Tab: return SuggestKey::Tab;
    case NamedKey::Escape: return SuggestKey::Escape;
    case NamedKey::Up: return SuggestKey::Up;
    case NamedKey::Down: return SuggestKey::Down;
    default: return SuggestKey::Other;
  }
}

ListKeys ListKeys::capture(size_t n, size_t current, bool open, bool dismissed) {
  ListKeys k;
  k.n = n;
  k.last = n == 0 ? 0 : n - 1;
  // The stored index may come from a longer list: 7 with three items left becomes 2, and an empty
  // list gives 0.
  k.selected = std::min(current, k.last);
  k.shown = n > 0 && open && !dismissed;
  return k;
}

std::optional<ListKeys::Outcome> ListKeys::on(SuggestKey key) const {
  if (!shown) {
    // Without a visible list Enter accepts the text as typed; other keys yield nothing.
    if (key == SuggestKey::Enter) return Outcome{Act::Accept, 0};
    return std::nullopt;
  }
  switch (key) {
    case SuggestKey::Enter:
    case SuggestKey::Tab: return Outcome{Act::Take, selected};
    case SuggestKey::Escape: return Outcome{Act::Close, 0};
    case SuggestKey::Up: return Outcome{Act::Move, selected == 0 ? 0 : selected - 1};
    case SuggestKey::Down: return Outcome{Act::Move, std::min(selected + 1, last)};
    case SuggestKey::Other: break;
  }
  return std::nullopt;
}

size_t suggest_highlighted(const SuggestState& state, size_t count) {
  return ListKeys::capture(count, state.selected, state.open, state.dismissed).selected;
}

bool suggest_active(const SuggestState& state, size_t count) {
  return ListKeys::capture(count, state.selected, state.open, state.dismissed).shown;
}

std::optional<SuggestMsg> suggest_key(const SuggestState& state, size_t count, SuggestKey key) {
  const auto out = ListKeys::capture(count, state.selected, state.open, state.dismissed).on(key);
  if (!out) return std::nullopt;
  switch (out->act) {
    case ListKeys::Act::Move: return suggest::Move{out->index};
    case ListKeys::Act::Take: return suggest::Pick{out->index};
    case ListKeys::Act::Close: return suggest::Close{};
    case ListKeys::Act::Accept: return suggest::Submit{};
  }
  return std::nullopt;
}

float suggest_popup_width(std::span<const Completion> items) {
  // Short labels still get a width of 18; a longest label of 20 gives 26.
  return static_cast<float>(std::max<size_t>(longest_label(items), 12) + 6);
}

SuggestOutcome suggest_update(SuggestState& state, const SuggestMsg& msg, size_t count) {
  SuggestOutcome out;
  if (const auto* m = std::get_if<suggest::Edited>(&msg)) {
    // Typing starts over at the first item and lifts an earlier Close, which would otherwise keep
    // the list hidden.
    state.selected = 0;
    state.open = true;
    state.dismissed = false;
    out.edited = m->text;
  } else if (const auto* mv = std::get_if<suggest::Move>(&msg)) {
    state.selected = mv->index;
  } else if (const auto* p = std::get_if<suggest::Pick>(&msg)) {
    state.open = false;
    // The count may have changed since the message was made, so an index past the end closes the
    // list without a pick.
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
