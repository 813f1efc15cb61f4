/*
 * Checks the two halves of the finder: update, which applies an event to the state and may return
 * a request for the owner, and plan, which turns state, sources and available size into lines,
 * sizes and key targets. Both address results by one position that runs across the finished
 * sources, which total_results and locate count and resolve. The selection is stored unbounded, so
 * the plan has to cope with one that no result matches.
 */
#include "ui_components/finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ui_components::finder {
namespace {

FinderSource done(std::string name, size_t n) {
  Done d;
  for (size_t i = 0; i < n; ++i) d.results.push_back({name + std::to_string(i), "", ""});
  return {std::move(name), std::move(d)};
}

TEST(Finder, UpdateTable) {
  // One state runs through all the steps, so their order matters. It starts with 4 selected to
  // make the reset by a new query visible; the later assignments to selected and open prepare the
  // next step in the same way.
  FinderState s{"abc", 4, true};
  auto ev = update(s, Query{"abd"});
  ASSERT_TRUE(ev && std::holds_alternative<Search>(*ev));
  EXPECT_EQ(std::get<Search>(*ev).query, "abd");
  EXPECT_EQ(s, (FinderState{"abd", 0, true}));
  s.selected = 3;
  EXPECT_FALSE(update(s, Query{"abd"}).has_value());  // same text: no new search
  EXPECT_EQ(s.selected, 0u);                          // but the selection resets
  EXPECT_FALSE(update(s, Select{42}).has_value());
  EXPECT_EQ(s.selected, 42u);
  // Opens the position carried by the event, not the stored 42, and closes the finder while query
  // and selection stay.
  ev = update(s, Activate{2});
  ASSERT_TRUE(ev && std::holds_alternative<Open>(*ev));
  EXPECT_EQ(std::get<Open>(*ev).position, 2u);
  EXPECT_EQ(s, (FinderState{"abd", 42, false}));
  s.open = true;
  EXPECT_FALSE(update(s, Close{}).has_value());
  EXPECT_FALSE(s.open);
}

TEST(Finder, PositionsRunAcrossFinishedSources) {
  const std::vector<FinderSource> sources = {done("files", 3), {"web", Failed{"timeout"}}, {"mail", Pending{}},
                                             done("notes", 2)};
  EXPECT_EQ(total_results(sources), 5u);
  // "files" holds positions 0 to 2. The failed and the pending source take up none, so position 3
  // is the first result of "notes", source index 3.
  EXPECT_EQ(locate(sources, 2), (std::pair<size_t, size_t>{0, 2}));
  EXPECT_EQ(locate(sources, 3), (std::pair<size_t, size_t>{3, 0}));
  EXPECT_FALSE(locate(sources, 5).has_value());

  FinderState s{"q", 2, true};
  const FinderPlan p = plan(s, sources, false, 100, 40);
  EXPECT_EQ(p.down.position, 3u);
  EXPECT_EQ(p.counter, "5 results");
  EXPECT_FALSE(p.no_matches);
  // files header, 3 rows, failure line, notes header, 2 rows
  ASSERT_EQ(p.lines.size(), 8u);
  EXPECT_EQ(p.lines[4].kind, FinderLine::Kind::Failure);
  EXPECT_EQ(p.lines[4].text, "\xE2\x9C\x95 web: failed: timeout");
  EXPECT_EQ(p.lines[6].kind, FinderLine::Kind::Row);
  EXPECT_EQ(p.lines[6].position, 3u);
  // Headers and the failure line are 1 high, rows 1.5, which makes 10.5; the pending source adds
  // no line. Position 2 starts at 4, below one header and two rows.
  EXPECT_EQ(p.content_height, 1.0f + 3 * 1.5f + 1.0f + 1.0f + 2 * 1.5f);
  EXPECT_EQ(p.list_height, p.content_height);
  EXPECT_EQ(p.keep_visible_y, 1.0f + 2 * 1.5f);
}

TEST(Finder, EmptyStateAndNoMatches) {
  struct Case {
    const char* name;
    std::string query;
    std::vector<FinderSource> sources;
    bool searching;
    bool empty_state;
    bool no_matches;
    const char* counter;
  };
  // No matches is reported only for a query with text, once no search runs and no source is
  // pending, as results could still arrive until then. A count above zero is shown even for a
  // blank query or during a search.
  const Case cases[] = {
      {"blank query, searching", " \xE3\x80\x80 ", {{"a", Pending{}}}, true, true, false, ""},
      {"blank query with old results", "  ", {done("a", 1)}, false, false, false, "1 results"},
      {"all failed or empty", "x", {{"a", Failed{"e"}}, done("b", 0)}, false, false, true, "0 results"},
      {"one still pending", "x", {{"a", Pending{}}, done("b", 0)}, false, false, false, "0 results"},
      {"searching without results", "x", {done("b", 0)}, true, false, false, "searching\xE2\x80\xA6"},
      {"searching with results", "x", {done("b", 2)}, true, false, false, "2 results"},
  };
  for (const Case& c : cases) {
    FinderState s{c.query, 0, true};
    const FinderPlan p = plan(s, c.sources, c.searching, 100, 40);
    EXPECT_EQ(p.empty_state, c.empty_state) << c.name;
    EXPECT_EQ(p.no_matches, c.no_matches) << c.name;
    EXPECT_EQ(p.counter, c.counter) << c.name;
  }
}

TEST(Finder, WidthHintAndHeight) {
  FinderState s{"x", 0, true};
  const std::vector<FinderSource> many = {done("a", 40)};
  EXPECT_EQ(plan(s, many, false, 200, 40).card_width, 72.0f);
  EXPECT_EQ(plan(s, many, false, 10, 40).card_width, 20.0f);
  EXPECT_EQ(plan(s, many, false, NAN, 40).card_width, 20.0f);
  EXPECT_EQ(plan(s, many, false, 51.9f, 40).hint, "esc close");
  EXPECT_EQ(plan(s, many, false, 52, 40).hint, "\xE2\x86\x91\xE2\x86\x93 move \xC2\xB7 enter open \xC2\xB7 esc close");
  // One header and 40 rows come to 61, so the available height decides: 30 of 40, and 3 of 5.
  EXPECT_EQ(plan(s, many, false, 100, 40).list_height, 30.0f);
  EXPECT_EQ(plan(s, many, false, 100, 5).list_height, 3.0f);
}

TEST(Finder, NoResultsLeavesEnterUnbound) {
  FinderState s{"x", 5, true};
  const FinderPlan p = plan(s, std::vector<FinderSource>{done("a", 0)}, false, 100, 40);
  // The stored selection 5 has no result behind it, so Enter gets no target. Up and Down fall back
  // to 0, and the finished but empty source shows no header.
  EXPECT_FALSE(p.enter.has_value());
  EXPECT_EQ(p.up.position, 0u);
  EXPECT_EQ(p.down.position, 0u);
  EXPECT_TRUE(p.lines.empty());
  EXPECT_EQ(p.list_height, 0.0f);
}

}  // namespace
}  // namespace ui_components::finder
