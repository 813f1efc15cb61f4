// The client without a window against the fake platform server (support/session.h).
// One session from the login screen to the brokers page; it checks the state the views would
// show and the requests the server received.
//
// The clipboard is an in-memory one here: the system's is the window system's, tested with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../../libs/ui/tests/support/clipboard_fake.h"
#include "json/decode.h"
#include "json/write.h"
#include "state/state.h"
#include "support/driver.h"
#include "support/session.h"

namespace quarndesk::state {
namespace {

using Session = quarndesk::testing::Session;

TEST_F(Session, FromTheLoginScreenThroughEveryPageThatTalksToTheServer) {
  // ---- start-up: nothing saved, so the login screen and no request
  ASSERT_TRUE(state.login);
  ASSERT_FALSE(state.connection);
  EXPECT_TRUE(server->requests().empty());

  // ---- sign in: the health check, then the dashboard of the restored connection
  act(login::Url{server->base_url()});
  act(login::Username{"demo"});
  act(login::Password{"demo"});
  act(login::Connect{});
  ASSERT_TRUE(state.connection || (state.login && state.login->status.connecting()));
  ASSERT_TRUE(frames_until([&] {
    return state.connection && !state.dashboard.active.is_empty() && !state.dashboard.kite_status.is_empty() &&
           !state.dashboard.shoonya_status.is_empty();
  }));
  EXPECT_FALSE(state.login);
  EXPECT_TRUE(seen("ok: connected"));
  EXPECT_TRUE(state.dashboard.active.is_loaded());
  EXPECT_TRUE(state.dashboard.kite_status.is_loaded());
  EXPECT_TRUE(state.dashboard.shoonya_status.is_loaded());
  EXPECT_EQ(requests_to("GET", "/healthcheck").size(), 1u);
  EXPECT_EQ(requests_to("GET", "/api/strats/active").size(), 1u);
  EXPECT_EQ(requests_to("GET", "/api/kite/status").size(), 1u);
  EXPECT_EQ(requests_to("GET", "/api/shoonya/status").size(), 1u);
  for (const auto& r : server->requests()) EXPECT_EQ(r.header("Authorization"), server->authorization()) << r.path;

  // ---- open a strategy, change its capital, save
  act(general::SwitchPage{Page::Strategies});
  ASSERT_TRUE(frames_until([&] { return state.strategies.overview.is_loaded() && state.strategies.names.is_loaded(); }));
  ASSERT_FALSE(state.strategies.overview.value()->empty());
  const std::string name(state.strategies.overview.value()->front().name);
  act(strategies::Select{name});
  ASSERT_TRUE(frames_until([&] {
    const auto& d = state.strategies.detail;
    return d && d->config.is_loaded() && !d->schema.is_empty() && !d->state.is_empty();
  }));
  act(strategies::SetCapital{"123456"});
  act(strategies::Save{});
  ASSERT_FALSE(state.strategies.detail->form.error) << *state.strategies.detail->form.error;
  EXPECT_TRUE(state.strategies.detail->saving || seen("ok: config saved"));
  ASSERT_TRUE(frames_until([&] { return !state.strategies.detail->saving; }));
  EXPECT_TRUE(seen("ok: config saved"));
  auto saves = requests_to("PUT", "/api/strats/config");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].param("strategy"), name);
  auto saved = json::parse(saves[0].body);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_NE(saved->find("capital"), nullptr);
  EXPECT_EQ(saved->find("capital")->as_f64(), 123456.0);

