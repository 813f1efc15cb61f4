#pragma once
// The small callbacks that widgets and views put into handler slots and text-input change
// functions, and the mapping functions that route widget messages into the application's.
//
// Widget messages are std::variant types; a callback names the variant number it returns
// (Msg(std::in_place_index<N>, value)), and the widget that defines Msg gives the numbers
// their meaning. Everything a callback captures is copied in when the view is built.
//
//   filter_change<Msg>()                     table filter input: variant 0 with the text
//   text_change()                            suggestion / finder / palette inputs: the text itself
//   suggestion_keys<Msg>(n, sel, open, dismissed)   the suggestion list's on_key
//   table_scroll<Msg>() / grid_scroll<Msg>() on_scroll: variant 4 / variant 0 with the metrics
//   GridState::update(msg)                   the virtual grid's selection and follow flag
//   seek_bar / hover_bar / seek_bar_flag / scrub_bar   the media player bars' on_pointer
//   press_only<Msg>(m)                       on_pointer: m on Press, nothing otherwise (title bars)
//   answer_route(make) / held_answer_route(yes, no)    a confirmation row's yes/no byte mapped
//   prefixed_change(prefix, make)            a change function building from prefix + text

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "gfx/input.h"
#include "ui/element/handlers.h"
#include "ui/element/shared_fn.h"

namespace ui::element {

// A one-argument callback slot filled with f.
template <class Msg, class Arg, class F>
Callback<Msg, Arg> make_callback(F&& f) {
  return share_fn<std::optional<Msg>(Arg)>(std::forward<F>(f));
}

// ---- text inputs ---------------------------------------------------------------------------------

template <class Msg>
SharedFn<Msg(std::string)> filter_change() {
  static const SharedFn<Msg(std::string)> fn = share_fn<Msg(std::string)>(
      [](std::string text) { return Msg(std::in_place_index<0>, std::move(text)); });
  return fn;
}

inline SharedFn<std::string(std::string)> text_change() {
  static const SharedFn<std::string(std::string)> fn =
      share_fn<std::string(std::string)>([](std::string text) { return text; });
  return fn;
}

// The application's text input that builds its message from a text fixed at build time
// followed by the edited text.
template <class Msg, class Make>
SharedFn<Msg(std::string)> prefixed_change(std::string prefix, Make make) {
  return share_fn<Msg(std::string)>(
      [prefix = std::move(prefix), make = std::move(make)](std::string edited) { return make(prefix + edited); });
}

// ---- the suggestion list's keys ------------------------------------------------------------------

// What a named key does to the suggestion list. Variants: 1 select index, 2 take index,
// 3 close the list, 4 accept the typed text.
struct SuggestionKeys {
  std::size_t last = 0;      // n - 1, or 0 without suggestions
  std::size_t selected = 0;  // the selection clamped to `last`
  bool shown = false;        // suggestions exist and the list is open and not dismissed

  SuggestionKeys(std::size_t n, std::size_t current, bool open, bool dismissed)
      : last(n == 0 ? 0 : n - 1), selected(current < last ? current : last), shown(n > 0 && open && !dismissed) {}

  template <class Msg>
  std::optional<Msg> message(const gfx::window::InputEvent& event) const {
    const auto* key = std::get_if<gfx::window::ev::Key>(&event);
    if (key == nullptr) return std::nullopt;
    using gfx::window::NamedKey;
    const NamedKey k = key->key.key;
    if (!shown) {
      if (k == NamedKey::Enter) return Msg(std::in_place_index<4>);
      return std::nullopt;
    }
    switch (k) {
      case NamedKey::Enter:
      case NamedKey::Tab:
        return Msg(std::in_place_index<2>, selected);
      case NamedKey::Escape:
        return Msg(std::in_place_index<3>);
      case NamedKey::Up:
        return Msg(std::in_place_index<1>, selected == 0 ? 0 : selected - 1);
      case NamedKey::Down:
        return Msg(std::in_place_index<1>, selected < last ? selected + 1 : last);
      default:
        return std::nullopt;
    }
  }
};

template <class Msg>
KeyCallback<Msg> suggestion_keys(std::size_t n, std::size_t current, bool open, bool dismissed) {
  const SuggestionKeys keys(n, current, open, dismissed);
  return make_callback<Msg, const gfx::window::InputEvent&>(
      [keys](const gfx::window::InputEvent& e) { return keys.template message<Msg>(e); });
}

// ---- scroll reports ------------------------------------------------------------------------------

template <class Msg, std::size_t N>
ScrollCallback<Msg> scroll_report() {
  static const ScrollCallback<Msg> fn = make_callback<Msg, ScrollMetrics>(
      [](ScrollMetrics m) -> std::optional<Msg> { return Msg(std::in_place_index<N>, m); });
  return fn;
}
template <class Msg>
ScrollCallback<Msg> table_scroll() {
  return scroll_report<Msg, 4>();
}
template <class Msg>
ScrollCallback<Msg> grid_scroll() {
  return scroll_report<Msg, 0>();
}

// ---- the virtual grid ----------------------------------------------------------------------------

// 0 scroll report, 1 select index, 2 open index, 3 move the selection by a signed delta.
using GridMsg = std::variant<ScrollMetrics, std::uint64_t, std::uint64_t, std::int64_t>;

struct GridOutcome {
  enum class Kind : std::uint8_t { Selected, Open, SelectedNew };
  Kind kind = Kind::Selected;
  std::uint64_t index = 0;
  friend bool operator==(const GridOutcome&, const GridOutcome&) = default;
};

struct GridState {
  std::optional<std::uint64_t> selection{};
  std::optional<ScrollMetrics> metrics{};
  bool follow = false;

