// What the screen shows, through the client's runtime on a window's pixel grid: the price
// chart's scale lines each cover a pixel row, error texts go on over further lines, and the
// buttons of a row keep their places when a label changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/font.h"
#include "state/state.h"
#include "support/client_window.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using testing::ClientWindow;
using ui::element::element_id;
using ui::element::ElementId;
using Record = ClientWindow::Record;

// ---- the price chart ------------------------------------------------------------------------

api::DaySummary day(double low, double high, std::int64_t volume) {
  return api::DaySummary{"2026-01-02", low + 1.0, high, low, high - 1.0, volume, (low + high) / 2.0};
}

TEST(PriceChart, FiveScaleLinesShowBesideTheFiveLabelsAt1080p) {
  // 1920 x 1080 at the client's zoom: 192 x 54 cells of 10 x 20 pixels.
  const gfx::Vec2 cells{192.0f, 54.0f}, cell{10.0f, 20.0f};
  const auto w = static_cast<std::uint32_t>(cells.x * cell.x), h = static_cast<std::uint32_t>(cells.y * cell.y);
  const struct Case {
    const char* name;
    std::int64_t volume;  // 0: no volume bars, the plot takes the whole height
    float plot;           // the plot's share of the canvas
  } cases[] = {{"with volumes", 5000, 0.82f}, {"without volumes", 0, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::AppState s = test::signed_in();
    s.page = state::Page::Symbols;
    s.symbols.selected = "INFY";
    s.symbols.daily = state::Loadable<api::RecordList<api::DaySummary>>::loaded(
        {day(1510.0, 1580.0, c.volume), day(1490.0, 1560.0, c.volume), day(1530.0, 1610.0, c.volume)});
    ClientWindow win(std::move(s), cells, cell);
    win.settle();
    const Record* chart = nullptr;
    for (const Record& r : win.runtime().hit_records) {
      if (r.kind == ui::runtime::HitKind::Canvas && (!chart || r.rect.h > chart->rect.h)) chart = &r;
    }
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->rect.h, 24.0f);

    std::vector<std::uint32_t> px(std::size_t{w} * h, 0);
    ASSERT_TRUE(gfx::image::draw_scene_zoomed(win.scene(), px, w, static_cast<std::int32_t>(h), 5).ok());
    // Down a column two pixels into the canvas (left of the first bar): the card's colour but
    // where a scale line crosses. The last line lies on the plot's bottom edge (without volume
    // bars, the canvas's own: it is drawn in the canvas's last pixel row).
    const auto x = static_cast<std::uint32_t>(chart->rect.x * cell.x) + 2;
    const auto top = static_cast<std::uint32_t>(chart->rect.y * cell.y);
    const auto bottom = static_cast<std::uint32_t>((chart->rect.y + c.plot * chart->rect.h) * cell.y);
    const std::uint32_t card = px[std::size_t{top - 3} * w + x];
    std::vector<std::uint32_t> lines;  // first row of each run of line pixels
    std::vector<std::uint32_t> heights;
    for (std::uint32_t y = top; y <= std::min(bottom + 1, h - 1); ++y) {
      if (px[std::size_t{y} * w + x] == card) continue;
      if (!lines.empty() && lines.back() + heights.back() == y) {
        ++heights.back();
      } else {
        lines.push_back(y);
        heights.push_back(1);
      }
    }
    EXPECT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    for (std::uint32_t height : heights) EXPECT_EQ(height, 1u);
  }
}

// ---- error texts ----------------------------------------------------------------------------

const std::string kRefused =
    "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server (the address refuses)";

// The words of the text, each found whole on some line of the screen.
void expect_every_word_shown(const std::vector<std::string>& screen, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    bool found = false;
    for (const std::string& line : screen) found = found || line.find(word) != std::string::npos;
    EXPECT_TRUE(found) << "\"" << word << "\" in\n" << test::joined(screen);
    at = end + 1;
  }
}

TEST(ErrorTexts, GoOnOverFurtherLinesInsteadOfBeingCut) {
  const struct Case {
    const char* name;
    std::function<state::AppState()> make;
  } cases[] = {
      {"the sign-in card",
       [] {
         state::LoginForm form;
         form.status.v = state::LoginStatus::Error{kRefused};
         return test::signed_out(std::move(form));
       }},
      {"a page that failed to load",
       [] {
         state::AppState s = test::signed_in();
         s.page = state::Page::Strategies;
         s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::failed(kRefused);
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientWindow win(c.make());
    win.settle();
    expect_every_word_shown(test::grid(win.scene(), win.cells().x, win.cells().y), kRefused);
  }
}

// ---- rows of buttons ------------------------------------------------------------------------

TEST(ButtonRows, ButtonsKeepTheirPlacesWhenALabelChanges) {
  const struct Case {
    const char* name;
    std::function<void(state::AppState&, bool)> set;  // the state before (false) and after (true)
    std::vector<ElementId> buttons;
  } cases[] = {
      {"a sweep starts on the backtest page",
       [](state::AppState& s, bool running) {
         s.page = state::Page::Backtest;
         s.backtest.running = running;
       },
       {element_id("gen-variants"), element_id("run-stream"), element_id("cancel-stream")}},
      {"events synchronise",
       [](state::AppState& s, bool syncing) {
         s.page = state::Page::Events;
         s.events.syncing = syncing;
       },
       {element_id("refresh"), element_id("events-sync")}},
      {"a symbol's chart goes to minute bars",
       [](state::AppState& s, bool minute) {
         s.page = state::Page::Symbols;
         s.symbols.selected = "INFY";
         s.symbols.minute_mode = minute;
       },
       {element_id("source", "kite"), element_id("toggle-minute")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rects = [&](bool after) {
      state::AppState s = test::signed_in();
      s.ui_font = gfx::font::primary_font();
      c.set(s, after);
      ClientWindow win(std::move(s));
      win.settle();
      std::vector<gfx::Rect> out;
      for (ElementId id : c.buttons) {
        const Record* r = win.record(id);
        EXPECT_NE(r, nullptr);
        out.push_back(r ? r->rect : gfx::Rect{});
      }
      return out;
    };
    const std::vector<gfx::Rect> before = rects(false), after = rects(true);
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].x, after[i].x) << "button " << i;
      EXPECT_EQ(before[i].w, after[i].w) << "button " << i;
    }
  }
}

}  // namespace
}  // namespace quarndesk
