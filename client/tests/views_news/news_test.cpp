// The news page: the header and filter row with its pager, the feed's cards (badge, age,
// address), and the feed while loading, failed or empty.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/news/news.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using ui::element::element_id;
using N = state::NewsAction;
using Pages = std::vector<api::Webpage>;

// 2024-05-02T09:30:00Z
constexpr uint64_t kNow = 1714642200000;

// An empty optional stands for a record that came without that field, which the cards must cope
// with.
api::Webpage item(std::string title, std::string url, std::optional<std::string> published,
                  std::optional<std::string> type) {
  api::Webpage w;
  w.title = std::move(title);
  w.url = std::move(url);
  w.published_at = std::move(published);
  w.type = std::move(type);
  return w;
}

// Puts the list straight into its slot, without a reply passing through the result handler, and
// pins the clock to kNow so that the ages on the cards are the same on every run.
AppState with_news(Pages list) {
  AppState s = test::signed_in();
  s.page = state::Page::News;
  s.now_ms = kNow;
  s.news.list = Loadable<api::RecordList<api::Webpage>>::loaded(std::move(list));
  return s;
}

// The four records differ in what a card has to handle: a plain UTC time, a time with an offset, a
// fraction of a second with no type, and no time at all. The card texts and ages expected below
// depend on this order and these values.
AppState demo() {
  return with_news({item("Quarterly results beat estimates", "https://news.example/abc-results",
                         "2024-05-02T09:25:00Z", "results"),
                    item("Board approves 2:1 bonus issue", "https://news.example/abc-bonus",
                         "2024-05-02T11:30:00+05:30", "corporate action"),
                    item("Exchange circular on margin rules", "https://exchange.example/circular/118",
                         "2024-04-29T09:30:00.999Z", std::nullopt),
                    item("Undated market wrap", "https://wire.example/wrap", std::nullopt, "wire")});
}

// The news view built alone, without the main frame around it; the lookups used on it come from
// test::Tree.
struct NewsPage : test::Tree {
  explicit NewsPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::news::view(a, s, ui::runtime::dark_theme()); }) {}
};

// The texts of the feed's cards, one list per card.
std::vector<std::vector<std::string>> card_texts(const NewsPage& p) {
  std::vector<std::vector<std::string>> out;
  const auto* feed = p.find("news-feed");
  // A page that shows no feed gives an empty list, so the callers' size checks fail cleanly
  // instead of following a null pointer.
  if (!feed || !feed->scroll_child()) return out;
  for (const auto& card : feed->scroll_child()->child_list()) out.push_back(test::texts(card));
  return out;
}

