// Every page's list reply with one field a megabyte long: the result handler applies it, the page
// draws the other records beside it, and on a table page the filter finds the long record by
// the last word of its field and a sort on that column keeps every row.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/messages.h"
#include "json/value.h"
#include "state/state.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using ui_components::TableMsg;
namespace table = ui_components::table;

// Builds one list reply per case, its first record carrying a megabyte-long field, and takes it
// through state::handle_result, the drawn page and, where the page has a table, the filter and the
// sort. replies() holds the cases as data: the page to show, a function that makes the reply, and
// one that wraps a TableMsg in that page's action. The test loops over them with a new AppState
// for each case, so no filter or sort carries over to the next. Checks read the text grid that
// drawn() gives for a 120 by 40 frame.
constexpr float kWidth = 120, kHeight = 40;
// The counters expected below, "1 / 5" and "5 / 5", are written out as text, so they must change
// together with this number. It must also stay above 2, since "record-2" is looked for on each
// page.
constexpr size_t kRecords = 5;

// Words in mixed case with accented letters, a megabyte, ending in "zqend".
const std::string& long_text() {
  // A local static, built on the first call and shared by reference afterwards, so the loop that
  // fills a megabyte runs once for the whole program.
  static const std::string text = [] {
    // The size is tested before each append, so the text stops on a whole phrase at or just past
    // 1,048,576 bytes. The literals are split after the accented letters because a \x escape takes
    // in every hex digit that follows, and the C or e of the next word would be read as part of
    // it.
    std::string out;
    while (out.size() < (1u << 20)) out += "Quarterly margin \xC3\x89" "CART r\xC3\xA9" "equilibrage ";
    return out + "zqend";
  }();
  return text;
}

// Record 0 gets the long text and the others short ones: field(2) is "record-2", which the test
// looks for on the drawn page.
std::string field(size_t i) { return i == 0 ? long_text() : "record-" + std::to_string(i); }

struct ListReply {
  const char* name;
  state::Page page;
  // Called when its case runs, so the records of a case are not built before its turn.
  std::function<api::ApiMsg()> reply;
  // The page's table message as its action; none for a page without a table.
  std::function<Action(TableMsg)> table = nullptr;
  // The column the sort is asked for, where the long field is shown. It must follow the page's
  // column order: 3 for events, 1 for the three training tables, 0 for the rest.
  size_t long_column = 0;
  // Written to the state for every case, but it selects something only where the page is Training,
  // whose three tables share one page.
  state::TrainingTab tab = state::TrainingTab::Datasets;
};

