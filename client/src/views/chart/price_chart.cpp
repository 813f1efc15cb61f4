#include "views/chart/price_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace quarndesk::views::chart {
namespace {

constexpr float kScaleLineHeight = 0.02f;  // cells
constexpr float kNominalCellPixelsX = 8.0f;  // a cell's width where the scene knows no grid

gfx::Rgba with_alpha(gfx::Rgba c, float factor) {
  c.a *= factor;
  return c;
}

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

void text_at(gfx::Scene& scene, std::string text, float x, float y, const gfx::Rgba& colour) {
  gfx::scene::cmd::Text t;
  t.text = std::move(text);
  t.pos = {x, y};
  t.color = colour;
  scene.text(std::move(t));
}

// The larger and the smaller of two prices; one that is not finite gives way to the other.
std::optional<std::pair<double, double>> top_bottom(double a, double b) {
  const bool fa = std::isfinite(a), fb = std::isfinite(b);
  if (!fa && !fb) return std::nullopt;
  if (!fa) return std::pair{b, b};
  if (!fb) return std::pair{a, a};
  return std::pair{std::max(a, b), std::min(a, b)};
}

}  // namespace

PriceChart make_chart(std::shared_ptr<const ChartBars> bars, const ui::runtime::Theme& theme) {
  return PriceChart{std::move(bars), theme.text_muted, theme.success, theme.error, theme.text};
}

PriceChart make_chart(std::vector<ChartSample> samples, const ui::runtime::Theme& theme) {
  return make_chart(std::make_shared<const ChartBars>(std::move(samples)), theme);
}

std::size_t bar_room(float plot_w, const std::optional<gfx::Vec2>& cell_pixels) {
  const float cell_x = cell_pixels && cell_pixels->x > 0.0f && std::isfinite(cell_pixels->x) ? cell_pixels->x
                                                                                              : kNominalCellPixelsX;
  const double columns = std::floor(static_cast<double>(plot_w) * 2.0 * cell_x);
  // Past any screen's width (and for a width that is not a number) the room is only a bound.
  constexpr double kMost = 1u << 30;
  return columns >= 1.0 ? static_cast<std::size_t>(std::min(columns, kMost)) : 1;
}

void price_chart_paint(const PriceChart& chart, gfx::Scene& scene, float w, float h) {
  if (!chart.bars || chart.bars->size() == 0) return;
  const float plot_w = std::max(w - 6.0f, 1.0f);
  // More bars than pixel columns are combined: drawn is one bar for each column, at most.
  const std::vector<ChartSample> samples = chart.bars->fitted(bar_room(plot_w, scene.cell_pixels));
  const auto usable_volume = [](const ChartSample& s) {
    return s.volume && std::isfinite(*s.volume) ? s.volume : std::nullopt;
  };

  bool volumes = false;
  double max_volume = 0.0;
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (const auto& s : samples) {
    if (auto v = usable_volume(s)) {
      volumes = volumes || *v > 0.0;
      max_volume = std::max(max_volume, *v);
    }
    if (std::isfinite(s.low)) lo = std::min(lo, s.low);
    if (std::isfinite(s.high)) hi = std::max(hi, s.high);
  }
  // Without a finite low and high there is no scale to draw against.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return;

  const float plot_h = volumes ? 0.82f * h : h;
  const double range = std::max(hi - lo, std::numeric_limits<double>::epsilon());
  const auto y_of = [&](double v) { return (1.0f - static_cast<float>((v - lo) / range)) * plot_h; };

  // A line thinner than a pixel lying between two pixel rows would not be drawn at all: on a
  // known pixel grid each scale line is at least one pixel high (a canvas row is one cell), and
  // the line on the canvas's bottom edge takes the last pixel row inside it.
  const bool on_pixels = scene.cell_pixels && scene.cell_pixels->y > 0.0f;
  const float line_h = on_pixels ? std::max(kScaleLineHeight, 1.0f / scene.cell_pixels->y) : kScaleLineHeight;
  for (int k = 0; k < 5; ++k) {
    const float y = plot_h * static_cast<float>(k) * 0.25f;
    const float line_y = on_pixels ? std::min(y, h - line_h) : y;
    scene.fill_rect({0.0f, line_y, plot_w, line_h}, with_alpha(chart.scale, 0.25f));
    const double price = hi - (k * 0.25) * (hi - lo);
    text_at(scene, one_decimal(price), plot_w + 0.3f, std::max(y - 0.4f, 0.0f), chart.scale);
  }

  const float n = static_cast<float>(samples.size());
  const float step = plot_w / n;
  const float body_w = std::max(0.6f * step, 0.06f);
  const float wick_w = std::max(0.1f * step, 0.02f);
  const float volume_h = h - 0.82f * h - 0.3f;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ChartSample& s = samples[i];
    const float c = (static_cast<float>(i) + 0.5f) * step;
    const gfx::Rgba colour = s.close >= s.open ? chart.rising : chart.falling;
    if (std::isfinite(s.high) && std::isfinite(s.low)) {
      const float top = y_of(s.high);
      scene.fill_rect({c - wick_w / 2, top, wick_w, std::max(y_of(s.low) - top, 0.02f)}, colour);
    }
    if (auto tb = top_bottom(s.open, s.close)) {
      const float top = y_of(tb->first);
      scene.fill_rect({c - body_w / 2, top, body_w, std::max(y_of(tb->second) - top, 0.04f)}, colour);
    }
    if (auto v = usable_volume(s); volumes && v) {
      const float bar = static_cast<float>(*v / std::max(max_volume, 1.0)) * volume_h;
      scene.fill_rect({c - body_w / 2, h - bar, body_w, std::max(bar, 0.02f)}, with_alpha(colour, 0.6f));
    }
  }

  const gfx::Rgba caption = with_alpha(chart.caption, 0.6f);
  text_at(scene, "oldest", 0.0f, plot_h + 0.1f, caption);
  text_at(scene, "latest", std::max(plot_w - 6.2f, 0.0f), plot_h + 0.1f, caption);
}

ui::element::Element<state::Action> price_chart(ui::element::Arena& arena, std::shared_ptr<const ChartBars> bars,
                                                const ui::runtime::Theme& theme) {
  return ui::element::canvas<state::Action>(arena,
                                            [chart = make_chart(std::move(bars), theme)](
                                                gfx::Scene& scene, float w, float h, float) {
                                              price_chart_paint(chart, scene, w, h);
                                            })
      .width(ui::element::SizeSpec::flex(1.0f))
      .height(ui::element::SizeSpec::fixed(24.0f))
      .still();
}

ui::element::Element<state::Action> price_chart(ui::element::Arena& arena, std::vector<ChartSample> samples,
                                                const ui::runtime::Theme& theme) {
  return price_chart(arena, std::make_shared<const ChartBars>(std::move(samples)), theme);
}

}  // namespace quarndesk::views::chart
