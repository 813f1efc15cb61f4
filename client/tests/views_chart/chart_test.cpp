#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/records_list.h"
#include "api/records_market.h"
#include "ui/runtime/theme.h"
#include "views/chart/price_chart.h"

namespace {

using namespace quarndesk::views::chart;
namespace cmd = gfx::scene::cmd;
using quarndesk::api::DaySummary;
using quarndesk::api::Sample;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const ui::runtime::Theme& theme() {
  static const ui::runtime::Theme t = ui::runtime::dark_theme();
  return t;
}

gfx::Rgba alpha(gfx::Rgba c, float f) {
  c.a *= f;
  return c;
}

// One expected command: a rectangle (x, y, w, h) or a text at (x, y), with its colour.
struct Want {
  bool is_text = false;
  std::string text;
  float x = 0, y = 0, w = 0, h = 0;
  gfx::Rgba colour;
};
Want rect(float x, float y, float w, float h, gfx::Rgba c) { return {false, "", x, y, w, h, c}; }
Want text(std::string t, float x, float y, gfx::Rgba c) { return {true, std::move(t), x, y, 0, 0, c}; }

void expect_scene(const gfx::Scene& scene, const std::vector<Want>& want) {
  ASSERT_EQ(scene.commands.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("command " + std::to_string(i));
    const Want& w = want[i];
    if (w.is_text) {
      const auto* t = std::get_if<cmd::Text>(&scene.commands[i]);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->text, w.text);
      EXPECT_NEAR(t->pos.x, w.x, 1e-4);
      EXPECT_NEAR(t->pos.y, w.y, 1e-4);
      EXPECT_EQ(t->color, w.colour);
      EXPECT_EQ(t->size, 1.0f);
      EXPECT_EQ(t->font, 0);
      EXPECT_FALSE(t->bold || t->italic || t->underline || t->dim);
    } else {
      const auto* r = std::get_if<cmd::FillRect>(&scene.commands[i]);
      ASSERT_NE(r, nullptr);
      EXPECT_NEAR(r->rect.x, w.x, 1e-4);
      EXPECT_NEAR(r->rect.y, w.y, 1e-4);
      EXPECT_NEAR(r->rect.w, w.w, 1e-4);
      EXPECT_NEAR(r->rect.h, w.h, 1e-4);
      EXPECT_EQ(r->color, w.colour);
      EXPECT_EQ(r->radius, 0.0f);
    }
  }
}

gfx::Scene paint(std::vector<ChartSample> samples, float w, float h) {
  gfx::Scene scene;
  price_chart_paint(make_chart(std::move(samples), theme()), scene, w, h);
  return scene;
}

TEST(PriceChart, DailyBarsWithVolumes) {
  // 16 x 10 canvas: plot 10 wide and 8.2 tall, two bars 5 apart, volume band 1.5.
  std::vector<DaySummary> days(2);
  days[0] = {"2026-01-01", 10, 12, 8, 11, 100, 10.5};
  days[1] = {"2026-01-02", 11, 11.5, 9, 9.5, 50, 10.0};
  const gfx::Scene scene = paint(samples_of(days), 16, 10);
  const auto grid = alpha(theme().text_muted, 0.25f), label = theme().text_muted;
  const auto up = theme().success, down = theme().error, caption = alpha(theme().text, 0.6f);
  expect_scene(scene, {
                          rect(0, 0, 10, 0.02f, grid),      text("12.0", 10.3f, 0, label),
                          rect(0, 2.05f, 10, 0.02f, grid),  text("11.0", 10.3f, 1.65f, label),
                          rect(0, 4.1f, 10, 0.02f, grid),   text("10.0", 10.3f, 3.7f, label),
                          rect(0, 6.15f, 10, 0.02f, grid),  text("9.0", 10.3f, 5.75f, label),
                          rect(0, 8.2f, 10, 0.02f, grid),   text("8.0", 10.3f, 7.8f, label),
                          rect(2.25f, 0, 0.5f, 8.2f, up),   rect(1, 2.05f, 3, 2.05f, up),
                          rect(1, 8.5f, 3, 1.5f, alpha(up, 0.6f)),
                          rect(7.25f, 1.025f, 0.5f, 5.125f, down), rect(6, 2.05f, 3, 3.075f, down),
                          rect(6, 9.25f, 3, 0.75f, alpha(down, 0.6f)),
                          text("oldest", 0, 8.3f, caption), text("latest", 3.8f, 8.3f, caption),
                      });
}

