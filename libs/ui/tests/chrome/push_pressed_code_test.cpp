#include "ui/window_chrome.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using gfx::window::WindowCommand;

TEST(PushPressedCode, CloseQuitsAndQueuesNothing) {
  std::vector<WindowCommand> q;
  EXPECT_TRUE(push_pressed_code(q, 3));
  EXPECT_TRUE(q.empty());
}

TEST(PushPressedCode, QueuesAtMostEightEvenWhenEqual) {
  std::vector<WindowCommand> q;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(push_pressed_code(q, 1));
  ASSERT_EQ(q.size(), 8u);
  for (const WindowCommand& c : q) EXPECT_EQ(c.kind, WindowCommand::Kind::Minimize);
  EXPECT_FALSE(push_pressed_code(q, 0));
  EXPECT_EQ(q.size(), 8u);
}

}  // namespace
}  // namespace ui
