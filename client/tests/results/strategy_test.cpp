// Replies about one strategy apply only while that strategy is open; action outcomes become
// toasts and close the questions that led to them.

#include <gtest/gtest.h>

#include <functional>

#include "json/decode.h"
#include "results_fixture.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using testing::boom;
using testing::kBoom;
using testing::open_detail;
using testing::slot_of;
using testing::toasts_of;

// Feeds replies about strategies to handle_result and checks the open strategy's detail, its
// configuration form, the toasts and the pending questions. A reply that carries a strategy's name
// reaches the detail only if that strategy is open. The form is built from two replies that may
// come in either order, the configuration and the schema: a configuration rebuilds it, while a
// late schema rebuilds it only if the user has not touched it. The last tests cover saving,
// starting, stopping and deleting. Expected forms are mostly made with config_form_from_config and
// compared whole.
struct CurrentCase {
  const char* name;
  std::function<ApiMsg(std::string strategy)> reply;
  std::function<std::string(const StrategyDetail&)> slot;
};

// The replies here are all successes, so whether a slot ends up loaded depends on the strategy
// name alone.
std::vector<CurrentCase> current_cases() {
  return {
      {"state", [](std::string n) { return ApiMsg::StrategyState{std::move(n), *json::RawValue::from_text("{}")}; },
       [](const StrategyDetail& d) { return slot_of(d.state); }},
      {"config", [](std::string n) { return ApiMsg::StrategyConfig{std::move(n), api::StrategyRuntimeConfig{"active", 5.0, {}}}; },
       [](const StrategyDetail& d) { return slot_of(d.config); }},
      {"schema", [](std::string n) { return ApiMsg::StrategySchema{std::move(n), std::optional<api::SchemaNode>{}}; },
       [](const StrategyDetail& d) { return slot_of(d.schema); }},
      {"trading symbols", [](std::string n) { return ApiMsg::TradingSymbols{std::move(n), json::StringList{"INFY"}}; },
       [](const StrategyDetail& d) { return slot_of(d.trading_symbols); }},
  };
}

TEST(StrategyReplies, ApplyOnlyToTheOpenStrategyByteForByte) {
  struct Echo {
    const char* echo;
    const char* expected;
  };
  // Names are compared exactly: "Alpha" differs by one capital and "alpha " by a trailing space,
  // and both are dropped just like "beta", so nothing is folded or trimmed.
  const Echo echoes[] = {{"alpha", "loaded"}, {"beta", "empty"}, {"Alpha", "empty"}, {"alpha ", "empty"}};
  for (const CurrentCase& c : current_cases()) {
    for (const Echo& e : echoes) {
      SCOPED_TRACE(std::string(c.name) + " for '" + e.echo + "'");
      AppState s = default_app_state();
      open_detail(s, "alpha");
      handle_result(s, c.reply(e.echo));
      EXPECT_EQ(s.revision, 1u) << "a dropped reply still counts";
      EXPECT_EQ(c.slot(*s.strategies.detail), e.expected);
    }
  }
}

// A reply that comes after the detail was closed must not open it again, though it still adds to
// the revision.
TEST(StrategyReplies, DroppedWithoutAnOpenStrategy) {
  for (const CurrentCase& c : current_cases()) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    handle_result(s, c.reply("alpha"));
    EXPECT_FALSE(s.strategies.detail.has_value());
    EXPECT_EQ(s.revision, 1u);
  }
}

// The slot holds an optional, which gives two kinds of nothing: an empty slot has had no answer
// yet, while a loaded slot with an empty optional is the answer that the strategy has no schema.
TEST(StrategyReplies, NoSchemaIsALoadedNothing) {
  AppState s = default_app_state();
  open_detail(s, "alpha");
  handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>{}});
  ASSERT_TRUE(s.strategies.detail->schema.is_loaded());
  EXPECT_FALSE(s.strategies.detail->schema.value()->has_value());
}

// Its one property, "band", is also the only key in the custom part of band_config(), so a form
// made from the two has a single field.
api::SchemaNode one_number_property() {
  auto schema = json::from_text<api::SchemaNode>(R"({"type":"object","properties":{"band":{"type":"number"}}})");
  EXPECT_TRUE(schema) << schema.error();
  return std::move(*schema);
}

// Builds a new configuration at each call. The tests send one and make the expected form from
// another, so the forms must be equal by content and not because they share data.
api::StrategyRuntimeConfig band_config() {
  api::StrategyRuntimeConfig c;
  c.status = "active";
  c.capital = 250000.0;
  json::Object o;
  o["band"] = 2.5;
  c.custom_config = json::RawValue::from_value(json::Value(std::move(o)));
  return c;
}

