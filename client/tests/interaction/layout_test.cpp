// Where things stay on screen, through the client's runtime on a window's pixel grid: the
// executions table keeps its columns out of the scroll bar's strip and cuts its times after the
// same character in every row; the backtest form's buttons stay put when a validation message
// comes and goes.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "gfx/font.h"
#include "state/state.h"
#include "support/client_window.h"
#include "support/view_tree.h"
#include "ui/element/handlers.h"

namespace quarndesk {
namespace {

using testing::ClientWindow;
using ui::element::element_id;
using ui::element::ElementId;
using Record = ClientWindow::Record;

// ---- the executions table and its scroll bar ------------------------------------------------

constexpr std::size_t kColumns = 5;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Times of two shapes: the server's long form, whose digits differ from row to row, and a short
// one that fits its column.
std::string end_time(int i) {
  const std::string day = "2025-12-1" + std::to_string(i % 4);
  if (i % 5 == 4) return day + "T15:30:00Z";
  return day + "T15:3" + std::to_string(i % 10) + ":1" + std::to_string(i % 7) + ".123456+05:30";
}

state::AppState executions(int count) {
  state::AppState s = test::signed_in();
  s.ui_font = gfx::font::primary_font();
  s.page = state::Page::Executions;
  std::vector<api::StrategyExecution> list;
  for (int i = 0; i < count; ++i) {
    api::StrategyExecution e;
    e.id = "e" + std::to_string(i);
    e.strategy_name = "strategy-" + std::to_string(i);
    e.type = "backtest";
    e.capital = 100000;
    e.start_time = "2025-12-1" + std::to_string(i % 4) + "T09:15:00Z";
    e.end_time = end_time(i);
    list.push_back(std::move(e));
  }
  s.executions.list = state::Loadable<api::RecordList<api::StrategyExecution>>::loaded(std::move(list));
  return s;
}

const gfx::scene::cmd::Text* text_at(const gfx::Scene& scene, gfx::Vec2 at) {
  for (const gfx::SceneCmd& c : scene.commands) {
    const auto* t = std::get_if<gfx::scene::cmd::Text>(&c);
    if (t && t->pos.x == at.x && t->pos.y == at.y) return t;
  }
  return nullptr;
}

TEST(TableScrollBar, NoCellLiesUnderTheBarAndTheColumnsStayAligned) {
  const struct Case {
    const char* name;
    int rows;
    gfx::Vec2 cells;
    std::function<void(ClientWindow&)> then;  // what the user does after the page settles
    bool bar;
  } cases[] = {
      {"a full page: the bar shows", 50, {96, 36}, nullptr, true},
      {"three rows: no bar, nothing reserved", 3, {96, 36}, nullptr, false},
      {"a shorter window brings the bar", 15, {96, 20}, nullptr, true},
      {"a filter that leaves few rows takes the bar away",
       50,
       {96, 36},
       [](ClientWindow& w) {
         ASSERT_TRUE(w.click(element_id("executions", "query")));
         w.type("strategy-1");  // 11 rows
         w.settle();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientWindow win(executions(c.rows), c.cells);
    win.settle();
    if (c.then) c.then(win);
    const Record* body = win.record(element_id("executions", "body"));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->extent_h > body->rect.h, c.bar) << "the bar shows exactly when the rows overflow";

    // The columns are laid out in the width left of the bar's strip; without a bar, in all of it.
    const float right = body->rect.x + body->rect.w - (c.bar ? ui::element::kScrollBarStrip : 0.0f);
    std::vector<const Record*> header;
    for (std::size_t k = 0; k < kColumns; ++k) {
      header.push_back(win.record(element_id("executions", "sort", k)));
      ASSERT_NE(header.back(), nullptr) << "column " << k;
    }
    EXPECT_EQ(header.front()->rect.x, body->rect.x);
    EXPECT_EQ(header.back()->rect.x + header.back()->rect.w, right);

    const gfx::Scene& scene = win.scene();
    int rows_seen = 0;
    for (int i = 0; i < c.rows; ++i) {
      const Record* row = win.record(element_id("executions", "row", static_cast<std::size_t>(i)));
      // Only rows wholly in view (a record is cut to what its clip lets through).
      if (!row || row->rect.h < 1 || row->rect.y + row->rect.h > body->rect.y + body->rect.h) continue;
      ++rows_seen;
      EXPECT_EQ(row->rect.x, body->rect.x) << "row " << i;
      EXPECT_EQ(row->rect.x + row->rect.w, right) << "row " << i;
      // The last column's text starts under its title and ends left of the strip.
      const gfx::scene::cmd::Text* end = text_at(scene, {header.back()->rect.x, row->rect.y});
      ASSERT_NE(end, nullptr) << "row " << i;
      EXPECT_LE(end->pos.x + gfx::font::text_width(end->text, end->font) * end->size, right) << "row " << i;
      // Every time longer than its 20 cells is cut after its 19th character.
      const std::string full = end_time(i);
      EXPECT_EQ(end->text, full.size() > 20 ? full.substr(0, 19) + kEllipsis : full) << "row " << i;
    }
    EXPECT_GE(rows_seen, 3);
  }
}

// ---- the backtest form's validation message -------------------------------------------------

TEST(BacktestErrorLine, TheButtonsKeepTheirRectanglesWhenAMessageComesAndGoes) {
  const ElementId buttons[] = {element_id("gen-variants"), element_id("run-stream"), element_id("cancel-stream")};
  struct Screen {
    std::vector<gfx::Rect> buttons;
    float page_height = 0;  // the page's content height: what follows the form moves with it
  };
  auto screen = [&](std::optional<std::string> error) {
    state::AppState s = test::signed_in();
    s.ui_font = gfx::font::primary_font();
    s.page = state::Page::Backtest;
    s.backtest.error = std::move(error);
    ClientWindow win(std::move(s));
    win.settle();
    Screen out;
    for (ElementId id : buttons) {
      const Record* r = win.record(id);
      EXPECT_NE(r, nullptr);
      out.buttons.push_back(r ? r->rect : gfx::Rect{});
    }
    const Record* page = win.record(element_id("page-scroll"));
    EXPECT_NE(page, nullptr);
    out.page_height = page ? page->extent_h : 0;
    return out;
  };
  const Screen clear = screen(std::nullopt);

  const struct Case {
    const char* name;
    std::string message;
    bool one_line;
  } cases[] = {
      {"a short message", "generate variants first", true},
      {"a parse error", "invalid base config JSON: expected value at line 1 column 1", true},
      {"a message over several lines", "invalid path/value options JSON: " + std::string(300, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Screen shown = screen(c.message);
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
      EXPECT_EQ(shown.buttons[i].x, clear.buttons[i].x) << "button " << i;
      EXPECT_EQ(shown.buttons[i].y, clear.buttons[i].y) << "button " << i;
      EXPECT_EQ(shown.buttons[i].w, clear.buttons[i].w) << "button " << i;
      EXPECT_EQ(shown.buttons[i].h, clear.buttons[i].h) << "button " << i;
    }
    // A message of one line fits the place kept for it: nothing below moves either. A longer
    // one wraps on, uncut, below the buttons.
    if (c.one_line) {
      EXPECT_EQ(shown.page_height, clear.page_height);
    } else {
      EXPECT_GT(shown.page_height, clear.page_height);
    }
  }
}

}  // namespace
}  // namespace quarndesk
