// The strategies page: the list with its table (wide and narrow), the stop-all confirmation,
// and the detail with its confirmations and the configuration editor's modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "json/decode.h"
#include "json/write.h"
#include "state/config_form.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/pages.h"
#include "views/strategies/strategies.h"
#include "views/widgets.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using state::PendingConfirm;
using state::StrategyDetail;
using ui::element::element_id;
using ui::element::TextInputPayload;
using S = state::StrategiesAction;

// The three counts differ from one another (2, 17, 4), so a cell filled from the wrong counter
// shows up in a comparison. Status and capital stay optional because a strategy may lack either,
// and the tests check how the page shows the gap.
api::StrategyOverview overview(std::string name, std::optional<std::string> status, std::optional<double> capital) {
  api::StrategyOverview o;
  o.name = std::move(name);
  o.type = "intraday";
  o.active_executions = 2;
  o.total_executions = 17;
  o.trading_symbols = 4;
  o.status = std::move(status);
  o.capital = capital;
  return o;
}

// An empty list still gives a loaded slot, which the page tells apart from a slot that was never
// filled: the first reads "no strategies", the second "loading...".
AppState listed(std::vector<api::StrategyOverview> list) {
  AppState s = test::signed_in();
  s.page = state::Page::Strategies;
  s.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  return s;
}

// The rows differ in status on purpose: running, none and stopped. Only the first has a capital
// that shortens to "1.2M", the text the column test looks for, so changing that number breaks it.
AppState demo_list() {
  return listed({overview("hurst-nifty", "running", 1234567.0), overview("momentum-bank", std::nullopt, std::nullopt),
                 overview("pairs-it", "stopped", 50000.0)});
}

// Takes property names with their type words and goes through JSON text, so the tests get a schema
// made by the real decoder. For {{"period", "integer"}} the text is
// {"properties":{"period":{"type":"integer"}}}. The map sorts the names, so the order a caller
// writes them in does not reach the schema.
api::SchemaNode schema_of(std::map<std::string, std::string> types) {
  json::Object properties;
  for (const auto& [name, type] : types) {
    json::Object p;
    p["type"] = type;
    properties[name] = json::Value(std::move(p));
  }
  json::Object root;
  root["properties"] = json::Value(std::move(properties));
  return json::from_text<api::SchemaNode>(json::to_compact(json::Value(std::move(root)))).value();
}

// A detail whose configuration and schema arrived: the editor filled the way the state fills it.
AppState detail(std::optional<api::SchemaNode> schema, const char* custom = R"({"period":20,"band":1.5,"mode":"fast"})") {
  // The list stays loaded underneath, so a page built from this state shows the detail because the
  // detail is set, not because the list is absent.
  AppState s = demo_list();
  StrategyDetail d;
  d.name = "hurst-nifty";
  api::StrategyRuntimeConfig config;
  config.status = "running";
  config.capital = 250000;
  // The parse result is dereferenced without a check, so the text passed as custom must be valid
  // JSON.
  config.custom_config = *json::RawValue::from_text(custom);
  // This has to run before the two moves below, because it reads both config and schema. A missing
  // schema is passed as a null pointer, and the form then starts in raw mode, which
  // RawModeAndWhenTheFormIsOffered relies on.
  d.form = state::config_form_from_config(config, schema ? &*schema : nullptr);
  d.config = Loadable<api::StrategyRuntimeConfig>::loaded(std::move(config));
  d.schema = Loadable<std::optional<api::SchemaNode>>::loaded(std::move(schema));
  d.state = Loadable<json::RawValue>::loaded(*json::RawValue::from_text(R"({"position":3,"last":"2024-01-02"})"));
  d.trading_symbols = Loadable<json::StringList>::loaded({"NIFTY24JANFUT", "BANKNIFTY24JANFUT"});
  s.strategies.detail = std::move(d);
  return s;
}

// The page's widths in cells: the body of a 120-cell window, and one narrower than the wide row.
constexpr float kWide = 118.0f;
constexpr float kNarrow = 54.0f;

// Builds the page body alone, without the main frame, so the width given is the one the view
// itself decides by. The frame's own effect on the width is tested separately with ViewFrame.
struct StrategiesPage : test::Tree {
  // Pass the width as a float. With the deleted bool overload beside this one, an int or a double
  // converts equally well to either type and the call is ambiguous, so it does not compile.
  StrategiesPage(const AppState& s, float width)
      : Tree([&](ui::element::Arena& a) { return views::strategies::view(a, s, ui::runtime::dark_theme(), width); }) {}
  // The page takes its width, no longer a narrow flag: a flag would read as a width of 0 or 1.
  StrategiesPage(const AppState& s, bool narrow) = delete;
};