TEST(StrategyReplies, ConfigBuildsTheFormWithTheSchemaHeldAtThatMoment) {
  // Kept for making the expected form; the messages get clones of it.
  const api::SchemaNode schema = one_number_property();
  {
    SCOPED_TRACE("schema first");
    AppState s = default_app_state();
    open_detail(s, "alpha");
    handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>(schema.clone())});
    handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
    EXPECT_EQ(s.strategies.detail->form, config_form_from_config(band_config(), &schema));
  }
  {
    SCOPED_TRACE("config first: built without the schema, built again when it comes");
    AppState s = default_app_state();
    open_detail(s, "alpha");
    handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
    // Without a schema there are no fields to show, so the form falls back to raw mode. The schema
    // that follows turns it off again, since the form was not edited in between.
    EXPECT_TRUE(s.strategies.detail->form.raw_mode);
    handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>(schema.clone())});
    EXPECT_EQ(s.strategies.detail->form, config_form_from_config(band_config(), &schema));
    EXPECT_FALSE(s.strategies.detail->form.raw_mode);
    EXPECT_TRUE(s.strategies.detail->schema.is_loaded());
  }
}

// Every form shares what the messages' workers made, whichever came first and however often
// the configuration comes again: the configuration's texts and the schema's fields, never a copy
// of a name or a value, however long (a long list shown read-only).
TEST(StrategyReplies, EveryFormSharesWhatTheMessagesMade) {
  // Long enough that a copy would be costly, and placed in both the schema and the configuration
  // so that the two match on it.
  const std::string name(100'000, 'n');
  auto schema = json::from_text<api::SchemaNode>(R"({"properties":{")" + name + R"(":{"type":"string"},"b":{}}})");
  ASSERT_TRUE(schema) << schema.error();
  std::string zeros;
  // The loop leaves a trailing comma, which the "0]" added below completes: the list has 40,001
  // zeros.
  for (int i = 0; i < 40'000; ++i) zeros += "0,";
  // Parses anew at each call, so the second arrival is a separate message with data of its own and
  // the form has to move on to it.
  const auto config = [&] {
    api::StrategyRuntimeConfig c{"active", 1.0, {}};
    c.custom_config = json::RawValue::from_text(R"({"b":"x",")" + name + R"(":[)" + zeros + "0]}").value();
    return c;
  };
  for (const bool schema_first : {true, false}) {
    SCOPED_TRACE(schema_first ? "schema first" : "configuration first");
    AppState s = default_app_state();
    open_detail(s, "alpha");
    std::shared_ptr<const api::MadeConfig> made;
    auto arrive = [&] {
      ApiMsg::StrategyConfig m{"alpha", config()};
      // Taken before the message is moved into the handler. It is overwritten at each arrival, so
      // the check further down compares with the latest configuration.
      made = m.made;
      handle_result(s, std::move(m));
    };
    if (!schema_first) arrive();
    ApiMsg::StrategySchema schema_msg{"alpha", std::optional<api::SchemaNode>(schema->clone())};
    // Also read before the move, to have the pointer the form is expected to share.
    const std::shared_ptr<const api::SchemaFields> fields = schema_msg.fields;
    handle_result(s, std::move(schema_msg));
    for (int again = 0; again < 2; ++again) {
      // Either order sends the configuration twice. With the schema first, both arrivals happen in
      // this loop; otherwise one came before the schema, the first pass checks the form the schema
      // rebuilt, and the second pass sends it again.
      if (schema_first || again) arrive();
      const StrategyDetail& d = *s.strategies.detail;
      // Comparing shared pointers compares addresses, so an equal copy would fail here and on the
      // next line.
      EXPECT_EQ(d.form.schema, fields);
      EXPECT_EQ(d.form.made, made);
      ASSERT_EQ(field_count(d.form), 2u);
      // The schema text has the long name first and "b" second, yet "b" is field 0, so fields do
      // not follow the order of the schema text.
      EXPECT_EQ(field_at(d.form, 0).name, "b");
      EXPECT_EQ(field_at(d.form, 0).text, "x");
      // data() gives plain pointers, so this too compares addresses and not characters.
      EXPECT_EQ(field_at(d.form, 1).name.data(), fields->name(1).data()) << "the name is the schema's, not a copy";
      EXPECT_FALSE(field_at(d.form, 1).refused.empty()) << "the long list is shown read-only";
    }
  }
}

// What a message made is tied to its slot's content by the slot's version: a schema or a
// configuration put into the slot any other way is not read through what was made of another.
TEST(StrategyReplies, WhatWasMadeIsTiedToItsSlotsVersion) {
  const api::SchemaNode made_of = one_number_property();
  // Differs from the first schema in two ways that show in the form: "band" is a string, and there
  // is a second property "z".
  auto other = json::from_text<api::SchemaNode>(R"({"properties":{"band":{"type":"string"},"z":{}}})");
  ASSERT_TRUE(other) << other.error();
  AppState s = default_app_state();
  open_detail(s, "alpha");
  handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>(made_of.clone())});
  // The slot given another schema, not by a reply: the fields made of the first do not stand for it.
  s.strategies.detail->schema = Loadable<std::optional<api::SchemaNode>>::loaded(other->clone());
  handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
  EXPECT_EQ(s.strategies.detail->form, config_form_from_config(band_config(), &*other));
  // Two fields prove that the schema now in the slot was used: "band" with the configured 2.5 and
  // "z" with no text. Fields made from the first schema would have given "band" alone.
  EXPECT_EQ(field_texts(s.strategies.detail->form), (std::map<std::string, std::string>{{"band", "2.5"}, {"z", ""}}));
}

