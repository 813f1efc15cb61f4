#pragma once
// The full-window media player screen. The host owns playback (frames, position, pause state,
// subtitles, pointer activity) and hands a read-only PlayerState each frame; the view builds the
// loading screen, the failure screen or the player (video, subtitles, seek feedback, centre
// button or chrome, seeking indicator) and raises PlayerMsg values. It keeps nothing between
// frames: fades and throttles come from `now` and the times in the state.
//
//   view(arena, theme, state, S, H, now[, touch])   the whole screen, S x H cells
//   progress_bar(arena, theme, W, f)   played part, knob, rest
//   back_button / labeled_button / with_header / control_button / center_toggle
//   key_bindings(e)                    e with the player's keys appended
//   format_time(ms)                    "m:ss" or "h:mm:ss"; negative reads as 0
//
// The pointer callbacks of the screen's areas, with what they capture when the view is built
// (`last` the host's last activity time, `now` the frame clock):
//   seek_bar(w, last, now, always_hover)  Press: VideoPress; Release: VideoRelease at x / w (0
//                                      for a width that is not positive); Hover: Activity when
//                                      always_hover, or more than a second after the last
//   hover_bar(last, now)               Hover: Activity more than a second after the last
//   scrub_bar(inner, n, w)             Press and Drag: SeekTo scrub_index(n, x, w); Hover: what
//                                      the inner callback gives, if there is one
//   scrub_index(n, x, w)               floor(n * clamp(x / w, 0, 1)); NaN gives 0, anything above
//                                      the largest signed 64-bit value gives that value
//   title_budget(S, status_bytes)      the title's length in characters before it is shortened

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "gfx/bitmap.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace ui_components::player {

struct Loading {
  std::string_view title;
  std::string_view detail;
  float elapsed_secs = 0;
};
struct Failed {
  std::string_view title;
  std::string_view message;
  bool can_retry = false;
};
struct Ready {
  std::optional<uint64_t> duration_ms;
  std::optional<std::pair<int64_t, float>> seek_feedback;  // (delta ms, frame-clock time)
  std::string_view title;
  std::optional<gfx::Bitmap> video_frame;  // shared with the host; never copied
  int64_t position_ms = 0;                 // negative counts as 0
  std::optional<std::string_view> detail;
  std::optional<std::string_view> subtitle;
  float last_activity = 0;
  bool paused = false;
  bool seeking = false;
  bool chrome_visible = false;
  bool has_next = false;
};
using PlayerState = std::variant<Loading, Failed, Ready>;

namespace msg {
struct TogglePause { bool operator==(const TogglePause&) const = default; };
struct SeekBy { int64_t ms = 0; bool operator==(const SeekBy&) const = default; };
struct SeekTo { int64_t ms = 0; bool operator==(const SeekTo&) const = default; };
struct ToggleChrome { bool operator==(const ToggleChrome&) const = default; };
struct ToggleSubtitles { bool operator==(const ToggleSubtitles&) const = default; };
struct Activity { bool operator==(const Activity&) const = default; };
struct VideoPress { bool operator==(const VideoPress&) const = default; };
struct VideoRelease { float fraction = 0; bool operator==(const VideoRelease&) const = default; };
struct Retry { bool operator==(const Retry&) const = default; };
struct Next { bool operator==(const Next&) const = default; };
struct Back { bool operator==(const Back&) const = default; };
struct Quit { bool operator==(const Quit&) const = default; };
}  // namespace msg

using PlayerMsg = std::variant<msg::TogglePause, msg::SeekBy, msg::SeekTo, msg::ToggleChrome, msg::ToggleSubtitles,
                               msg::Activity, msg::VideoPress, msg::VideoRelease, msg::Retry, msg::Next, msg::Back,
                               msg::Quit>;
using PlayerElement = ui::element::Element<PlayerMsg>;

// Reads the process's UI density.
PlayerElement view(ui::element::Arena& arena, const ui::runtime::Theme& theme, const PlayerState& state, float S,
                   float H, float now);
PlayerElement view(ui::element::Arena& arena, const ui::runtime::Theme& theme, const PlayerState& state, float S,
                   float H, float now, bool touch);

PlayerElement progress_bar(ui::element::Arena& arena, const ui::runtime::Theme& theme, float W, double f);
PlayerElement back_button(ui::element::Arena& arena);
PlayerElement labeled_button(ui::element::Arena& arena, std::string_view icon, std::string_view label, PlayerMsg m,
                             std::string_view id);
PlayerElement with_header(ui::element::Arena& arena, PlayerElement content);
// Under touch density a `width` x `height` box with rounded corners around the icon; else the
// bare 1.5 x 1 icon.
PlayerElement control_button(ui::element::Arena& arena, float radius, std::string_view icon, PlayerMsg m,
                             std::string_view id, float height, float width, bool touch);
PlayerElement key_bindings(PlayerElement e);

ui::element::PointerCallback<PlayerMsg> seek_bar(float w, float last, float now, bool always_hover);
ui::element::PointerCallback<PlayerMsg> hover_bar(float last, float now);
ui::element::PointerCallback<PlayerMsg> scrub_bar(ui::element::PointerCallback<PlayerMsg> inner, uint64_t n, float w);
int64_t scrub_index(uint64_t n, float x, float w);
PlayerElement center_toggle(ui::element::Arena& arena, const ui::runtime::Theme& theme);
std::string format_time(int64_t ms);
size_t title_budget(float S, size_t status_bytes);

}  // namespace ui_components::player
