#pragma once
// The command palette's state, messages and per-frame plan: which items match the typed text,
// which entry is highlighted, what Up, Down and Enter raise, and the sizes and texts of the
// modal. The owner keeps `PaletteState`, passes the items every frame and applies the
// palette's messages with `update`, which hands back the chosen item.
//
// view/overlay build the modal itself: search input, the rows of the first matches, a key hint
// and a counter, as elements with PaletteMsg messages for the owner to map into its own.
//
// Only the first kMaxRows matches get rows. The highlight, Up/Down and Enter stay within those
// rows, so Enter always opens the entry the user sees highlighted.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace ui_components::palette {

struct PaletteItem {
  std::string label;   // matched first
  std::string detail;  // may be empty; matched when the label does not match
};

struct PaletteState {
  std::string query;
  size_t selected = 0;  // position in the match list, not an item index
  bool open = false;    // set by the owner; Close and Activate clear it
  bool operator==(const PaletteState&) const = default;
};

struct Query { std::string text; };
struct Select { size_t position = 0; };
struct Activate { size_t item = 0; };
struct Close {};

using PaletteMsg = std::variant<Query, Select, Activate, Close>;

inline constexpr const char* kPlaceholder = "search\xE2\x80\xA6";                                  // "search…"
inline constexpr const char* kHint = "\xE2\x86\x91\xE2\x86\x93 move \xC2\xB7 enter open \xC2\xB7 esc close";  // "↑↓ move · enter open · esc close"
inline constexpr const char* kNoMatches = "no matches";

inline constexpr size_t kMaxRows = 10;
inline constexpr float kRowHeight = 1.5f;

// Applies one message; returns the item index only for Activate (which also closes).
// Query resets the selection; Select stores its position as given.
std::optional<size_t> update(PaletteState& state, PaletteMsg msg);

// Item indices, in item order, whose label (or else detail) holds the query as a
// case-insensitive subsequence; every item for an empty query.
std::vector<size_t> matches(std::string_view query, std::span<const PaletteItem> items);

// What the view shows this frame.
struct PalettePlan {
  std::vector<size_t> matches;   // item indices
  size_t rows = 0;               // rows built: the first min(matches, kMaxRows) matches
  size_t shown = 0;              // highlighted row: the stored selection within the rows
  Select up;                     // message of the Up key
  Select down;                   // message of the Down key
  std::optional<Activate> enter; // message of the Enter key; none without matches
  float list_height = 0;         // height of the scrolling list (0 without matches)
  float keep_visible_y = 0;      // top of the highlighted row, kept in view
  float card_width = 0;
  std::string counter;           // "3 of 12", or "12" while the query is empty
};

PalettePlan plan(const PaletteState& state, std::span<const PaletteItem> items, float width, float height);

// The palette's modal for a window of width x height cells; nothing while it is closed.
std::optional<ui::element::Element<PaletteMsg>> view(const PaletteState& state, ui::element::Arena& arena,
                                                     const ui::runtime::Theme& theme,
                                                     std::span<const PaletteItem> items, float width, float height);

struct PaletteProps {
  const ui::runtime::Theme& theme;
  std::span<const PaletteItem> items;
  float width = 0;
  float height = 0;
};

// The view, or while closed a spacer of size 0 x 0, so the owner can always place it.
ui::element::Element<PaletteMsg> overlay(const PaletteState& state, ui::element::Arena& arena,
                                         const PaletteProps& props);

}  // namespace ui_components::palette