TEST(PriceChart, MinuteBarWithoutVolumeUsesFullHeight) {
  // One flat bar (close == open) without volume: full-height plot, rising colour, minimum body.
  std::vector<Sample> minutes(1);
  minutes[0].open = 5;
  minutes[0].high = 6;
  minutes[0].low = 4;
  minutes[0].close = 5;
  minutes[0].volume = 0;
  const gfx::Scene scene = paint(samples_of(minutes), 26, 4);
  const auto grid = alpha(theme().text_muted, 0.25f), label = theme().text_muted;
  const auto up = theme().success, caption = alpha(theme().text, 0.6f);
  expect_scene(scene, {
                          rect(0, 0, 20, 0.02f, grid), text("6.0", 20.3f, 0, label),
                          rect(0, 1, 20, 0.02f, grid), text("5.5", 20.3f, 0.6f, label),
                          rect(0, 2, 20, 0.02f, grid), text("5.0", 20.3f, 1.6f, label),
                          rect(0, 3, 20, 0.02f, grid), text("4.5", 20.3f, 2.6f, label),
                          rect(0, 4, 20, 0.02f, grid), text("4.0", 20.3f, 3.6f, label),
                          rect(9, 0, 2, 4, up),        rect(4, 2, 12, 0.04f, up),
                          text("oldest", 0, 4.1f, caption), text("latest", 13.8f, 4.1f, caption),
                      });
}

