// The dashboard's and the strategies page's actions: the stop and delete questions, opening a
// strategy from the table, editing the configuration form and saving it.

#include <cmath>
#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "json/decode.h"

namespace quarndesk::testing {
namespace {

using state::Action;
using state::PendingConfirm;
namespace dashboard = state::dashboard;
namespace strategies = state::strategies;
using None = std::vector<std::string>;

// Wraps an action of the strategies page for the dispatcher, so that a test can pass
// strategies::Save{} and the like as they are.
Action strat(state::StrategiesAction a) { return Action{std::move(a)}; }

// ---- dashboard

struct AnswerCase {
  const char* name;
  // The strategy the open question is about; nullopt when none was asked.
  std::optional<std::string> pending;
  bool yes;
  bool connected;
  std::vector<std::string> requests;
};

// A yes sends the stop only when a question is pending and there is a connection. The question is
// gone afterwards in all four cases, so a second yes would find nothing to stop.
TEST_F(DispatchTest, dashboard_stop_question_is_answered_once) {
  const AnswerCase cases[] = {
      {"yes_stops", "alpha", true, true, {"StrategyStopped"}},
      {"no_only_clears", "alpha", false, true, {}},
      {"yes_without_question", std::nullopt, true, true, {}},
      {"yes_signed_out", "alpha", true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.connection.reset();
    if (c.connected) state.connection = connection_to(*server, state.results_tx);
    state.dashboard.confirm_stop = c.pending;
    EXPECT_EQ(started_by([&] { act(state::DashboardAction{dashboard::AnswerStop{c.yes}}); }), c.requests);
    EXPECT_FALSE(state.dashboard.confirm_stop.has_value());
  }
}

// Fills in the names alone and keeps their order, which is what the positions in the tests below
// refer to.
std::vector<api::StrategyOverview> overview_of(std::vector<std::string> names) {
  std::vector<api::StrategyOverview> out;
  for (auto& n : names) {
    api::StrategyOverview o;
    o.name = std::move(n);
    out.push_back(std::move(o));
  }
  return out;
}

using ActiveList = state::Loadable<api::RecordList<api::StrategyOverview>>;

// A stop button names a position in the list it was built from.
state::Action ask_stop(const ActiveList& list, size_t position) {
  // The version says which list the position belongs to; the dispatcher can then refuse a position
  // that was taken from another list.
  return state::DashboardAction{dashboard::AskStop{list.version(), position}};
}

TEST_F(DispatchTest, dashboard_stop_names_the_asked_strategy) {
  state.dashboard.active = ActiveList::loaded(overview_of({"alpha", "beta one"}));
  act(ask_stop(state.dashboard.active, 0));
  act(ask_stop(state.dashboard.active, 1));  // replaces the pending question
  // Position 1 is the second row, and the later question wins: "alpha" is no longer asked about.
  EXPECT_EQ(state.dashboard.confirm_stop, "beta one");
  act(state::DashboardAction{dashboard::AnswerStop{true}});
  (void)drain();
  auto stop = only_request("/api/strats/stop");
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->method, "POST");
  EXPECT_EQ(stop->param("strategy"), "beta one");
}

// A button built from a list that a reply has replaced since, or naming a position the list
// does not have, asks nothing: it could only ask about another strategy than its row showed.
TEST_F(DispatchTest, dashboard_stop_from_a_replaced_list_asks_nothing) {
  // The list the button was drawn from. Each case then puts another list, or none, into the state
  // while the button still carries this one's version.
  const ActiveList shown = ActiveList::loaded(overview_of({"alpha", "beta"}));
  const struct Case {
    const char* name;
    ActiveList now;
    // In the reloaded cases position 1 exists in the new list, so only the version can refuse it.
    // In the other order it would even name "alpha" where the row showed "beta". The last case is
    // the opposite: the version matches, but two rows end at position 1.
    size_t position;
  } cases[] = {
      {"reloaded with the same names", ActiveList::loaded(overview_of({"alpha", "beta"})), 1},
      {"reloaded in another order", ActiveList::loaded(overview_of({"beta", "alpha"})), 1},
      {"reloading", ActiveList{}, 1},
      {"failed since", ActiveList::failed("HTTP 500: x"), 1},
      {"the list shown, past its end", shown, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.dashboard.active = c.now;
    state.dashboard.confirm_stop.reset();
    // A refused ask must not use up a question number either.
    const uint64_t asked = state.questions_asked;
    act(ask_stop(shown, c.position));
    EXPECT_FALSE(state.dashboard.confirm_stop.has_value());
    EXPECT_EQ(state.questions_asked, asked);
    // A yes that arrives all the same finds no question and stops nothing.
    EXPECT_EQ(started_by([&] { act(state::DashboardAction{dashboard::AnswerStop{true}}); }), None{});
  }
  // The list it was built from, a copy of it included, names the row's strategy.
  state.dashboard.active = shown;
  act(ask_stop(shown, 1));
  EXPECT_EQ(state.dashboard.confirm_stop, "beta");
}

// Every question asked takes a new number, also one asked again or replacing another, on the
// dashboard and the strategies page alike, the list's stop all and the open strategy's questions
// each their own; answering or a refused ask takes none.
TEST_F(DispatchTest, every_question_asked_takes_a_new_number) {
  state.dashboard.active = ActiveList::loaded(overview_of({"alpha"}));
  std::vector<uint64_t> numbers;
  // The number is taken by reference because it has to be read after the action has run; by value
  // it would be the one from before the question.
  auto asked = [&](state::Action a, const uint64_t& number) {
    act(std::move(a));
    numbers.push_back(number);
    EXPECT_EQ(number, state.questions_asked);
  };
  asked(ask_stop(state.dashboard.active, 0), state.dashboard.confirm_asked);
  asked(ask_stop(state.dashboard.active, 0), state.dashboard.confirm_asked);
  asked(strat(strategies::AskStopAll{}), state.strategies.confirm_asked);
  asked(strat(strategies::AskStopAll{}), state.strategies.confirm_asked);
  open_detail("alpha");
  // A copy, taken before the open strategy's questions, to compare with afterwards. The next line
  // is a reference instead, so it follows each new number; it is valid until the detail is reset
  // further down.
  const uint64_t stop_all = state.strategies.confirm_asked;
  const uint64_t& in_detail = state.strategies.detail->confirm_asked;
  asked(strat(strategies::AskStop{}), in_detail);
  asked(strat(strategies::AskStop{}), in_detail);
  // A delete question replaces the pending stop question and takes a number like any other, as
  // does the stop that replaces it in turn.
  asked(strat(strategies::AskDelete{}), in_detail);
  EXPECT_EQ(state.strategies.detail->confirm, PendingConfirm::Delete);
  asked(strat(strategies::AskStop{}), in_detail);
  EXPECT_EQ(state.strategies.detail->confirm, PendingConfirm::Stop);
  EXPECT_EQ(state.strategies.confirm_asked, stop_all) << "the open strategy's questions leave the list's number";
  // Eight questions were asked, and each number must be strictly greater than the one before,
  // across both pages.
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]) << i;