TEST(StrategiesCells, WideAndNarrowRows) {
  const auto full = overview("hurst", "running", 1234567.0);
  // Capital is shortened to one decimal and a suffix, 1234567.0 to "1.2M", while the counts are
  // written out in full. The order here is the column order of the wide table.
  EXPECT_EQ(views::strategies::overview_cells(full),
            (std::vector<std::string>{"hurst", "intraday", "running", "2", "17", "4", "1.2M"}));
  EXPECT_EQ(views::strategies::row_cells(full), (std::vector<std::string>{"hurst", "running", "2"}));
  // A missing status or capital must leave an empty cell, not drop out. The wide row keeps seven
  // cells and the narrow one three, so each later value stays under its own column title.
  const auto bare = overview("bare", std::nullopt, std::nullopt);
  EXPECT_EQ(views::strategies::overview_cells(bare),
            (std::vector<std::string>{"bare", "intraday", "", "2", "17", "4", ""}));
  EXPECT_EQ(views::strategies::row_cells(bare), (std::vector<std::string>{"bare", "", "2"}));
}

TEST(StrategiesList, TableColumnsFollowTheWidth) {
  for (const bool narrow : {false, true}) {
    StrategiesPage p(demo_list(), narrow ? kNarrow : kWide);
    for (const char* title : {"name", "status", "active"}) EXPECT_TRUE(p.has(title)) << title;
    // One expectation covers both directions: these four titles must be present in the wide table
    // and absent from the narrow one.
    for (const char* title : {"type", "total", "symbols", "capital"}) EXPECT_EQ(p.has(title), !narrow) << title;
    // Checks a cell as well as the titles, so a narrow table that hid the capital heading but
    // still printed its value would fail.
    EXPECT_EQ(p.has("1.2M"), !narrow);
    EXPECT_NE(p.find("strategies", "query"), nullptr);
    EXPECT_EQ(test::press(p.find("refresh")), Action(S::Refresh{}));
    EXPECT_EQ(test::press(p.find("stop-all")), Action(S::AskStopAll{}));
  }
  // Through the main frame: below 60 cells the table is narrow.
  for (const auto& [width, narrow] : std::vector<std::pair<float, bool>>{{59.0f, true}, {100.0f, false}}) {
    test::ViewFrame f(demo_list(), width, 30);
    EXPECT_EQ(test::has_text(*f.root, "symbols"), !narrow) << width;
  }
}

// The view keeps what it measured of the names in the state; a new list or another font is
// measured anew, so the row it chooses is the one a state with nothing kept gets.
TEST(StrategiesList, NamesAreMeasuredAnewForANewListOrFont) {
  // The steps run in order on one state and lean on each other: a step without names keeps the
  // list of the step before and changes only the font. Reordering them changes what each one
  // proves.
  const struct Step {
    const char* name;
    std::vector<const char*> names;  // empty: the list stays
    bool ui_font;
    bool wide;  // the row a 20-cell name column gives (21 characters take 21 cells of the cell font)
  } steps[] = {
      {"short names", {"hurst", "orb"}, false, true},
      {"a new list with a longer name", {"hurst", "momentum_nifty_bank_x"}, false, false},
      {"the UI font, narrower", {}, true, true},
      {"the cell font again", {}, false, false},
      {"short names again", {"orb"}, false, true},
  };
  // The other columns of the wide row take the remaining 64 cells. "momentum_nifty_bank_x" needs
  // 21, one more than the 20 left, so the page falls back to the narrow row; in the narrower UI
  // font the same name fits and the wide row returns.
  constexpr float kWidth = 84.0f;  // the wide row leaves the name 20 cells
  AppState s = listed({});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.names.empty()) {
      std::vector<api::StrategyOverview> list;
      for (const char* name : step.names) list.push_back(overview(name, "running", 1.0));
      s.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
    }
    // No font here means the cell font, where a character takes one cell. The list is untouched in
    // the font steps, so only noticing the font change can give the right row.
    s.ui_font = step.ui_font ? gfx::font::primary_font() : std::nullopt;
    // The "type" title exists only in the wide table, so its presence tells which row the view
    // chose. This build meets the measurements left by the step before, and would choose wrongly
    // if it trusted them.
    EXPECT_EQ(StrategiesPage(s, kWidth).has("type"), step.wide) << "with what the step before kept";
    // Clearing the kept measurements makes the next build the reference for the one above. That
    // build measures again, so the following step starts with something kept.
    s.strategies.names_measured = {};
    EXPECT_EQ(StrategiesPage(s, kWidth).has("type"), step.wide) << "with nothing kept";
  }
}

