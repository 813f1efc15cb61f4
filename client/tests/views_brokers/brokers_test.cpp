// The brokers page: both cards side by side or stacked, each block's state from its own slot
// (checking / loading, loaded, failed with its error), the copy buttons and the accounts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/brokers/brokers.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using ui::element::element_id;
using Accounts = std::vector<api::BrokerAccounts>;

// Reads the brokers page as ordered lists of visible texts, one list per broker, and compares them
// with what each state should show. The states begin as on_brokers() or loaded(), and a test then
// replaces single Loadable slots to see which blocks change. BrokersPage builds the view alone
// with the narrow flag set by hand, and card() cuts one broker's texts out of the page. The window
// width test instead goes through the main frame and looks for account names in the laid-out grid.
api::BrokerAccounts entry(std::string broker, std::vector<std::pair<std::string, bool>> users) {
  api::BrokerAccounts e;
  e.broker = std::move(broker);
  for (auto& [name, is_default] : users) {
    api::BrokerAccount a;
    a.username = std::move(name);
    a.is_default = is_default;
    e.accounts.push_back(std::move(a));
  }
  return e;
}

// The broker slots stay as signed_in() leaves them, which the page shows as "checking..." and
// "loading...".
AppState on_brokers() {
  AppState s = test::signed_in();
  s.page = state::Page::Brokers;
  return s;
}

AppState loaded() {
  AppState s = on_brokers();
  api::KiteStatus kite;
  kite.connected = true;
  s.brokers.kite_status = Loadable<api::KiteStatus>::loaded(kite);
  // A default status reads as disconnected, so the two cards show different states and a mix-up
  // between them would be noticed.
  s.brokers.shoonya_status = Loadable<api::ShoonyaStatus>::loaded(api::ShoonyaStatus{});
  s.brokers.kite_login_url = Loadable<std::string>::loaded("https://kite.example/connect/login?api_key=k3y");
  s.brokers.shoonya_login_url = Loadable<std::string>::loaded("https://shoonya.example/oauth?client=q1");
  // One list serves both cards. That is why a failure in this slot shows up under kite and shoonya
  // alike, while the status and login url slots are separate for each broker.
  s.brokers.accounts = Loadable<Accounts>::loaded(
      {entry("kite", {{"ZX1234", true}, {"ZX9999", false}}), entry("shoonya", {{"FA0001", false}})});
  return s;
}

// The page alone, built in its own arena.
struct BrokersPage : test::Tree {
  BrokersPage(const AppState& s, bool narrow)
      : Tree([&](ui::element::Arena& a) { return views::brokers::view(a, s, ui::runtime::dark_theme(), narrow); }) {}
  // The texts of one card: every text from the broker's name up to the next card's name.
  std::vector<std::string> card(std::string_view name) const {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& t : texts()) {
      // A text that equals a broker's name switches the collecting on or off, so texts above the
      // first card, such as the page title, are left out. Test data must not use either name as an
      // account name, or the card would be cut there.
      if (t == "kite" || t == "shoonya") in = t == name;
      if (in) out.push_back(t);
    }
    return out;
  }
};

using V = std::vector<std::string>;

TEST(BrokersPage, LoadedCardsShowStateLinkAndAccounts) {
  // Both layouts must give the same texts in the same order; only the placement may differ.
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow);
    BrokersPage p(loaded(), narrow);
    EXPECT_TRUE(p.has("brokers"));
    EXPECT_EQ(test::press(p.find("refresh")), Action(Action::Brokers::Refresh{}));
    EXPECT_EQ(p.card("kite"), (V{"kite", "connected", "login url", "https://kite.example/connect/login?api_key=k3y",
                                 "accounts", "ZX1234", "default", "ZX9999"}));
    EXPECT_EQ(p.card("shoonya"), (V{"shoonya", "disconnected", "login url", "https://shoonya.example/oauth?client=q1",
                                    "accounts", "FA0001"}));
    // Both buttons carry the inner name "copy-url", so the lookup goes through the broker's name
    // first.
    EXPECT_EQ(test::press(p.find("kite", "copy-url")), Action(Action::Brokers::CopyKiteLoginUrl{}));
    EXPECT_EQ(test::press(p.find("shoonya", "copy-url")), Action(Action::Brokers::CopyShoonyaLoginUrl{}));
    EXPECT_NE(p.find("page-scroll"), nullptr);
  }
}