  // From here on three answers and two refused asks follow, and none of them may move the counter.
  const uint64_t before = state.questions_asked;
  act(strat(strategies::AnswerStop{false}));
  act(state::DashboardAction{dashboard::AnswerStop{false}});
  act(strat(strategies::AnswerStopAll{false}));
  // Ends the life of the detail that in_detail refers to, so that name must not be used after
  // this.
  state.strategies.detail.reset();
  act(strat(strategies::AskStop{}));  // no strategy open: nothing asked
  act(strat(strategies::AskDelete{}));
  EXPECT_EQ(state.questions_asked, before);
}

// ---- opening a strategy

TEST_F(DispatchTest, table_open_selects_the_row_of_the_loaded_list) {
  state.strategies.overview =
      state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(overview_of({"alpha", "beta"}));
  // Row 1 of the loaded list is "beta". Opening it asks for all that the detail shows, in this
  // order.
  EXPECT_EQ(started_by([&] { act(strat(strategies::Table{ui_components::table::Open{1}})); }),
            (std::vector<std::string>{"StrategyState", "StrategyConfig", "StrategySchema", "TradingSymbols"}));
  EXPECT_EQ(state.strategies.selected, "beta");
  ASSERT_TRUE(state.strategies.detail);
  EXPECT_EQ(state.strategies.detail->name, "beta");
}

TEST_F(DispatchTest, table_open_beyond_the_list_only_updates_the_table) {
  struct Case {
    const char* name;
    state::Loadable<api::RecordList<api::StrategyOverview>> overview;
    // Two rows make 2 the first index past the end. SIZE_MAX is there for a bounds check that adds
    // one: the sum would wrap round to 0 and let the row through.
    size_t row;
  };
  const Case cases[] = {
      {"past_the_end", state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(overview_of({"alpha", "beta"})), 2},
      {"huge_index", state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(overview_of({"alpha"})), SIZE_MAX},
      {"list_not_loaded", {}, 0},
      {"list_failed", state::Loadable<api::RecordList<api::StrategyOverview>>::failed("HTTP 500: x"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.strategies.overview = c.overview;
    // The list decides whether a row can be opened, so a list that is empty, failed or too short
    // starts nothing, whatever index the table sends.
    EXPECT_EQ(started_by([&] { act(strat(strategies::Table{ui_components::table::Open{c.row}})); }), None{});
    EXPECT_FALSE(state.strategies.selected.has_value());
    EXPECT_FALSE(state.strategies.detail.has_value());
  }
  // The table itself still took its messages.
  act(strat(strategies::Table{ui_components::table::FilterText{"al"}}));
  EXPECT_EQ(state.strategies_table.filter, "al");
}

// ---- actions on the opened strategy

TEST_F(DispatchTest, detail_actions_without_an_open_strategy_do_nothing) {
  // Both questions are answered with yes here, the answer that would send a request if a strategy
  // were open.
  std::vector<state::StrategiesAction> actions = {
      strategies::AskStop{}, strategies::AnswerStop{true}, strategies::AskDelete{},
      strategies::AnswerDelete{true}, strategies::SetField{"x", "1"}, strategies::SetCapital{"5"},
      strategies::SetStatus{"s"}, strategies::SetRaw{"{}"}, strategies::ToggleRaw{},
      strategies::Save{}, strategies::Start{},
  };
  for (auto& a : actions) {
    // The actions carry no names, so a failure is labelled with the position of the action's type
    // in the variant.
    SCOPED_TRACE(a.index());
    EXPECT_EQ(started_by([&] { act(strat(std::move(a))); }), None{});
    EXPECT_FALSE(state.strategies.detail.has_value());
  }
}

struct ConfirmCase {
  const char* name;
  state::StrategiesAction ask;
  state::StrategiesAction answer;
  // The question that has to be pending between the ask and the answer.
  PendingConfirm asked;
  std::vector<std::string> requests;
  std::string path;  // the request's path, when one is sent
};

TEST_F(DispatchTest, stop_and_delete_questions_of_the_open_strategy) {
  ConfirmCase cases[] = {
      {"stop_yes", strategies::AskStop{}, strategies::AnswerStop{true}, PendingConfirm::Stop, {"StrategyStopped"},
       "/api/strats/stop"},
      {"stop_no", strategies::AskStop{}, strategies::AnswerStop{false}, PendingConfirm::Stop, {}, ""},
      {"delete_yes", strategies::AskDelete{}, strategies::AnswerDelete{true}, PendingConfirm::Delete,
       {"StrategyDeleted"}, "/api/strats"},
      {"delete_no", strategies::AskDelete{}, strategies::AnswerDelete{false}, PendingConfirm::Delete, {}, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the detail anew, so no question is left over from the case before.
    open_detail("alpha");
    act(strat(std::move(c.ask)));
    EXPECT_EQ(state.strategies.detail->confirm, c.asked);
    EXPECT_EQ(started_by([&] { act(strat(std::move(c.answer))); }), c.requests);
    // Yes and no both clear the question; they differ in whether a request starts.
    EXPECT_EQ(state.strategies.detail->confirm, PendingConfirm::None);
  }
  // And for real: the server is told the open strategy's name.
  open_detail("alpha beta");
  // No AskDelete comes first: the yes by itself sends the request for the strategy that is open.
  act(strat(strategies::AnswerDelete{true}));
  (void)drain();
  auto del = only_request("/api/strats");
  ASSERT_TRUE(del);
  EXPECT_EQ(del->method, "DELETE");
  EXPECT_EQ(del->param("strategy"), "alpha beta");
}

TEST_F(DispatchTest, stop_all_and_start) {
  act(strat(strategies::AskStopAll{}));
  EXPECT_TRUE(state.strategies.confirm_stop_all);
  EXPECT_EQ(started_by([&] { act(strat(strategies::AnswerStopAll{false})); }), None{});
  EXPECT_FALSE(state.strategies.confirm_stop_all);
  // Asked again because the no above cleared the question.
  act(strat(strategies::AskStopAll{}));
  EXPECT_EQ(started_by([&] { act(strat(strategies::AnswerStopAll{true})); }),
            std::vector<std::string>{"AllStrategiesStopped"});
  EXPECT_FALSE(state.strategies.confirm_stop_all);

  // Start needs only the selection, not a loaded detail.
  state.strategies.selected = "alpha";
  EXPECT_EQ(started_by([&] { act(strat(strategies::Start{})); }), std::vector<std::string>{"StrategyStarted"});
}

TEST_F(DispatchTest, close_and_reselect) {
  open_detail("alpha");
  act(strat(strategies::CloseDetail{}));
  EXPECT_FALSE(state.strategies.selected.has_value());
  EXPECT_FALSE(state.strategies.detail.has_value());
  // Selecting goes by name and needs no loaded list: none is set up here, and "gamma" is asked for
  // all the same.
  EXPECT_EQ(started_by([&] { act(strat(strategies::Select{"gamma"})); }),
            (std::vector<std::string>{"StrategyState", "StrategyConfig", "StrategySchema", "TradingSymbols"}));
  EXPECT_EQ(state.strategies.selected, "gamma");
}

TEST_F(DispatchTest, form_edits_go_into_the_open_form) {
  open_detail("alpha");
  act(strat(strategies::SetField{"lots", "3"}));
  // The second edit of a field replaces the first instead of adding another entry.
  act(strat(strategies::SetField{"lots", "4"}));
  // Kept with its spaces, as the form stores what was typed and the capital is read as a number
  // only on saving.
  act(strat(strategies::SetCapital{" 12 "}));
  act(strat(strategies::SetStatus{"paused"}));
  act(strat(strategies::SetRaw{"{\"a\": 1}"}));
  // Remembered before the toggle, so the test does not depend on the mode the form opens in.
  const bool raw_mode = state.strategies.detail->form.raw_mode;
  act(strat(strategies::ToggleRaw{}));
  const state::ConfigForm& f = state.strategies.detail->form;
  ASSERT_TRUE(state::field_text(f, "lots"));
  EXPECT_EQ(*state::field_text(f, "lots"), "4");
  EXPECT_EQ(f.capital, " 12 ");
  EXPECT_EQ(f.status, "paused");
  EXPECT_EQ(f.raw, "{\"a\": 1}");
  EXPECT_EQ(f.raw_mode, !raw_mode);
}

// ---- saving

constexpr const char* kSchema = R"({"type": "object", "properties": {"lots": {"type": "integer"}, "name": {"type": "string"}}})";

struct SaveErrorCase {
  const char* name;
  bool with_schema;  // field mode with the schema above, else raw mode
  std::string raw;
  // Written into the form in every case, but it matters only in field mode; in raw mode the
  // configuration comes from the text alone.
  std::string lots;
  std::string capital;
  std::string error;  // the whole text, or its start when it ends in "*"
};

// The save's worker reads the form: what it cannot send comes back as the form's error, the
// saving flag cleared, and nothing reaches the server.
TEST_F(DispatchTest, save_refuses_a_form_it_cannot_send) {
  const SaveErrorCase cases[] = {
      // The configuration is checked first: a bad capital is not even looked at.
      {"invalid_raw_json", false, "{\"a\": ", "", "abc", "invalid JSON: *"},
      {"empty_raw_json", false, "", "", "100", "invalid JSON: *"},
      {"bad_integer_field", true, "", "12.5", "100", "field 'lots': invalid digit found in string"},
      {"empty_integer_field", true, "", "", "100", "field 'lots': cannot parse integer from empty string"},
      {"capital_not_a_number", false, "{}", "", "abc", "capital must be a number"},
      {"capital_empty", false, "{}", "", "  ", "capital must be a number"},
      {"capital_with_comma", false, "{}", "", "1,000", "capital must be a number"},
      // Non-finite capitals would be written as null and lose the capital on the server.
      {"capital_inf", false, "{}", "", "inf", "capital must be a number"},
      {"capital_minus_infinity", false, "{}", "", "-Infinity", "capital must be a number"},
      {"capital_nan", false, "{}", "", "NaN", "capital must be a number"},
      {"capital_overflowing", false, "{}", "", "1e400", "capital must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The schema together with an empty configuration object puts the form into field mode, and
    // without a schema it opens in raw mode. The assertion below makes sure of it, since in the
    // wrong mode a case would test the other reader.
    state::StrategyDetail& d = c.with_schema ? open_detail("alpha", kSchema, "{}") : open_detail("alpha");
    if (!c.with_schema) d.form.raw = c.raw;
    state::set_field(d.form, "lots", c.lots);
    d.form.capital = c.capital;
    ASSERT_EQ(d.form.raw_mode, !c.with_schema);

    act(strat(strategies::Save{}));
    // Set as soon as Save is dispatched; the form's error arrives only with the replies applied on
    // the next line.
    EXPECT_TRUE(d.saving) << "until the worker's word";
    apply_replies();
    EXPECT_FALSE(only_request("/api/strats/config")) << "nothing sent";
    EXPECT_TRUE(state.toasts.toasts.empty()) << "the form says why, not a toast";
    ASSERT_TRUE(d.form.error.has_value());
    // A trailing star means that the rest comes from the JSON reader, whose wording is not fixed
    // here. "invalid JSON: *" has 15 characters, 14 without the star, so the size check asks for
    // at least two characters of the reader's own message.
    if (c.error.ends_with('*')) {
      EXPECT_TRUE(d.form.error->starts_with(c.error.substr(0, c.error.size() - 1))) << *d.form.error;
      EXPECT_GT(d.form.error->size(), c.error.size()) << "the reader's message is missing";
    } else {
      EXPECT_EQ(*d.form.error, c.error);
    }
    EXPECT_FALSE(d.saving);
  }
}

struct SentConfig {
  std::string status;
  // NaN is unequal to every number, itself included, so a body without a usable capital fails the
  // comparison instead of passing on a default.
  double capital = NAN;
  json::Value custom_config;
};

class SaveTest : public DispatchTest {
 protected:
  // Dispatches Save, waits for the reply and reads back the body the server received.
  std::optional<SentConfig> save_and_read_body() {
    act(strat(strategies::Save{}));
    EXPECT_TRUE(state.strategies.detail->saving);
    (void)drain();
    auto put = only_request("/api/strats/config");
    if (!put) return std::nullopt;
    EXPECT_EQ(put->method, "PUT");
    EXPECT_EQ(put->param("strategy"), state.strategies.detail->name);
    auto body = json::parse(put->body);
    EXPECT_TRUE(body) << body.error();
    if (!body) return std::nullopt;
    SentConfig out;
    // A member that is missing or of the wrong type leaves the default in place, and the caller's
    // comparison then fails: a capital sent as null stays NaN.
    if (const auto* s = body->find("status"); s && s->as_string()) out.status = *s->as_string();
    if (const auto* c = body->find("capital"); c && c->as_f64()) out.capital = *c->as_f64();
    // Copied out, because the parsed body ends with this function.
    if (const auto* v = body->find("custom_config")) out.custom_config = *v;
    return out;
  }
};

TEST_F(SaveTest, raw_mode_sends_the_form_and_the_read_capital) {
  state::StrategyDetail& d = open_detail("alpha one");
  // Put there to see that a save which goes through also clears the message of an earlier one.
  d.form.error = "an old error";
  d.form.raw = R"({"b": [1, 2], "a": "x"})";
  // The spaces are dropped and the exponent is read, so " 1e5 " has to reach the server as the
  // number 100000.
  d.form.capital = " 1e5 ";
  d.form.status = "paused";
  auto sent = save_and_read_body();
  ASSERT_TRUE(sent);
  EXPECT_FALSE(state.strategies.detail->form.error.has_value());
  EXPECT_EQ(sent->status, "paused");
  EXPECT_EQ(sent->capital, 100000.0);
  // The keys stand in another order than in the typed text: objects are compared by content, while
  // the order inside the array still counts.
  EXPECT_EQ(sent->custom_config, *json::parse(R"({"a": "x", "b": [1, 2]})"));
}

TEST_F(SaveTest, field_mode_sends_the_typed_fields) {
  state::StrategyDetail& d = open_detail("alpha", kSchema, R"({"lots": 2, "name": "n"})");
  ASSERT_FALSE(d.form.raw_mode);
  // The field's type decides what happens to the spaces: the integer is read as 42 without them,
  // while the string below is sent with both of its own.
  state::set_field(d.form, "lots", " 42 ");
  state::set_field(d.form, "name", " spaced ");
  d.form.capital = "2.5";
  auto sent = save_and_read_body();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->capital, 2.5);
  const json::Value* lots = sent->custom_config.find("lots");
  ASSERT_TRUE(lots);
  // Has to be a JSON number; the text "42" would not read as an integer here.
  EXPECT_EQ(lots->as_i64(), 42);
  const json::Value* name = sent->custom_config.find("name");
  ASSERT_TRUE(name && name->as_string());
  EXPECT_EQ(*name->as_string(), " spaced ");
}

TEST_F(SaveTest, field_mode_keeps_keys_the_form_does_not_show) {
  // The schema knows "lots" and "name" but not "risk". The save therefore has to start from the
  // loaded configuration: "lots" goes from 2 to 5, and "risk" is carried along untouched instead
  // of being deleted on the server.
  state::StrategyDetail& d = open_detail("alpha", kSchema, R"({"lots": 2, "name": "n", "risk": {"max": 3}})");
  ASSERT_FALSE(d.form.raw_mode);
  state::set_field(d.form, "lots", "5");
  d.form.capital = "100";
  auto sent = save_and_read_body();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->custom_config, *json::parse(R"({"lots": 5, "name": "n", "risk": {"max": 3}})"));
}

// A configuration that never arrived has no form to save: the save says so, and sends nothing.
TEST_F(DispatchTest, save_of_a_configuration_not_loaded_says_so) {
  state::StrategyDetail& d = open_detail("alpha");
  d.config = state::Loadable<api::StrategyRuntimeConfig>::failed("HTTP 500: down");
  // open_detail has filled the form from a loaded configuration, which this state would never have
  // had.
  d.form = state::ConfigForm{};
  EXPECT_EQ(started_by([&] { act(strat(strategies::Save{})); }), None{});
  // The reason for the failed load is appended, so the form shows why there is nothing to save.
  EXPECT_EQ(d.form.error, "configuration not loaded: HTTP 500: down");
  EXPECT_FALSE(d.saving);
  // Not loaded and not failed: the second wording, with no reason to give.
  d.config.set_empty();
  act(strat(strategies::Save{}));
  EXPECT_EQ(d.form.error, "configuration not loaded yet");
}

TEST_F(DispatchTest, save_without_a_connection_is_checked_but_not_sent_nor_left_busy) {
  sign_out();
  state::StrategyDetail& d = open_detail("alpha");
  d.form.capital = "abc";
  act(strat(strategies::Save{}));
  // Read right after the dispatch, with no replies applied in between: without a connection the
  // form is checked on the spot.
  EXPECT_EQ(d.form.error, "capital must be a number");

  d.form.capital = "100";
  EXPECT_EQ(started_by([&] { act(strat(strategies::Save{})); }), None{});
  // The error of the refused attempt is cleared by the valid one, even though nothing could be
  // sent.
  EXPECT_FALSE(d.form.error.has_value());
  // With no request there is no reply that would clear the flag, so a form left saving here would
  // stay so.
  EXPECT_FALSE(d.saving);
}

}  // namespace
}  // namespace quarndesk::testing
