// The strategies page as it shows the fake server's demo data: the list, and a strategy open
// in each editor mode (a nested configuration as text, a flat one as fields).

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

// Drives a signed-in session through the strategies page and searches the rendered screens for the
// demo data. The order matters: sign in, switch to the page and wait for its lists, then open
// strategies one after the other, letting frames run until the state holds what the next
// screenshot needs.
class StrategiesDemo : public testing::Session {
 protected:
  void open(const std::string& name) {
    act(state::strategies::Select{name});
    // Comparing the name keeps the detail of the previously opened strategy from ending the wait
    // early.
    ASSERT_TRUE(frames_until([&] {
      const auto& d = state.strategies.detail;
      return d && d->name == name && d->config.is_loaded() && !d->schema.is_empty() && !d->state.is_empty() &&
             d->trading_symbols.is_loaded();
    }));
  }
};

TEST_F(StrategiesDemo, TheListAndBothEditorModes) {
  ASSERT_TRUE(sign_in());
  act(state::general::SwitchPage{state::Page::Strategies});
  ASSERT_TRUE(frames_until([&] { return state.strategies.overview.is_loaded() && state.strategies.names.is_loaded(); }));
  const auto& overview = *state.strategies.overview.value();
  // With no rows the loop over names below would check nothing, so the count is fixed first.
  ASSERT_EQ(overview.size(), 3u);

  const std::string list = test::screen(state, 120, 40, "views_strategies_demo_list.png");
  for (const auto& s : overview) EXPECT_NE(list.find(s.name), std::string::npos) << s.name << "\n" << list;
  test::screen(state, 56, 40, "views_strategies_demo_narrow.png");

  open("momentum-nifty");
  EXPECT_TRUE(state.strategies.detail->form.raw_mode) << "a nested configuration is edited as text";
  const std::string raw = test::screen(state, 120, 40, "views_strategies_demo_raw.png");
  EXPECT_NE(raw.find("lookback"), std::string::npos) << raw;
  EXPECT_NE(raw.find("NIFTY25DECFUT"), std::string::npos) << "the trading symbols card\n" << raw;

  open("mean-revert-bank");
  EXPECT_FALSE(state.strategies.detail->form.raw_mode) << "a flat schema gives one field per property";
  const std::string fields = test::screen(state, 120, 40, "views_strategies_demo_fields.png");
  for (const char* key : {"band", "window", "label"}) EXPECT_NE(fields.find(key), std::string::npos) << key << "\n" << fields;
  // rfind with position 0 looks only at the start of the text, so only a toast beginning with
  // "error: " fails.
  for (const auto& t : toasts_seen) EXPECT_EQ(t.rfind("error: ", 0), std::string::npos) << t;
}

}  // namespace
}  // namespace quarndesk
