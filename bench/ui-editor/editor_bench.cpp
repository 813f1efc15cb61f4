// The strategy configuration editor with configurations of 1 KB (the baseline), 100 KB, 1 MB and
// 9 MB, as whole client frames through the runtime (view, layout, lowering; dispatch and the
// update where the case has them):
//
//   Rebuild/<bytes>/<font>        the strategies page with the configuration open in its raw
//                                 field, rebuilt (the theme toggled, as after any input)
//   Key/<key>/<bytes>/<font>      one key in the focused raw field: the frame that dispatches it,
//                                 edits the value, hands the change to the application and
//                                 builds again
//       key 0 a typed character at the caret, 1 Backspace, 2 Left, 3 Shift+Left (a selection
//       growing by one), 4 Home, 5 a paste of 40 characters (the text event a paste becomes),
//       6 Enter (refused by the one-line field: dispatch only), 7 Command+C copying a selection
//       of 64 characters (to an in-memory clipboard)
//   Apply/<shape>/<bytes>/<font>  the frame that applies a configuration reply: the update
//                                 takes it from the results channel (made by the worker that
//                                 read it: the value printed and its members' field texts),
//                                 builds the form around it and the page is built with it
//       shape 0: one long string member (what a runaway server field gives); 1: many short
//       members, one a line
//   font 0: the cell font; 1: the program's proportional interface font.
//
//   Shape/<what>/<shape>/<bytes>/<mode>
//                                 every shape of configuration (client/tests/support/
//                                 config_shapes.h) in the raw editor (mode 0) or the field form
//                                 (mode 1: a schema listing the label and the shape's bulk
//                                 when it is one scalar): what 0 the frame that applies the
//                                 reply, 1 a rebuild, 2 a character typed into the raw field or
//                                 into the bulk's field (the label's when there is none).
//       Counters: peak_x, the most the heap held above the page's base from the reply's text
//       to the applied page, over the reply's size (decoded and printed as the worker does,
//       then applied); held_x, what it holds after (both taken once per case, untimed).
//
// A configuration of 1 KB runs in the same process as the large ones; run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N so that no size runs in
// a more favourable stretch than another, and read min and median of the repetitions. The caret
// stands in the middle of the value for the keys (a change copies what follows it). Viewport
// 120 x 45 cells.
#include <benchmark/benchmark.h>


#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/messages.h"
#include "entry/app.h"
#include "gfx/font.h"
#include "gfx/frame_source.h"
#include "json/decode.h"
#include "json/value.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "support/clipboard_fake.h"
#include "support/config_shapes.h"
#include "ui/element/id.h"
#include "views/widgets.h"

// The shapes' memory counters read the heap counted by the program's operator new and delete
// (every allocation of the process, workers included).
#include "../support/heap_count.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;
namespace ev = gfx::window::ev;

constexpr const char* kName = "bench-strategy";

// A configuration value of about `bytes` bytes printed: one long string, or members of a few
// words each.
json::Value config_value(std::size_t bytes, bool many) {
  json::Object o;
  if (!many) {
    o["label"] = std::string("bench");
    o["notes"] = std::string(bytes, 'n');
    return json::Value(std::move(o));
  }
  std::size_t size = 0;
  for (std::size_t i = 0; size < bytes; ++i) {
    // Keys in their sorted order, so that each member is added at the end.
    std::string key = std::to_string(1000000 + i);
    key[0] = 'p';
    std::string value = "value " + std::to_string(i * 7919 % 100000) + " of the sweep";
    size += key.size() + value.size() + 9;
    o[std::move(key)] = std::move(value);
  }
  return json::Value(std::move(o));
}

api::StrategyRuntimeConfig config_of(const json::Value& value) {
  return api::StrategyRuntimeConfig{"idle", 50000.0, json::RawValue::from_value(value)};
}

