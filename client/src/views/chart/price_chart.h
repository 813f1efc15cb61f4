#pragma once
// The candlestick chart of one symbol's bars: a price scale on the right, optional volume bars
// along the bottom and the captions "oldest" / "latest" under the plot.
//
//   chart::price_chart(arena, bars, theme)               the canvas element (width flex 1, 24 tall)
//   chart::price_chart_paint(chart, scene, w, h)         the scene commands for a w x h canvas
//   chart::bar_room(plot_w, cell_pixels)                 the bars a plot has room for
//
// Prices or volumes that are not finite are skipped; a chart with no finite low and high draws
// nothing. A chart draws at most the bars its plot has room for, one for each pixel column:
// more bars than that are combined in as many groups as there are columns (chart_bars.h), so
// the picture fills the plot and still shows every high and low, and painting costs what is
// drawn. Bars that fit are drawn one by one.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "api/records_market.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "state/action.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "views/chart/chart_bars.h"

namespace quarndesk::views::chart {

// What the paint closure holds: the bars (leftmost first), shared with whoever made them, and the
// colours taken from the theme.
struct PriceChart {
  std::shared_ptr<const ChartBars> bars;
  gfx::Rgba scale;    // grid lines (alpha x 0.25) and price labels
  gfx::Rgba rising;   // close not below open
  gfx::Rgba falling;  // every other bar
  gfx::Rgba caption;  // "oldest" / "latest" (alpha x 0.6)
};

PriceChart make_chart(std::shared_ptr<const ChartBars> bars, const ui::runtime::Theme& theme);
PriceChart make_chart(std::vector<ChartSample> samples, const ui::runtime::Theme& theme);

// One bar for each pixel column of a plot plot_w canvas units wide (a unit is two cells wide;
// a cell cell_pixels->x pixels, 8 where the scene knows no grid); at least 1.
std::size_t bar_room(float plot_w, const std::optional<gfx::Vec2>& cell_pixels);

// Appends the chart's commands in the canvas's own coordinates ((0, 0) top-left, y down).
void price_chart_paint(const PriceChart& chart, gfx::Scene& scene, float w, float h);

// The closure shares the bars: building the element copies none of them.
ui::element::Element<state::Action> price_chart(ui::element::Arena& arena, std::shared_ptr<const ChartBars> bars,
                                                const ui::runtime::Theme& theme);
ui::element::Element<state::Action> price_chart(ui::element::Arena& arena, std::vector<ChartSample> samples,
                                                const ui::runtime::Theme& theme);

}  // namespace quarndesk::views::chart
