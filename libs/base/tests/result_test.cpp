#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

base::Result<int> half(int x) {
  if (x % 2 != 0) return base::Err("odd: " + std::to_string(x));
  return x / 2;
}

TEST(Result, CarriesValueOrError) {
  auto even = half(8);
  ASSERT_TRUE(even.ok());
  EXPECT_EQ(*even, 4);
  auto odd = half(3);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "odd: 3");
  EXPECT_EQ(odd.value_or(-1), -1);
}

TEST(Result, VoidResult) {
  base::Status ok;
  EXPECT_TRUE(ok.ok());
  base::Status bad = base::Err("nope");
  EXPECT_EQ(bad.error(), "nope");
}

TEST(ResultDeathTest, ValueOfErrorIsFatal) {
  auto odd = half(3);
  EXPECT_DEATH((void)odd.value(), "Result::value on an error");
}

}  // namespace

namespace {

// A value step that cannot fail and one that can, on both sides of a Result<int>.
struct ChainCase {
  const char* name;
  int input;          // halved first: odd inputs start as an error
  bool expect_ok;
  std::string expect;  // the final value as text, or the error
};

base::Result<std::string> below_ten(int x) {
  if (x >= 10) return base::Err("too big: " + std::to_string(x));
  return std::to_string(x);
}

TEST(Result, TransformAndThenTable) {
  const ChainCase cases[] = {
      {"value passes both steps", 8, true, "5"},
      {"error before the first step is passed on untouched", 3, false, "odd: 3"},
      {"error of the chained step is its own", 40, false, "too big: 21"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    int transformed_calls = 0;
    base::Result<std::string> got = half(c.input)
                                        .transform([&](int v) {
                                          ++transformed_calls;
                                          return v + 1;
                                        })
                                        .and_then(below_ten);
    ASSERT_EQ(got.ok(), c.expect_ok);
    EXPECT_EQ(got.ok() ? *got : got.error(), c.expect);
    EXPECT_EQ(transformed_calls, c.input % 2 == 0 ? 1 : 0);  // f never runs on an error
  }
}

TEST(Result, TransformToVoidAndFromVoid) {
  int seen = 0;
  base::Status ok = half(8).transform([&](int v) { seen = v; });
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(seen, 4);
  base::Status bad = half(5).transform([&](int v) { seen = v; });
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "odd: 5");
  EXPECT_EQ(seen, 4);

  base::Result<int> from_ok = ok.transform([] { return 7; });
  EXPECT_EQ(*from_ok, 7);
  base::Result<int> from_bad = bad.transform([] { return 7; });
  EXPECT_EQ(from_bad.error(), "odd: 5");
  base::Result<int> chained = ok.and_then([]() -> base::Result<int> { return base::Err("later"); });
  EXPECT_EQ(chained.error(), "later");
  EXPECT_EQ(bad.and_then([] { return base::Result<int>(1); }).error(), "odd: 5");
}

TEST(Result, MoveOnlyValuesMoveThroughTheChain) {
  using Box = std::unique_ptr<int>;
  base::Result<Box> boxed = Box(new int(21));
  base::Result<int> doubled = std::move(boxed).transform([](Box b) { return *b * 2; });
  EXPECT_EQ(*doubled, 42);

  base::Result<Box> rebox = half(6).and_then([](int v) -> base::Result<Box> { return Box(new int(v)); });
  base::Result<Box> moved = std::move(rebox).and_then([](Box b) -> base::Result<Box> { return b; });
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(**moved, 3);

  base::Result<Box> failed = half(1).transform([](int v) { return Box(new int(v)); });
  EXPECT_EQ(failed.error(), "odd: 1");
}

TEST(Result, TransformReadsAMemberThroughItsPointer) {
  struct Page {
    std::vector<std::unique_ptr<int>> data;
  };
  base::Result<Page> page = Page{};
  page->data.push_back(std::make_unique<int>(9));
  base::Result<std::vector<std::unique_ptr<int>>> data = std::move(page).transform(&Page::data);
  ASSERT_EQ(data->size(), 1u);
  EXPECT_EQ(*data->front(), 9);
}

// An error that is a record of its own, as a parser or a command line reader has.
struct Unknown {
  std::string name;
};
struct TooMany {
  int found = 0;
};
using Problem = std::variant<Unknown, TooMany>;

base::Result<int, Problem> count_of(std::string_view name) {
  if (name == "many") return TooMany{3};
  if (name != "one") return Unknown{std::string(name)};
  return 1;
}
base::Result<void, Problem> check(std::string_view name) {
  base::Result<int, Problem> n = count_of(name);
  if (!n) return n.error();
  return {};
}

TEST(Result, RecordErrorsConvertImplicitly) {
  EXPECT_EQ(*count_of("one"), 1);
  EXPECT_EQ(std::get<TooMany>(count_of("many").error()).found, 3);
  EXPECT_EQ(std::get<Unknown>(check("two").error()).name, "two");
  EXPECT_TRUE(check("one").ok());
  base::Result<void, Problem> chained = check("one").and_then([]() -> base::Result<void, Problem> { return TooMany{2}; });
  EXPECT_EQ(std::get<TooMany>(chained.error()).found, 2);
  // A text never becomes an error by itself: it needs base::Err.
  static_assert(!std::is_convertible_v<std::string, base::Result<int>>);
  static_assert(!std::is_convertible_v<const char*, base::Status>);
  // A value that could be the value stays the value.
  static_assert(std::is_convertible_v<int, base::Result<long, Problem>>);
  // Nor does another Result become a value through its explicit operator bool.
  static_assert(!std::is_constructible_v<base::Result<bool>, base::Result<int>>);
  static_assert(!std::is_constructible_v<base::Result<bool>, base::Result<bool, Problem>&>);
  base::Result<std::string, Problem> text = "kept";
  EXPECT_EQ(*text, "kept");
}

// A text error of a type of its own (a text with a figure beside it): base::Err makes one, and a
// Result converts into the same Result with a plain text, or back, the value or the text kept.
struct NotedText : std::string {
  NotedText() = default;
  explicit NotedText(std::string text, int note_ = 0) : std::string(std::move(text)), note(note_) {}
  int note = 0;
};

TEST(Result, TextErrorsOfTheirOwnTypeConvertWithTheirText) {
  const base::Result<int, NotedText> made = base::Err("made");
  EXPECT_EQ(made.error(), "made");
  EXPECT_EQ(made.error().note, 0);
  base::Result<int, NotedText> noted = base::Fail{NotedText("noted", 7)};
  const base::Result<int> plain = noted;  // a copy: the note stays behind
  EXPECT_EQ(plain.error(), "noted");
  EXPECT_EQ(noted.error().note, 7);
  const base::Result<int> moved = std::move(noted);
  EXPECT_EQ(moved.error(), "noted");
  const base::Result<int, NotedText> back = half(3);
  EXPECT_EQ(back.error(), "odd: 3");
  EXPECT_EQ((*base::Result<int, NotedText>(half(8))), 4);
  const base::Result<void, NotedText> done = base::Status{};
  EXPECT_TRUE(done.ok());
  const base::Status failed = base::Result<void, NotedText>(base::Fail{NotedText("down", 1)});
  EXPECT_EQ(failed.error(), "down");
  // Still no text becomes an error by itself.
  static_assert(!std::is_convertible_v<std::string, base::Result<void, NotedText>>);
  static_assert(!std::is_convertible_v<const char*, base::Result<void, NotedText>>);
  static_assert(!std::is_constructible_v<base::Result<int, NotedText>, base::Result<long>>);
}

}  // namespace
