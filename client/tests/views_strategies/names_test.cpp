// The strategies table keeps its names readable at every width a window may have, through the
// client's runtime on a window's pixel grid (so the body's scroll reports, and its bar, take part):
// every row in view shows its name whole, or cut with "…" only where neither of the table's rows
// shows more of it, and never less than a readable head. The wide row (type, counts, capital)
// gives way to the narrow one exactly when its name column cannot show the names.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "gfx/font.h"
#include "support/client_window.h"
#include "support/view_tree.h"
#include "ui/layout/text.h"

namespace quarndesk {
namespace {

using testing::ClientWindow;
using ui::element::element_id;
using Record = ClientWindow::Record;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// A name longer than this shows at least this many of its characters in the wide row.
constexpr std::size_t kWideHead = 24;
// No cut name shows less of itself than this many cells of the cell font take (a wide character
// takes two), down to a 320-pixel window.
constexpr std::uint64_t kReadable = 8;

std::size_t chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) at += base::utf8_next(text, at).length;
  return n;
}

// The first `n` characters of `text`.
std::string_view head(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n && at < text.size(); ++i) at += base::utf8_next(text, at).length;
  return text.substr(0, at);
}

struct Names {
  const char* label;
  std::vector<std::string> names;
};

std::vector<Names> name_sets() {
  std::vector<std::string> many;  // more rows than the body holds: its bar shows
  for (int i = 0; i < 60; ++i) many.push_back("pairs_trading_" + std::to_string(i));
  many[41] = "momentum_nifty_bank_weekly";
  return {
      {"short", {"hurst", "orb", "pairs"}},
      {"typical", {"pairs_trading", "orb_breakout", "hurst"}},
      {"one at the cap", {"hurst", "mean_reversion_banknifty", "orb_breakout"}},
      {"one long", {"hurst", "momentum_nifty_bank_weekly_rebalance_v2", "pairs_trading"}},
      {"accented and wide", {"équilibre_δ_hedge", "日経平均_arbitrage", "orb"}},
      {"many rows", std::move(many)},
  };
}

state::AppState listed(const std::vector<std::string>& names, bool ui_font) {
  state::AppState s = test::signed_in();
  if (ui_font) s.ui_font = gfx::font::primary_font();
  s.page = state::Page::Strategies;
  std::vector<api::StrategyOverview> list;
  for (const std::string& name : names) {
    api::StrategyOverview o;
    o.name = name;
    o.type = "intraday";
    o.active_executions = 2;
    o.total_executions = 17;
    o.trading_symbols = 4;
    o.status = "running";
    o.capital = 1234567.0;
    list.push_back(std::move(o));
  }
  s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  return s;
}

// The text drawn at the left edge of a row: its name cell.
std::optional<std::string> text_at(const gfx::Scene& scene, gfx::Vec2 at) {
  for (const gfx::SceneCmd& c : scene.commands) {
    const auto* t = std::get_if<gfx::scene::cmd::Text>(&c);
    if (t && t->pos.x == at.x && t->pos.y == at.y) return t->text;
  }
  return std::nullopt;
}

// What the wide row's name column needs for a name: all of it, or past kWideHead characters that
// head and the "…".
float needed(std::string_view name, gfx::FontId font) {
  if (chars(name) <= kWideHead) return ui::layout::measure_width(name, font);
  return ui::layout::measure_width(head(name, kWideHead), font) + ui::layout::measure_width(kEllipsis, font);
}

// Window widths in pixels, widest first: every 16 from 1280 down to 320, and the widths between
// 600 and 760 that once lost the names.
std::vector<int> widths() {
  std::vector<int> out;
  for (int px = 1280; px >= 320; px -= 16) {
    if (px + 8 >= 600 && px + 8 <= 760) out.push_back(px + 8);
    out.push_back(px);
  }
  return out;
}

struct Zoom {
  const char* label;
  gfx::Vec2 cell_px;
};