TEST(StrategiesList, TableMessagesAreWrapped) {
  StrategiesPage p(demo_list(), kWide);
  // Row ids carry a number, so this finds one row of the table without depending on its text.
  const auto* row = test::find(*p.root, element_id("strategies", "row", 1));
  ASSERT_NE(row, nullptr);
  const auto pressed = test::press(row);
  ASSERT_TRUE(pressed);
  // The action is a variant of action groups and the group a variant of messages, so it takes two
  // steps to see that the row's press arrived as a table message of the strategies page. Which
  // table message it is stays open here.
  const auto* group = std::get_if<S>(&*pressed);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(std::get_if<S::Table>(group), nullptr);
  const auto* query = p.find("strategies", "query");
  ASSERT_NE(query, nullptr);
  ASSERT_NE(query->on_change(), nullptr);
  // The first dereference reaches the stored handler and the second the callable in it. The typed
  // text must arrive unparsed, wrapped first as a table message and then as this page's action.
  EXPECT_EQ((**query->on_change())("status:running"),
            Action(S::Table{ui_components::TableMsg{ui_components::table::FilterText{"status:running"}}}));
}

TEST(StrategiesList, LoadingFailedAndEmpty) {
  AppState loading = test::signed_in();
  // The overview slot was never set here, and that alone makes the page read as loading. The
  // state's page field does not matter, because the view is called directly.
  StrategiesPage l(loading, kWide);
  EXPECT_TRUE(l.has("loading..."));
  AppState failed = test::signed_in();
  failed.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::failed("HTTP 502: gateway");
  StrategiesPage f(failed, kWide);
  EXPECT_TRUE(f.has("HTTP 502: gateway"));
  // Refresh must stay within reach after a failure, since it is the way to ask for the list again.
  EXPECT_EQ(test::press(f.find("refresh")), Action(S::Refresh{}));
  StrategiesPage e(listed({}), kWide);
  EXPECT_TRUE(e.has("no strategies"));
  EXPECT_TRUE(e.has("none configured on the server"));
  // A loaded but empty list draws no table, so its filter input must be gone too.
  EXPECT_EQ(e.find("strategies", "query"), nullptr);
}

TEST(StrategiesList, StopAllConfirmationSitsBetweenHeaderAndTable) {
  AppState s = demo_list();
  s.strategies.confirm_stop_all = true;
  StrategiesPage p(s, kWide);
  const auto t = p.texts();
  // Gives the position of the first text equal to the one asked for, in the order of the tree. A
  // text that is not there gives t.size(), which is larger than any real position.
  const auto at = [&](std::string_view text) { return std::find(t.begin(), t.end(), text) - t.begin(); };
  // Guards the comparison below: if the question were missing, its position would be the end of
  // the list and "stop all" would come before it anyway.
  ASSERT_LT(at("stop every running strategy?"), static_cast<long>(t.size()));
  EXPECT_LT(at("stop all"), at("stop every running strategy?"));
  EXPECT_LT(at("stop every running strategy?"), at("hurst-nifty"));
  EXPECT_EQ(test::press(p.find("confirm-yes")), Action(S::AnswerStopAll{true}));
  EXPECT_EQ(test::press(p.find("confirm-no")), Action(S::AnswerStopAll{false}));
  // The same list without the flag must offer no answer buttons, so the ones found above come from
  // the confirmation.
  StrategiesPage none(demo_list(), kWide);
  EXPECT_EQ(none.find("confirm-yes"), nullptr);
}