const std::vector<ListReply>& replies() {
  static const std::vector<ListReply> all = {
      {"strategies", state::Page::Strategies,
       [] {
         std::vector<api::StrategyOverview> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) list[i].name = field(i);
         return api::ApiMsg{api::ApiMsg::StrategiesOverview{std::move(list)}};
       },
       [](TableMsg m) { return Action{state::StrategiesAction::Table{std::move(m)}}; }},
      {"dashboard", state::Page::Dashboard,
       [] {
         std::vector<api::StrategyOverview> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           list[i].name = field(i);
           list[i].active_executions = 1;
         }
         return api::ApiMsg{api::ApiMsg::ActiveStrategies{std::move(list)}};
       }},
      {"executions", state::Page::Executions,
       [] {
         json::DataTotal<api::StrategyExecution> page;
         page.data.resize(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           page.data[i].id = "ex-" + std::to_string(i);
           page.data[i].strategy_name = field(i);
         }
         page.total = kRecords;
         return api::ApiMsg{api::ApiMsg::Executions{std::move(page)}};
       },
       [](TableMsg m) { return Action{state::ExecutionsAction::Table{std::move(m)}}; }},
      {"events", state::Page::Events,
       [] {
         json::DataTotal<api::Event> page;
         for (size_t i = 0; i < kRecords; ++i) {
           // An event is made from a raw JSON value instead of by setting members, so the long
           // text goes in as the "note" of an object.
           json::Value e = json::Value::object();
           e["date"] = "2026-11-02";
           e["kind"] = "dividend";
           e["note"] = field(i);
           page.data.push_back(api::Event::of(json::RawValue::from_value(e)));
         }
         page.total = kRecords;
         return api::ApiMsg{api::ApiMsg::Events{std::move(page)}};
       },
       [](TableMsg m) { return Action{state::EventsAction::Table{std::move(m)}}; }, 3},
      {"news", state::Page::News,
       [] {
         json::DataTotal<api::Webpage> page;
         page.data.resize(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           page.data[i].title = field(i);
           page.data[i].url = "https://news.example/" + std::to_string(i);
         }
         page.total = kRecords;
         return api::ApiMsg{api::ApiMsg::News{std::move(page)}};
       }},
      {"datasets", state::Page::Training,
       [] {
         std::vector<api::DatasetRecord> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           list[i].id = "ds-" + std::to_string(i);
           list[i].name = field(i);
         }
         return api::ApiMsg{api::ApiMsg::Datasets{std::move(list)}};
       },
       [](TableMsg m) { return Action{state::TrainingAction::DatasetsTable{std::move(m)}}; }, 1},
      {"jobs", state::Page::Training,
       [] {
         std::vector<api::TrainingJobRecord> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           list[i].id = "job-" + std::to_string(i);
           list[i].model_name = field(i);
           // The first job holds the long text in two members, and the filter must still count it
           // as one row.
           list[i].status = api::ShownValue::of(json::RawValue::from_value(json::Value(field(i))));  // shown too
         }
         return api::ApiMsg{api::ApiMsg::TrainingJobs{std::move(list)}};
       },
       [](TableMsg m) { return Action{state::TrainingAction::JobsTable{std::move(m)}}; }, 1,
       state::TrainingTab::Jobs},
      {"models", state::Page::Training,
       [] {
         std::vector<api::ModelVersionRecord> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) {
           list[i].id = "m-" + std::to_string(i);
           list[i].model_name = field(i);
         }
         return api::ApiMsg{api::ApiMsg::Models{std::move(list)}};
       },
       [](TableMsg m) { return Action{state::TrainingAction::ModelsTable{std::move(m)}}; }, 1,
       state::TrainingTab::Models},
      {"brokers", state::Page::Brokers,
       [] {
         std::vector<api::BrokerAccounts> list(1);
         list[0].broker = "kite";
         // The records here are the accounts of a single broker, not the entries of the outer
         // list. Only the first account gets true for its second member.
         for (size_t i = 0; i < kRecords; ++i) list[0].accounts.push_back({field(i), i == 0, true});
         return api::ApiMsg{api::ApiMsg::Brokers{std::move(list)}};
       }},
      {"symbols", state::Page::Symbols,
       [] {
         std::vector<api::SymbolMeta> list(kRecords);
         for (size_t i = 0; i < kRecords; ++i) list[i].trading_symbol = field(i);
         return api::ApiMsg{api::ApiMsg::SymbolSearchResults{"", api::RecordList<api::SymbolMeta>(list)}};
       },
       [](TableMsg m) { return Action{state::SymbolsAction::Table{std::move(m)}}; }},
  };
  return all;
}

// Builds a new frame from the state at each call and takes the state as const, so two calls in a
// row compare two separate drawings of the same data.
std::string drawn(const AppState& s) {
  test::ViewFrame f(s, kWidth, kHeight);
  return test::grid_text(test::lowered(*f.root, kWidth, kHeight).scene, kWidth, kHeight);
}

TEST(LongFieldReplies, EveryListReplyIsAppliedAndDrawn) {
  for (const ListReply& r : replies()) {
    SCOPED_TRACE(r.name);
    AppState s = test::signed_in();
    s.page = r.page;
    s.training.tab = r.tab;
    state::handle_result(s, r.reply());
    const std::string page = drawn(s);
    EXPECT_NE(page.find("record-2"), std::string::npos) << page;
    // Drawing must not depend on anything the first frame computed or kept.
    EXPECT_EQ(drawn(s), page) << "the next frame draws the same";
    // The dashboard, news and brokers cases give no table function and end here.
    if (!r.table) continue;
    EXPECT_NE(page.find("Quarterly"), std::string::npos) << "the long field's start, read for the window alone" << page;

    // The filter reads the long field to its end; the counter says which rows it kept.
    state::dispatch_action(s, r.table(table::FilterText{"zqend"}));
    EXPECT_NE(drawn(s).find("1 / 5"), std::string::npos);
    // The text has the accented word with a capital letter and the filter has it in small letters,
    // so case folding must reach beyond ASCII. The two words are also in the reverse of their
    // order in the text, so each has to be matched by itself and not as one phrase.
    state::dispatch_action(s, r.table(table::FilterText{"ZQEND \xC3\xA9" "cart"}));
    EXPECT_NE(drawn(s).find("1 / 5"), std::string::npos) << "two words, any letter case";
    // The filter is replaced before the sort, because the "5 / 5" expected afterwards needs all
    // five rows kept.
    state::dispatch_action(s, r.table(table::FilterText{""}));
    state::dispatch_action(s, r.table(table::SortBy{r.long_column}));
    const std::string sorted = drawn(s);
    EXPECT_NE(sorted.find("5 / 5"), std::string::npos) << sorted;
    EXPECT_NE(sorted.find("record-2"), std::string::npos) << sorted;
    // The same sort message a second time. Only the count is checked: no row may be lost, whatever
    // order the rows are now in.
    state::dispatch_action(s, r.table(table::SortBy{r.long_column}));
    EXPECT_NE(drawn(s).find("5 / 5"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarndesk
