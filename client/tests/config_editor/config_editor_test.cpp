// The strategy configuration editor with a configuration far above every display bound: keys
// reach it through the UI runtime as the window sends them, the form keeps the value whole, and
// saving sends the whole edited value to the server (the fake one on loopback, read back from
// its request log).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "endpoints/fixture.h"
#include "fake_server/server.h"
#include "api/config_text.h"
#include "api/http_request.h"
#include "base/text.h"
#include "base/utf8.h"
#include "json/decode.h"
#include "json/raw.h"
#include "json/reader.h"
#include "json/write.h"
#include "state/config_form.h"
#include "state/state.h"
#include "support/config_shapes.h"
#include "support/session.h"
#include "support/view_tree.h"
#include "ui/edit/text_index.h"
#include "ui/element/id.h"
#include "views/pages.h"
#include "views/strategies/strategies.h"

namespace quarndesk::state {
namespace {

using api::testing::WorkerTest;
using gfx::window::InputEvent;
using gfx::window::NamedKey;
namespace ev = gfx::window::ev;

constexpr std::size_t kBlob = 1'000'000;

class ConfigEditor : public quarndesk::testing::Session {
 protected:
  // One frame of window input through the client's runtime.
  void input(std::vector<InputEvent> events) {
    gfx::window::FrameInput in;
    in.time = t += 0.001f;
    in.viewport = gfx::Vec2{120.0f, 40.0f};
    in.events = std::move(events);
    driver.runtime().frame(in);
  }
  void keys(NamedKey k, int times) {
    for (int i = 0; i < times; ++i) input({ev::Key{{k, 0}, {}}});
  }
  void type(std::string_view text) {
    for (char c : text) input({ev::Char{{}, static_cast<char32_t>(c)}});
  }
  // Signs in to a server whose configuration reply is `config` (and which has no schema) and
  // opens the first strategy until both replies are in: its name, empty when a step failed.
  std::string open_with_config(const std::string& config) {
    server->script("GET", "/api/strats/config", fake_server::Script::reply(200, config));
    server->script("GET", "/api/strats/schema", fake_server::Script::reply(404, "no schema", "text/plain"));
    if (!sign_in()) return {};
    act(general::SwitchPage{Page::Strategies});
    if (!frames_until([&] { return state.strategies.overview.is_loaded(); })) return {};
    if (state.strategies.overview.value()->empty()) return {};
    std::string name(state.strategies.overview.value()->front().name);
    act(strategies::Select{name});
    if (!frames_until([&] {
          const auto& d = state.strategies.detail;
          return d && d->config.is_loaded() && d->schema.is_loaded();
        })) {
      return {};
    }
    return name;
  }
  // Opens `name` again (closing what is open) with a configuration reply and a schema ("" for
  // none); false when the replies did not arrive.
  bool reopen(const std::string& name, const std::string& reply, const std::string& schema) {
    server->clear_scripts();
    server->script("GET", "/api/strats/config", fake_server::Script::reply(200, reply));
    server->script("GET", "/api/strats/schema", schema.empty() ? fake_server::Script::reply(404, "no schema", "text/plain")
                                                               : fake_server::Script::reply(200, schema));
    act(strategies::CloseDetail{});
    act(strategies::Select{name});
    return frames_until([&] {
      const auto& d = state.strategies.detail;
      return d && d->config.is_loaded() && d->schema.is_loaded();
    });
  }
  // The custom_config of the last configuration the server received; null when none.
  json::Value last_saved() {
    const auto saves = requests_to("PUT", "/api/strats/config");
    if (saves.empty()) return {};
    auto body = json::parse(saves.back().body);
    if (!body || !body->find("custom_config")) return {};
    return *body->find("custom_config");
  }
  // A press a cell inside the left edge of the element on screen; false when it is not on screen.
  bool click_inside(ui::element::ElementId id) {
    for (const auto& r : driver.runtime().hit_records) {
      if (r.id != id) continue;
      const gfx::Vec2 at{r.rect.x + 1.5f, r.rect.y + r.rect.h / 2};
      input({ev::PointerDown{at}, ev::PointerUp{at}});
      return true;
    }
    return false;
  }
  // A press at the right end of the element on screen; false when it is not on screen.
  bool click_end_of(ui::element::ElementId id) {
    for (const auto& r : driver.runtime().hit_records) {
      if (r.id != id) continue;
      const gfx::Vec2 at{r.rect.x + r.rect.w - 0.5f, r.rect.y + r.rect.h / 2};
      input({ev::PointerDown{at}, ev::PointerUp{at}});
      return true;
    }
    return false;
  }
};

// A megabyte string in a configuration without a schema: edited as raw JSON by keys (typing,
// Left, Home, Backspace across a line feed) and saved; the server receives all of it.
TEST_F(ConfigEditor, SavingAMegabyteConfigurationSendsTheWholeEditedValue) {
  const std::string blob(kBlob, 'a');
  const std::string config = R"({"status":"idle","capital":50000.0,"custom_config":{"blob":")" + blob + R"(","z":1}})";
  const std::string name = open_with_config(config);
  ASSERT_FALSE(name.empty());
  const ConfigForm& form = state.strategies.detail->form;
  ASSERT_TRUE(form.raw_mode);
  EXPECT_EQ(form.raw, "{\n  \"blob\": \"" + blob + "\",\n  \"z\": 1\n}");

  // The raw field ends with `"z": 1`, a line feed and `}`; a press at its right end puts the
  // caret after the `}`.
  ASSERT_TRUE(click_end_of(ui::element::element_id("config", "raw")));
  keys(NamedKey::Left, 2);  // before the last line feed
  type("23");               // "z": 123
  keys(NamedKey::Home, 1);  // the start of the line `  "z": 123`
  keys(NamedKey::Backspace, 1);  // joined to the blob's line
  keys(NamedKey::Left, 2);       // before the blob's closing quote
  type("b");
  const std::string edited = "{\n  \"blob\": \"" + blob + "b\",  \"z\": 123\n}";
  ASSERT_EQ(form.raw.size(), edited.size());
  ASSERT_EQ(form.raw, edited);

  act(strategies::Save{});
  ASSERT_FALSE(state.strategies.detail->form.error) << *state.strategies.detail->form.error;
  ASSERT_TRUE(frames_until([&] { return !state.strategies.detail->saving; }));
  EXPECT_TRUE(seen("ok: config saved"));
  const auto saves = requests_to("PUT", "/api/strats/config");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].param("strategy"), name);
  const auto body = json::parse(saves[0].body);
  ASSERT_TRUE(body) << body.error();
  const json::Value* custom = body->find("custom_config");
  ASSERT_NE(custom, nullptr);
  const json::Value* saved_blob = custom->find("blob");
  ASSERT_TRUE(saved_blob && saved_blob->as_string());
  EXPECT_EQ(saved_blob->as_string()->size(), kBlob + 1);
  EXPECT_EQ(*saved_blob->as_string(), blob + "b");
  ASSERT_NE(custom->find("z"), nullptr);
  EXPECT_EQ(json::to_compact(*custom->find("z")), "123");
}

