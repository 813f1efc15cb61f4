// Replies about a symbol or an execution apply only while that symbol or execution is open, so
// one symbol's bars never show under another and one execution's summary never under the next.

#include <gtest/gtest.h>

#include <functional>

#include "results_fixture.h"
#include "state/state.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using testing::slot_of;

struct OpenCase {
  const char* name;
  std::function<void(AppState&)> open;  // opens "INFY" (or an execution trading it)
  std::function<ApiMsg(std::string tag)> reply;
  const char* other;  // a tag the open selection does not have
  std::function<std::string(const AppState&)> slot;
};

std::vector<OpenCase> open_cases() {
  const auto symbol = [](AppState& s) { select_symbol(s, "INFY"); };
  const auto execution = [](AppState& s) { select_execution(s, "e1", "INFY"); };
  return {
      {"daily", symbol, [](std::string t) { return ApiMsg::DailySamples{std::move(t), api::RecordList<api::DaySummary>(std::vector<api::DaySummary>(2))}; },
       "TCS", [](const AppState& s) { return slot_of(s.symbols.daily); }},
      {"minute", symbol, [](std::string t) { return ApiMsg::MinuteSamples{std::move(t), api::RecordList<api::Sample>(std::vector<api::Sample>(2))}; },
       "TCS", [](const AppState& s) { return slot_of(s.symbols.minute); }},
      {"live", symbol, [](std::string t) { return ApiMsg::LiveQuote{std::move(t), api::LiveData{}}; }, "TCS",
       [](const AppState& s) { return slot_of(s.symbols.live); }},
      {"detail", execution,
       [](std::string t) { return ApiMsg::ExecutionDetailLoaded{std::string_view(t) == "INFY" ? std::string("e1") : std::move(t), api::ExecutionDetail{}}; },
       "e2", [](const AppState& s) { return slot_of(s.executions.detail); }},
      {"summary", execution, [](std::string t) { return ApiMsg::SymbolSummary{std::move(t), json::RawValue::from_text("{}").value()}; },
       "TCS", [](const AppState& s) { return slot_of(s.executions.summary); }},
  };
}

TEST(SelectionReplies, ApplyOnlyToTheOpenSymbolOrExecution) {
  for (const OpenCase& c : open_cases()) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    c.open(s);
    handle_result(s, c.reply(c.other));
    EXPECT_EQ(c.slot(s), "empty") << "a reply for another selection is dropped";
    handle_result(s, c.reply("INFY"));
    EXPECT_EQ(c.slot(s), "loaded");

    // After going back, a late reply for the one just left changes nothing.
    AppState left = default_app_state();
    c.open(left);
    left.symbols.selected.reset();
    left.executions.selected.reset();
    handle_result(left, c.reply("INFY"));
    EXPECT_EQ(c.slot(left), "empty");
  }
}

TEST(SelectionReplies, OpeningAnExecutionEmptiesTheSummaryOfTheLastOne) {
  AppState s = default_app_state();
  select_execution(s, "e1", "INFY");
  handle_result(s, ApiMsg::SymbolSummary{"INFY", json::RawValue::from_text("{}").value()});
  ASSERT_EQ(slot_of(s.executions.summary), "loaded");

  // e2 trades nothing: its summary slot is empty and INFY's late reply is not taken for it.
  select_execution(s, "e2", std::nullopt);
  EXPECT_EQ(slot_of(s.executions.summary), "empty");
  handle_result(s, ApiMsg::SymbolSummary{"INFY", json::RawValue::from_text("{}").value()});
  EXPECT_EQ(slot_of(s.executions.summary), "empty");

  // Opening another symbol of the same kind of list leaves nothing of the first one's bars.
  select_symbol(s, "INFY");
  handle_result(s, ApiMsg::DailySamples{"INFY", api::RecordList<api::DaySummary>(std::vector<api::DaySummary>(1))});
  select_symbol(s, "TCS");
  EXPECT_EQ(slot_of(s.symbols.daily), "empty");
  handle_result(s, ApiMsg::DailySamples{"INFY", api::RecordList<api::DaySummary>(std::vector<api::DaySummary>(1))});
  EXPECT_EQ(slot_of(s.symbols.daily), "empty");
}

}  // namespace
}  // namespace quarndesk::state