TEST(StrategyDetail, HeaderButtonsAndConfirmations) {
  // Pairs each pending confirmation with the answers its buttons must send. Both kinds use the ids
  // "confirm-yes" and "confirm-no", so only the action separates stopping a strategy from deleting
  // it.
  struct Case {
    PendingConfirm confirm;
    const char* question;
    Action yes;
    Action no;
  };
  const Case cases[] = {
      {PendingConfirm::Stop, "stop this strategy?", S::AnswerStop{true}, S::AnswerStop{false}},
      {PendingConfirm::Delete, "delete this strategy? this cannot be undone.", S::AnswerDelete{true},
       S::AnswerDelete{false}},
  };
  for (const Case& c : cases) {
    AppState s = detail(schema_of({{"band", "number"}, {"mode", "string"}, {"period", "integer"}}));
    s.strategies.detail->confirm = c.confirm;
    StrategiesPage p(s, kWide);
    EXPECT_TRUE(p.has(c.question));
    EXPECT_EQ(test::press(p.find("confirm-yes")), c.yes);
    EXPECT_EQ(test::press(p.find("confirm-no")), c.no);
  }
  // With no confirmation pending there must be no answer button. This page is also narrow and has
  // no schema, so the header is checked under the tightest conditions the tests use.
  StrategiesPage p(detail(std::nullopt), kNarrow);
  EXPECT_TRUE(p.has("hurst-nifty"));
  EXPECT_EQ(p.find("confirm-yes"), nullptr);
  // Each header button has an id of its own, so focus kept for it never lands on a button of
  // another page's detail that stands at the same place in its tree ("back" of a symbol).
  const struct {
    const char* label;
    Action press;
  } buttons[] = {{"back", S::CloseDetail{}}, {"start", S::Start{}}, {"stop", S::AskStop{}}, {"delete", S::AskDelete{}}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.label);
    EXPECT_EQ(test::press(p.button(b.label)), b.press);
    // Looks the button up by id and by label and compares the pointers, so both ways must lead to
    // the same element.
    EXPECT_EQ(p.find("strategy", b.label), p.button(b.label));
  }
  EXPECT_NE(p.find("page-scroll"), nullptr);
}

TEST(StrategyDetail, RuntimeStateAndSymbols) {
  AppState s = detail(std::nullopt);
  StrategiesPage loaded(s, kWide);
  // Either key order is accepted, because the test is about the two-space indented layout and not
  // about which key is written first.
  EXPECT_TRUE(loaded.has("{\n  \"last\": \"2024-01-02\",\n  \"position\": 3\n}") ||
              loaded.has("{\n  \"position\": 3,\n  \"last\": \"2024-01-02\"\n}"));
  EXPECT_TRUE(loaded.has("NIFTY24JANFUT"));
  EXPECT_TRUE(loaded.has("BANKNIFTY24JANFUT"));

  // A reference into s, so the changes below alter the state itself. The page built above does not
  // follow them; each new situation needs a new StrategiesPage.
  auto& d = *s.strategies.detail;
  d.state = {};
  d.trading_symbols = {};
  StrategiesPage loading(s, kWide);
  const auto t = loading.texts();
  // Exactly two, one for the runtime state and one for the symbols. The configuration is still
  // loaded and must not add a third.
  EXPECT_EQ(std::count(t.begin(), t.end(), "loading..."), 2);

  d.state = Loadable<json::RawValue>::failed("HTTP 404: no state");
  // A loaded empty list is an answer and reads "none"; the default slot set earlier means no
  // answer yet and reads "loading...".
  d.trading_symbols = Loadable<json::StringList>::loaded({});
  StrategiesPage other(s, kWide);
  EXPECT_TRUE(other.has("HTTP 404: no state"));  // a failure is not left loading for ever
  EXPECT_TRUE(other.has("none"));
}