TEST(NewsAge, RelativeToNow) {
  // An empty text means that no age is shown, as for a time that is missing, has no offset or
  // can't be parsed. Ages round down to the largest unit that fits, and a month is 30 days with no
  // unit above it: 365 days / 30 gives "12mo ago". Offsets are taken off first, so 02:30-05:00 is
  // 07:30Z, two hours before kNow.
  struct Case {
    const char* name;
    std::optional<std::string> published;
    std::optional<std::string> text;
  } const cases[] = {
      {"59 s before", "2024-05-02T09:29:01Z", "now"},
      {"60 s before", "2024-05-02T09:29:00Z", "1m ago"},
      {"fraction truncated: 59.999 s", "2024-05-02T09:29:00.001Z", "now"},
      {"59 min 59 s", "2024-05-02T08:30:01Z", "59m ago"},
      {"one hour", "2024-05-02T08:30:00Z", "1h ago"},
      {"24 h", "2024-05-01T09:30:00Z", "1d ago"},
      {"23 h 59 min", "2024-05-01T09:31:00Z", "23h ago"},
      {"29 days", "2024-04-03T09:30:00Z", "29d ago"},
      {"exactly 30 days", "2024-04-02T09:30:00Z", "1mo ago"},
      {"a year", "2023-05-03T09:30:00Z", "12mo ago"},
      {"offset applied", "2024-05-02T15:00:00+05:30", "now"},
      {"negative offset applied", "2024-05-02T02:30:00-05:00", "2h ago"},
      {"lower-case t and z", "2024-05-02t09:25:00z", "5m ago"},
      {"in the future", "2024-05-02T10:30:00Z", "now"},
      {"far in the future", "9999-12-31T23:59:59Z", "now"},
      {"absent", std::nullopt, std::nullopt},
      {"date only", "2024-05-02", std::nullopt},
      {"no offset", "2024-05-02T09:25:00", std::nullopt},
      {"not a date", "yesterday", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // The check after the loop publishes at 0 ms, so the age is the whole saturated clock:
  // 9223372036854775807 ms divided by the 2592000000 ms of 30 days, rounded down, is 3558399705.
  for (const Case& c : cases) EXPECT_EQ(views::news::age_text(c.published, kNow), c.text) << c.name;
  // A clock beyond the signed range saturates instead of turning negative.
  EXPECT_EQ(views::news::age_text("1970-01-01T00:00:00Z", UINT64_MAX), "3558399705mo ago");
}

TEST(NewsPage, CardsShowTitleBadgeAgeSeparatorAndAddress) {
  NewsPage p(demo());
  const auto cards = card_texts(p);
  // Stops the test here if a card is missing, since the lines below index all four.
  ASSERT_EQ(cards.size(), 4u);
  using V = std::vector<std::string>;
  EXPECT_EQ(cards[0], (V{"Quarterly results beat estimates", "results", "5m ago", "\xC2\xB7",
                         "https://news.example/abc-results"}));
  // 11:30 at +05:30 is 06:00Z, three and a half hours before kNow, which rounds down to 3h.
  EXPECT_EQ(cards[1], (V{"Board approves 2:1 bonus issue", "corporate action", "3h ago", "\xC2\xB7",
                         "https://news.example/abc-bonus"}));
  // No type: no badge, the age comes first after the title; 2 days 23:59:59.001 is 2d.
  EXPECT_EQ(cards[2], (V{"Exchange circular on margin rules", "2d ago", "\xC2\xB7",
                         "https://exchange.example/circular/118"}));
  // No publication time: no age, but the separator and the address stay.
  EXPECT_EQ(cards[3], (V{"Undated market wrap", "wire", "\xC2\xB7", "https://wire.example/wrap"}));
  // The title is bold.
  const auto* feed = p.find("news-feed");
  // The title is the first child of its card.
  const auto& title = feed->scroll_child()->child_list()[0].child_list()[0];
  EXPECT_TRUE(title.node().style->bold);
}

TEST(NewsPage, HeaderFilterAndPagerRaiseTheirActions) {
  AppState s = demo();
  // Symbol and page differ from what a fresh state shows, so the checks prove that the view reads
  // them from the state.
  s.news.symbol = "ABC";
  s.news.page = 3;
  NewsPage p(s);
  EXPECT_TRUE(p.has("news"));
  EXPECT_TRUE(p.has("page 3"));
  EXPECT_EQ(test::press(p.find("refresh")), Action(N::Search{}));
  // The pager's actions carry a step and not a page number: on page 3 they are still -1 and 1.
  EXPECT_EQ(test::press(p.find("news", "prev")), Action(N::Page{-1}));
  EXPECT_EQ(test::press(p.find("news", "next")), Action(N::Page{1}));
  const auto* input = p.find("news-symbol");
  ASSERT_NE(input, nullptr);
  // get_if gives null when the element is some other kind, so this also checks that the id belongs
  // to a text input.
  const auto* payload = std::get_if<ui::element::TextInputPayload>(&input->node().kind);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->value, "ABC");
  EXPECT_EQ(payload->placeholder, "symbol (optional)");
  ASSERT_NE(input->on_change(), nullptr);
  // The outer star follows the pointer that on_change returns, the inner one reaches the callable.
  // The typed text goes into the action as it is, blanks included; the input doesn't trim it.
  EXPECT_EQ((**input->on_change())("  INFY "), Action(N::SetSymbol{"  INFY "}));
  // The page is no page scroll: only the feed scrolls.
  EXPECT_EQ(p.find("page-scroll"), nullptr);
}

TEST(NewsPage, LoadingFailedAndEmptyKeepTheFilterRow) {
  struct Case {
    const char* name;
    Loadable<api::RecordList<api::Webpage>> list;
    std::vector<const char*> shown;
  };
  // A default-constructed Loadable is the loading state, which is why the first case gives an
  // empty pair of braces.
  const Case cases[] = {
      {"loading", {}, {"loading..."}},
      {"failed", Loadable<api::RecordList<api::Webpage>>::failed("HTTP 500: search index down"), {"failed to load", "HTTP 500: search index down"}},
      {"empty", Loadable<api::RecordList<api::Webpage>>::loaded({}), {"no news", "nothing ingested yet"}},
  };
  for (const Case& c : cases) {
    AppState s = test::signed_in();
    s.news.list = c.list;
    NewsPage p(s);
    for (const char* text : c.shown) EXPECT_TRUE(p.has(text)) << c.name << ": " << text;
    // The three states exclude one another: whichever of these texts the case doesn't list must be
    // absent.
    for (const char* text : {"loading...", "failed to load", "no news"}) {
      // The string_view makes the search compare characters; two const char* would be compared by
      // address.
      if (std::find(c.shown.begin(), c.shown.end(), std::string_view(text)) == c.shown.end()) {
        EXPECT_FALSE(p.has(text)) << c.name << ": " << text;
      }
    }
    // There is no feed element in these states, but the filter row and the pager stay usable, so
    // the user can still change the query or the page.
    EXPECT_EQ(p.find("news-feed"), nullptr) << c.name;
    EXPECT_NE(p.find("news-symbol"), nullptr) << c.name;
    EXPECT_EQ(test::press(p.find("news", "next")), Action(N::Page{1})) << c.name;
    EXPECT_TRUE(p.has("page 1")) << c.name;
  }
}

TEST(NewsPage, PagingBackFromTheFirstPageStaysThere) {
  AppState s = demo();
  // The demo state is on page 1, so the step back would lead to 0; the state's handler holds it at
  // 1.
  state::dispatch_action(s, N::Page{-1});
  EXPECT_EQ(s.news.page, 1);
  NewsPage p(s);
  EXPECT_TRUE(p.has("page 1"));
  // Typing a symbol is stored and shown, but the loaded feed stays until a refresh.
  state::dispatch_action(s, N::SetSymbol{"XYZ"});
  // The view is built again because the earlier tree was made from the state before the symbol was
  // set.
  NewsPage typed(s);
  EXPECT_EQ(card_texts(typed).size(), 4u);
  EXPECT_TRUE(typed.has("XYZ"));
}

TEST(NewsPage, ThroughTheMainFrameAtEveryWidth) {
  for (const float width : {120.0f, 56.0f}) {
    // The frame is used to find the elements by id in the full client; the texts are then checked
    // on the view alone, lowered at the same width.
    test::ViewFrame f(demo(), width, 30);
    EXPECT_NE(f.find("news-feed"), nullptr) << width;
    EXPECT_NE(f.find("news", "next"), nullptr) << width;
    NewsPage p(demo());
    test::Lowered l = test::lowered(*p.root, width, 30);
    // All rows in one string, so the search doesn't depend on the row a text lands in, and a
    // failure can print the whole screen.
    const std::string all = test::grid_text(l.scene, width, 30);
    // Narrow, the ages and separators stay whole; the badges and addresses give way (the grid
    // shows blanks as dots).
    for (const char* text : {"news", "page 1", "Quarterly results", "5m ago", "3h ago.\xC2\xB7", "2d ago"}) {
      EXPECT_NE(all.find(text), std::string::npos) << width << " " << text << "\n" << all;
    }
  }
}

TEST(NewsPage, Screenshots) {
  AppState failed = test::signed_in();
  failed.news.list = Loadable<api::RecordList<api::Webpage>>::failed("HTTP 500: search index down");
  AppState paged = demo();
  paged.news.symbol = "ABC";
  paged.news.page = 2;
  // The failed and paged states are moved into the shots and must not be used after this.
  const test::Shot shots[] = {{std::move(paged), 120, "views_news_wide.png", "news"},
                              {demo(), 56, "views_news_narrow.png", "news"},
                              {with_news({}), 120, "views_news_empty.png", "news"},
                              {std::move(failed), 120, "views_news_failed.png", "news"}};
  // The builder ignores the width it receives, because the news view takes none; the width matters
  // only when the tree is laid out.
  test::expect_screenshots(shots, 30, test::ShowsIn::FirstRow,
                           [](const AppState& s, float) { return NewsPage(s); });
}

}  // namespace
}  // namespace quarndesk