  std::optional<GridOutcome> update(const GridMsg& msg);
};

// sel + delta, saturating at 0 and at the largest 64-bit value.
constexpr std::uint64_t move_saturating(std::uint64_t sel, std::int64_t delta) {
  if (delta >= 0) {
    const auto d = static_cast<std::uint64_t>(delta);
    return sel > std::numeric_limits<std::uint64_t>::max() - d ? std::numeric_limits<std::uint64_t>::max() : sel + d;
  }
  const std::uint64_t d = static_cast<std::uint64_t>(-(delta + 1)) + 1;  // |delta| without overflow
  return sel < d ? 0 : sel - d;
}

inline std::optional<GridOutcome> GridState::update(const GridMsg& msg) {
  switch (msg.index()) {
    case 0:
      metrics = std::get<0>(msg);
      follow = false;
      return std::nullopt;
    case 1:
      selection = std::get<1>(msg);
      follow = true;
      return GridOutcome{GridOutcome::Kind::Selected, *selection};
    case 2:
      return GridOutcome{GridOutcome::Kind::Open, std::get<2>(msg)};
    default:
      selection = move_saturating(selection.value_or(0), std::get<3>(msg));
      follow = true;
      return GridOutcome{GridOutcome::Kind::SelectedNew, *selection};
  }
}

// ---- pointer callbacks ---------------------------------------------------------------------------

// m on Press, nothing for Drag, Release and Hover.
template <class Msg>
PointerCallback<Msg> press_only(Msg m) {
  return make_callback<Msg, PointerEvent>([m = std::move(m)](PointerEvent e) -> std::optional<Msg> {
    if (e.phase == PointerPhase::Press) return m;
    return std::nullopt;
  });
}

// Media player bars. Variants: 5 hover, 6 press, 7 release at the fraction x / w, 2 scrub to an
// item number.
template <class Msg>
PointerCallback<Msg> seek_bar_flag(float w, double a, double b, bool flag) {
  return make_callback<Msg, PointerEvent>([=](PointerEvent e) -> std::optional<Msg> {
    switch (e.phase) {
      case PointerPhase::Press: return Msg(std::in_place_index<6>);
      case PointerPhase::Release: return Msg(std::in_place_index<7>, e.x / w);
      case PointerPhase::Hover:
        if (!flag || b - a > 1.0) return Msg(std::in_place_index<5>);
        return std::nullopt;
      default: return std::nullopt;
    }
  });
}
template <class Msg>
PointerCallback<Msg> seek_bar(float w, double a, double b) {
  return seek_bar_flag<Msg>(w, a, b, true);
}
template <class Msg>
PointerCallback<Msg> hover_bar(double a, double b) {
  return make_callback<Msg, PointerEvent>([=](PointerEvent e) -> std::optional<Msg> {
    if (e.phase == PointerPhase::Hover && b - a > 1.0) return Msg(std::in_place_index<5>);
    return std::nullopt;
  });
}

// floor(n * clamp(x / w, 0, 1)) in double precision: NaN gives 0, anything above the largest
// signed 64-bit value gives that value.
inline std::uint64_t scrub_index(std::uint64_t n, float x, float w) {
  double f = static_cast<double>(x) / static_cast<double>(w);
  if (std::isnan(f)) return 0;
  f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
  const double v = std::floor(static_cast<double>(n) * f);
  if (std::isnan(v) || v <= 0.0) return 0;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (v >= static_cast<double>(kMax)) return kMax;
  return static_cast<std::uint64_t>(v);
}

template <class Msg>
PointerCallback<Msg> scrub_bar(PointerCallback<Msg> inner, std::uint64_t n, float w) {
  return make_callback<Msg, PointerEvent>([inner = std::move(inner), n, w](PointerEvent e) -> std::optional<Msg> {
    switch (e.phase) {
      case PointerPhase::Press:
      case PointerPhase::Drag: return Msg(std::in_place_index<2>, scrub_index(n, e.x, w));
      case PointerPhase::Hover:
        if (inner) return (*inner)(e);
        return std::nullopt;
      default: return std::nullopt;
    }
  });
}

// ---- routes --------------------------------------------------------------------------------------

// The confirmation row answers 0 for yes and 1 for no; a route turns yes into true.
inline constexpr std::uint8_t kConfirmYes = 0;
inline constexpr std::uint8_t kConfirmNo = 1;

template <class Make>
auto answer_route(Make make) {
  return [make = std::move(make)](std::uint8_t answer) { return make(answer == kConfirmYes); };
}

// A route holding the two messages of a pending confirmation; every press gets a fresh copy.
template <class Msg>
auto held_answer_route(Msg yes, Msg no) {
  return [yes = std::move(yes), no = std::move(no)](std::uint8_t answer) -> Msg {
    return answer == kConfirmYes ? yes : no;
  };
}

}  // namespace ui::element