// Every property's field has an id of its own and edits its own property, whatever the names:
// long ones are keyed by a bounded part, so two that share it are told apart by position.
TEST(StrategyDetail, EveryFormFieldHasItsOwnIdAndEditsItsOwnProperty) {
  // Exactly at the limit, so this name is still keyed whole, while one more letter makes it a long
  // name keyed by its bounded part.
  const std::string head(views::kNameKeyBytes, 'k');
  const std::vector<std::vector<std::string>> cases = {
      {"band", "mode", "period"},
      {"a", head, head + "x", head + "y", head + "xy"},
      {std::string(views::kNameKeyBytes + 1, 'n'), std::string(1'000'000, 'm') + "1", std::string(1'000'000, 'm') + "2"},
  };
  for (const auto& names : cases) {
    std::map<std::string, std::string> types;
    // Type "string" gives every property a one-line field. A type without one would put the form
    // in raw mode, and there would be no fields to find.
    for (const std::string& n : names) types[n] = "string";
    AppState s = detail(schema_of(types), "{}");
    StrategiesPage p(s, kWide);
    std::set<ui::element::ElementId> ids;
    std::size_t position = 0;
    for (const auto& [key, text] : state::field_texts(s.strategies.detail->form)) {
      // Traces the length and not the name, which may be a million characters long.
      SCOPED_TRACE(key.size());
      // Only a name over the limit gets its position in the id. In the second case, with fields in
      // key order, "a" and head take places 0 and 1 without using them, and the three longer names
      // get 2, 3 and 4.
      const std::optional<std::size_t> at =
          key.size() > views::kNameKeyBytes ? std::optional<std::size_t>(position) : std::nullopt;
      // Counts every field, short ones too, so the number is the place in the whole form and not
      // among the long names.
      ++position;
      const ui::element::ElementId id = views::name_key_id("config-field", key, at);
      if (key.size() <= views::kNameKeyBytes) {
        EXPECT_EQ(id, element_id("config-field", key));
      }
      // insert reports false for an id already in the set, which catches two fields sharing one.
      EXPECT_TRUE(ids.insert(id).second);
      const auto* input = test::find(*p.root, id);
      ASSERT_NE(input, nullptr);
      ASSERT_TRUE(input->on_change());
      // The action must carry the full property name even when the id holds just a part of it;
      // otherwise an edit could land on another property with the same beginning.
      EXPECT_EQ((**input->on_change())("v"), Action(S::SetField{key, "v"}));
    }
    // Without this count, a form that lost fields, or had none at all, would pass the loop
    // unnoticed.
    EXPECT_EQ(ids.size(), names.size());
  }
}

TEST(StrategyDetail, FormModeShowsFieldsInKeyOrderAndEdits) {
  StrategiesPage p(detail(schema_of({{"period", "integer"}, {"band", "number"}, {"mode", "string"}})), kWide);
  const auto t = p.texts();
  const auto at = [&](std::string_view text) { return std::find(t.begin(), t.end(), text) - t.begin(); };
  // A missing text counts as the end of the list, so order alone would not prove that "period" is
  // there; the edit of that field further down does.
  EXPECT_LT(at("band"), at("mode"));
  EXPECT_LT(at("mode"), at("period"));
  EXPECT_TRUE(p.has("config"));
  EXPECT_FALSE(p.has("custom_config (raw json)"));
  EXPECT_EQ(p.edit("config-field", "period", "30"), Action(S::SetField{"period", "30"}));
  // Clearing a field is an edit like any other and sends the empty text, so the state decides what
  // an empty value means.
  EXPECT_EQ(p.edit("config-field", "mode", ""), Action(S::SetField{"mode", ""}));
  EXPECT_EQ(p.edit("config", "status", "paused"), Action(S::SetStatus{"paused"}));
  // The capital travels as typed text. Nothing is converted to a number at this point, so a
  // half-written value can stay in the input.
  EXPECT_EQ(p.edit("config", "capital", "1e6"), Action(S::SetCapital{"1e6"}));
  // The stored number 250000 must appear without decimals or grouping, since this text is what the
  // user goes on editing.
  EXPECT_EQ(std::get<TextInputPayload>(p.find("config", "capital")->node().kind).value, "250000");
  EXPECT_EQ(std::get<TextInputPayload>(p.find("config-field", "period")->node().kind).value, "20");
  // Form and raw editor exclude each other: while the fields are shown, the raw input must not be
  // in the tree.
  EXPECT_EQ(p.find("config", "raw"), nullptr);
  const auto* toggle = p.find("toggle-raw");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(test::has_text(*toggle, "edit raw json"));
  EXPECT_EQ(test::press(toggle), Action(S::ToggleRaw{}));
  EXPECT_EQ(test::press(p.find("save-config")), Action(S::Save{}));
  EXPECT_FALSE(p.find("save-config")->node().style->disabled);
}