// A megabyte status: the field shows it without a copy a frame, a key typed at its end edits it,
// and the save sends all of it.
TEST_F(ConfigEditor, AMegabyteStatusIsEditedAndSavedWhole) {
  const std::string status(kBlob, 's');
  const std::string config = R"({"status":")" + status + R"(","capital":50000.0,"custom_config":{"z":1}})";
  const std::string name = open_with_config(config);
  ASSERT_FALSE(name.empty());
  ASSERT_EQ(state.strategies.detail->form.status, status);

  ASSERT_TRUE(click_end_of(ui::element::element_id("config", "status")));
  keys(NamedKey::End, 1);
  type("z");
  ASSERT_EQ(state.strategies.detail->form.status, status + "z");

  act(strategies::Save{});
  ASSERT_FALSE(state.strategies.detail->form.error) << *state.strategies.detail->form.error;
  ASSERT_TRUE(frames_until([&] { return !state.strategies.detail->saving; }));
  const auto saves = requests_to("PUT", "/api/strats/config");
  ASSERT_EQ(saves.size(), 1u);
  const auto body = json::parse(saves[0].body);
  ASSERT_TRUE(body) << body.error();
  const json::Value* saved = body->find("status");
  ASSERT_TRUE(saved && saved->as_string());
  EXPECT_EQ(*saved->as_string(), status + "z");
}