TEST(StrategiesNames, EveryWidthShowsEveryNameWholeOrAsMuchAsAnyRowCan) {
  const Zoom zooms[] = {{"zoom 1.0", {8, 16}}, {"zoom 1.25", {10, 20}}};
  for (const Zoom& zoom : zooms) {
    for (const bool ui_font : {false, true}) {
      for (const Names& set : name_sets()) {
        SCOPED_TRACE(std::string(zoom.label) + (ui_font ? ", UI font, " : ", cell font, ") + set.label);
        const float height = 720.0f / zoom.cell_px.y;
        ClientWindow win(listed(set.names, ui_font), {1280.0f / zoom.cell_px.x, height}, zoom.cell_px);
        win.settle();
        const gfx::FontId font = win.app().ui_font.value_or(gfx::FontId{0});
        // What the wide row's six other columns and their gaps take, read off the widest window.
        std::optional<float> others;
        for (const int px : widths()) {
          const float cells = static_cast<float>(px) / zoom.cell_px.x;
          SCOPED_TRACE(std::to_string(px) + " px, " + std::to_string(cells) + " cells");
          win.resize({cells, height});
          win.frame();  // the first frame at the new width is already right

          const Record* body = win.record(element_id("strategies", "body"));
          const Record* name_title = win.record(element_id("strategies", "sort", std::size_t{0}));
          ASSERT_NE(body, nullptr);
          ASSERT_NE(name_title, nullptr);
          const bool wide = win.record(element_id("strategies", "sort", std::size_t{6})) != nullptr;
          const bool bar = body->extent_h > body->rect.h;
          const float beside_bar = body->rect.w - (bar ? ui::element::kScrollBarStrip : 0.0f);
          if (!others) {
            ASSERT_TRUE(wide) << "a 1280-pixel window shows the wide row";
            others = beside_bar - name_title->rect.w;
          }
          if (cells < 60.0f) EXPECT_FALSE(wide) << "a window under 60 cells is narrow";
          EXPECT_EQ(text_at(win.scene(), {name_title->rect.x, name_title->rect.y}), "name") << "the column's title";

          // The narrow row only where the wide one would cut a name short of what it must show.
          if (!wide && cells >= 60.0f) {
            const float room = beside_bar - *others;
            bool cut = ui::layout::measure_width("name", ui::layout::font_with_bold(font, true)) > room;
            for (const std::string& name : set.names) cut = cut || needed(name, font) > room;
            EXPECT_TRUE(cut) << "narrow, while a wide name column of " << room << " cells shows every name";
          }

          int rows_seen = 0;
          for (std::size_t i = 0; i < set.names.size(); ++i) {
            const Record* row = win.record(element_id("strategies", "row", i));
            if (!row || row->rect.h < 1 || row->rect.y + row->rect.h > body->rect.y + body->rect.h) continue;
            ++rows_seen;
            const std::string& name = set.names[i];
            const std::optional<std::string> shown = text_at(win.scene(), {row->rect.x, row->rect.y});
            ASSERT_TRUE(shown) << "row " << i << " draws no name";
            if (*shown == name) continue;
            ASSERT_TRUE(shown->ends_with(kEllipsis)) << "row " << i << " shows " << *shown;
            const std::string_view kept = std::string_view(*shown).substr(0, shown->size() - kEllipsis.size());
            EXPECT_TRUE(std::string_view(name).starts_with(kept)) << *shown;
            EXPECT_GE(ui::layout::cell_width(kept), std::min(ui::layout::cell_width(name), kReadable))
                << "too little of " << name << ": " << *shown;
            if (wide) {
              EXPECT_GT(chars(name), kWideHead) << "the wide row cuts " << name << ": " << *shown;
              EXPECT_GE(chars(kept), kWideHead) << *shown;
            } else {
              // The narrow row's name column is the widest the table has: no row shows more.
              EXPECT_GT(ui::layout::measure_width(name, font), name_title->rect.w) << *shown;
            }
          }
          EXPECT_GE(rows_seen, std::min<int>(3, static_cast<int>(set.names.size())));
        }
      }
    }
  }
}

}  // namespace
}  // namespace quarndesk
