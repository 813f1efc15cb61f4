#include "ui_components/toast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui_components::toast {
namespace {

std::vector<uint64_t> ids(const Toasts& t) {
  std::vector<uint64_t> out;
  for (const Toast& x : t.toasts) out.push_back(x.id);
  return out;
}

TEST(Toast, SixthPushDropsTheOldestBeforeItWasEverShown) {
  Toasts t;
  for (int i = 1; i <= 6; ++i) push(t, ToastKind::Success, "t" + std::to_string(i));
  EXPECT_EQ(ids(t), (std::vector<uint64_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(t.toasts.front().text, "t2");
  EXPECT_EQ(t.next_id, 6u);
}

TEST(Toast, DeadlineStartsAtTheFirstTickAndEndsFiveSecondsLater) {
  struct Case {
    float second_tick;
    bool kept;
  };
  for (const Case c : {Case{15.49f, true}, Case{15.5f, false}, Case{20.0f, false}}) {
    Toasts t;
    push_str(t, ToastKind::Error, "boom");
    tick(t, 10.5f);
    ASSERT_EQ(t.toasts.size(), 1u);
    EXPECT_EQ(t.toasts[0].deadline, 15.5f);
    tick(t, c.second_tick);
    EXPECT_EQ(t.toasts.size(), c.kept ? 1u : 0u) << c.second_tick;
  }
}

TEST(Toast, ALaterPushGetsItsOwnDeadline) {
  Toasts t;
  push_str(t, ToastKind::Info, "a");
  tick(t, 1.0f);
  push_str(t, ToastKind::Info, "b");
  tick(t, 4.0f);
  tick(t, 6.0f);  // a expires (6 >= 6), b lives until 9
  ASSERT_EQ(ids(t), (std::vector<uint64_t>{2}));
  EXPECT_EQ(t.toasts[0].deadline, 9.0f);
}

TEST(Toast, DismissRemovesOnlyThatIdAndKeepsOrder) {
  Toasts t;
  for (int i = 0; i < 4; ++i) push_str(t, ToastKind::Info, "x");
  dismiss(t, 1);
  dismiss(t, 3);
  EXPECT_EQ(ids(t), (std::vector<uint64_t>{2, 4}));
  dismiss(t, 99);
  EXPECT_EQ(ids(t), (std::vector<uint64_t>{2, 4}));
}

}  // namespace
}  // namespace ui_components::toast