TEST(PriceChart, EqualPricesAndNarrowCanvas) {
  // Every price equal on a 5-wide canvas: plot width 1, every line at the bottom, five equal labels.
  const gfx::Scene scene = paint({{std::nullopt, 7, 7, 7, 7}}, 5, 3);
  ASSERT_EQ(scene.commands.size(), 14u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(std::get<cmd::Text>(scene.commands[2 * k + 1]).text, "7.0");
  const auto& wick = std::get<cmd::FillRect>(scene.commands[10]).rect;
  const auto& body = std::get<cmd::FillRect>(scene.commands[11]).rect;
  EXPECT_FLOAT_EQ(wick.y, 3.0f);
  EXPECT_FLOAT_EQ(wick.h, 0.02f);
  EXPECT_FLOAT_EQ(body.y, 3.0f);
  EXPECT_FLOAT_EQ(body.h, 0.04f);
  EXPECT_FLOAT_EQ(wick.x + wick.w / 2, 0.5f);  // centred on the one-cell plot
  EXPECT_EQ(std::get<cmd::Text>(scene.commands[13]).pos.x, 0.0f);  // "latest" starts at 0
}

TEST(PriceChart, NonFiniteValuesAreSkipped) {
  struct Case {
    const char* name;
    std::vector<ChartSample> samples;
    std::size_t commands;  // 0: nothing drawn
  };
  const std::vector<Case> cases = {
      {"empty list", {}, 0},
      {"every price NaN", {{1.0, kNaN, kNaN, kNaN, kNaN}}, 0},
      {"infinite highs", {{1.0, 1, kInf, 1, 1}, {2.0, 1, -kInf, 1, 1}}, 0},
      // The second bar: no wick (high NaN), body from the close alone, no volume bar (NaN).
      {"one bad bar among good ones",
       {{10.0, 10, 12, 8, 11}, {kNaN, kInf, kNaN, 9, 9.5}, {kInf, 10, 11, 9, 10}},
       10 + 3 + 1 + 2 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gfx::Scene scene = paint(c.samples, 30, 12);
    ASSERT_EQ(scene.commands.size(), c.commands);
    for (const auto& command : scene.commands) {
      if (const auto* r = std::get_if<cmd::FillRect>(&command)) {
        EXPECT_TRUE(std::isfinite(r->rect.x) && std::isfinite(r->rect.y) && std::isfinite(r->rect.w) &&
                    std::isfinite(r->rect.h));
        EXPECT_GT(r->rect.h, 0.0f);
      }
    }
    if (c.commands != 0) {
      EXPECT_EQ(std::get<cmd::Text>(scene.commands[1]).text, "12.0");
      EXPECT_EQ(std::get<cmd::Text>(scene.commands[9]).text, "8.0");
    }
  }
}

TEST(PriceChart, ElementIsAFlexCanvasTwentyFourTall) {
  ui::element::Arena arena;
  std::vector<DaySummary> days(1);
  days[0] = {"d", 1, 2, 0.5, 1.5, 10, 1};
  const auto element = price_chart(arena, samples_of(days), theme());
  const auto& node = element.node();
  EXPECT_EQ(node.width, ui::element::SizeSpec::flex(1.0f));
  EXPECT_EQ(node.height, ui::element::SizeSpec::fixed(24.0f));
  const auto* canvas = std::get_if<ui::element::CanvasPayload>(&node.kind);
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(canvas->paint);
  gfx::Scene scene;
  (*canvas->paint)(scene, 20, 24, 0.0f);
  EXPECT_EQ(scene.commands.size(), 10u + 3u + 2u);
}

// ---- many bars: a chart draws no more bars than it has room for -----------------------------

// n bars around 100 with whole volumes (so sums are exact whatever their order); with holes,
// some prices and volumes are NaN or infinite and some volumes absent.
std::vector<ChartSample> series(std::size_t n, std::uint32_t seed, bool holes) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-2.0, 2.0), spread(0.0, 3.0);
  std::uniform_int_distribution<int> volume(0, 1000), hole(0, 9);
  const auto maybe = [&](double v) {
    if (!holes) return v;
    const int h = hole(rng);
    return h == 0 ? kNaN : h == 1 ? (v > 100 ? kInf : -kInf) : v;
  };
  std::vector<ChartSample> out(n);
  double price = 100.0;
  for (ChartSample& s : out) {
    const double open = price, close = price + step(rng);
    price = close;
    s.open = maybe(open);
    s.close = maybe(close);
    s.high = maybe(std::max(open, close) + spread(rng));
    s.low = maybe(std::min(open, close) - spread(rng));
    const int v = volume(rng), h = holes ? hole(rng) : 9;
    s.volume = h == 0 ? std::nullopt : h == 1 ? std::optional(kNaN) : std::optional(static_cast<double>(v));
  }
  return out;
}

// Bars [first, end) folded one by one: the first finite open, the last finite close, the highest
// finite high, the lowest finite low (NaN when there is none), the sum of the finite volumes
// (absent when there is none).
ChartSample folded(const std::vector<ChartSample>& bars, std::size_t first, std::size_t end) {
  ChartSample out{std::nullopt, kNaN, kNaN, kNaN, kNaN};
  for (std::size_t i = first; i < end; ++i) {
    const ChartSample& b = bars[i];
    if (std::isnan(out.open) && std::isfinite(b.open)) out.open = b.open;
    if (std::isfinite(b.close)) out.close = b.close;
    if (std::isfinite(b.high) && !(out.high >= b.high)) out.high = b.high;
    if (std::isfinite(b.low) && !(out.low <= b.low)) out.low = b.low;
    if (b.volume && std::isfinite(*b.volume)) out.volume = out.volume.value_or(0.0) + *b.volume;
  }
  return out;
}

bool same_price(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
bool same_bar(const ChartSample& a, const ChartSample& b) {
  const bool volumes = a.volume.has_value() == b.volume.has_value() && (!a.volume || same_price(*a.volume, *b.volume));
  return volumes && same_price(a.open, b.open) && same_price(a.high, b.high) && same_price(a.low, b.low) &&
         same_price(a.close, b.close);
}
std::string shown(const ChartSample& b) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{v %g, o %g, h %g, l %g, c %g}", b.volume ? *b.volume : -1.0, b.open, b.high,
                b.low, b.close);
  return buf;
}

