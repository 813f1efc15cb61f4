#include "ui_components/toast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace ui_components::toast {
namespace {

std::vector<uint64_t> ids(const Toasts& t) {
  std::vector<uint64_t> out;
  for (const Toast& x : t.toasts) out.push_back(x.id);
  return out;
}

TEST(Toast, SixthPushDropsTheOldestBeforeItWasEverShown) {
  Toasts t;
  for (int i = 1; i <= 6; ++i) push(t, ToastKind::Success, std::string(1, 't').append(std::to_string(i)));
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


// What a toast keeps, for any text: the text itself within kMaxToastBytes and kMaxToastLines
// lines; past either, its head up to the first limit reached, on a character boundary, white
// space at the cut dropped, then "… [cut from N bytes]" with the whole length. push and
// push_str keep the same.
TEST(Toast, KeepsAtMostItsLimitsAndMarksTheCut) {
  auto filler = [](size_t n) { return std::string(n, 't'); };
  auto lines = [](size_t n, const std::string& line) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += line + "\n";
    return s;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"short", "strategy saved"},
      {"empty", ""},
      {"one below the limit", filler(kMaxToastBytes - 1)},
      {"exactly the limit", filler(kMaxToastBytes)},
      {"one byte over", filler(kMaxToastBytes + 1)},
      {"two-byte character across the limit", filler(kMaxToastBytes - 1) + "\xc3\xa9" + filler(5)},
      {"emoji across the limit", filler(kMaxToastBytes - 2) + "\xf0\x9f\x98\x80" + filler(5)},
      {"spaces at the cut", filler(kMaxToastBytes - 3) + std::string(10, ' ') + "x"},
      {"as many lines as kept", lines(kMaxToastLines - 1, "line") + "last"},
      {"one line more", lines(kMaxToastLines, "line") + "last"},
      {"many empty lines", std::string(900, '\n')},
      {"long lines", lines(3, filler(600))},
      {"a megabyte name and a word", filler(1'000'000) + " deleted"},
      {"nine megabytes", filler(9'000'000)},
  };
  for (const auto& [name, given] : cases) {
    SCOPED_TRACE(name);
    const std::string kept = kept_text(given);
    const size_t line_count = static_cast<size_t>(std::count(given.begin(), given.end(), '\n')) + 1;
    const bool fits = given.size() <= kMaxToastBytes && line_count <= kMaxToastLines;
    if (fits) {
      EXPECT_EQ(kept, given);
    } else {
      const std::string mark = "\u2026 [cut from " + std::to_string(given.size()) + " bytes]";
      ASSERT_TRUE(kept.ends_with(mark));
      const std::string_view head = std::string_view(kept).substr(0, kept.size() - mark.size());
      EXPECT_LE(head.size(), kMaxToastBytes);
      EXPECT_TRUE(std::string_view(given).starts_with(head));
      EXPECT_TRUE(base::utf8_validate(head).ok());
      EXPECT_EQ(head, base::trim_white_space_end(head));
      EXPECT_LE(static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n')) + 1, kMaxToastLines);
    }
    Toasts t;
    push(t, ToastKind::Error, given);
    push_str(t, ToastKind::Error, given);
    ASSERT_EQ(t.toasts.size(), 2u);
    EXPECT_EQ(t.toasts[0].text, kept);
    EXPECT_EQ(t.toasts[1].text, kept);
    // Given as a head and a tail, split anywhere, the toast keeps the same.
    for (const size_t split : {size_t{0}, size_t{1}, kMaxToastBytes - 1, kMaxToastBytes, kMaxToastBytes + 2,
                               kMaxToastBytes + 5, given.size() / 2, given.size() - std::min<size_t>(given.size(), 8),
                               given.size()}) {
      if (split > given.size()) continue;
      SCOPED_TRACE(split);
      push(t, ToastKind::Success, std::string_view(given).substr(0, split), std::string_view(given).substr(split));
      EXPECT_EQ(t.toasts.back().text, kept);
    }
  }
}

}  // namespace
}  // namespace ui_components::toast
