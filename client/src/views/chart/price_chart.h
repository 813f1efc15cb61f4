#pragma once
// The candlestick chart of one symbol's bars: a price scale on the right, optional volume bars
// along the bottom and the captions "oldest" / "latest" under the plot.
//
//   chart::price_chart(arena, samples_of(days), theme)   the canvas element (width flex 1, 24 tall)
//   chart::price_chart_paint(chart, scene, w, h)         the scene commands for a w x h canvas
//
// Prices or volumes that are not finite are skipped; a chart with no finite low and high draws
// nothing.

#include <optional>
#include <span>
#include <vector>

#include "api/records_market.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "state/action.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace quarndesk::views::chart {

// One bar as the chart draws it.
struct ChartSample {
  std::optional<double> volume;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
};

// What the paint closure owns: the bars (leftmost first) and the colours taken from the theme.
struct PriceChart {
  std::vector<ChartSample> samples;
  gfx::Rgba scale;    // grid lines (alpha x 0.25) and price labels
  gfx::Rgba rising;   // close not below open
  gfx::Rgba falling;  // every other bar
  gfx::Rgba caption;  // "oldest" / "latest" (alpha x 0.6)
};

std::vector<ChartSample> samples_of(std::span<const api::DaySummary> days);
std::vector<ChartSample> samples_of(std::span<const api::Sample> minutes);

PriceChart make_chart(std::vector<ChartSample> samples, const ui::runtime::Theme& theme);

// Appends the chart's commands in the canvas's own coordinates ((0, 0) top-left, y down).
void price_chart_paint(const PriceChart& chart, gfx::Scene& scene, float w, float h);

ui::element::Element<state::Action> price_chart(ui::element::Arena& arena, std::vector<ChartSample> samples,
                                                const ui::runtime::Theme& theme);

}  // namespace quarndesk::views::chart
