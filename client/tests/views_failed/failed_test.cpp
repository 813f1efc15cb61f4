// The failed block: an error text arrives cut once, where the request layer read it, and the
// block shows it whole; however long it is, the block scrolls to its end in a window of the
// default size while the page's header stays where it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../http/fixture.h"
#include "entry/app.h"
#include "state/state.h"
#include "support/view_tree.h"
#include "views/page_states.h"

namespace quarndesk {
namespace {

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Words of a few letters, as an error page or a runaway server message holds them.
std::string words(std::size_t bytes) {
  static constexpr const char* kWords[] = {"internal", "server", "error", "while", "loading", "the", "list"};
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) out += std::string(kWords[(i * 5 + i / 7) % 7]) + ' ';
  out.resize(bytes);
  out.back() = 'x';
  return out;
}

class FailedBlockServer : public api::testing::ServerTest {};

// The mark names the body the server sent, whatever white space surrounds it; the block that
// shows the error keeps it as it is, so the mark is there once.
TEST_F(FailedBlockServer, TheMarkNamesTheBodyTheServerSent) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"21,001 bytes", words(21'001)},
      {"white space around", "\n\t  " + words(21'001) + " \r\n"},
      {"a megabyte", words(1'000'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("GET", "/api/strats/active", fake_server::Script::reply(500, c.body, "text/html"));
    const auto r = api::fetch_reply_body(target, api::Method::Get, "/api/strats/active");
    ASSERT_FALSE(r);
    const std::string mark = "\u2026 [cut from " + std::to_string(c.body.size()) + " bytes]";
    const std::string& error = r.error();
    EXPECT_TRUE(error.starts_with("HTTP 500: internal the ")) << error.substr(0, 40);
    EXPECT_TRUE(error.ends_with(mark)) << error.substr(error.size() - 40);
    EXPECT_EQ(count_of(error, "[cut from"), 1u);

    ui::element::Arena arena;
    const views::El block = views::failed_state(arena, ui::runtime::dark_theme(), error);
    const std::vector<std::string> texts = test::texts(block);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "failed to load");
    EXPECT_EQ(texts[1], error);
  }
}

// The window's default size: 960 x 720 at zoom 1.25, cells of 10 x 20 pixels.
constexpr float kCols = 96, kRows = 36;

struct PageCase {
  const char* name;
  state::Page page;
  std::string_view title;
  std::function<void(state::AppState&, std::string)> fail;
};

std::vector<PageCase> pages() {
  using state::Page;
  return {
      {"dashboard", Page::Dashboard, "dashboard",
       [](state::AppState& s, std::string e) { s.dashboard.active = decltype(s.dashboard.active)::failed(std::move(e)); }},
      {"strategies", Page::Strategies, "strategies",
       [](state::AppState& s, std::string e) {
         s.strategies.overview = decltype(s.strategies.overview)::failed(std::move(e));
       }},
      {"executions", Page::Executions, "executions",
       [](state::AppState& s, std::string e) { s.executions.list = decltype(s.executions.list)::failed(std::move(e)); }},
      {"events", Page::Events, "events",
       [](state::AppState& s, std::string e) { s.events.list = decltype(s.events.list)::failed(std::move(e)); }},
      {"news", Page::News, "news",
       [](state::AppState& s, std::string e) { s.news.list = decltype(s.news.list)::failed(std::move(e)); }},
  };
}

// The rows of the screen that hold the text, and the first of them.
std::size_t first_row_with(const std::vector<std::string>& grid, std::string_view text) {
  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (grid[r].find(text) != std::string::npos) return r;
  }
  return grid.size();
}

TEST(FailedBlock, ALongErrorScrollsToItsEndUnderAHeaderThatStays) {
  const std::string error = "HTTP 500: " + api::error_body(words(21'001));
  ASSERT_TRUE(error.ends_with("\u2026 [cut from 21001 bytes]"));
  for (const PageCase& p : pages()) {
    SCOPED_TRACE(p.name);
    state::AppState s = test::signed_in();
    s.page = p.page;
    p.fail(s, error);
    ClientRuntime rt(std::move(s));
    double t = 0.0;
    auto frame = [&](std::vector<gfx::window::InputEvent> events = {}) {
      gfx::window::FrameInput in;
      in.time = t;
      in.viewport = {kCols, kRows};
      in.cell_size = {10, 20};
      in.events = std::move(events);
      t += 1.0 / 60.0;
      gfx::SharedScene scene = rt.frame(in);
      return test::grid(*scene, kCols, kRows);
    };
    for (int i = 0; i < 60; ++i) frame();
    const std::vector<std::string> before = frame();
    const std::size_t title_row = first_row_with(before, p.title);
    const std::size_t block_row = first_row_with(before, "failed to load");
    ASSERT_LT(title_row, before.size());
    ASSERT_LT(block_row, before.size());
    ASSERT_LT(title_row, block_row);
    EXPECT_EQ(first_row_with(before, "bytes]"), before.size()) << "the end is out of sight at first";

    // Turn the wheel over the error until the view rests.
    std::vector<std::string> after = before;
    const gfx::Vec2 over{kCols / 2, kRows - 4};
    for (int turn = 0; turn < 400 && first_row_with(after, "bytes]") == after.size(); ++turn) {
      after = frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, over, {0, 40}}});
    }
    for (int i = 0; i < 120 && !rt.last_frame().reused; ++i) after = frame();
    after = frame();
    const std::size_t end_row = first_row_with(after, "bytes]");
    EXPECT_LT(end_row, after.size()) << "the end of the error came into view";
    EXPECT_NE(first_row_with(after, "21001"), after.size());
    EXPECT_EQ(after[title_row], before[title_row]) << "the header stayed";
    EXPECT_EQ(first_row_with(after, "failed to load"), after.size()) << "the block's own start went up";
  }
}

}  // namespace
}  // namespace quarndesk