// Whatever the user did to the form between the configuration and the schema stays.
TEST(StrategyReplies, ALateSchemaNeverReplacesAnEditedForm) {
  const api::SchemaNode schema = one_number_property();
  // Each edit changes a single member of the form, so each has to be enough by itself to count as
  // the user's work.
  struct Case { const char* name; std::function<void(ConfigForm&)> edit; };
  const Case cases[] = {
      {"capital typed", [](ConfigForm& f) { f.capital = "300000"; }},
      {"status typed", [](ConfigForm& f) { f.status = "paused"; }},
      {"raw text typed", [](ConfigForm& f) { f.raw = "{\"band\": 9}"; }},
      {"raw mode switched off", [](ConfigForm& f) { f.raw_mode = false; }},
      {"a failed save's error shown", [](ConfigForm& f) { f.error = "invalid JSON: x"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    open_detail(s, "alpha");
    // With no schema yet the form is in raw mode, which is why switching raw mode off counts as an
    // edit in one of the cases.
    handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
    c.edit(s.strategies.detail->form);
    // Copied after the edit and compared whole, so the schema may not change the members the user
    // left alone either.
    const ConfigForm edited = s.strategies.detail->form;
    handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>(schema.clone())});
    EXPECT_EQ(s.strategies.detail->form, edited);
  }
  {
    SCOPED_TRACE("no schema at all");
    AppState s = default_app_state();
    open_detail(s, "alpha");
    handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
    handle_result(s, ApiMsg::StrategySchema{"alpha", std::optional<api::SchemaNode>{}});
    // A reply without a schema gives nothing to build fields from, so even an unedited form stays
    // as the configuration made it.
    EXPECT_EQ(s.strategies.detail->form, config_form_from_config(band_config(), nullptr));
  }
}

TEST(StrategyReplies, ConfigReplacesEditsButAFailureKeepsTheForm) {
  AppState s = default_app_state();
  open_detail(s, "alpha");
  s.strategies.detail->form.capital = "typed";
  // The failure goes into the slot, while the form keeps the text typed a line above.
  handle_result(s, ApiMsg::StrategyConfig{"alpha", boom()});
  EXPECT_EQ(s.strategies.detail->form.capital, "typed");
  EXPECT_EQ(slot_of(s.strategies.detail->config), kBoom);

  // A configuration that does arrive overwrites the typed capital, unlike a late schema, which
  // gives way to edits.
  handle_result(s, ApiMsg::StrategyConfig{"alpha", band_config()});
  EXPECT_EQ(s.strategies.detail->form, config_form_from_config(band_config(), nullptr));
  ASSERT_TRUE(s.strategies.detail->config.is_loaded());
  EXPECT_EQ(s.strategies.detail->config.value()->capital, 250000.0);
}