AppState detail_state(bool proportional) {
  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  if (proportional) s.ui_font = gfx::font::primary_font();
  s.page = Page::Strategies;
  s.strategies.selected = kName;
  qs::StrategyDetail d;
  d.name = kName;
  s.strategies.detail = std::move(d);
  return s;
}

struct Frames {
  ClientRuntime rt;
  gfx::window::FrameInput input;
  explicit Frames(AppState s) : rt(std::move(s)) { input.viewport = gfx::Vec2{120.0f, 45.0f}; }
  gfx::SharedScene frame(std::vector<gfx::window::InputEvent> events = {}, std::vector<Action> actions = {}) {
    input.time += 1.0 / 60.0;
    input.events = std::move(events);
    return rt.frame_with(input, std::move(actions));
  }
};

// The page open with the configuration applied, its raw field focused, the caret in the middle.
std::unique_ptr<Frames> opened(std::size_t bytes, bool proportional) {
  AppState s = detail_state(proportional);
  qs::handle_result(s, api::ApiMsg{api::ApiMsg::StrategySchema{kName, std::optional<api::SchemaNode>()}});
  qs::handle_result(s, api::ApiMsg{api::ApiMsg::StrategyConfig{kName, config_of(config_value(bytes, false))}});
  auto f = std::make_unique<Frames>(std::move(s));
  for (int i = 0; i < 3; ++i) f->frame();
  const ui::element::ElementId raw = ui::element::element_id("config", "raw");
  f->rt.ui_state.focus = raw;
  f->rt.ui_state.carets[raw] = f->rt.app.strategies.detail->form.raw.size() / 2;
  ++f->rt.app.revision;
  for (int i = 0; i < 2; ++i) f->frame();
  return f;
}

void label(benchmark::State& st, const char* what, bool proportional) {
  st.SetLabel(std::string(what) + (proportional ? ", ui font" : ", cell font"));
}

