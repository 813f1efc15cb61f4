#pragma once
// A dispatch bench for tests: hit records written by hand, events sent through dispatch_input
// the way the frame cycle sends them, the UI state kept between sends.
//
//   DispatchBench b;
//   b.add(button(1, {0, 0, 10, 1}, "ok"));        // in_focus_order records join the focus order
//   b.send({down(2, 0.5f), up(2, 0.5f)})  ->  {"ok"}
//   b.send_together({...})                        the same events in one dispatch call
//
// Messages are strings, so a message copied shallowly would show. Header-only; include it as
// "../support/dispatch_bench.h".

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "ui/runtime/dispatch.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/ui_state.h"

namespace ui::test {

using Msg = std::string;
using Record = runtime::HitRecord<Msg>;
using runtime::HitKind;
namespace wev = gfx::window::ev;
using gfx::window::InputEvent;
using gfx::window::Modifiers;
using gfx::window::NamedKey;

// A callback of any slot: cb<float, float>([](float x, float y) -> std::optional<Msg> {...}).
template <class... Args, class F>
element::Callback<Msg, Args...> cb(F f) {
  return element::share_fn<std::optional<Msg>(Args...)>(std::move(f));
}

inline Record rec(runtime::ElementId id, gfx::Rect r, HitKind kind = HitKind::Plain) {
  Record h;
  h.id = id;
  h.rect = r;
  h.extent_w = r.w;
  h.extent_h = r.h;
  h.origin = gfx::Vec2{r.x, r.y};
  h.kind = kind;
  return h;
}

inline Record button(runtime::ElementId id, gfx::Rect r, Msg press) {
  Record h = rec(id, r, HitKind::Button);
  h.press = std::move(press);
  h.in_focus_order = true;
  return h;
}

inline Record text_input(runtime::ElementId id, gfx::Rect r, std::string value, bool multi_line = false) {
  Record h = rec(id, r, HitKind::TextInput);
  h.own_extras().text = std::move(value);
  h.multi_line = multi_line;
  h.in_focus_order = true;
  h.own_extras().on_change = element::share_fn<Msg(std::string)>([](std::string t) { return "change:" + t; });
  return h;
}

inline Record on_layer(Record r, std::int32_t layer, bool exempt = false) {
  r.layer = layer;
  r.layer_exempt = exempt;
  return r;
}

inline InputEvent ch(char32_t c, Modifiers m = {}) { return wev::Char{m, c}; }
inline InputEvent key(NamedKey k, Modifiers m = {}, std::uint8_t fn = 0) { return wev::Key{{k, fn}, m}; }
inline InputEvent text(std::string t) { return wev::Text{std::move(t)}; }
inline InputEvent down(float x, float y) { return wev::PointerDown{{x, y}}; }
inline InputEvent up(float x, float y) { return wev::PointerUp{{x, y}}; }
inline InputEvent move(float x, float y) { return wev::PointerMove{{x, y}}; }
inline InputEvent secondary(float x, float y) { return wev::SecondaryClick{{x, y}}; }
inline InputEvent wheel(float x, float y, float dx, float dy) {
  return wev::Wheel{gfx::window::WheelUnit::Lines, {x, y}, {dx, dy}};
}
inline InputEvent pinch(double d) { return wev::Pinch{d}; }
inline InputEvent dropped(std::string path) { return wev::FileDropped{std::move(path)}; }
inline InputEvent field(std::uint64_t caret, std::string t) { return wev::FieldText{caret, std::move(t)}; }

inline constexpr Modifiers kCmd{true, false, false, false};
inline constexpr Modifiers kAlt{false, true, false, false};
inline constexpr Modifiers kShift{false, false, true, false};
inline constexpr Modifiers kCmdShift{true, false, true, false};

struct DispatchBench {
  runtime::UiState state;
  std::vector<Record> records;
  std::vector<runtime::FocusEntry> focus_order;
  float viewport_w = 80.0f, viewport_h = 25.0f;

  // Appends a record (and its focus entry when it is in the focus order); returns its index.
  std::size_t add(Record r) {
    if (r.in_focus_order) focus_order.push_back(runtime::FocusEntry{r.id, r.layer});
    records.push_back(std::move(r));
    return records.size() - 1;
  }

  // Each event dispatched on its own, as the frame cycle does; the messages of all of them.
  std::vector<Msg> send(std::initializer_list<InputEvent> events) {
    state.hit_grid.rebuild(std::span<const Record>(records), viewport_w, viewport_h);
    std::vector<Msg> all;
    for (const InputEvent& e : events) {
      std::vector<Msg> got = runtime::dispatch_input<Msg>(state, std::span(&e, 1), records, focus_order);
      all.insert(all.end(), got.begin(), got.end());
    }
    return all;
  }

  // All events in one call, as one dispatch of several queued events.
  std::vector<Msg> send_together(std::vector<InputEvent> events) {
    state.hit_grid.rebuild(std::span<const Record>(records), viewport_w, viewport_h);
    return runtime::dispatch_input<Msg>(state, events, records, focus_order);
  }
};

}  // namespace ui::test