// Every shape of configuration at a megabyte, from the server: the editor's text stays within
// twice the configuration, the page shows it in the raw field (or, when even its compact text
// would not fit, its head and the reason instead), and saving it untouched, as raw text and as
// fields, sends the server the value it holds.
TEST_F(ConfigEditor, EveryShapeOpensWithinItsBudgetAndSavesAsLoaded) {
  ASSERT_TRUE(sign_in());
  act(general::SwitchPage{Page::Strategies});
  ASSERT_TRUE(frames_until([&] { return state.strategies.overview.is_loaded(); }));
  ASSERT_FALSE(state.strategies.overview.value()->empty());
  const std::string name(state.strategies.overview.value()->front().name);
  for (const auto& shape : quarndesk::testing::kConfigShapes) {
    SCOPED_TRACE(shape.name);
    const std::string custom = shape.make(1'000'000);
    const json::Value loaded = json::parse(custom).value();
    for (const bool fields : {false, true}) {
      SCOPED_TRACE(fields ? "fields" : "raw");
      ASSERT_TRUE(reopen(name, quarndesk::testing::config_reply(custom),
                         fields ? R"({"properties":{"label":{"type":"string"}}})" : ""));
      const ConfigForm& form = state.strategies.detail->form;
      ASSERT_EQ(form.raw_mode, !fields);
      EXPECT_LE(form.raw.size(), 2 * custom.size());
      if (!fields) {
        ui::element::Arena arena;
        const auto root = views::strategies::view(arena, state, ui::runtime::dark_theme(), 118.0f);
        EXPECT_NE(test::find(root, ui::element::element_id("config", "raw")), nullptr);
        const bool reason_shown = std::ranges::any_of(test::texts(root), [](const std::string& t) {
          return t.starts_with("custom_config is too large to edit as text: ");
        });
        EXPECT_FALSE(reason_shown);
      }
      act(strategies::Save{});
      ASSERT_FALSE(state.strategies.detail->form.error) << *state.strategies.detail->form.error;
      ASSERT_TRUE(frames_until([&] { return !state.strategies.detail->saving; }));
      EXPECT_TRUE(last_saved() == loaded);
    }
  }
}

// The text inputs of a tree: what a build made of a form's fields (and the status and capital).
template <class E>
std::size_t inputs_in(const E& e) {
  std::size_t n = std::holds_alternative<ui::element::TextInputPayload>(e.node().kind) ? 1 : 0;
  if (e.node().is_container()) {
    for (const auto& child : e.child_list()) n += inputs_in(child);
  }
  if (const auto* inner = e.scroll_child()) n += inputs_in(*inner);
  return n;
}