TEST(BrokersPage, NothingLoadedYetChecksAndLoads) {
  BrokersPage p(on_brokers(), false);
  EXPECT_EQ(p.card("kite"), (V{"kite", "checking...", "login url", "loading...", "accounts", "loading..."}));
  EXPECT_EQ(p.card("shoonya"), (V{"shoonya", "checking...", "login url", "loading...", "accounts", "loading..."}));
  // Without a loaded url there is nothing to copy, so the button is absent rather than disabled.
  EXPECT_EQ(p.find("kite", "copy-url"), nullptr);
  EXPECT_EQ(p.find("shoonya", "copy-url"), nullptr);
}

// A failed request shows its error where its block is; it never reads "loading..." for ever.
TEST(BrokersPage, FailedRequestsShowTheirErrors) {
  AppState s = loaded();
  s.brokers.kite_status = Loadable<api::KiteStatus>::failed("HTTP 502: bad gateway");
  s.brokers.kite_login_url = Loadable<std::string>::failed("HTTP 500: no api key");
  s.brokers.accounts = Loadable<Accounts>::failed("connection refused");
  BrokersPage p(s, false);
  // A failed status reads "unknown" and its HTTP 502 message does not appear among the card's
  // texts, while the url and accounts blocks print their errors in full.
  EXPECT_EQ(p.card("kite"), (V{"kite", "unknown", "login url", "HTTP 500: no api key", "accounts",
                               "connection refused"}));
  // Only the shared accounts slot affects this card; its own status and link stay as loaded, and
  // its copy button still works.
  EXPECT_EQ(p.card("shoonya"), (V{"shoonya", "disconnected", "login url", "https://shoonya.example/oauth?client=q1",
                                  "accounts", "connection refused"}));
  EXPECT_FALSE(p.has("loading..."));
  EXPECT_EQ(p.find("kite", "copy-url"), nullptr);
  EXPECT_EQ(test::press(p.find("shoonya", "copy-url")), Action(Action::Brokers::CopyShoonyaLoginUrl{}));
}

