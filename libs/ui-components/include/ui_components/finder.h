#pragma once
// The "search everything" finder's state, messages and per-frame plan. The finder does not
// search: `update` reports a changed query as a Search event, the owner runs its sources and
// passes their states back every frame; results of finished sources are numbered across
// sources (positions 0, 1, ...), and Open hands a position back (see `locate`). view/overlay
// build the modal: input, progress line, the sources' results under their names, key hint and
// counter, as elements with FinderMsg messages.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace ui_components::finder {

struct FinderResult {
  std::string title;
  std::string subtitle;  // may be empty
  std::string detail;    // may be empty
};

struct Pending {};
struct Failed { std::string error; };
struct Done { std::vector<FinderResult> results; };
using FinderStatus = std::variant<Pending, Failed, Done>;

struct FinderSource {
  std::string name;
  FinderStatus status;
};

struct FinderState {
  std::string query;
  size_t selected = 0;  // result position
  bool open = false;    // set by the owner; Close and Activate clear it
  bool operator==(const FinderState&) const = default;
};

struct Query { std::string text; };
struct Select { size_t position = 0; };
struct Activate { size_t position = 0; };
struct Close {};
using FinderMsg = std::variant<Query, Select, Activate, Close>;

struct Search { std::string query; };
struct Open { size_t position = 0; };
using FinderEvent = std::variant<Search, Open>;

inline constexpr const char* kPlaceholder = "search everything\xE2\x80\xA6";  // "search everything…"
inline constexpr const char* kEmptyState = "type to search";
inline constexpr const char* kNoMatches = "no matches";

inline constexpr float kRowHeight = 1.5f;
inline constexpr float kLineHeight = 1.0f;

// Applies one message. Query resets the selection and reports Search only when the text
// changed; Activate closes and reports Open.
std::optional<FinderEvent> update(FinderState& state, FinderMsg msg);

// Number of result positions: the results of all finished sources.
size_t total_results(std::span<const FinderSource> sources);
// (source index, result index) of a position; none past the end.
std::optional<std::pair<size_t, size_t>> locate(std::span<const FinderSource> sources, size_t position);

// One line of the list, top to bottom.
struct FinderLine {
  enum class Kind { Failure, Header, Row };
  Kind kind = Kind::Row;
  size_t source = 0;
  size_t result = 0;    // rows only
  size_t position = 0;  // rows only
  float y = 0;          // top of the line in the list
  std::string text;     // "✕ name: failed: error" for failures, the name for headers
};

struct FinderPlan {
  size_t total = 0;
  size_t shown = 0;  // highlighted position: the stored selection within the results
  Select up;
  Select down;
  std::optional<Activate> enter;  // none without results
  float card_width = 0;
  bool empty_state = false;  // "type to search": no list, no footer
  std::vector<FinderLine> lines;
  float content_height = 0;  // sum of the lines' heights
  float list_height = 0;     // the scroll container's height (0 when there are no lines)
  float keep_visible_y = 0;  // top of the highlighted row
  bool no_matches = false;
  std::string hint;     // footer hint, by card width
  std::string counter;  // "searching…" or "{} results"
};

FinderPlan plan(const FinderState& state, std::span<const FinderSource> sources, bool searching, float width,
                float height);

// The finder's modal for a window of width x height cells; nothing while it is closed. `time`
// (seconds) moves the progress line shown while `searching`.
std::optional<ui::element::Element<FinderMsg>> view(const FinderState& state, ui::element::Arena& arena,
                                                    const ui::runtime::Theme& theme,
                                                    std::span<const FinderSource> sources, bool searching,
                                                    float width, float height, float time);

struct FinderProps {
  const ui::runtime::Theme& theme;
  std::span<const FinderSource> sources;
  float width = 0;
  float height = 0;
  bool searching = false;
  float time = 0;
};

// The view, or while closed a spacer of size 0 x 0, so the owner can always place it.
ui::element::Element<FinderMsg> overlay(const FinderState& state, ui::element::Arena& arena, const FinderProps& props);

}  // namespace ui_components::finder