// A form of 100,000 fields builds only the fields in view, in a box of its own. The focus taken
// far down (as Tab or a click brings it) scrolls the box to that field, and typing edits it;
// wheeled out of view it keeps the focus and takes the keys typed; Tab goes on to the next
// field, which the box brings into view.
TEST_F(ConfigEditor, AFormOfManyFieldsBuildsTheFieldsInViewAndKeepsTheFocusedOne) {
  constexpr std::size_t kFields = 100'000;
  std::string schema = R"({"properties":{)";
  for (std::size_t i = 1; i <= kFields; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%07zu", i);
    schema += (i > 1 ? ",\"" : "\"") + std::string(name) + "\":{}";
  }
  schema += "}}";
  server->script("GET", "/api/strats/config", fake_server::Script::reply(
      200, quarndesk::testing::config_reply(R"({"p0050000":"middle","p0050001":"next"})")));
  server->script("GET", "/api/strats/schema", fake_server::Script::reply(200, schema));
  ASSERT_TRUE(sign_in());
  act(general::SwitchPage{Page::Strategies});
  ASSERT_TRUE(frames_until([&] { return state.strategies.overview.is_loaded(); }));
  ASSERT_FALSE(state.strategies.overview.value()->empty());
  act(strategies::Select{std::string(state.strategies.overview.value()->front().name)});
  ASSERT_TRUE(frames_until([&] {
    const auto& d = state.strategies.detail;
    return d && d->config.is_loaded() && d->schema.is_loaded();
  }));
  const ConfigForm& form = state.strategies.detail->form;
  ASSERT_FALSE(form.raw_mode);
  ASSERT_EQ(field_count(form), kFields);

  auto built = [&] {
    ui::element::Arena arena;
    return inputs_in(views::strategies::view(arena, state, ui::runtime::dark_theme(), 118.0f));
  };
  for (int i = 0; i < 3; ++i) input({});  // the box reports what it shows
  EXPECT_LE(built(), 2u + 30u) << "the status, the capital and the fields in view";
  const auto field = [](const char* name) { return ui::element::element_id("config-field", name); };
  auto on_screen = [&](ui::element::ElementId id) {
    return std::ranges::any_of(driver.runtime().hit_records, [&](const auto& r) { return r.id == id; });
  };
  EXPECT_TRUE(on_screen(field("p0000001")));
  EXPECT_FALSE(on_screen(field("p0050000")));

  // The focus far down: the box brings the field into view.
  act(strategies::FieldFocused{49'999});
  for (int i = 0; i < 3; ++i) input({});
  ASSERT_TRUE(on_screen(field("p0050000")));
  EXPECT_LE(built(), 2u + 30u);
  // A press inside the field (its box's scroll bar takes the right edge), then End.
  ASSERT_TRUE(click_inside(field("p0050000")));
  keys(NamedKey::End, 1);
  type("x");
  EXPECT_EQ(field_text(form, "p0050000"), "middlex");

  // Wheeled far out of view: still focused, still built, still typed into.
  const auto box = std::ranges::find_if(driver.runtime().hit_records,
                                        [](const auto& r) { return r.id == ui::element::element_id("config", "fields"); });
  ASSERT_NE(box, driver.runtime().hit_records.end());
  const gfx::Vec2 inside{box->rect.x + 2.0f, box->rect.y + 2.0f};
  for (int i = 0; i < 8; ++i) input({ev::Wheel{gfx::window::WheelUnit::Lines, inside, {0.0f, 20.0f}}});
  for (int i = 0; i < 3; ++i) input({});
  EXPECT_FALSE(on_screen(field("p0050000")) &&
               std::ranges::find_if(driver.runtime().hit_records, [&](const auto& r) { return r.id == field("p0050000"); })
                       ->rect.y > box->rect.y) << "not wheeled away";
  EXPECT_EQ(driver.runtime().ui_state.focus, field("p0050000"));
  EXPECT_LE(built(), 2u + 30u + 3u);
  type("y");
  EXPECT_EQ(field_text(form, "p0050000"), "middlexy");

  // Tab: the next field, brought into view.
  keys(NamedKey::Tab, 1);
  for (int i = 0; i < 3; ++i) input({});
  EXPECT_EQ(driver.runtime().ui_state.focus, field("p0050001"));
  EXPECT_TRUE(on_screen(field("p0050001")));
  keys(NamedKey::End, 1);
  type("!");
  EXPECT_EQ(field_text(form, "p0050001"), "next!");
}

// The strategies page with "alpha" open and nothing loaded for it.
AppState alpha_open() {
  AppState s = default_app_state();
  s.page = Page::Strategies;
  s.strategies.selected = "alpha";
  StrategyDetail detail;
  detail.name = "alpha";
  s.strategies.detail = std::move(detail);
  return s;
}

// A configuration of a long string "blob" and an integer "window", and a schema listing both.
api::StrategyRuntimeConfig blob_config(std::string blob) {
  json::Object custom;
  custom["blob"] = std::move(blob);
  custom["window"] = 3;
  return api::StrategyRuntimeConfig{"idle", 7.0, json::RawValue::from_value(json::Value(std::move(custom)))};
}
api::ApiMsg::StrategySchema blob_schema() {
  api::SchemaNode schema =
      json::from_text<api::SchemaNode>(R"({"properties":{"blob":{"type":"string"},"window":{"type":"integer"}}})").value();
  return api::ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>(std::move(schema))};
}

// The configuration is printed once, when it arrives: the schema that follows builds the field
// form around the same text, and the editor's input shows the form's own text (no copy a frame).
TEST(ConfigEditorText, PrintedOnceAndSharedWithTheInput) {
  AppState s = alpha_open();
  handle_result(s, api::ApiMsg::StrategyConfig{"alpha", blob_config(std::string(kBlob, 'q'))});
  const ConfigForm& form = s.strategies.detail->form;
  ASSERT_TRUE(form.raw_mode);
  const ui::edit::SharedText printed = form.raw;
  ASSERT_GT(printed.size(), kBlob);

  auto raw_input = [&](const AppState& state) -> ui::edit::SharedText {
    ui::element::Arena arena;
    const auto root = views::strategies::view(arena, state, ui::runtime::dark_theme(), 118.0f);
    const auto* input = test::find(root, ui::element::element_id("config", "raw"));
    if (!input) return {};
    return std::get<ui::element::TextInputPayload>(input->node().kind).shared;
  };
  EXPECT_TRUE(raw_input(s).same(printed));

  handle_result(s, blob_schema());
  EXPECT_FALSE(form.raw_mode);
  EXPECT_TRUE(form.raw.same(printed)) << "the schema's form keeps the text printed for the configuration";
  ASSERT_TRUE(field_text(form, "blob"));
  EXPECT_EQ(field_text(form, "blob")->size(), kBlob);
}

// A long field's text is made with the message, where the reply is read: the frame that applies
// it takes that very text over, and so does the form the schema builds when it comes later (the
// bytes stay where the message put them); the status moves into the form the same way.
TEST(ConfigEditorText, LongFieldsAndTheStatusAreMadeWithTheMessage) {
  for (const bool schema_first : {true, false}) {
    SCOPED_TRACE(schema_first ? "schema first" : "configuration first");
    AppState s = alpha_open();
    if (schema_first) handle_result(s, blob_schema());
    api::StrategyRuntimeConfig config = blob_config(std::string(kBlob, 'q') + "\n\xC3\xA9");
    config.status = std::string(100'000, 's');
    api::ApiMsg::StrategyConfig m{"alpha", std::move(config)};
    ASSERT_TRUE(m.made);
    ASSERT_EQ(m.made->fields.size(), 2u) << "the blob and the window";
    ASSERT_NE(m.made->fields.at(0).own, nullptr) << "the blob is long: a body of its own";
    const char* made = m.made->fields.at(0).text.data();
    const char* status = m.result->status.data();
    handle_result(s, std::move(m));
    if (!schema_first) handle_result(s, blob_schema());
    const ConfigForm& form = s.strategies.detail->form;
    ASSERT_FALSE(form.raw_mode);
    const std::optional<std::string_view> blob = field_text(form, "blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(*blob, std::string(kBlob, 'q') + "\n\xC3\xA9") << "the string's own text";
    EXPECT_EQ(blob->data(), made);
    EXPECT_EQ(form.status.size(), 100'000u);
    EXPECT_EQ(form.status.view().data(), status);
  }
}

// The worker that reads a configuration prints it too, so the frame that applies a long one
// does not; what it prints is what the form prints.
TEST_F(WorkerTest, TheWorkerPrintsTheConfigurationAsTheFormDoes) {
  const struct {
    const char* name;
    std::string custom;  // the member as the server writes it; empty: absent
  } cases[] = {
      {"absent", ""},
      {"null", R"(,"custom_config":null)"},
      {"nested", R"(,"custom_config":{"b":[1,2.5,{"c":"x\ny"}],"a":"\u00e9"})"},
      {"a list", R"(,"custom_config":[true,false])"},
      {"a long string", R"(,"custom_config":{"blob":")" + std::string(200000, 'z') + R"("})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("GET", "/api/strats/config",
                   fake_server::Script::reply(200, R"({"status":"idle","capital":1.0)" + c.custom + "}"));
    api::fetch_strategy_config(ctx, "s1");
    api::ApiMsg msg = next();
    auto& m = std::get<api::ApiMsg::StrategyConfig>(msg.v);
    ASSERT_TRUE(m.result) << m.result.error();
    ASSERT_TRUE(m.made);
    EXPECT_EQ(m.made->printed.text, config_form_from_config(*m.result, nullptr).raw);
  }
}

// Configurations of about 9 MB, loaded within the 10 MiB reply cap (compact, a little white
// space and keys out of order as a server may send them), saved untouched as the save action
// saves them (the form built by the reply's handler, its body made by the save's worker) to a
// server that refuses bodies over the same bound: custom_config goes compact, never longer than
// it came, where its pretty text would have been refused.
TEST_F(WorkerTest, ANineMegabyteConfigurationSavesWithinTheServersBodyCap) {
  constexpr std::size_t kBytes = 9'000'000;
  std::string numbers = "[";
  for (std::size_t i = 0; numbers.size() < kBytes; ++i) numbers += (i ? "," : "") + std::to_string(i * 7919 % 10'000'000);
  numbers += "]";
  // Members of about 100 KB: nested objects and lists by the thousand, few members.
  std::string objects = "{";
  for (std::size_t m = 0; objects.size() < kBytes; ++m) {
    objects += (m ? ", " : "") + std::string("\"s") + std::to_string(m) + "\": [";
    for (std::size_t i = 0; i < 1500; ++i) {
      const std::string n = std::to_string(m * 1500 + i);
      objects += (i ? ", " : "") + std::string("{\"w\": ") + n + ", \"b\": [1, {\"z\": [], \"y\": " + n + "}], \"a\": {}}";
    }
    objects += "]";
  }
  objects += "}";
  const struct {
    const char* name;
    std::string custom;
  } cases[] = {{"a list of numbers", numbers}, {"nested objects", objects}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = quarndesk::testing::config_reply(c.custom);
    ASSERT_LE(reply.size(), api::kMaxReplyBytes);
    const json::RawValue loaded = json::RawValue::from_text(c.custom).value();
    // The body as it used to go: pretty all the way down, over the server's bound.
    ASSERT_GT(json::written_size(json::RawValue::from_text(reply).value(), json::Style::Pretty), api::kMaxReplyBytes);
    server->clear_scripts();
    server->clear_log();
    server->script("GET", "/api/strats/config", fake_server::Script::reply(200, reply));
    // Taken as the demo takes it, without making a tree of it: the server's bound is what counts.
    server->script("PUT", "/api/strats/config", fake_server::Script::reply(200, "\"config saved\""));

    api::fetch_strategy_config(ctx, "alpha");
    AppState s = alpha_open();
    handle_result(s, next(std::chrono::minutes(5)));
    ASSERT_TRUE(s.strategies.detail->config.is_loaded());
    const ConfigForm form = s.strategies.detail->form;
    ASSERT_TRUE(untouched(form));
    api::save_strategy_config(ctx, "alpha", [form] { return config_save_body(form); });
    const api::ApiMsg saved = next(std::chrono::minutes(5));
    ASSERT_TRUE(std::holds_alternative<api::ApiMsg::ConfigSaved>(saved.v));
    EXPECT_EQ(api::testing::error_of(saved), "");

    const auto log = server->requests();
    ASSERT_EQ(log.size(), 2u);
    ASSERT_EQ(log[1].method, "PUT");
    const std::string& body = log[1].body;
    EXPECT_LE(body.size(), reply.size() + 16);
    const std::string key = "\n  \"custom_config\": ";
    const std::size_t at = body.find(key);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(body.ends_with("\n}"));
    const std::string_view sent = std::string_view(body).substr(at + key.size(), body.size() - 2 - at - key.size());
    EXPECT_LE(sent.size(), loaded.text().size());
    std::string expected;
    json::write(expected, loaded, json::Style::Compact, json::kAllLevels, json::Numbers::AsRead);
    EXPECT_TRUE(sent == expected) << sent.substr(0, 120);
  }
}

// ---- the printed configuration, made in one walk

// The raw editor's text found the long way, as it was before one walk measured every depth at
// once: the compact size, the pretty size, the deepest indentation that fits by a bisection of
// whole walks, then the text written. The one walk must give the very same texts.
api::ConfigText config_text_by_walks(const json::RawValue& value) {
  using api::ConfigText;
  constexpr json::Numbers kAsRead = json::Numbers::AsRead;
  ConfigText out;
  out.budget = api::editor_budget(value.text().size());
  const std::size_t compact = json::written_size(value, json::Style::Compact, json::kAllLevels, kAsRead);
  out.whole_bytes = compact;
  auto fits = [&](std::size_t pretty) {
    const std::size_t most_lines = (pretty - std::min(pretty, compact)) / 3 + 2;
    return api::editor_cost(pretty, most_lines) <= out.budget;
  };
  if (fits(json::written_size(value, json::Style::Pretty, json::kAllLevels, kAsRead))) {
    json::write(out.text, value, json::Style::Pretty, json::kAllLevels, kAsRead);
    return out;
  }
  if (api::editor_cost(compact, 1) > out.budget) {
    std::string head;
    json::write_head(head, value, json::Style::Compact, api::kConfigHeadBytes, json::kAllLevels, kAsRead);
    out.form = ConfigText::Form::Head;
    out.text = base::trim_white_space_end(base::utf8_cut(head, api::kConfigHeadBytes));
    out.text += base::cut_mark(compact);
    return out;
  }
  std::size_t lo = 0, hi = json::Reader::kDepthBudget - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (fits(json::written_size(value, json::Style::Pretty, mid, kAsRead)) ? lo : hi) = mid;
  }
  out.form = lo == 0 ? ConfigText::Form::Compact : ConfigText::Form::Levels;
  out.levels = lo;
  json::write(out.text, value, json::Style::Pretty, lo, kAsRead);
  return out;
}

// Objects out of order nested at every depth up to 40, as arrays of objects and objects of
// objects, their keys drawn from a few that repeat (the last of each wins) and come written plain
// or escaped (\u0061 for a, \" and \\ as keys), with scalars of every kind: about `bytes`
// bytes, the same text for the same seed.
std::string objects_out_of_order(std::size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  auto below = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  static const char* const kKeys[] = {"z", "a", "\\u0061", "m", "b", "ab", "a\\u0062", "\\\"", "\\\\", "",
                                      "key", "k\\u0065y", "\\u00e9", "\xc3\xa9t\xc3\xa9", "y", "n"};
  static const char* const kScalars[] = {"1", "-0", "2.50", "1e3", "true", "null", "\"x\\ny\"", "\"\\u00e9\""};
  std::string out;
  // Writes one value, `depth` containers deep.
  std::function<void(unsigned)> value = [&](unsigned depth) {
    const unsigned kind = depth >= 40 || out.size() > bytes ? 2 : below(depth < 3 ? 2 : 5);
    if (kind == 0 || kind == 3) {  // an object
      out += '{';
      const unsigned members = 1 + below(depth < 3 ? 12 : 4);
      for (unsigned i = 0; i < members; ++i) {
        if (i) out += ',';
        out += '"';
        out += kKeys[below(std::size(kKeys))];
        out += "\":";
        value(depth + 1);
      }
      out += '}';
    } else if (kind == 1 || kind == 4) {  // an array of objects and scalars
      out += '[';
      const unsigned elements = below(depth < 3 ? 8 : 3);
      for (unsigned i = 0; i < elements; ++i) {
        if (i) out += ',';
        value(depth + 1);
      }
      out += ']';
    } else {
      out += kScalars[below(std::size(kScalars))];
    }
  };
  out = "[";
  while (out.size() < bytes) {
    if (out.size() > 1) out += ',';
    out += '{';
    for (unsigned i = 0; i < 3 + below(6); ++i) {
      if (i) out += ',';
      out += '"';
      out += kKeys[below(std::size(kKeys))];
      out += "\":";
      value(1);
    }
    out += '}';
  }
  return out + "]";
}

// Values around the editor's bounds: every shape of configuration small (pretty) and past the
// budget's floor (fewer levels), values that are not objects (a long flat list goes compact),
// objects out of order in deep and wide shapes, repeated keys and escaped keys, and scalars.
std::vector<std::pair<std::string, std::string>> printed_cases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& shape : quarndesk::testing::kConfigShapes) {
    for (const std::size_t bytes : {std::size_t{3'000}, std::size_t{700'000}}) {
      out.emplace_back(std::string(shape.name) + " of " + std::to_string(bytes), shape.make(bytes));
    }
  }
  std::string zeros = "[0";
  while (zeros.size() < 400'000) zeros += ",0";
  out.emplace_back("a long flat list", zeros + "]");
  std::string copies = "[[[[[]]]]]";
  while (copies.size() < 300'000) copies += ",[[[[]]]]";
  out.emplace_back("many copies of a deep list", "[" + copies + "]");
  std::string shuffled = "{";
  for (int i = 0; shuffled.size() < 300'000; ++i) {
    if (i) shuffled += ',';
    shuffled += "\"m" + std::to_string((i * 7919) % 10007) + "\":{\"z\":" + std::to_string(i) + ",\"a\":[1,{\"y\":{},\"b\":[]}]}";
  }
  out.emplace_back("members out of order, each out of order", shuffled + "}");
  std::string chain;
  for (int d = 0; d < 60; ++d) chain += "{\"z\":" + std::to_string(d) + ",\"n\":";
  chain += "null";
  for (int d = 0; d < 60; ++d) chain += ",\"a\":[true,\"x\"]}";
  std::string deep = "[" + chain;
  while (deep.size() < 250'000) deep += "," + chain;
  out.emplace_back("chains of objects out of order", deep + "]");
  out.emplace_back("repeated and escaped keys", R"({"b":1,"a":{"k":[],"k":{"x":"\n"}},"\u0061":2,"b":[3,{}],"\"":null})");
  out.emplace_back("objects out of order at every depth, small", objects_out_of_order(2'000, 7));
  out.emplace_back("objects out of order at every depth, past the floor", objects_out_of_order(600'000, 8));
  out.emplace_back("an object out of order around them, its key a repeated plain and escaped",
                   R"({"z":)" + objects_out_of_order(300'000, 9) + R"(,"\u0061":)" + objects_out_of_order(3'000, 10) +
                       R"(,"b":true,"a":[{"y":1,"x":{"\"":2,"!":3}}]})");
  out.emplace_back("empty object", "{}");
  out.emplace_back("empty list", "[]");
  out.emplace_back("a number as sent", "1e15");
  out.emplace_back("a string", R"("line\nnext \u00e9")");
  return out;
}

TEST(ConfigEditorText, OneWalkPrintsWhatTheWalksOfEachSizePrinted) {
  std::set<api::ConfigText::Form> forms;
  for (const auto& [name, text] : printed_cases()) {
    SCOPED_TRACE(name);
    const json::RawValue value = json::RawValue::from_text(text).value();
    const api::ConfigText expected = config_text_by_walks(value);
    const api::ConfigText made = api::config_text(value);
    EXPECT_TRUE(made == expected) << "form " << int(made.form) << " levels " << made.levels << " vs form "
                                  << int(expected.form) << " levels " << expected.levels;
    forms.insert(made.form);
    // The whole message, whose walks and member index share one key order, prints the same text
    // and indexes the members as an index made alone.
    api::StrategyRuntimeConfig config;
    config.custom_config = value;
    const api::MadeConfig message = api::made_config(config, nullptr);
    EXPECT_EQ(message.printed.text.view(), expected.text);
    EXPECT_TRUE(message.members == json::MemberIndex(value));
  }
  // The table reaches every form a reply's configuration can take (a head needs a compact text
  // longer than the text it was read from, which a reply never has).
  EXPECT_EQ(forms, (std::set<api::ConfigText::Form>{api::ConfigText::Form::Pretty, api::ConfigText::Form::Levels,
                                                    api::ConfigText::Form::Compact}));
}

// A string member's field text as the whole decoded string gives it: kept when its cost fits the
// budget (its bytes and index when it has a body of its own, else its bytes and 4), else its
// head, cut and marked with its decoded size, read-only.
struct ExpectedField {
  std::string text;
  bool read_only = false;
  bool own = false;
  std::size_t cost = 0;
};
ExpectedField expected_string_field(const std::string& decoded, std::size_t budget) {
  ExpectedField e;
  const std::size_t lines = 1 + static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), '\n'));
  e.own = decoded.size() >= api::kOwnFieldBytes;
  e.cost = e.own ? decoded.size() + ui::edit::TextIndex::held_bytes(decoded.size(), lines) : decoded.size() + 4;
  e.read_only = e.cost > budget;
  e.text = e.read_only ? base::cut_text(decoded, api::kConfigHeadBytes) : decoded;
  if (e.read_only) e.own = false;
  return e;
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// A long string member is measured from its JSON text, and one past the budget has only its head
// decoded: every kind of escape and character, at and around the head's size, the size of a text
// with a body of its own, and budgets just under, at and over what the string costs.
TEST(ConfigEditorText, AStringFieldPastTheBudgetIsItsHeadAsTheWholeStringGivesIt) {
  constexpr std::size_t kHead = api::kConfigHeadBytes;
  struct Unit {
    std::string name, json;  // one repeat of the JSON text between the quotes
    std::size_t decoded;     // its decoded bytes
  };
  const std::vector<Unit> units = {
      {"line feeds", R"(\n)", 1},        {"escaped line feeds", R"(\u000a)", 1},
      {"tabs", R"(\t)", 1},              {"plain", "ab", 2},
      {"spaces", " ", 1},                {"cjk", "\u4e2d", 3},
      {"cjk escaped", R"(\u4E2D)", 3},   {"emoji", "\U0001F600", 4},
      {"emoji escaped", R"(\ud83d\ude00)", 4},
      {"two-byte escaped", R"(\u00e9)", 2},
      {"short escapes", R"(\"\\\/\b\f\r)", 6},
      {"nul escaped", R"(\u0000)", 1},
      {"mixed", R"(x\n \u00e9)" "\u4e2d" R"(\ud83d\ude00 \t)", 1 + 1 + 1 + 2 + 3 + 4 + 1 + 1},
      {"tabs between words", R"(col\t\tx\t)", 7},
      {"an escaped backslash before n", R"(\\n)", 2},
      {"an escaped backslash before u", R"(\\u0041\n)", 7},
  };
  std::size_t checked = 0, read_only = 0, own = 0;
  for (const Unit& unit : units) {
    std::set<std::size_t> counts;
    for (const std::size_t bytes : {api::kOwnFieldBytes - 1, api::kOwnFieldBytes, kHead - 1, kHead, kHead + 1, 2 * kHead}) {
      counts.insert(bytes / unit.decoded);
      counts.insert(bytes / unit.decoded + 1);
    }
    for (const std::size_t count : counts) {
      // Behind a head of plain text so that the unit falls on every place of the cut.
      for (const std::string lead : {"", "a", "abc"}) {
        const std::string json_text = "\"" + lead + repeated(unit.json, count) + "\"";
        std::string decoded;
        ASSERT_TRUE(json::Reader(json_text).read_string(decoded));
        ASSERT_EQ(decoded.size(), lead.size() + count * unit.decoded);
        const json::RawValue config = json::RawValue::from_text(R"({"a":"x","s":)" + json_text + "}").value();
        const json::MemberIndex members(config);
        const std::size_t whole = expected_string_field(decoded, std::size_t(-1) / 2).cost;
        for (const std::size_t budget : {whole - 1, whole, whole + 1}) {
          SCOPED_TRACE(unit.name + " x" + std::to_string(count) + " after " + std::to_string(lead.size()) +
                       ", budget " + std::to_string(budget));
          const api::MemberTexts texts = api::MemberTexts::of(members, budget + 5);  // "x" takes 1 + 4
          const ExpectedField e = expected_string_field(decoded, budget);
          ASSERT_FALSE(texts.at(0).read_only);
          EXPECT_EQ(texts.at(0).text, "x");
          const api::MemberTexts::Field f = texts.at(1);
          EXPECT_EQ(f.read_only, e.read_only);
          EXPECT_EQ(f.own != nullptr, e.own);
          EXPECT_TRUE(f.text == e.text);
          ++checked;
          read_only += e.read_only;
          own += e.own;
        }
      }
    }
  }
  // Both outcomes reached, and bodies of their own too.
  EXPECT_GT(read_only, checked / 4);
  EXPECT_GT(own, checked / 4);
}

}  // namespace
}  // namespace quarndesk::state
