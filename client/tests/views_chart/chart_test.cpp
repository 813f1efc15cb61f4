#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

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

}  // namespace
