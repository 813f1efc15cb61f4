#include "ui_components/toast.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// space at the cut dropped, then "… [cut from N bytes]" with the whole length. A text cut where
// it arrived, given with the size it was cut from, keeps its own mark after a shorter head; a
// text given without that size is text, however it ends. Each expected text is written out, so a
// cut that keeps too little (or too much) fails. push and push_str keep the same.
TEST(Toast, KeepsAtMostItsLimitsAndMarksTheCut) {
  auto filler = [](size_t n) { return std::string(n, 't'); };
  auto lines = [](size_t n, const std::string& line) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += line + "\n";
    return s;
  };
  auto mark = [](size_t whole) { return "\u2026 [cut from " + std::to_string(whole) + " bytes]"; };
  ASSERT_EQ(kMaxToastBytes, 768u);
  ASSERT_EQ(kMaxToastLines, 8u);
  struct Case {
    const char* name;
    std::string given;
    size_t cut_from;  // the size it was cut from where it arrived; 0: not cut
    std::string kept;
  };
  const Case cases[] = {
      {"short", "strategy saved", 0, "strategy saved"},
      {"empty", "", 0, ""},
      {"one below the limit", filler(767), 0, filler(767)},
      {"exactly the limit", filler(768), 0, filler(768)},
      {"one byte over", filler(769), 0, filler(768) + mark(769)},
      {"two-byte character across the limit", filler(767) + "\xc3\xa9" + filler(5), 0, filler(767) + mark(774)},
      {"emoji across the limit", filler(766) + "\xf0\x9f\x98\x80" + filler(5), 0, filler(766) + mark(775)},
      {"spaces at the cut", filler(765) + std::string(10, ' ') + "x", 0, filler(765) + mark(776)},
      {"as many lines as kept", lines(7, "line") + "last", 0, lines(7, "line") + "last"},
      {"one line more", lines(8, "line") + "last", 0, lines(7, "line") + "line" + mark(44)},
      {"many empty lines", std::string(900, '\n'), 0, mark(900)},
      {"long lines", lines(3, filler(600)), 0, filler(600) + "\n" + filler(167) + mark(1803)},
      {"a megabyte name and a word", filler(1'000'000) + " deleted", 0, filler(768) + mark(1'000'008)},
      {"nine megabytes", filler(9'000'000), 0, filler(768) + mark(9'000'000)},
      // Cut where it arrived: the head is cut shorter, the mark naming the whole stays.
      {"an error text cut where it arrived", "HTTP 500: " + filler(16384) + mark(1'048'576), 1'048'576,
       "HTTP 500: " + filler(758) + mark(1'048'576)},
      {"a cut text of many lines", lines(9, "line") + mark(5000), 5000, lines(7, "line") + "line" + mark(5000)},
      {"a cut text within the limits", "HTTP 500: boom" + mark(90'000), 90'000, "HTTP 500: boom" + mark(90'000)},
      // Only the size given makes a mark: a server's text that ends like one is text.
      {"a text that ends like a mark", filler(800) + mark(5), 0, filler(768) + mark(800 + mark(5).size())},
      {"a short text that ends like a mark", "HTTP 500: boom" + mark(5), 0, "HTTP 500: boom" + mark(5)},
      {"a size that is not the text's mark", filler(800) + mark(5), 7, filler(768) + mark(800 + mark(5).size())},
      {"a mark inside the text is text", filler(800) + mark(5) + " tail", 0, filler(768) + mark(800 + mark(5).size() + 5)},
      {"a mark without digits is text", filler(800) + "\u2026 [cut from  bytes]", 0,
       filler(768) + mark(800 + std::string("\u2026 [cut from  bytes]").size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept_text(c.given, c.cut_from), c.kept);
    Toasts t;
    push(t, ToastKind::Error, c.given, c.cut_from);
    push_str(t, ToastKind::Error, c.given, c.cut_from);
    ASSERT_EQ(t.toasts.size(), 2u);
    EXPECT_EQ(t.toasts[0].text, c.kept);
    EXPECT_EQ(t.toasts[1].text, c.kept);
    // Given as a head and a tail (a name and a word), split anywhere, the toast keeps the same;
    // that form carries no cut.
    if (c.cut_from != 0) continue;
    const std::string& given = c.given;
    for (const size_t split : {size_t{0}, size_t{1}, kMaxToastBytes - 1, kMaxToastBytes, kMaxToastBytes + 2,
                               kMaxToastBytes + 5, given.size() / 2, given.size() - std::min<size_t>(given.size(), 8),
                               given.size()}) {
      if (split > given.size()) continue;
      SCOPED_TRACE(split);
      push(t, ToastKind::Success, std::string_view(given).substr(0, split), std::string_view(given).substr(split));
      EXPECT_EQ(t.toasts.back().text, c.kept);
    }
  }
}

}  // namespace
}  // namespace ui_components::toast