  // ---- a strategy whose schema lists scalars only (sent by the server after the
  //      configuration) opens in field mode; a number and a boolean edited, then saved
  act(strategies::Select{"mean-revert-bank"});
  ASSERT_TRUE(frames_until([&] {
    const auto& d = state.strategies.detail;
    return d && d->name == "mean-revert-bank" && d->config.is_loaded() && d->schema.is_loaded();
  }));
  {
    const ConfigForm& form = state.strategies.detail->form;
    EXPECT_FALSE(form.raw_mode) << "a schema of scalars gives one field per property";
    std::map<std::string, std::string> fields;
    for (const auto& [name, text] : state::field_texts(form)) fields.emplace(name, text);
    EXPECT_EQ(fields, (std::map<std::string, std::string>{
                               {"band", "2.0"}, {"enabled", "true"}, {"label", "bank nifty"}, {"window", "30"}}));
  }
  act(strategies::SetField{"band", "2.75"});
  act(strategies::SetField{"enabled", "false"});
  act(strategies::Save{});
  ASSERT_FALSE(state.strategies.detail->form.error) << *state.strategies.detail->form.error;
  ASSERT_TRUE(frames_until([&] { return !state.strategies.detail->saving; }));
  auto field_saves = requests_to("PUT", "/api/strats/config");
  ASSERT_EQ(field_saves.size(), 2u);
  EXPECT_EQ(field_saves[1].param("strategy"), "mean-revert-bank");
  auto field_body = json::parse(field_saves[1].body);
  ASSERT_TRUE(field_body) << field_body.error();
  ASSERT_NE(field_body->find("custom_config"), nullptr);
  // The two edits converted by their types, the other fields as loaded, and the key the schema
  // does not list kept.
  EXPECT_EQ(json::to_compact(*field_body->find("custom_config")),
            R"({"band":2.75,"enabled":false,"label":"bank nifty","symbols":["BANKNIFTY25DECFUT"],"window":30})");

  // ---- the executions list paged forward and back: other rows, then the first ones again
  act(general::SwitchPage{Page::Executions});
  auto execution_ids = [&] {
    std::vector<std::string> ids;
    if (const auto* list = state.executions.list.value())
      for (const auto& e : *list) ids.emplace_back(e.id);
    return ids;
  };
  ASSERT_TRUE(frames_until([&] { return !state.executions.list.is_empty(); }));
  ASSERT_TRUE(state.executions.list.is_loaded()) << *state.executions.list.error();
  const std::vector<std::string> first_page = execution_ids();
  ASSERT_EQ(first_page.size(), 50u);
  act(executions::Page{1});
  ASSERT_TRUE(frames_until([&] { return !state.executions.list.is_empty(); }));
  const std::vector<std::string> second_page = execution_ids();
  ASSERT_FALSE(second_page.empty());
  for (const auto& id : second_page)
    EXPECT_EQ(std::find(first_page.begin(), first_page.end(), id), first_page.end()) << id;
  act(executions::Page{-1});
  ASSERT_TRUE(frames_until([&] { return !state.executions.list.is_empty(); }));
  EXPECT_EQ(execution_ids(), first_page);
  std::vector<std::string> pages_asked;
  for (const auto& r : requests_to("GET", "/api/strats/executions")) pages_asked.push_back(r.param("page").value_or("?"));
  EXPECT_EQ(pages_asked, (std::vector<std::string>{"1", "2", "1"}));

  // ---- generate variants and run a sweep to its end
  act(general::SwitchPage{Page::Backtest});
  act(backtest::ChooseStrategy{name});
  act(backtest::SetDate{"2025-01-02"});
  act(backtest::SetCapital{"50000"});
  act(backtest::SetBaseConfig{R"({"entry":{"lookback":20}})"});
  act(backtest::SetPathValueOptions{R"([["entry.lookback",[10,20,30]]])"});
  act(backtest::GenerateVariants{});
  ASSERT_FALSE(state.backtest.error) << *state.backtest.error;
  ASSERT_TRUE(frames_until([&] { return !state.backtest.variants.is_empty(); }));
  ASSERT_TRUE(state.backtest.variants.is_loaded()) << *state.backtest.variants.error();
  ASSERT_EQ(state.backtest.variants.value()->size(), 3u);

  act(backtest::Run{});
  ASSERT_FALSE(state.backtest.error) << *state.backtest.error;
  // A slow frame (a loaded machine) can take in the whole stream before it ends.
  EXPECT_TRUE(state.backtest.running || state.backtest.completed == 3u);
  ASSERT_TRUE(frames_until([&] { return !state.backtest.running; }));
  EXPECT_FALSE(state.backtest.error) << *state.backtest.error;
  EXPECT_EQ(state.backtest.completed, 3u);
  EXPECT_EQ(state.backtest.total, 3u);
  ASSERT_EQ(state.backtest.runs.size(), 3u);
  for (const BacktestRunRow& row : state.backtest.runs) {
    EXPECT_EQ(row.strategy_name, name);
    EXPECT_EQ(row.outcome, BacktestRunRow::Outcome::Ok);
  }
  EXPECT_FALSE(state.backtest.cancel);
  auto sweeps = requests_to("POST", "/api/strats/backtest_cartesian/stream");
  ASSERT_EQ(sweeps.size(), 1u);
  EXPECT_EQ(sweeps[0].header("Accept"), "text/event-stream");
  auto body = json::parse(sweeps[0].body);
  ASSERT_TRUE(body) << body.error();
  const json::Value* configs = body->find("cartesian_configs");
  ASSERT_TRUE(configs && configs->as_array());
  ASSERT_EQ(configs->as_array()->size(), 3u);
  EXPECT_EQ((*configs->as_array())[0].find("capital")->as_f64(), 50000.0);