// The groups a chart of `room` draws of n bars, read back from what it draws of bars that name
// their own index (open, high, low and close i, volume 1): a group's bar opens at its first
// bar's index, closes at its last one's, and its volume counts its bars. {first, last} each.
std::vector<std::pair<std::size_t, std::size_t>> groups_drawn(std::size_t n, std::size_t room) {
  std::vector<ChartSample> indexed(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = static_cast<double>(i);
    indexed[i] = {1.0, at, at, at, at};
  }
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const ChartSample& g : ChartBars(indexed).fitted(room)) {
    const auto first = static_cast<std::size_t>(g.open), last = static_cast<std::size_t>(g.close);
    EXPECT_EQ(g.low, g.open);
    EXPECT_EQ(g.high, g.close);
    EXPECT_EQ(g.volume, static_cast<double>(last - first + 1)) << "a group of " << first << ".." << last;
    out.emplace_back(first, last);
  }
  return out;
}

// For any number of bars and any room: bars that fit are the bars themselves; more are combined
// in exactly `room` groups of consecutive bars, in order, covering every bar once, whose sizes
// differ by one at most, each group standing for all its bars as they fold one by one. Any run
// of bars combines as they fold one by one.
TEST(ChartBars, FittedBarsFillTheRoomWithConsecutiveGroupsOfEvenSize) {
  std::uint32_t seed = 1;
  for (const std::size_t n : {1, 2, 3, 5, 8, 17, 64, 100, 257, 1000, 4097}) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                   std::size_t{100}, n / 2 + 1, 2 * n / 3, n - 1, n, n + 1}) {
      SCOPED_TRACE(std::to_string(n) + " bars, room " + std::to_string(room));
      const auto groups = groups_drawn(n, room);
      ASSERT_EQ(groups.size(), std::min(n, std::max<std::size_t>(room, 1)));
      std::size_t next = 0, smallest = n, largest = 0;
      for (const auto& [first, last] : groups) {
        ASSERT_EQ(first, next) << "groups are consecutive, in order";
        ASSERT_LE(first, last);
        smallest = std::min(smallest, last - first + 1);
        largest = std::max(largest, last - first + 1);
        next = last + 1;
      }
      EXPECT_EQ(next, n) << "every bar is in a group";
      EXPECT_LE(largest - smallest, 1u);
      for (const bool holes : {false, true}) {
        const std::vector<ChartSample> samples = series(n, seed++, holes);
        const std::vector<ChartSample> fitted = ChartBars(samples).fitted(room);
        ASSERT_EQ(fitted.size(), groups.size());
        for (std::size_t k = 0; k < fitted.size(); ++k) {
          // Bars that fit are drawn as they came (a volume that is not finite stays so).
          const ChartSample want = n <= std::max<std::size_t>(room, 1) ? samples[k]
                                                                       : folded(samples, groups[k].first, groups[k].second + 1);
          ASSERT_TRUE(same_bar(fitted[k], want)) << "holes " << holes << ", bar " << k << ": " << shown(fitted[k])
                                                 << ", want " << shown(want);
        }
      }
    }
    const std::vector<ChartSample> samples = series(n, seed++, true);
    const ChartBars bars(samples);
    ASSERT_EQ(bars.size(), n);
    std::mt19937 rng(seed);
    for (int k = 0; k < 200; ++k) {
      const std::size_t a = rng() % n, e = a + 1 + rng() % (n - a);
      ASSERT_TRUE(same_bar(bars.combined(a, e), folded(samples, a, e))) << "[" << a << ", " << e << ") of " << n;
    }
  }
}