TEST(BrokersPage, AccountsMatchTheBrokerNameExactly) {
  struct Case {
    const char* name;
    Accounts list;
    V kite;
    V shoonya;
  };
  // Names match byte for byte: "Kite", "KITE" and "kite " all belong to neither card. Several
  // entries of one broker are joined in list order, so kite gets A from the first entry, then B
  // and C from the third. The badge follows each account's own flag, which allows two defaults or
  // none.
  const Case cases[] = {
      {"letter case differs", {entry("Kite", {{"A", true}}), entry("KITE", {{"B", false}})}, {"none configured"},
       {"none configured"}},
      {"two entries of one broker", {entry("kite", {{"A", false}}), entry("shoonya", {{"S", true}}),
                                     entry("kite", {{"B", true}, {"C", true}})},
       {"A", "B", "default", "C", "default"}, {"S", "default"}},
      {"no default", {entry("shoonya", {{"S1", false}, {"S2", false}})}, {"none configured"}, {"S1", "S2"}},
      {"trailing space", {entry("kite ", {{"A", false}}), entry("", {{"B", false}})}, {"none configured"},
       {"none configured"}},
      {"empty list", {}, {"none configured"}, {"none configured"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = loaded();
    s.brokers.accounts = Loadable<Accounts>::loaded(c.list);
    BrokersPage p(s, true);
    const V kite = p.card("kite"), shoonya = p.card("shoonya");
    // The first five texts are the name, the state, "login url", the url and "accounts"; what
    // follows is the account list. A new text higher up in the card would shift this offset.
    EXPECT_EQ(V(kite.begin() + 5, kite.end()), c.kite);
    EXPECT_EQ(V(shoonya.begin() + 5, shoonya.end()), c.shoonya);
  }
}

TEST(BrokersPage, AccountsOfKeepsListOrder) {
  const Accounts list = {entry("kite", {{"A", false}}), entry("zerodha", {{"Z", false}}),
                         entry("kite", {{"B", false}, {"C", true}})};
  V names;
  // The zerodha entry between the two kite entries must be skipped without ending the search.
  for (const api::BrokerAccount& a : views::brokers::accounts_of(list, "kite")) names.push_back(a.username);
  EXPECT_EQ(names, (V{"A", "B", "C"}));
  // A mere prefix of a name finds nothing.
  EXPECT_TRUE(views::brokers::accounts_of(list, "kit").empty());
}

TEST(BrokersPage, CopyButtonsNeverShareAnId) {
  BrokersPage p(loaded(), false);
  const test::El* kite = p.find("kite", "copy-url");
  const test::El* shoonya = p.find("shoonya", "copy-url");
  ASSERT_NE(kite, nullptr);
  ASSERT_NE(shoonya, nullptr);
  // The ids have to differ although the inner name is the same, which shows that the enclosing
  // card takes part in the id.
  EXPECT_NE(*kite->node().id, *shoonya->node().id);
}

// Where a text starts in the laid-out grid: (row, column), or (-1, -1).
std::pair<int, int> where(const std::vector<std::string>& g, std::string_view text) {
  for (std::size_t r = 0; r < g.size(); ++r) {
    // Rows are searched from the top and the first hit wins, so the text looked for should be
    // unique on the page. The column is an index into the row's string.
    if (auto c = g[r].find(text); c != std::string::npos) return {static_cast<int>(r), static_cast<int>(c)};
  }
  return {-1, -1};
}

// Through the main frame: 60 cells and wider place the cards side by side, each half the
// width; 59 stacks them.
TEST(BrokersPage, WindowWidthPicksRowOrColumn) {
  // 59 and 60 lie on either side of the switch from stacked to side by side, and 120 checks that
  // the halves grow with the window.
  for (const float width : {59.0f, 60.0f, 120.0f}) {
    SCOPED_TRACE(width);
    test::ViewFrame f(loaded(), width, 40);
    test::Lowered l = test::lowered(*f.root, width, 40);
    const auto g = test::grid(l.scene, width, 40);
    const auto kite = where(g, "ZX1234"), shoonya = where(g, "FA0001");
    // where returns -1 for a missing text, and two missing texts would otherwise pass as being on
    // the same row.
    ASSERT_GE(kite.first, 0);
    ASSERT_GE(shoonya.first, 0);
    if (width < 60.0f) {
      EXPECT_GT(shoonya.first, kite.first);
      // Stacked cards share their left edge, so the account names begin in the same column.
      EXPECT_EQ(shoonya.second, kite.second);
    } else {
      // Side by side, the first account of each card is on the same row. For the distance, width
      // 60 gives (60 - 2 + 1) / 2 = 29.5, so 28 to 31 columns pass; width 120 gives 59.5, so 58 to
      // 61 pass.
      EXPECT_EQ(shoonya.first, kite.first);
      // Equal cards: the second starts about half the page's width after the first.
      EXPECT_NEAR(shoonya.second - kite.second, (width - 2.0f + 1.0f) / 2.0f, 1.5f);
    }
  }
}

TEST(BrokersPage, Screenshots) {
  AppState failed = loaded();
  failed.brokers.kite_status = Loadable<api::KiteStatus>::failed("HTTP 502: bad gateway");
  failed.brokers.kite_login_url = Loadable<std::string>::failed("HTTP 500: no api key configured");
  failed.brokers.accounts = Loadable<Accounts>::failed("connection refused");
  const test::Shot shots[] = {{loaded(), 120, "views_brokers_wide.png", "shoonya"},
                              {loaded(), 56, "views_brokers_narrow.png", "shoonya"},
                              {on_brokers(), 120, "views_brokers_loading.png", "shoonya"},
                              {std::move(failed), 120, "views_brokers_failed.png", "shoonya"}};
  // The page is built without the main frame here, so the 60-cell limit is repeated to choose the
  // layout: the shot of 56 is stacked, those of 120 are side by side.
  test::expect_screenshots(shots, 36, test::ShowsIn::Anywhere,
                           [](const AppState& s, float width) { return BrokersPage(s, width < 60); });
}

}  // namespace
}  // namespace quarndesk