  // ---- a second sweep, cancelled at once: nothing of it reaches the table afterwards
  // The frame that starts the sweep also reads what the workers posted, and on a busy machine
  // the new sweep's first runs may already be in: the table holds the new sweep's runs from
  // its first one on (the server names them bt-1, bt-2, ... in every sweep), never the old
  // sweep's three followed by new ones, and the count of completed runs agrees with it. What
  // the table holds at the cancel stays.
  const auto table_is_new_sweep = [&](const char* when) {
    const BacktestState& bt = state.backtest;
    EXPECT_EQ(bt.completed, bt.runs.size()) << when;
    for (size_t i = 0; i < bt.runs.size(); ++i)
      EXPECT_EQ(bt.runs[i].execution_id, "bt-" + std::to_string(i + 1)) << when << ", row " << i;
  };
  act(backtest::Run{});
  EXPECT_TRUE(state.backtest.running);
  table_is_new_sweep("a new sweep starts with an empty table");
  act(backtest::Cancel{});
  EXPECT_FALSE(state.backtest.running);
  EXPECT_FALSE(state.backtest.cancel);
  table_is_new_sweep("at the cancel");
  const size_t rows_at_cancel = state.backtest.runs.size();
  const uint64_t completed_at_cancel = state.backtest.completed;
  quarndesk::testing::wait_for_workers();  // the stream sees the flag and ends
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(state.backtest.running);
  EXPECT_EQ(state.backtest.runs.size(), rows_at_cancel) << "no run arrives after the cancel";
  EXPECT_EQ(state.backtest.completed, completed_at_cancel);
  EXPECT_FALSE(state.backtest.error);
  // The cancel acts before the request is sent or while it waits for the reply, so the
  // server may never have seen the second sweep.
  EXPECT_LE(requests_to("POST", "/api/strats/backtest_cartesian/stream").size(), 2u);

  // ---- training: a dataset submitted twice in a row is created once
  act(general::SwitchPage{Page::Training});
  ASSERT_TRUE(frames_until([&] { return !state.training.datasets.is_empty(); }));
  act(training::NewDataset{});
  act(training::SetDatasetName{"d2"});
  act(training::SetDatasetSpec{R"({"symbols":["INFY"]})"});
  act(training::SubmitDataset{});
  act(training::SubmitDataset{});
  ASSERT_TRUE(frames_until([&] { return !state.training.form; }));
  EXPECT_TRUE(seen("ok: dataset created"));
  auto creates = requests_to("POST", "/api/models/datasets");
  ASSERT_EQ(creates.size(), 1u);
  auto dataset = json::parse(creates[0].body);
  ASSERT_TRUE(dataset) << dataset.error();
  EXPECT_EQ(dataset->find("name")->as_string() ? *dataset->find("name")->as_string() : "", "d2");

  // ---- brokers: the Kite login link, copied
  act(general::SwitchPage{Page::Brokers});
  ASSERT_TRUE(frames_until([&] { return !state.brokers.kite_login_url.is_empty(); }));
  ASSERT_TRUE(state.brokers.kite_login_url.is_loaded()) << *state.brokers.kite_login_url.error();
  ui::test::ClipboardFake clip;
  act(brokers::CopyKiteLoginUrl{});
  frame();
  EXPECT_EQ(clip.board->text, state.brokers.kite_login_url.value() ? std::optional(*state.brokers.kite_login_url.value())
                                                                      : std::nullopt);
  EXPECT_NE(std::find(toasts_seen.begin(), toasts_seen.end(), "ok: copied"), toasts_seen.end())
      << "toasts: " << ::testing::PrintToString(toasts_seen);
  EXPECT_EQ(requests_to("GET", "/api/kite/login-url").size(), 1u);

  // Nothing went wrong on the way.
  for (const std::string& toast : toasts_seen) {
    EXPECT_EQ(toast.rfind("error: ", 0), std::string::npos) << toast;
  }
}

}  // namespace
}  // namespace quarndesk::state