// The bars of a reply's list (read from its records when drawn) are the bars of its records:
// each bar, every run and every fitted group, daily (a signed volume) and minute bars alike.
TEST(ChartBars, BarsOfAListAreTheBarsOfItsRecords) {
  std::mt19937 rng(7);
  std::vector<DaySummary> days;
  std::vector<Sample> minutes;
  for (const ChartSample& b : series(1000, 11, true)) {
    const auto volume = static_cast<std::int64_t>(rng() % 2000) - 1000;
    days.push_back({"d", b.open, b.high, b.low, b.close, volume, 0.0});
    minutes.push_back({0, "S", b.open, b.high, b.low, b.close, std::nullopt, rng() % 1000});
  }
  const auto same_bars = [&](const ChartBars& list, const ChartBars& made) {
    ASSERT_EQ(list.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) ASSERT_TRUE(same_bar(list.bar(i), made.bar(i))) << i;
    for (const std::size_t room : {1u, 7u, 333u, 999u, 1000u, 5000u}) {
      const std::vector<ChartSample> a = list.fitted(room), b = made.fitted(room);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t k = 0; k < a.size(); ++k) ASSERT_TRUE(same_bar(a[k], b[k])) << "room " << room << ", bar " << k;
    }
    for (std::size_t a = 0; a < made.size(); a += 37) {
      ASSERT_TRUE(same_bar(list.combined(a, made.size()), made.combined(a, made.size()))) << a;
    }
  };
  same_bars(ChartBars(quarndesk::api::RecordList<DaySummary>(days)), ChartBars(samples_of(days)));
  same_bars(ChartBars(quarndesk::api::RecordList<Sample>(minutes)), ChartBars(samples_of(minutes)));
}

// Small cases written out: where n divides evenly every group has the same size.
TEST(ChartBars, EvenDivisionsGiveEqualGroups) {
  using Groups = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(groups_drawn(4, 2), (Groups{{0, 1}, {2, 3}}));
  EXPECT_EQ(groups_drawn(9, 3), (Groups{{0, 2}, {3, 5}, {6, 8}}));
  EXPECT_EQ(groups_drawn(6, 1), (Groups{{0, 5}}));
  EXPECT_EQ(groups_drawn(3, 3), (Groups{{0, 0}, {1, 1}, {2, 2}}));
}

// The commands of a painted chart: five lines with their labels, then the bars, then two captions.
struct Painted {
  std::size_t bar_commands = 0;
  std::string top_label, bottom_label;
};
Painted painted(const gfx::Scene& scene) {
  Painted out;
  if (scene.commands.size() < 12) return out;
  out.bar_commands = scene.commands.size() - 12;
  out.top_label = std::get<cmd::Text>(scene.commands[1]).text;
  out.bottom_label = std::get<cmd::Text>(scene.commands[9]).text;
  return out;
}

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// For any number of bars and any canvas, on a known pixel grid or not: the chart draws one bar
// (wick, body and volume) for each pixel column of its plot (a canvas unit is two cells wide,
// the plot 6 units narrower than the canvas and at least 1, a cell 8 pixels where the scene
// knows no grid), every bar while they fit, and its scale still runs from the highest high to
// the lowest low of all the bars.
TEST(PriceChart, DrawsOneBarForEachPixelColumnOfItsPlot) {
  struct Canvas {
    float w;
    std::optional<gfx::Vec2> grid;
    std::size_t room;  // pixel columns of the plot, worked out by hand
  };
  const Canvas canvases[] = {
      {3.0f, std::nullopt, 16},         {3.0f, gfx::Vec2{8, 16}, 16},         {3.0f, gfx::Vec2{10.5f, 21}, 21},
      {7.5f, std::nullopt, 24},         {7.5f, gfx::Vec2{8, 16}, 24},         {7.5f, gfx::Vec2{10.5f, 21}, 31},
      {20.0f, std::nullopt, 224},       {20.0f, gfx::Vec2{8, 16}, 224},       {20.0f, gfx::Vec2{10.5f, 21}, 294},
      {62.0f, std::nullopt, 896},       {62.0f, gfx::Vec2{8, 16}, 896},       {62.0f, gfx::Vec2{10.5f, 21}, 1176},
      {150.0f, std::nullopt, 2304},     {150.0f, gfx::Vec2{8, 16}, 2304},     {150.0f, gfx::Vec2{10.5f, 21}, 3024},
  };
  std::uint32_t seed = 100;
  for (const std::size_t n : {1, 60, 500, 901, 5000, 50000}) {
    const std::vector<ChartSample> samples = series(n, seed++, false);
    double hi = -kInf, lo = kInf;
    for (const ChartSample& s : samples) {
      hi = std::max(hi, s.high);
      lo = std::min(lo, s.low);
    }
    const PriceChart chart = make_chart(samples, theme());
    for (const Canvas& c : canvases) {
      SCOPED_TRACE(std::to_string(n) + " bars on a canvas " + std::to_string(c.w) + " wide, room " +
                   std::to_string(c.room) + (c.grid ? " (grid)" : ""));
      EXPECT_EQ(bar_room(std::max(c.w - 6.0f, 1.0f), c.grid), c.room);
      gfx::Scene scene;
      scene.cell_pixels = c.grid;
      price_chart_paint(chart, scene, c.w, 24);
      const Painted p = painted(scene);
      ASSERT_EQ(p.bar_commands % 3, 0u);
      EXPECT_EQ(p.bar_commands / 3, std::min(n, c.room));
      EXPECT_EQ(p.top_label, one_decimal(hi));
      EXPECT_EQ(p.bottom_label, one_decimal(lo));
    }
  }
}

