// A long list that builds only the rows in view: which rows and spacers a report gives, and the
// list laid out, lowered and fed its probe's reports as the runtime does, alone in a scroll
// container and among other content of a scrolled page, beside the same list built whole.
#include "ui_components/list_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/notify.h"

namespace ui_components::list {
namespace {

using ui::element::Arena;
using ui::element::element_id;
using ui::element::ScrollMetrics;
using ui::element::SizeSpec;
using ui::test::LowerHarness;
using ui::test::TestMsg;
using E = ui::element::Element<TestMsg>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

ScrollMetrics in_view(float offset, float visible) { return ScrollMetrics{0, offset, 40, 0, 40, visible}; }

TEST(ListWindow, RowsOverlappingThePartInViewAndAMarginRow) {
  struct Case {
    const char* name;
    std::optional<ScrollMetrics> report;
    std::size_t n;
    float row_height, gap;
    ListWindow expected;
  } const cases[] = {
      {"no report yet: the first rows", std::nullopt, 1000, 1, 0, {0, 64, 0, 936}},
      {"no report, a short list", std::nullopt, 10, 1, 0, {0, 10, 0, 0}},
      {"at the top", in_view(0, 10), 1000, 1, 0, {0, 12, 0, 988}},
      {"in the middle", in_view(500.5f, 10), 1000, 1, 0, {499, 512, 499, 488}},
      {"at the end", in_view(990, 10), 1000, 1, 0, {989, 1000, 989, 0}},
      {"scrolled past the list", in_view(5000, 0), 1000, 1, 0, {999, 1000, 999, 0}},
      {"below the view: nothing visible yet", in_view(0, 0), 1000, 1, 0, {0, 2, 0, 998}},
      {"gap between rows", in_view(15, 3), 100, 1, 0.5f, {9, 14, 13, 128.5f}},
      {"rows 1.5 high", in_view(30, 6), 100, 1.5f, 0, {19, 26, 28.5f, 111}},
      {"NaN offset and height read as 0", in_view(kNaN, kNaN), 100, 1, 0, {0, 2, 0, 98}},
      {"negative offset reads as 0", in_view(-40, 5), 100, 1, 0, {0, 7, 0, 93}},
      {"infinite offset reads as 0", in_view(std::numeric_limits<float>::infinity(), 5), 100, 1, 0, {0, 7, 0, 93}},
      {"bad row height counts as 1", in_view(10, 5), 100, kNaN, 0, {9, 17, 9, 83}},
      {"negative gap counts as 0", in_view(10, 5), 100, 1, -3, {9, 17, 9, 83}},
      {"empty list", in_view(10, 5), 0, 1, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(list_window(c.report, c.n, c.row_height, c.gap), c.expected) << c.name;
}

// Whatever the report, the spacers and the built rows add up to the whole list, and every row
// that overlaps the part in view is built.
TEST(ListWindow, SpacersAndRowsMakeTheWholeListAndCoverTheView) {
  for (const float gap : {0.0f, 0.3f, 0.7f}) {
    for (const float row_height : {1.0f, 1.5f, 4.5f}) {
      const std::size_t n = 5000;
      const double stride = static_cast<double>(row_height) + gap;
      for (float offset = 0; offset < 30000; offset += 977.25f) {
        const float visible = 37.5f;
        const ListWindow w = list_window(in_view(offset, visible), n, row_height, gap);
        const std::size_t built = w.end - w.first;
        double total = static_cast<double>(built) * stride - gap;
        if (w.first > 0) total += static_cast<double>(w.above) + gap;
        if (w.end < n) total += static_cast<double>(w.below) + gap;
        EXPECT_NEAR(total, list_height(n, row_height, gap), 0.01) << offset << " " << row_height << " " << gap;
        for (std::size_t i = 0; i < n; ++i) {
          const double top = static_cast<double>(i) * stride;
          const bool overlaps = top < offset + visible && top + row_height > offset;
          if (overlaps) {
            EXPECT_TRUE(i >= w.first && i < w.end) << "row " << i << " at " << offset;
          }
        }
      }
    }
  }
}

// A list whose rows show their index; rows 2 high with a gap of 1, so a row is 3 cells apart.
constexpr float kRowHeight = 2.0f;
constexpr float kGap = 1.0f;

E numbered_row(Arena& a, std::size_t i) {
  return ui::element::column<TestMsg>(a).child(ui::element::text<TestMsg>(a, "row " + std::to_string(i))).child(
      ui::element::text<TestMsg>(a, "-"));
}

E windowed(Arena& a, std::size_t n, const std::optional<ScrollMetrics>& report) {
  return windowed_column<TestMsg>(
      a, {"rows-probe", kRowHeight, kGap}, n, report, [&](std::size_t i) { return numbered_row(a, i); },
      [](ScrollMetrics m) { return TestMsg{std::to_string(m.offset_y) + " " + std::to_string(m.visible_h)}; });
}

E whole(Arena& a, std::size_t n) {
  auto col = ui::element::column<TestMsg>(a).gap(kGap);
  for (std::size_t i = 0; i < n; ++i) col = std::move(col).child(numbered_row(a, i));
  return col;
}

// The list alone in a scroll container, or (`page`) between a 7-line header and a footer in a
// scrolled page.
E page_of(Arena& a, E list, bool page) {
  if (!page) return ui::element::scroll(a, std::move(list)).id("view");
  auto content = ui::element::column<TestMsg>(a)
                     .gap(1)
                     .child(ui::element::text<TestMsg>(a, "header").height(SizeSpec::fixed(7)))
                     .child(std::move(list))
                     .child(ui::element::text<TestMsg>(a, "footer"));
  return ui::element::scroll(a, std::move(content)).id("view");
}

// Frames as the runtime runs them: lay out and lower at the scroll offset, hand the probe's
// report back to the view, and build again while the report changes.
struct ListFrames : LowerHarness {
  std::optional<ScrollMetrics> report;
  float offset = 0;
  std::size_t builds = 0;

  void show(std::size_t n, bool page, float width, float height) {
    auto offsets = [&](const ui::element::Node&, const ui::layout::ScrollArea& area, float, float content_h) {
      return gfx::Vec2{0, std::fmin(offset, std::fmax(content_h - area.rect.h, 0.0f))};
    };
    for (int round = 0; round < 4; ++round) {
      frame([&](Arena& a) { return page_of(a, windowed(a, n, report), page); }, width, height, 1.0f / 60.0f, offsets);
      ++builds;
      std::vector<TestMsg> out;
      ui::runtime::scroll_notifications(state, std::span<const ui::runtime::HitRecord<TestMsg>>(records), out);
      const ui::runtime::HitRecord<TestMsg>* probe = record(element_id("rows-probe"));
      if (out.empty() || !probe) return;
      report = ui::runtime::scroll_metrics(state, *probe);
    }
  }
};

struct WholeFrame : LowerHarness {
  void show(std::size_t n, bool page, float offset, float width, float height) {
    auto offsets = [&](const ui::element::Node&, const ui::layout::ScrollArea& area, float, float content_h) {
      return gfx::Vec2{0, std::fmin(offset, std::fmax(content_h - area.rect.h, 0.0f))};
    };
    frame([&](Arena& a) { return page_of(a, whole(a, n), page); }, width, height, 1.0f / 60.0f, offsets);
  }
};

bool shows(const std::vector<std::string>& grid, const std::string& text) {
  for (const auto& line : grid) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(WindowedList, ShowsWhatTheWholeListShowsAtTopMiddleAndEnd) {
  const std::size_t n = 3000;
  for (const bool page : {false, true}) {
    // Rows stand 3 cells apart, from 0 alone and from 8 in the page (below the header).
    struct Case {
      const char* name;
      float offset;
      std::string shown;
    } const cases[] = {
        {"top", 0, page ? "header" : "row 0"},
        {"middle", 4500.5f, page ? "row 1498" : "row 1501"},
        {"end", 1e9f, "row 2999"},
    };
    for (const Case& c : cases) {
      ListFrames list;
      list.offset = c.offset;
      list.show(n, page, 30, 12);
      WholeFrame full;
      full.show(n, page, c.offset, 30, 12);
      const std::string where = std::string(c.name) + (page ? " in a page" : " alone");
      EXPECT_EQ(list.grid(), full.grid()) << where;
      EXPECT_TRUE(shows(list.grid(), c.shown)) << where;
      // The scroll container's content is as tall as with every row built, so its scroll bar
      // and its end stay where they were.
      const auto* scroll = list.record(element_id("view"));
      const auto* scroll_full = full.record(element_id("view"));
      ASSERT_NE(scroll, nullptr);
      ASSERT_NE(scroll_full, nullptr);
      EXPECT_NEAR(scroll->extent_h, scroll_full->extent_h, 0.01f) << where;
      EXPECT_EQ(scroll->extent_h, (page ? 7 + 1 + 1 + 1 : 0) + list_height(n, kRowHeight, kGap)) << where;
      // Only the rows about the view are built: a few screens' worth, not thousands.
      std::size_t rows = 0;
      for (const auto& r : list.records) rows += r.kind == ui::runtime::HitKind::TextBlock;
      EXPECT_LT(rows, 40u) << where;
      EXPECT_LE(list.builds, 3u) << where << ": the window settles after one report";
    }
  }
}

TEST(WindowedList, AtMostTheWholeLimitIsAPlainColumnOfEveryRow) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, kBuiltWhole}) {
    Arena a;
    const E list = windowed(a, n, in_view(30, 5));
    EXPECT_EQ(list.tag(), ui::element::KindTag::Column) << n;
    EXPECT_EQ(list.child_list().size(), n) << "no spacer, no probe";
    EXPECT_EQ(list.node().gap, kGap);
    for (const E& row : list.child_list()) EXPECT_EQ(row.node().height, SizeSpec::content()) << "heights as built";
  }
  Arena a;
  const E longer = windowed(a, kBuiltWhole + 1, std::nullopt);
  EXPECT_EQ(longer.tag(), ui::element::KindTag::Row) << "the rows beside their probe";
}

}  // namespace
}  // namespace ui_components::list
