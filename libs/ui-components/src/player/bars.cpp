// The pointer callbacks of the player's areas: the video and the chrome's middle (press,
// release at a fraction of the width, hover), the chrome itself (hover) and the progress bar
// (scrubbing).
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "ui_components/player.h"

namespace ui_components::player {
namespace {

using ui::element::PointerEvent;
using ui::element::PointerPhase;

// Pointer activity is reported at most about once a second while the pointer hovers.
bool wants_activity(float now, float last) { return now - last > 1.0f; }

// x as a fraction of a width; a width that is not positive (or not a number) gives 0.
float fraction_of(float x, float width) {
  if (!(width > 0.0f) || std::isnan(x)) return 0.0f;
  const float f = x / width;
  return std::isfinite(f) ? f : 0.0f;
}

template <class F>
ui::element::PointerCallback<PlayerMsg> pointer_callback(F&& f) {
  return ui::element::share_fn<std::optional<PlayerMsg>(PointerEvent)>(std::forward<F>(f));
}

}  // namespace

ui::element::PointerCallback<PlayerMsg> seek_bar(float w, float last, float now, bool always_hover) {
  return pointer_callback([=](PointerEvent e) -> std::optional<PlayerMsg> {
    switch (e.phase) {
      case PointerPhase::Press: return msg::VideoPress{};
      case PointerPhase::Release: return msg::VideoRelease{fraction_of(e.x, w)};
      case PointerPhase::Hover:
        if (always_hover || wants_activity(now, last)) return msg::Activity{};
        return std::nullopt;
      case PointerPhase::Drag: break;
    }
    return std::nullopt;
  });
}

ui::element::PointerCallback<PlayerMsg> hover_bar(float last, float now) {
  return pointer_callback([=](PointerEvent e) -> std::optional<PlayerMsg> {
    if (e.phase == PointerPhase::Hover && wants_activity(now, last)) return msg::Activity{};
    return std::nullopt;
  });
}

int64_t scrub_index(uint64_t n, float x, float w) {
  double f = static_cast<double>(x) / static_cast<double>(w);
  if (std::isnan(f)) return 0;
  f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
  const double v = std::floor(static_cast<double>(n) * f);
  if (std::isnan(v) || v <= 0.0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (v >= static_cast<double>(kMax)) return kMax;
  return static_cast<int64_t>(v);
}

ui::element::PointerCallback<PlayerMsg> scrub_bar(ui::element::PointerCallback<PlayerMsg> inner, uint64_t n, float w) {
  return pointer_callback([inner = std::move(inner), n, w](PointerEvent e) -> std::optional<PlayerMsg> {
    switch (e.phase) {
      case PointerPhase::Press:
      case PointerPhase::Drag: return msg::SeekTo{scrub_index(n, e.x, w)};
      case PointerPhase::Hover:
        if (inner) return (*inner)(e);
        return std::nullopt;
      case PointerPhase::Release: break;
    }
    return std::nullopt;
  });
}

}  // namespace ui_components::player