TEST(StrategyReplies, ConfigSavedClearsSavingOfItsOwnStrategyAndAlwaysToasts) {
  struct Case {
    const char* name;
    const char* open;  // "" for none
    const char* echo;
    bool ok;
    // Looked at only when a strategy is open; in the last case there is no detail to read it from.
    bool saving_after;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {"same strategy", "alpha", "alpha", true, false, {"ok: config saved"}},
      {"same strategy, failed", "alpha", "alpha", false, false, {"error: " + kBoom}},
      {"another strategy open", "beta", "alpha", true, true, {"ok: config saved"}},
      {"nothing open", "", "alpha", true, false, {"ok: config saved"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    // Tests the first character, which is the terminating zero for "", so no detail is opened in
    // that case.
    if (*c.open) {
      open_detail(s, c.open);
      // Set beforehand, so the check can tell a flag that was cleared from one that was never on.
      // With "beta" open it must stay set, because the save that ended was alpha's.
      s.strategies.detail->saving = true;
    }
    handle_result(s, ApiMsg::ConfigSaved{c.echo, c.ok ? base::Status{} : base::Status{boom()}});
    if (*c.open) {
      EXPECT_EQ(s.strategies.detail->saving, c.saving_after);
    }
    EXPECT_EQ(toasts_of(s), c.toasts);
  }
}

TEST(StrategyReplies, ActionOutcomesToastAndCloseEveryQuestion) {
  struct Case {
    const char* name;
    std::function<ApiMsg(base::Result<std::string>)> reply;
    const char* text;
  };
  const Case cases[] = {
      {"started", [](auto r) { return ApiMsg::StrategyStarted{std::move(r)}; }, "started"},
      {"stopped", [](auto r) { return ApiMsg::StrategyStopped{std::move(r)}; }, "stopped"},
      {"all stopped", [](auto r) { return ApiMsg::AllStrategiesStopped{std::move(r)}; }, "all strategies stopped"},
  };
  for (const Case& c : cases) {
    for (bool ok : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ok ? " ok" : " failed"));
      AppState s = default_app_state();
      open_detail(s, "alpha");
      // All three questions are open before each reply, and each reply must close them all, on
      // failure as well: a finished stop-all also closes the question about a single strategy.
      s.strategies.detail->confirm = PendingConfirm::Stop;
      s.strategies.confirm_stop_all = true;
      s.dashboard.confirm_stop = "alpha";
      s.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::loaded({});
      handle_result(s, c.reply(ok ? base::Result<std::string>(std::string("ok")) : base::Result<std::string>(boom())));
      // The toast has the handler's own words and not the text of the reply: a reply of "ok" to a
      // start shows as "started", and the "ok: " before it comes from toasts_of.
      EXPECT_EQ(toasts_of(s), std::vector<std::string>{ok ? std::string("ok: ") + c.text : "error: " + kBoom});
      EXPECT_EQ(s.strategies.detail->confirm, PendingConfirm::None);
      EXPECT_FALSE(s.strategies.confirm_stop_all);
      EXPECT_FALSE(s.dashboard.confirm_stop);
      // Signed out: nothing to reload from, so the overview stays.
      EXPECT_TRUE(s.strategies.overview.is_loaded());
    }
  }
}

// The detail and the selected name go together: both are cleared when the open strategy was
// deleted, and both stay when it was another one or the delete failed. The toast names the
// strategy from the reply, not the open one.
TEST(StrategyReplies, DeletedClosesOnlyTheDeletedStrategy) {
  struct Case {
    const char* name;
    const char* open;
    bool ok;
    bool still_open;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {"the open one", "alpha", true, false, {"ok: alpha deleted"}},
      {"another one", "beta", true, true, {"ok: alpha deleted"}},
      {"failed", "alpha", false, true, {"error: " + kBoom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    open_detail(s, c.open);
    handle_result(s, ApiMsg::StrategyDeleted{"alpha", c.ok ? base::Status{} : base::Status{boom()}});
    EXPECT_EQ(s.strategies.detail.has_value(), c.still_open);
    EXPECT_EQ(s.strategies.selected.has_value(), c.still_open);
    EXPECT_EQ(toasts_of(s), c.toasts);
  }
}

// The table's selection is a position in the list; after a deletion that position holds
// another strategy (or none), which Enter would open unasked.
TEST(StrategyReplies, ASuccessfulDeleteLeavesNoRowSelected) {
  const struct Case {
    const char* name;
    const char* open;
    bool ok;
    // Unlike the detail in the test above, the row selection is also cleared when another strategy
    // was deleted, since any removal can shift the positions.
    bool still_selected;
  } cases[] = {
      {"the open one deleted", "alpha", true, false},
      {"another one deleted", "beta", true, false},
      {"the delete failed", "alpha", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    open_detail(s, c.open);
    // Just a position: no list is loaded here, so the handler has to clear it without looking up
    // which strategy is at that row.
    s.strategies_table.selected = 1;
    handle_result(s, ApiMsg::StrategyDeleted{"alpha", c.ok ? base::Status{} : base::Status{boom()}});
    EXPECT_EQ(s.strategies_table.selected.has_value(), c.still_selected);
  }
}

}  // namespace
}  // namespace quarndesk::state
