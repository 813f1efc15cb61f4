// Backtest page actions: the form fields, generating the variants, starting and cancelling a
// sweep; the checks, the state each leaves and the requests that reach the server.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "api/bodies.h"
#include "api/stream.h"
#include "json/decode.h"

namespace quarndesk::testing {
namespace {

namespace bt = state::backtest;
using state::BacktestAction;
using state::BacktestState;
using state::Loadable;

// Calls value() directly, so the text must be well-formed JSON: a text the reader refuses has no
// value to return, only an error.
json::Value parse(std::string_view text) { return json::parse(text).value(); }
json::RawValue raw(std::string_view text) { return json::RawValue::from_text(text).value(); }

class BacktestActions : public ActionsTest {
 protected:
  // A state ready to run: a strategy chosen and `n` variants loaded.
  void ready(size_t n = 2) {
    // Sets the two things a run cannot do without, a strategy and loaded variants. Capital is left
    // alone, so a test can give its own before or after this call.
    state.backtest.strategy = "momentum-nifty";
    std::vector<json::RawValue> variants;
    // Bands count from 1: ready(3) loads {"band":1}, {"band":2} and {"band":3}.
    // RunSendsOneConfigurationPerVariant rebuilds the same three texts for its expected body, so
    // the two must change together.
    for (size_t i = 0; i < n; ++i) variants.push_back(raw(R"({"band":)" + std::to_string(i + 1) + "}"));
    state.backtest.variants = Loadable<json::RawList>::loaded(std::move(variants));
  }
  // One row as left by an earlier sweep.
  void earlier_row() {
    // Pushed straight into the state without a sweep. A later count of 1 means the action left the
    // rows alone, 0 that it cleared them.
    state.backtest.runs.push_back(state::BacktestRunRow{});
    state.backtest.runs.back().strategy_name = "earlier";
  }
};

TEST_F(BacktestActions, FieldsTakeTheTextAsTyped) {
  // Each case pairs the action built from a text with the member that text must land in, so one
  // loop serves all five fields.
  struct Case {
    const char* name;
    std::function<BacktestAction(std::string)> make;
    std::string BacktestState::*field;
  };
  const Case cases[] = {
      {"date", [](std::string t) { return BacktestAction{bt::SetDate{std::move(t)}}; }, &BacktestState::date},
      {"capital", [](std::string t) { return BacktestAction{bt::SetCapital{std::move(t)}}; }, &BacktestState::capital},
      {"base", [](std::string t) { return BacktestAction{bt::SetBaseConfig{std::move(t)}}; },
       &BacktestState::base_config},
      {"options", [](std::string t) { return BacktestAction{bt::SetPathValueOptions{std::move(t)}}; },
       &BacktestState::path_value_options},
      {"source", [](std::string t) { return BacktestAction{bt::SetDataSource{std::move(t)}}; },
       &BacktestState::data_source},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading space, open brace and line break would show up any trimming or JSON check at
    // edit time. Texts are judged later, when variants are generated or a sweep is run.
    act(c.make(" typed {\n"));
    EXPECT_EQ(state.backtest.*c.field, " typed {\n");
    // Emptying a field must replace the earlier text, not be taken as "no change".
    act(c.make(""));
    EXPECT_EQ(state.backtest.*c.field, "");
  }
  act(BacktestAction{bt::ChooseStrategy{"pairs it/infra"}});
  EXPECT_EQ(state.backtest.strategy, "pairs it/infra");
}

// Each case spoils one of the two texts and keeps the other valid, so the prefix of the message
// tells which one was refused.
TEST_F(BacktestActions, GenerateRefusesTextsThatAreNotTheExpectedJson) {
  struct Case {
    const char* name;
    std::string base;
    std::string options;
    const char* prefix;
  };
  const char* kBase = "invalid base config JSON: ";
  const char* kOptions = "invalid path/value options JSON: ";
  // The accepted shape for options is a list of [path, [values]] pairs, such as
  // [["band",[1,2.5]]]. The pair cases each break one part of it: the length of the pair, the list
  // of values or the type of the path.
  const Case cases[] = {
      {"empty_base", "", "[]", kBase},
      {"base_followed_by_more", R"({"a":1} {"b":2})", "[]", kBase},
      {"base_cut_short", R"({"a":)", "[]", kBase},
      {"empty_options", "{}", "", kOptions},
      {"options_an_object", "{}", R"({"band":[1]})", kOptions},
      {"pair_of_one", "{}", R"([["band"]])", kOptions},
      {"pair_of_three", "{}", R"([["band",[1],[2]]])", kOptions},
      {"values_not_a_list", "{}", R"([["band",1]])", kOptions},
      {"path_not_text", "{}", R"([[1,[1]]])", kOptions},
      {"nested_too_deep", "{}", std::string(200, '[') + std::string(200, ']'), kOptions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.backtest.base_config = c.base;
    state.backtest.path_value_options = c.options;
    // The cases share one state. Without this reset, the error of the case before could satisfy
    // the check below even if this text were accepted.
    state.backtest.error.reset();
    state.backtest.variants = Loadable<json::RawList>::loaded({raw("1")});
    EXPECT_EQ(requests_of(BacktestAction{bt::GenerateVariants{}}), Names{});
    ASSERT_TRUE(state.backtest.error);
    EXPECT_TRUE(state.backtest.error->starts_with(c.prefix)) << *state.backtest.error;
    EXPECT_GT(state.backtest.error->size(), std::string_view(c.prefix).size()) << "the reader's message is missing";
    EXPECT_TRUE(state.backtest.variants.is_loaded()) << "the old variants stay until a request starts";
  }
}

// The base is left as a new state has it and the options are valid, so the refusal concerns the
// base. The expected message is taken from the reader itself, so its wording can change without
// breaking this test.
TEST_F(BacktestActions, GenerateEmptyBaseCarriesTheReadersOwnMessage) {
  state.backtest.path_value_options = "[]";
  act(BacktestAction{bt::GenerateVariants{}});
  EXPECT_EQ(state.backtest.error, "invalid base config JSON: " + json::parse("").error());
}

TEST_F(BacktestActions, GenerateSendsTheBaseAndOptionsAndEmptiesTheVariants) {
  state.backtest.base_config = "\n {\"band\": 2.0, \"a\": [true]}  ";
  state.backtest.path_value_options = R"([["band", [1, 2.5]], ["a.0", [false]]])";
  // A message and a failed load left from earlier attempts; a valid request has to clear both.
  // They are checked before drain(), so what is seen is the work of the action itself.
  state.backtest.error = "generate variants first";
  state.backtest.variants = Loadable<json::RawList>::failed("HTTP 500: boom");
  act(BacktestAction{bt::GenerateVariants{}});
  EXPECT_FALSE(state.backtest.error);
  EXPECT_TRUE(state.backtest.variants.is_empty());
  drain();
  auto req = only_request("/api/strats/config_cartesian_product");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->method, "POST");
  // The expected body is written from parsed values, so the spaces and line break around the typed
  // base must make no difference to what is sent.
  api::CartesianProductRequest expected{
      parse(R"({"band":2.0,"a":[true]})"),
      {{"band", {parse("1"), parse("2.5")}}, {"a.0", {parse("false")}}}};
  EXPECT_EQ(req->body, api::cartesian_body(expected));
}

// "not json" would give an error if the texts were read first. No error here shows that the
// missing connection ends the action before any check, and the loaded variants are not emptied
// either.
TEST_F(BacktestActions, GenerateSignedOutDoesNothingAtAll) {
  sign_out();
  state.backtest.base_config = "not json";
  state.backtest.variants = Loadable<json::RawList>::loaded({});
  act(BacktestAction{bt::GenerateVariants{}});
  EXPECT_FALSE(state.backtest.error);
  EXPECT_TRUE(state.backtest.variants.is_loaded());
}

TEST_F(BacktestActions, RunChecksBeforeItStartsAnything) {
  struct Case {
    const char* name;
    const char* strategy;  // null: never edited
    Loadable<json::RawList> variants;
    const char* capital;
    const char* error;
  };
  const auto loaded = Loadable<json::RawList>::loaded({raw("{}")});
  // The strategy is checked before the other two: with no strategy, no variants and capital "abc",
  // the message is about the strategy. Capital must be one finite number in full, so "2500x",
  // "inf" and 1e400, which is beyond the range of a double, are all refused.
  const Case cases[] = {
      {"no_strategy", nullptr, loaded, "", "choose a strategy first"},
      {"emptied_strategy", "", loaded, "", "choose a strategy first"},
      {"blank_strategy", " \t ", loaded, "", "choose a strategy first"},
      {"no_strategy_wins_over_no_variants", nullptr, {}, "abc", "choose a strategy first"},
      {"variants_not_requested", "momentum-nifty", {}, "", "generate variants first"},
      {"variants_failed", "momentum-nifty", Loadable<json::RawList>::failed("HTTP 500: x"), "", "generate variants first"},
      {"capital_a_word", "momentum-nifty", loaded, "abc", "capital must be a number"},
      {"capital_with_trailing_letters", "momentum-nifty", loaded, "2500x", "capital must be a number"},
      {"capital_comma_decimal", "momentum-nifty", loaded, "2500,5", "capital must be a number"},
      {"capital_infinite", "momentum-nifty", loaded, "inf", "capital must be a number"},
      {"capital_nan", "momentum-nifty", loaded, " NaN ", "capital must be a number"},
      {"capital_overflowing", "momentum-nifty", loaded, "1e400", "capital must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case puts the generation back to 0, which lets the last check show that
    // a refused run does not use up a generation.
    state.backtest = BacktestState{};
    if (c.strategy) state.backtest.strategy = c.strategy;
    state.backtest.variants = c.variants;
    state.backtest.capital = c.capital;
    earlier_row();
    // Not the initial count, so a refused run that reset the progress would be noticed.
    state.backtest.completed = 3;
    EXPECT_EQ(requests_of(BacktestAction{bt::Run{}}), Names{});
    EXPECT_EQ(state.backtest.error, c.error);
    EXPECT_EQ(state.backtest.runs.size(), 1u) << "the last sweep's rows stay";
    EXPECT_EQ(state.backtest.completed, 3u);
    EXPECT_FALSE(state.backtest.running);
    EXPECT_FALSE(state.backtest.cancel);
    EXPECT_EQ(state.backtest.generation, 0u);
  }
}

TEST_F(BacktestActions, RunResetsTheSweepAndHoldsANewFlag) {
  ready();
  earlier_row();
  state.backtest.completed = 4;
  state.backtest.total = 9;
  state.backtest.error = "generate variants first";
  state.backtest.capital = "   ";  // blank: the default capital, no message
  act(BacktestAction{bt::Run{}});
  const BacktestState& b = state.backtest;
  EXPECT_TRUE(b.runs.empty());
  EXPECT_EQ(b.completed, 0u);
  // The total goes from 9 to 0, not to 2, although two variants are ready: the action does not
  // fill it in from the variants.
  EXPECT_EQ(b.total, 0u);
  EXPECT_TRUE(b.running);
  EXPECT_FALSE(b.error);
  // Two checks in one: that the state holds a flag at all, and that the handle it holds is not
  // null. Both must pass before the next line reads through it.
  ASSERT_TRUE(b.cancel && *b.cancel);
  EXPECT_FALSE((*b.cancel)->load());
  EXPECT_EQ(b.generation, 1u);
  EXPECT_TRUE(b.variants.is_loaded()) << "the same variants serve the next run";
}

TEST_F(BacktestActions, SecondRunStopsTheFirstAndStartsANewGeneration) {
  ready();
  act(BacktestAction{bt::Run{}});
  ASSERT_TRUE(state.backtest.cancel);
  // The second run replaces the handle in the state, so a copy is the way left to look at the
  // first sweep's flag afterwards.
  state::CancelFlag first = *state.backtest.cancel;
  const uint64_t first_generation = state.backtest.generation;
  state.backtest.runs.push_back(state::BacktestRunRow{});

  act(BacktestAction{bt::Run{}});
  EXPECT_TRUE(first->load()) << "the first sweep's stream must stop";
  ASSERT_TRUE(state.backtest.cancel);
  // It has to be another flag, not the old one lowered again: lowering the shared flag would take
  // back the stop request before the first sweep had seen it.
  EXPECT_NE(*state.backtest.cancel, first);
  EXPECT_FALSE((*state.backtest.cancel)->load());
  EXPECT_GT(state.backtest.generation, first_generation);
  EXPECT_TRUE(state.backtest.runs.empty());
}

TEST_F(BacktestActions, RunSendsOneConfigurationPerVariant) {
  struct Case {
    const char* name;
    const char* capital;
    const char* data_source;
    double sent_capital;
    std::optional<std::string> sent_source;
  };
  // A blank capital becomes 100000 and a blank source is left out of the request. A capital is
  // read as a number with the spaces around it ignored, so " 2500.5 " gives 2500.5, while a source
  // that is not blank keeps its spaces, as " nse " does.
  const Case cases[] = {
      {"empty_capital_and_source", "", "", 100000.0, std::nullopt},
      {"blank_capital_and_source", " \t", "  ", 100000.0, std::nullopt},
      {"capital_with_fraction", " 2500.5 ", "kite", 2500.5, "kite"},
      {"capital_in_exponent_form_source_as_typed", "1e5", " nse ", 100000.0, " nse "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_log();
    // The order matters: the new state must come before ready(), or it would wipe the strategy and
    // variants just set.
    state.backtest = BacktestState{};
    ready(3);
    state.backtest.capital = c.capital;
    state.backtest.data_source = c.data_source;
    state.backtest.date = "";
    act(BacktestAction{bt::Run{}});
    EXPECT_FALSE(state.backtest.error);
    drain();  // the demo sweep runs to its end
    auto req = only_request(api::kStreamPath);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->method, "POST");
    api::BacktestStreamRequest expected{"", c.sent_source, {}};
    // The whole body is compared, so the configurations must be sent one per variant and in the
    // order of the loaded list.
    for (int band = 1; band <= 3; ++band) {
      expected.cartesian_configs.push_back(api::CartesianConfig{
          "momentum-nifty", c.sent_capital, raw(R"({"band":)" + std::to_string(band) + "}"), {}});
    }
    EXPECT_EQ(req->body, api::stream_body(expected).value());
  }
}

TEST_F(BacktestActions, EventsOfASweepCarryItsGeneration) {
  ready();
  for (int run = 0; run < 2; ++run) {
    // A sweep whose worker cannot start still reports, under the generation it was given.
    api::testing::fail_next_spawns(1);
    act(BacktestAction{bt::Run{}});
    // Put back at once, so that the forced failure does not reach work started later.
    api::testing::fail_next_spawns(0);
    auto msg = next();
    ASSERT_TRUE(msg);
    const auto* frame = std::get_if<api::ApiMsg::BacktestFrame>(&msg->v);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->generation, state.backtest.generation);
    // Matching the state alone would also pass if the number stood still. This pins it to 1 for
    // the first run and 2 for the second.
    EXPECT_EQ(frame->generation, static_cast<uint64_t>(run + 1));
  }
}

// Nothing is made ready here, so the same action while signed in would report "choose a strategy
// first". The empty error shows that the connection is looked at before the form.
TEST_F(BacktestActions, RunSignedOutDoesNothingAtAll) {
  sign_out();
  earlier_row();
  act(BacktestAction{bt::Run{}});
  EXPECT_FALSE(state.backtest.error);
  EXPECT_FALSE(state.backtest.running);
  EXPECT_EQ(state.backtest.runs.size(), 1u);
  EXPECT_EQ(state.backtest.generation, 0u);
}

TEST_F(BacktestActions, CancelSetsTheFlagAndKeepsTheRows) {
  ready();
  act(BacktestAction{bt::Run{}});
  ASSERT_TRUE(state.backtest.cancel);
  state::CancelFlag flag = *state.backtest.cancel;
  // Added after the run has started, because starting one clears the rows.
  earlier_row();
  sign_out();  // cancelling needs no connection
  act(BacktestAction{bt::Cancel{}});
  EXPECT_TRUE(flag->load());
  EXPECT_FALSE(state.backtest.cancel);
  EXPECT_FALSE(state.backtest.running);
  EXPECT_EQ(state.backtest.runs.size(), 1u);
}

// Running is raised by hand with no flag behind it. Cancel must cope with the absent flag, and the
// generation stays at 0 because cancelling does not count as a new sweep.
TEST_F(BacktestActions, CancelWithoutASweepOnlyStopsRunning) {
  state.backtest.running = true;
  earlier_row();
  act(BacktestAction{bt::Cancel{}});
  EXPECT_FALSE(state.backtest.running);
  EXPECT_FALSE(state.backtest.cancel);
  EXPECT_EQ(state.backtest.runs.size(), 1u);
  EXPECT_EQ(state.backtest.generation, 0u);
}

}  // namespace
}  // namespace quarndesk::testing
