/*
 * Pins down the helpers that turn raw values into short display text, read times, step through
 * lists and split text into lines. Tables of input and expected output carry the bulk of it,
 * chosen around the points where a result changes: unit borders, calendar limits, integer extremes
 * and broken UTF-8. Where a table cannot reach far enough, a loop checks a general property or
 * compares the result with a simpler calculation. The tests share no state beyond a few numeric
 * constants and can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "json/decode.h"
#include "state/config_form.h"
#include "views/training/value_text.h"

namespace {

using namespace quarndesk::state;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// The size of the unrounded value picks the form: two decimals below 1000, thousands with one
// decimal below a million, millions from there on. So 999999 is divided by 1000 to 999.999 and
// prints as "1000.0k" instead of moving up to "1.0M". A small negative such as -0.001 keeps its
// sign after rounding to zero, while negative zero itself has none.
TEST(CompactNumber, Table) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {0.0, "0.00"},
      {-0.0, "0.00"},  // negative zero gets no sign
      {0.5, "0.50"},
      {999.99, "999.99"},
      {999.996, "1000.00"},  // the range is chosen before rounding
      {-0.001, "-0.00"},
      {1e-300, "0.00"},
      {1000.0, "1.0k"},
      {-1500.0, "-1.5k"},
      {12345.6, "12.3k"},
      {999999.0, "1000.0k"},
      {1000000.0, "1.0M"},
      {-2750000.0, "-2.8M"},
      {2500000000.0, "2500.0M"},  // nothing beyond M
      {1e20, "100000000000000.0M"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "infM"},
      {-kInf, "-infM"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_compact_number(c.value), c.text) << c.value;
}

// 1e300 divided by a million is 1e294, which takes 295 digits before ".0M". The length check
// therefore catches text cut short by a buffer sized for ordinary numbers, and the search for 'e'
// catches a switch to exponent form.
TEST(CompactNumber, HugeValuesStayInFixedForm) {
  for (const double v : {1e300, -std::numeric_limits<double>::max(), 1.7e308}) {
    const std::string text = format_compact_number(v);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ".0M") << text;
    EXPECT_GT(text.size(), 290u) << text;
  }
}

// The span is cut down to whole units and shown in the largest one that fits, with a month fixed
// at 30 days: a year of 365 days divided by 30 gives "12mo". A negative span reads as "now". From
// kMin64 to kMax64 the difference does not fit 64 bits and is held at kMax64, and
// 9223372036854775807 / 2592000000 gives the 3558399705 months expected.
TEST(Age, Table) {
  struct Case {
    const char* name;
    int64_t from, to;
    const char* text;
  } const cases[] = {
      {"same time", 1000, 1000, "now"},
      {"just under a minute", 0, 59999, "now"},
      {"one minute", 0, 60000, "1m"},
      {"just under an hour", 0, 3599999, "59m"},
      {"one hour", 0, 3600000, "1h"},
      {"just under a day", 0, 86399999, "23h"},
      {"one day", 0, 86400000, "1d"},
      {"just under thirty days", 0, 2591999999, "29d"},
      {"thirty days is a month", 0, 2592000000, "1mo"},
      {"a year", 0, 31536000000, "12mo"},
      {"from after to", 5000000, 0, "now"},
      {"times before the epoch", -3661000, -1000, "1h"},
      {"real timestamps", 1765700000000, 1765700000000 + 5 * 60000 + 59999, "5m"},
      {"widest span saturates", kMin64, kMax64, "3558399705mo"},
      {"widest negative span", kMax64, kMin64, "now"},
      {"minimum from at zero", kMin64, 0, "3558399705mo"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_age(c.from, c.to), c.text) << c.name;
}

// The offset is subtracted to reach UTC, so 15:00 at +05:30 is 09:30. A fraction counts forward in
// time also before 1970: 23:59:59 on the last day of 1969 is -1000 ms, and adding .5 gives -500.
// Digits past the third are dropped.
TEST(Rfc3339, ReadsUtcMilliseconds) {
  struct Case {
    const char* text;
    int64_t ms;
  } const cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-02T09:30:00Z", 1714642200000},
      {"2024-05-02T15:00:00+05:30", 1714642200000},  // the offset is taken away
      {"2024-05-02T04:30:00-05:00", 1714642200000},
      {"2024-05-02t09:30:00z", 1714642200000},
      {"2024-05-02 09:30:00Z", 1714642200000},
      {"2024-05-02T09:30:00.1Z", 1714642200100},
      {"2024-05-02T09:30:00.125Z", 1714642200125},
      {"2024-05-02T09:30:00.999999999Z", 1714642200999},  // cut, not rounded
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"2000-02-29T23:59:59Z", 951868799000},
      {"1969-12-31T23:59:59.5Z", -500},
      {"0000-01-01T00:00:00Z", -62167219200000},
      {"9999-12-31T23:59:59.999Z", 253402300799999},
      {"2016-12-31T23:59:60Z", 1483228800000},  // a leap second reads as the next minute's start
      {"2024-01-01T00:00:00+23:59", 1704067200000 - 86340000},
  };
  // The expected value is wrapped in an optional, so a text that is refused shows up as a plain
  // mismatch and nothing has to be dereferenced.
  for (const Case& c : cases) EXPECT_EQ(rfc3339_ms(c.text), std::optional<int64_t>(c.ms)) << c.text;
}

// Refusal is an empty optional, never a corrected date. The calendar is checked in full: 1900 is
// divisible by 100 but not by 400, so it has no 29 February, while 2000 in the table above has
// one. Second 60 is read and 61 is not. Blanks around the text are not trimmed, and an offset
// needs its colon and both parts.
TEST(Rfc3339, RefusesEverythingElse) {
  for (const char* text : {"", "2024-05-02", "2024-05-02T09:30:00", "2024-05-02T09:30Z", "2024-05-02T09:30:00.Z",
                           "2024-05-02T09:30:00+0530", "2024-05-02T09:30:00+05", "2024-05-02T09:30:00+24:00",
                           "2024-05-02T09:30:00+05:60", "2024-13-02T09:30:00Z", "2024-00-02T09:30:00Z",
                           "2023-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2024-04-31T00:00:00Z",
                           "2024-05-00T00:00:00Z", "2024-05-02T24:00:00Z", "2024-05-02T09:60:00Z",
                           "2024-05-02T09:30:61Z", "2024-05-02X09:30:00Z", "2024/05/02T09:30:00Z",
                           "24-05-02T09:30:00Z", "+2024-05-02T09:30:00Z", "2024-05-02T09:30:00Z ",
                           " 2024-05-02T09:30:00Z", "2024-05-02T09:30:00ZZ", "2024-5-02T09:30:00Z",
                           "2024-05-02T09:30:0aZ", "2024-05-02T09:30:00.12a4Z", "1714642200000"}) {
    EXPECT_EQ(rfc3339_ms(text), std::nullopt) << text;
  }
}

// Length is counted in code points after line feeds have become spaces. Text over the limit keeps
// max - 1 characters and gets the ellipsis as the last one, so "abcdef" at 4 is three letters and
// the ellipsis. With max 0 a non-empty text still yields the ellipsis. The literal with the bad
// bytes is split before "abc" because those letters are hex digits and would be read as part of
// the escape.
TEST(Ellipsis, Table) {
  struct Case {
    const char* name;
    std::string text;
    size_t max;
    std::string expected;
  } const cases[] = {
      {"six characters cut to four", "abcdef", 4, "abc\u2026"},
      {"exactly max is not cut", "abcd", 4, "abcd"},
      {"shorter is not cut", "ab", 10, "ab"},
      {"empty with max zero stays empty", "", 0, ""},
      {"non-empty with max zero", "a", 0, "\u2026"},
      {"max one cuts to the ellipsis alone", "ab", 1, "\u2026"},
      {"line feeds become spaces", "a\nb\n", 4, "a b "},
      {"carriage returns stay", "a\r\nb", 4, "a\r b"},
      {"line feeds count before the cut", "a\n\n\nbcd", 4, "a  \u2026"},
      {"characters, not bytes", "\u00e9\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},
      {"multi-byte within the limit", "\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9"},
      {"wide characters count as one", "\u65e5\u672c\u8a9e\u30c6\u30ad", 4, "\u65e5\u672c\u8a9e\u2026"},
      {"four-byte characters", "\U0001F44D\U0001F44D\U0001F44D", 2, "\U0001F44D\u2026"},
      {"combining marks are characters of their own", "e\u0301e\u0301", 3, "e\u0301\u2026"},
      {"bad bytes become replacement characters", "\xff\xfe" "abc", 3, "\uFFFD\uFFFD\u2026"},
      {"a truncated sequence is one character", "ab\xe6\x97", 3, "ab\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::string out = one_line_ellipsis(c.text, c.max);
    EXPECT_EQ(out, c.expected) << c.name;
    // The result must be valid UTF-8 for broken input too, and a cut may not fall inside a
    // multi-byte character.
    EXPECT_TRUE(base::utf8_is_valid(out)) << c.name;
  }
}

TEST(Ellipsis, CutResultHasExactlyMaxCharacters) {
  const std::string text = "\u00e9a\U0001F44Db\ncd\u2026ef";  // ten characters
  for (size_t max = 0; max < 12; ++max) {
    const std::string out = one_line_ellipsis(text, max);
    // Limits 1 to 9 give exactly that many characters, ellipsis included. Zero gives one, the
    // ellipsis alone, and 10 or 11 leave all ten characters standing.
    EXPECT_EQ(base::utf8_count(out), max < 10 ? std::max<size_t>(max, 1) : 10) << max;
    EXPECT_EQ(out.find('\n'), std::string::npos) << max;
  }
}

TEST(NewlinesAsSpaces, AppendsToTheTarget) {
  std::string target = "x\n";
  push_newlines_as_spaces("a\nb\r\n", target);
  // The line feed that was already in the target stays, because only the appended text is
  // converted. The carriage return is passed through.
  EXPECT_EQ(target, "x\na b\r ");
  push_newlines_as_spaces("", target);
  EXPECT_EQ(target, "x\na b\r ");
}

// The result is index plus step, held between 0 and length - 1, with an empty list treated as
// having one entry. The sum has to be formed in a wider type, since kMax32 + kMax32 overflows 32
// bits. The length must not be narrowed either: 2^40 cut to 32 bits is 0, which would turn the
// expected 15 into 0.
TEST(StepIndex, Table) {
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    int32_t index, step;
    size_t length;
    int32_t expected;
  } const cases[] = {
      {"forward", 0, 1, 5, 1},
      {"back", 3, -1, 5, 2},
      {"clamped at the end", 4, 1, 5, 4},
      {"clamped at the start", 0, -1, 5, 0},
      {"big jump back", 2, -10, 5, 0},
      {"big jump forward", 2, 100, 5, 4},
      {"index already past the end", 9, 0, 3, 2},
      {"empty counts as one", 3, 1, 0, 0},
      {"single element", 0, 1, 1, 0},
      {"no overflow at the top", kMax32, kMax32, std::numeric_limits<size_t>::max(), kMax32},
      {"no overflow at the bottom", kMin32, kMin32, 3, 0},
      {"length beyond 32 bits", 10, 5, size_t{1} << 40, 15},
  };
  for (const Case& c : cases) EXPECT_EQ(step_index(c.index, c.step, c.length), c.expected) << c.name;
}

// Readings on both sides bracket the value, so no tolerance is needed and a result in seconds or
// microseconds would fall outside. The helper cuts to whole milliseconds, which keeps the bounds
// valid when all three readings share one millisecond.
TEST(NowMs, ReadsTheWallClock) {
  using namespace std::chrono;
  const auto ms = [] {
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  };
  const uint64_t before = ms();
  const uint64_t now = now_ms();
  const uint64_t after = ms();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// A string gives its content without quotes or escapes, and an object with a single key gives just
// that key, dropping the value whatever it is. Other values come back as compact JSON, where the
// two-key case shows keys put in order: b before a goes in, a before b comes out.
TEST(ValueText, Table) {
  struct Case {
    const char* name;
    std::string json;
    std::string text;
  } const cases[] = {
      {"string without quotes", R"("running")", "running"},
      {"string with escapes", R"("a \"b\"\n")", "a \"b\"\n"},
      {"empty string", R"("")", ""},
      {"one key shows the key", R"({"failed":"out of memory"})", "failed"},
      {"one key with a nested value", R"({"done":{"at":[1,2]}})", "done"},
      {"empty object", "{}", "{}"},
      {"two keys", R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {"null", "null", "null"},
      {"boolean", "true", "true"},
      {"integer", "-3", "-3"},
      {"float", "12.5", "12.5"},
      {"array", R"([1,"a",{}])", R"([1,"a",{}])"},
  };
  for (const Case& c : cases) {
    auto value = json::parse(c.json);
    ASSERT_TRUE(value.ok()) << c.name;
    EXPECT_EQ(quarndesk::views::training::value_text(*value), c.text) << c.name;
  }
}

// A text with n line feeds has n + 1 lines, so even the empty text has one and "a\n" has two.
// Views can count on at least one line being there.
TEST(TextLines, CutAtLineFeedsWhichBelongToNoLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } const cases[] = {
      {"empty: one empty line", "", {""}},
      {"no line feed", "[]", {"[]"}},
      {"pretty array", "[\n  1,\n  2\n]", {"[", "  1,", "  2", "]"}},
      {"final line feed: an empty last line", "a\n", {"a", ""}},
      {"empty lines kept", "\n\nb", {"", "", "b"}},
      {"carriage return stays in its line", "a\r\nb", {"a\r", "b"}},
  };
  for (const Case& c : cases) {
    const TextLines t = text_lines(c.text);
    EXPECT_EQ(t.text(), c.text) << c.name;
    std::vector<std::string> got;
    for (size_t i = 0; i < t.count(); ++i) got.emplace_back(t.line(i));
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

// Every line of texts whose lines are of every length around the index's stride (a line every
// byte, lines just under, at and over a stride, one line of many strides, runs of empty lines)
// is the line a plain split gives, in any order it is asked for.
TEST(TextLines, EveryLineOfEveryShapeIsTheSplitOne) {
  // The stride is taken from the class itself, so the lengths built from it below stay around the
  // border if its value changes.
  constexpr size_t kStride = TextLines::kStrideBytes;
  // Lines of the given lengths in turn, each ended by a line feed but the last.
  auto text_of = [](std::vector<size_t> lengths, size_t lines) {
    std::string out;
    for (size_t i = 0; i < lines; ++i) {
      if (i > 0) out += '\n';
      // The letter changes with the line number, so a lookup that lands on a neighbouring
      // non-empty line gives different text and not just a different length.
      out.append(lengths[i % lengths.size()], static_cast<char>('a' + i % 26));
    }
    return out;
  };
  // Each line but the last also takes a byte for its line feed, so lengths from kStride - 2 to
  // kStride + 1 occupy kStride - 1 to kStride + 2 bytes and fall on both sides of the border. The
  // last text has only line feeds, 2 * kStride of them, which makes 2 * kStride + 1 empty lines.
  const std::vector<std::string> texts = {
      text_of({0}, 3 * kStride),
      text_of({1}, 3 * kStride),
      text_of({kStride - 2, kStride - 1, kStride, kStride + 1}, 12),
      text_of({3, 0, 0, 700, 1, 2 * kStride + 5}, 40),
      text_of({5 * kStride}, 1),
      text_of({5 * kStride, 0}, 3),
      std::string(2 * kStride, '\n'),
  };
  for (const std::string& text : texts) {
    std::vector<std::string> split;
    // The reference split pushes the rest of the text before it stops. For "a\n" it pushes "a",
    // moves begin to 2, which is the end of the text, and pushes the empty last line from there.
    for (size_t begin = 0;;) {
      const size_t end = text.find('\n', begin);
      split.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    const TextLines t = text_lines(text);
    ASSERT_EQ(t.count(), split.size());
    EXPECT_EQ(t.text(), text);
    for (size_t i = 0; i < split.size(); ++i) ASSERT_EQ(t.line(i), split[i]) << i;
    // Going backwards over the same object shows that a lookup does not lean on the line asked for
    // before it. The decrement sits in the condition because the index is unsigned and could not
    // go below zero to end the loop.
    for (size_t i = split.size(); i-- > 0;) ASSERT_EQ(t.line(i), split[i]) << i;
  }
}

}  // namespace
