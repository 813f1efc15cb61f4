#pragma once
// The suggest box: a text input with a completion popup. The owner keeps a SuggestState,
// passes the items each frame, receives SuggestMsg values and decides what they do; the box
// itself only reads the state.
//
//   ListKeys                           what a named key does to a completion list, from the
//                                      values captured when the view is built; the data table's
//                                      filter and the suggest box both follow it
//   suggest_key_of(k)                  the SuggestKey of a named key
//   suggest_highlighted(state, count)  min(selected, count - 1); 0 without items
//   suggest_active(state, count)       items exist, the owner wants the popup open, and the
//                                      user has not dismissed it
//   suggest_key(state, count, key)     the message a named key raises in the input this frame
//   suggest_popup_width(items)         max(L, 12) + 6, L the longest label in characters
//   suggest_update(state, msg, count)  a common owner policy (edits reopen the popup, Move
//                                      highlights, Close dismisses, Pick and Submit end it);
//                                      owners with other rules apply the messages themselves

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "gfx/input.h"
#include "ui_components/table.h"

namespace ui_components::table {

struct SuggestState {
  size_t selected = 0;     // the highlighted item (clamped to the list when read)
  bool open = false;       // the owner wants the popup shown
  bool dismissed = false;  // the user closed the popup
  bool operator==(const SuggestState&) const = default;
};

namespace suggest {
struct Edited { std::string text; bool operator==(const Edited&) const = default; };
struct Hovered { bool inside = false; bool operator==(const Hovered&) const = default; };
struct Move { size_t index = 0; bool operator==(const Move&) const = default; };
struct Pick { size_t index = 0; bool operator==(const Pick&) const = default; };
struct Close { bool operator==(const Close&) const = default; };
struct Submit { bool operator==(const Submit&) const = default; };
}  // namespace suggest

using SuggestMsg =
    std::variant<suggest::Edited, suggest::Hovered, suggest::Move, suggest::Pick, suggest::Close, suggest::Submit>;

// The named keys the input reacts to; every other named key is Other (character input goes to
// the text and never reaches here).
enum class SuggestKey : uint8_t { Enter, Tab, Escape, Up, Down, Other };
SuggestKey suggest_key_of(gfx::window::NamedKey k);

// A completion list's keys. n completions; last = n - 1 (0 without any); selected = the
// highlight, at most last; shown = completions exist, the list is open and not dismissed.
struct ListKeys {
  size_t n = 0;
  size_t last = 0;
  size_t selected = 0;
  bool shown = false;
  static ListKeys capture(size_t n, size_t current, bool open, bool dismissed);

  enum class Act : uint8_t { Move, Take, Close, Accept };
  struct Outcome {
    Act act = Act::Accept;
    size_t index = 0;  // Move: the new highlight; Take: the chosen completion
    bool operator==(const Outcome&) const = default;
  };
  // List not shown: Enter accepts the typed text, every other key does nothing. Shown: Enter and
  // Tab take `selected`, Escape closes, Up and Down move one step and stop at both ends.
  std::optional<Outcome> on(SuggestKey key) const;
  bool operator==(const ListKeys&) const = default;
};

size_t suggest_highlighted(const SuggestState& state, size_t count);
bool suggest_active(const SuggestState& state, size_t count);
std::optional<SuggestMsg> suggest_key(const SuggestState& state, size_t count, SuggestKey key);
float suggest_popup_width(std::span<const Completion> items);

// What suggest_update leaves for the owner to do.
struct SuggestOutcome {
  std::optional<size_t> picked;  // the chosen item's index (Pick)
  bool submitted = false;        // Enter without an active popup (Submit)
  std::optional<std::string> edited;  // the input's new text (Edited)
  bool operator==(const SuggestOutcome&) const = default;
};

// Edited: selected 0, open, not dismissed. Move: selected := index. Close: dismissed.
// Pick: closes the popup (open false) and reports the index if it names an item. Submit: closes
// it and reports. Hovered changes nothing.
SuggestOutcome suggest_update(SuggestState& state, const SuggestMsg& msg, size_t count);

}  // namespace ui_components::table
