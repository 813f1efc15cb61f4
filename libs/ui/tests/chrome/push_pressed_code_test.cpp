/*
 * Checks the queue rules on a bare vector: Close asks to quit and queues nothing, other codes are
 * appended until eight are held.
 */
#include "ui/element/chrome.h"

#include <gtest/gtest.h>

namespace ui::element {
namespace {

using gfx::window::WindowCommand;

TEST(PushPressedCode, CloseQuitsAndQueuesNothing) {
  std::vector<WindowCommand> q;
  EXPECT_TRUE(push_pressed_code(q, WindowCode::Close));
  EXPECT_TRUE(q.empty());
}

TEST(PushPressedCode, QueuesAtMostEightEvenWhenEqual) {
  std::vector<WindowCommand> q;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(push_pressed_code(q, WindowCode::Minimise));
  ASSERT_EQ(q.size(), 8u);
  for (const WindowCommand& c : q) EXPECT_EQ(c.kind, WindowCommand::Kind::Minimize);
  // A full queue drops a different kind too, without asking to quit.
  EXPECT_FALSE(push_pressed_code(q, WindowCode::Drag));
  EXPECT_EQ(q.size(), 8u);
}

}  // namespace
}  // namespace ui::element
