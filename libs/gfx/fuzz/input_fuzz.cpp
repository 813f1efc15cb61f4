// Window-shell events carry outside data (key strings, IME text, dropped paths, coordinates,
// wheel deltas) and GFX_ZOOM is user text. Any sequence of them must be handled without a crash
// or undefined behaviour, keep the zoom within its limits, and never leave two pointer moves
// next to each other in the queue (runs of moves are merged).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gfx/input.h"

namespace {

namespace sh = gfx::window::shell;

// Deals out the fuzz input piece by piece. Past the end it gives zeros instead of reading on, so
// an event cut short by the input still gets all its fields.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool empty() const { return n == 0; }
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  // Eight raw bytes become the double, so NaN, infinities and subnormals all occur.
  double number() {
    double v = 0;
    uint8_t raw[sizeof v] = {};
    for (uint8_t& b : raw) b = byte();
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  // Up to 15 arbitrary bytes, which need not be UTF-8 and may include zeros. The length holds even
  // when the input runs out: a last byte of 5 gives five zero characters.
  std::string text() {
    const size_t len = byte() % 16;
    std::string s;
    for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(byte()));
    return s;
  }
  sh::Key key() {
    switch (byte() % 4) {
      case 0: return sh::Key::named(text());
      case 1: return sh::Key::character(text());
      case 2: return sh::Key::dead();
      default: return sh::Key::unidentified();
    }
  }
};

// A window that ignores the IME switch and reports whatever scale the input chose, including NaN,
// zero or a negative number.
class NullWindow : public sh::ShellWindow {
 public:
  void set_ime_allowed(bool) override {}
  double scale_factor() const override { return scale; }
  double scale = 1.0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  gfx::window::InputState st;
  gfx::window::InputQueue queue;
  // Time is computed from this fixed start and not read from a clock, so an input replays the same
  // way.
  const auto start = gfx::window::pacing::Instant{} + std::chrono::hours(1000);
  auto pacing = gfx::window::pacing::make_pacing_state(start);
  NullWindow window;
  window.scale = r.number();
  // One byte over 16 gives 0 to 15.9375 in steps of 1/16.
  const std::optional<float> config = static_cast<float>(r.byte()) / 16.0f;
  const std::string env = r.text();
  if (gfx::window::initial_zoom_from(env, config, window.scale) - gfx::window::kMinZoom >
      gfx::window::kMaxZoom - gfx::window::kMinZoom)
    std::abort();

  int step = 0;
  // step is raised before the body runs, so it goes from 1 to at most 256.
  while (!r.empty() && step++ < 256) {
    sh::WindowEvent e;
    switch (r.byte() % 14) {
      case 0: {
        const uint8_t f = r.byte();
        // Braces evaluate left to right, which fixes the order in which the fields take their
        // bytes. The text takes bytes only when bit 4 is set: f = 5 means released, with text.
        e = sh::KeyboardInput{(f & 1) ? sh::ButtonState::Released : sh::ButtonState::Pressed,
                              (f & 2) != 0, r.key(),
                              (f & 4) ? std::optional<std::string>(r.text()) : std::nullopt, r.key()};
        break;
      }
      case 1: {
        const uint8_t f = r.byte();
        e = sh::ModifiersChanged{{(f & 1) != 0, (f & 2) != 0, (f & 4) != 0, (f & 8) != 0}};
        break;
      }
      case 2: e = sh::ImePreedit{r.text(), std::nullopt}; break;
      case 3: e = sh::ImeCommit{r.text()}; break;
      case 4: e = sh::CursorMoved{r.number(), r.number()}; break;
      case 5: e = sh::CursorLeft{}; break;
      case 6:
        e = sh::MouseWheel{(r.byte() & 1) ? sh::ScrollUnit::Pixels : sh::ScrollUnit::Lines, r.number(),
                           r.number()};
        break;
      case 7:
        e = sh::MouseInput{(r.byte() & 1) ? sh::ButtonState::Released : sh::ButtonState::Pressed,
                           static_cast<sh::MouseButton>(r.byte() % 6)};
        break;
      case 8:
        e = sh::Touch{static_cast<sh::TouchPhase>(r.byte() % 4), r.number(), r.number(), r.byte()};
        break;
      case 9: e = sh::PinchGesture{r.number(), sh::TouchPhase::Moved}; break;
      case 10: e = sh::DroppedFile{r.text()}; break;
      case 11: e = (r.byte() & 1) ? sh::WindowEvent{sh::ImeEnabled{}} : sh::WindowEvent{sh::ImeDisabled{}}; break;
      // continue skips the handler and the checks, but the step still counts. st keeps its state
      // while the queue starts again from empty.
      case 12: queue.clear(); continue;  // a frame took the queue
      default: e = sh::Focused{(r.byte() & 1) != 0}; break;
    }
    const auto now = start + std::chrono::milliseconds(step * 5);
    // Odd steps pass the window and even steps null, so the handler meets both within one input.
    gfx::window::handle_window_input(st, e, queue, pacing, now, (step & 1) ? &window : nullptr, config);
    if (st.zoom < gfx::window::kMinZoom || st.zoom > gfx::window::kMaxZoom) std::abort();
    // Starting at 1 leaves out queues of zero or one event. The whole queue is scanned after each
    // event; move, wheel, move is allowed, while two moves side by side abort.
    for (size_t i = 1; i < queue.size(); ++i)
      if (std::holds_alternative<gfx::window::ev::PointerMove>(queue[i]) &&
          std::holds_alternative<gfx::window::ev::PointerMove>(queue[i - 1]))
        std::abort();
  }
  return 0;
}