TEST(StrategyDetail, RawModeAndWhenTheFormIsOffered) {
  struct Case {
    const char* name;
    std::optional<api::SchemaNode> schema;
    bool user_toggled;  // the user switched a filled form to raw
    bool config_loaded;
    std::optional<const char*> toggle;  // the toggle's label, or none
  };
  // The toggle is expected in one case only, where every property got a field and the user left
  // the form by choice. In the others raw mode is the sole way to edit, so offering a switch back
  // would lead to a form with missing fields.
  Case cases[] = {
      {"no_schema", std::nullopt, false, true, std::nullopt},
      {"filled_form_toggled_to_raw", schema_of({{"period", "integer"}}), true, true, "use form fields"},
      // A nested property has no one-line field: the form was only partly filled.
      {"nested_property", schema_of({{"a", "integer"}, {"legs", "array"}}), false, true, std::nullopt},
      // The configuration has not arrived: nothing filled the fields.
      {"config_missing", schema_of({{"period", "integer"}}), true, false, std::nullopt},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The schema is cloned so that the case table keeps its own copy while detail() takes one
    // over.
    AppState s = detail(c.schema ? std::optional(c.schema->clone()) : std::nullopt);
    auto& d = *s.strategies.detail;
    if (c.user_toggled) d.form.raw_mode = true;
    // Puts the detail back to how it is before the configuration arrives: empty slot, blank form.
    // Raw mode has to be set by hand because the blank form replaces the one detail() filled.
    if (!c.config_loaded) {
      d.config = {};
      d.form = state::ConfigForm{};
      d.form.raw_mode = true;
    }
    // For the cases with no schema and with a nested property nothing above sets the flag, so this
    // checks that filling the form turned raw mode on by itself.
    ASSERT_TRUE(d.form.raw_mode);
    StrategiesPage p(s, kWide);
    EXPECT_TRUE(p.has("custom_config (raw json)"));
    EXPECT_EQ(p.edit("config", "raw", "{}"), Action(S::SetRaw{"{}"}));
    // Even where the schema has a "period" property, raw mode must not leave its field in the
    // tree.
    EXPECT_EQ(p.find("config-field", "period"), nullptr);
    const auto* toggle = p.find("toggle-raw");
    EXPECT_EQ(toggle != nullptr, c.toggle.has_value());
    if (toggle && c.toggle) {
      EXPECT_TRUE(test::has_text(*toggle, *c.toggle));
    }
  }
}

// Saving and an earlier error can hold at once. The button must be disabled against a second save,
// while the error text stays readable.
TEST(StrategyDetail, SavingAndErrors) {
  AppState s = detail(schema_of({{"period", "integer"}}));
  auto& d = *s.strategies.detail;
  d.saving = true;
  d.form.error = "field 'period': expected an integer";
  StrategiesPage p(s, kWide);
  EXPECT_TRUE(p.has("saving..."));
  // Texts are compared whole, so "config" must have given way to "saving..." and is not matched
  // inside a longer text.
  EXPECT_FALSE(p.has("config"));
  EXPECT_TRUE(p.find("save-config")->node().style->disabled);
  EXPECT_TRUE(p.has("field 'period': expected an integer"));
}

TEST(StrategiesPage, Screenshots) {
  AppState confirm = demo_list();
  // Each picture combines states that can occur together, here the list and the open question, so
  // a few shots cover many parts of the page.
  confirm.strategies.confirm_stop_all = true;
  AppState form = detail(schema_of({{"band", "number"}, {"mode", "string"}, {"period", "integer"}}));
  form.strategies.detail->confirm = PendingConfirm::Delete;
  // Without a schema the form starts in raw mode, so this state needs no toggle to show the raw
  // editor, here along with a save under way and an error.
  AppState raw = detail(std::nullopt);
  raw.strategies.detail->saving = true;
  raw.strategies.detail->form.error = "capital must be a number";
  // The list's shots show the page title; the detail's the strategy's name.
  const test::Shot shots[] = {{demo_list(), 120, "views_strategies_wide.png", "strategies"},
                              {demo_list(), 56, "views_strategies_narrow.png", "strategies"},
                              {std::move(confirm), 120, "views_strategies_stop_all.png", "strategies"},
                              {listed({}), 120, "views_strategies_empty.png", "strategies"},
                              {std::move(form), 120, "views_strategies_detail_form.png", "hurst-nifty"},
                              {std::move(raw), 120, "views_strategies_detail_raw.png", "hurst-nifty"}};
  // The shots use the page body alone, built for the width each shot gives, so the 120 and 56 wide
  // pictures show the wide and the narrow table.
  test::expect_screenshots(shots, 36, test::ShowsIn::Anywhere,
                           [](const AppState& s, float width) { return StrategiesPage(s, width); });
}

}  // namespace
}  // namespace quarndesk