// Combined bars are drawn as any bar: from the group's first open to its last close, its wick
// from its highest high to its lowest low, in the rising colour when it closed at or above its
// open, and its volume the group's sum.
TEST(PriceChart, ACombinedBarOpensAtItsFirstBarAndClosesAtItsLast) {
  // 64 bars on a plot one unit wide (16 pixel columns): 16 groups of 4, rising (opens 2, closes 4,
  // highest 5, lowest 2) and falling (opens 4, closes 2, highest 4, lowest 1) in turn.
  const double rise[4][2] = {{2, 3}, {3, 4}, {4, 5}, {5, 4}}, fall[4][2] = {{4, 3}, {3, 2}, {2, 1}, {1, 2}};
  std::vector<ChartSample> samples;
  for (int group = 0; group < 16; ++group) {
    for (const auto& [open, close] : group % 2 == 0 ? rise : fall) {
      samples.push_back({1.0, open, std::max(open, close), std::min(open, close), close});
    }
  }
  gfx::Scene scene;
  scene.cell_pixels = gfx::Vec2{8, 16};
  price_chart_paint(make_chart(samples, theme()), scene, 6.5f, 10);
  ASSERT_EQ(painted(scene).bar_commands, 16u * 3u);
  const float plot_h = 0.82f * 10;
  const auto y_of = [&](double v) { return (1.0f - static_cast<float>((v - 1.0) / 4.0)) * plot_h; };
  for (std::size_t g = 0; g < 16; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const auto& wick = std::get<cmd::FillRect>(scene.commands[10 + 3 * g]);
    const auto& body = std::get<cmd::FillRect>(scene.commands[11 + 3 * g]);
    const auto& volume = std::get<cmd::FillRect>(scene.commands[12 + 3 * g]);
    const bool rose = g % 2 == 0;
    EXPECT_EQ(body.color, rose ? theme().success : theme().error);
    EXPECT_NEAR(wick.rect.y, y_of(rose ? 5 : 4), 1e-4);
    EXPECT_NEAR(wick.rect.y + wick.rect.h, y_of(rose ? 2 : 1), 1e-4);
    EXPECT_NEAR(body.rect.y, y_of(4), 1e-4);
    EXPECT_NEAR(body.rect.y + body.rect.h, y_of(2), 1e-4);
    EXPECT_NEAR(body.rect.x + body.rect.w / 2, (static_cast<float>(g) + 0.5f) / 16.0f, 1e-4);
    EXPECT_NEAR(volume.rect.h, 10 - 0.82f * 10 - 0.3f, 1e-4);  // every group's volume is the largest, 4
  }
}

}  // namespace