void BM_Rebuild(benchmark::State& st) {
  const auto bytes = static_cast<std::size_t>(st.range(0));
  const bool proportional = st.range(1) == 1;
  label(st, "raw field", proportional);
  auto f = opened(bytes, proportional);
  for (auto _ : st) {
    gfx::SharedScene scene = f->frame({}, {Action::Global::ToggleTheme{}});
    benchmark::DoNotOptimize(scene.get());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

constexpr const char* kKeyNames[] = {"type", "backspace", "left", "shift+left", "home", "paste 40", "enter",
                                     "copy 64"};

gfx::window::InputEvent key_event(int key) {
  using gfx::window::NamedKey;
  switch (key) {
    case 0: return ev::Char{{}, U'x'};
    case 1: return ev::Key{{NamedKey::Backspace, 0}, {}};
    case 2: return ev::Key{{NamedKey::Left, 0}, {}};
    case 3: return ev::Key{{NamedKey::Left, 0}, {.shift = true}};
    case 4: return ev::Key{{NamedKey::Home, 0}, {}};
    case 5: return ev::Text{"pasted text, forty characters of it ...."};
    case 6: return ev::Key{{NamedKey::Enter, 0}, {}};
    default: return ev::Char{{.command = true}, U'c'};
  }
}

void BM_Key(benchmark::State& st) {
  const int key = static_cast<int>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool proportional = st.range(2) == 1;
  label(st, kKeyNames[key], proportional);
  ui::test::ClipboardFake clip;
  auto f = opened(bytes, proportional);
  const ui::element::ElementId raw = ui::element::element_id("config", "raw");
  const std::uint64_t middle = f->rt.ui_state.carets[raw];
  for (auto _ : st) {
    st.PauseTiming();
    // Every key starts from the same place: the caret back in the middle (Left and Home move
    // it), a selection of 64 characters for the copy, none for the others.
    f->rt.ui_state.carets[raw] = middle;
    if (key == 7) {
      f->rt.ui_state.anchors[raw] = middle - 64;
    } else {
      f->rt.ui_state.anchors.erase(raw);
    }
    st.ResumeTiming();
    gfx::SharedScene scene = f->frame({key_event(key)});
    benchmark::DoNotOptimize(scene.get());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Apply(benchmark::State& st) {
  const bool many = st.range(0) == 1;
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool proportional = st.range(2) == 1;
  label(st, many ? "many members" : "one long string", proportional);
  // Replies alternate between two values of one size, so each is news to the editor.
  json::Value values[2] = {config_value(bytes, many), config_value(bytes, many)};
  (*values[1].as_object())["label"] = std::string("bench, again");
  Frames f(detail_state(proportional));
  qs::handle_result(f.rt.app, api::ApiMsg{api::ApiMsg::StrategySchema{kName, std::optional<api::SchemaNode>()}});
  for (int i = 0; i < 3; ++i) f.frame();
  std::size_t turn = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const std::size_t which = turn++ % 2;
    // Made as on the worker: the message's constructor prints the value and its fields.
    api::ApiMsg::StrategyConfig reply{kName, config_of(values[which])};
    if (f.rt.app.results_tx.send_now(api::ApiMsg{std::move(reply)})) {
      st.SkipWithError("results channel full");
      break;
    }
    st.ResumeTiming();
    gfx::SharedScene scene = f.frame();
    benchmark::DoNotOptimize(scene.get());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

// ---- every shape ----

using quarndesk::testing::ConfigShape;
using quarndesk::testing::kConfigShapes;
constexpr std::size_t kShapeCount = std::size(kConfigShapes);

// The schema of the form mode: the label, and the bulk when it is one scalar (a string
// property, or an integer for a long key's number).
std::optional<api::SchemaNode> shape_schema(const ConfigShape& shape, std::size_t bytes) {
  std::string properties = R"("label":{"type":"string"})";
  const std::string bulk = shape.property(bytes);
  if (!bulk.empty()) properties += ",\"" + bulk + "\":{\"type\":\"" + (bulk == "notes" ? "string" : "integer") + "\"}";
  return json::from_text<api::SchemaNode>("{\"properties\":{" + properties + "}}").value();
}

// The configuration message as the worker makes it from the reply's text: decoded, the text
// dropped, the value printed.
api::ApiMsg::StrategyConfig shape_message(std::string reply) {
  auto config = json::from_text<api::StrategyRuntimeConfig>(reply);
  reply = std::string();
  return api::ApiMsg::StrategyConfig{kName, std::move(config)};
}

// The page open with the schema of the mode applied, settled.
std::unique_ptr<Frames> shape_page(const ConfigShape& shape, std::size_t bytes, bool form) {
  auto f = std::make_unique<Frames>(detail_state(false));
  qs::handle_result(f->rt.app, api::ApiMsg{api::ApiMsg::StrategySchema{
                                   kName, form ? shape_schema(shape, bytes) : std::optional<api::SchemaNode>()}});
  for (int i = 0; i < 3; ++i) f->frame();
  return f;
}

// The reply applied to the page through the results channel, and a few frames after it.
void apply(Frames& f, api::ApiMsg::StrategyConfig message) {
  if (f.rt.app.results_tx.send_now(api::ApiMsg{std::move(message)})) std::abort();
  for (int i = 0; i < 3; ++i) f.frame();
}

// The input the typed character goes to: the raw field, or the bulk's field (the label's).
ui::element::ElementId typed_input(const Frames& f, const ConfigShape& shape, std::size_t bytes, bool form) {
  if (!form) return ui::element::element_id("config", "raw");
  const std::string bulk = shape.property(bytes);
  const std::string name = bulk.empty() ? "label" : bulk;
  const auto& fields = f.rt.app.strategies.detail->form.schema;
  const std::size_t position = fields ? fields->find(name).value_or(0) : 0;
  return quarndesk::views::name_key_id("config-field", name,
                                        name.size() > quarndesk::views::kNameKeyBytes ? std::optional(position)
                                                                                      : std::nullopt);
}

void BM_Shape(benchmark::State& st) {
  const int what = static_cast<int>(st.range(0));
  const ConfigShape& shape = kConfigShapes[st.range(1)];
  const auto bytes = static_cast<std::size_t>(st.range(2));
  const bool form = st.range(3) == 1;
  st.SetLabel(std::string(shape.name) + (form ? ", form" : ", raw"));
  const std::string custom = shape.make(bytes);
  const std::size_t reply_bytes = quarndesk::testing::config_reply(custom).size();

  // Memory, once: from the reply's text to the page that shows it.
  {
    auto f = shape_page(shape, bytes, form);
    const bench_support::HeapPeak heap;
    apply(*f, shape_message(quarndesk::testing::config_reply(custom)));
    st.counters["peak_x"] = static_cast<double>(heap.bytes()) / static_cast<double>(reply_bytes);
    st.counters["held_x"] = static_cast<double>(heap.held()) / static_cast<double>(reply_bytes);
  }
  auto f = shape_page(shape, bytes, form);
  if (what == 0) {
    // Replies alternate between two messages of one shape and size, each news to the editor.
    api::ApiMsg::StrategyConfig made[2] = {shape_message(quarndesk::testing::config_reply(custom)),
                                           shape_message(quarndesk::testing::config_reply(custom))};
    made[1].result->status = "again";
    std::size_t turn = 0;
    for (auto _ : st) {
      st.PauseTiming();
      api::ApiMsg::StrategyConfig copy = made[turn++ % 2];
      if (f->rt.app.results_tx.send_now(api::ApiMsg{std::move(copy)})) {
        st.SkipWithError("results channel full");
        break;
      }
      st.ResumeTiming();
      gfx::SharedScene scene = f->frame();
      benchmark::DoNotOptimize(scene.get());
    }
  } else {
    apply(*f, shape_message(quarndesk::testing::config_reply(custom)));
    const ui::element::ElementId input = typed_input(*f, shape, bytes, form);
    f->rt.ui_state.focus = input;
    ++f->rt.app.revision;
    for (int i = 0; i < 2; ++i) f->frame();
    for (auto _ : st) {
      gfx::SharedScene scene = what == 1 ? f->frame({}, {Action::Global::ToggleTheme{}}) : f->frame({ev::Char{{}, U'x'}});
      benchmark::DoNotOptimize(scene.get());
    }
  }
  st.counters["bytes"] = static_cast<double>(reply_bytes);
}

constexpr int kSizes[] = {1000, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000};

void rebuild_args(benchmark::internal::Benchmark* b) {
  for (const int font : {0, 1}) {
    for (const int bytes : kSizes) b->Args({bytes, font});
  }
}
void key_args(benchmark::internal::Benchmark* b) {
  for (const int font : {0, 1}) {
    for (int key = 0; key < 8; ++key) {
      for (const int bytes : kSizes) b->Args({key, bytes, font});
    }
  }
}
void apply_args(benchmark::internal::Benchmark* b) {
  for (const int font : {0, 1}) {
    for (const int shape : {0, 1}) {
      for (const int bytes : kSizes) b->Args({shape, bytes, font});
    }
  }
}
void shape_args(benchmark::internal::Benchmark* b) {
  for (int what = 0; what < 3; ++what) {
    for (int mode = 0; mode < 2; ++mode) {
      for (std::size_t shape = 0; shape < kShapeCount; ++shape) {
        for (const int bytes : {100 * 1000, 1000 * 1000, 9 * 1000 * 1000}) {
          b->Args({what, static_cast<int64_t>(shape), bytes, mode});
        }
      }
    }
  }
}
BENCHMARK(BM_Rebuild)->Apply(rebuild_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Key)->Apply(key_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Apply)->Apply(apply_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Shape)->Apply(shape_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
