/*
 * Pins down the UTF-8 helpers with tables of byte strings: validation and its messages, decoding,
 * counting, lossy replacement, cutting to a byte budget and encoding. The tables share one rule: a
 * bad sequence spans the bytes that could still have begun a valid character, at least one, and
 * counts as a unit. The last test holds utf8_multibyte_at to the answers of utf8_next, so a change
 * to either must keep them in step.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ValidateCase {
  const char* name;
  std::string input;
  std::string error;  // empty: valid
  // Bytes before the first bad or cut-off sequence; the whole length when the input is valid.
  size_t valid_up_to;
};

TEST(Utf8, ValidateNamesTheFirstBadSequence) {
  // E2 82 may begin a character, so a following "a" makes a bad sequence of 2 bytes. E0 80, ED A0
  // and F4 90 already fail at the second byte, so only the lead is reported. Input that merely
  // ends too early gets the "incomplete" message instead.
  const ValidateCase cases[] = {
      {"empty", "", "", 0},
      {"ascii", "abc", "", 3},
      {"two three four byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "", 9},
      {"lone continuation", "ab\x80", "invalid utf-8 sequence of 1 bytes from index 2", 2},
      {"ff byte", "\xFF", "invalid utf-8 sequence of 1 bytes from index 0", 0},
      {"overlong two byte lead", "\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", 0},
      {"overlong three byte", "\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0", 0},
      {"surrogate", "x\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 1", 1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0", 0},
      {"three byte broken third", "\xE2\x82" "a", "invalid utf-8 sequence of 2 bytes from index 0", 0},
      {"four byte broken fourth", "\xF0\x9F\x98" "a", "invalid utf-8 sequence of 3 bytes from index 0", 0},
      {"ends after lead", "ab\xC3", "incomplete utf-8 byte sequence from index 2", 2},
      {"ends inside four byte", "\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0", 0},
  };
  for (const auto& c : cases) {
    const auto st = base::utf8_validate(c.input);
    if (c.error.empty()) {
      EXPECT_TRUE(st.ok()) << c.name;
    } else {
      ASSERT_FALSE(st.ok()) << c.name;
      EXPECT_EQ(st.error(), c.error) << c.name;
    }
    EXPECT_EQ(base::utf8_valid_up_to(c.input), c.valid_up_to) << c.name;
    EXPECT_EQ(base::utf8_is_valid(c.input), c.error.empty()) << c.name;
  }
}

TEST(Utf8, DecodeGivesScalars) {
  // C3 A9 decodes as (0x03 << 6) | 0x29 = 0xE9.
  auto r = base::utf8_decode("a\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (std::u32string{U'a', 0xE9, 0x2026, 0x1F600}));
  auto bad = base::utf8_decode("a\xFF");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "invalid utf-8 sequence of 1 bytes from index 1");
}

TEST(Utf8, CountAndLossyTreatEachBadSequenceAsOneReplacement) {
  struct Case { const char* name; std::string in; size_t count; std::string lossy; };
  // In E2 82 "a" the two broken bytes become one U+FFFD (EF BF BD) and "a" is read afresh, so the
  // count is 2. The count thus equals the number of characters in the lossy text.
  const Case cases[] = {
      {"ascii", "hello", 5, "hello"},
      {"mixed", "h\xC3\xA9\xE2\x80\xA6", 3, "h\xC3\xA9\xE2\x80\xA6"},
      {"bad byte", "a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},
      {"broken three byte", "\xE2\x82" "a", 2, "\xEF\xBF\xBD" "a"},
      {"cut at end", "a\xF0\x9F", 2, "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8_count(c.in), c.count) << c.name;
    EXPECT_EQ(base::utf8_lossy(c.in), c.lossy) << c.name;
  }
}

TEST(Utf8, CutNeverSplitsACharacter) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 + 2 + 3 + 4 bytes
  struct Case { size_t budget; size_t len; };
  // The three-byte character fills bytes 3 to 5, so budgets 4 and 5 fall back to 3 and only 6
  // admits it. A budget past the end gives the full length, 10.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6},
                        {7, 6}, {8, 6}, {9, 6}, {10, 10}, {100, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8_floor(s, c.budget), c.len) << c.budget;
    EXPECT_TRUE(base::utf8_is_valid(base::utf8_cut(s, c.budget))) << c.budget;
  }
  // Garbage of continuation bytes does not walk back without bound.
  const std::string junk(20, '\x80');
  // With no lead byte to stop at, a result from 7 to 10 passes. A result above 10 would wrap the
  // unsigned difference and fail as well.
  EXPECT_LE(10 - base::utf8_floor(junk, 10), 3u);
}

TEST(Utf8, AppendEncodesAndReplacesNonScalars) {
  struct Case { char32_t c; std::string out; };
  // 0xD800 is a surrogate and 0x110000 lies one past the last code point; neither has an encoding,
  // so both append U+FFFD.
  const Case cases[] = {{U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x2026, "\xE2\x80\xA6"},
                        {0x1F600, "\xF0\x9F\x98\x80"}, {0xD800, "\xEF\xBF\xBD"},
                        {0x110000, "\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    std::string out;
    base::utf8_append(out, c.c);
    EXPECT_EQ(out, c.out) << static_cast<uint32_t>(c.c);
  }
}

}  // namespace

// A multi-byte sequence is taken exactly where utf8_next takes two to four bytes as one valid
// character: every lead byte with every second byte, and third and fourth bytes at the
// continuation range's edges and outside it, whole and cut off by the end of the text.
TEST(Utf8, MultibyteAtAgreesWithNext) {
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      for (const int b2 : {0x41, 0x7F, 0x80, 0xBF, 0xC0}) {
        for (const int b3 : {0x41, 0x80, 0xBF, 0xC0}) {
          const std::string bytes = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                     static_cast<char>(b3)};
          for (std::size_t size = 1; size <= bytes.size(); ++size) {
            const std::string_view s(bytes.data(), size);
            const base::Utf8Step step = base::utf8_next(s, 0);
            // Length alone would not do: a broken sequence such as E2 82 41 can also span more
            // than one byte. ASCII is valid but one byte long, so it expects 0 too.
            const std::size_t want = step.valid && step.length >= 2 ? step.length : 0;
            ASSERT_EQ(base::utf8_multibyte_at(s, 0), want) << b0 << " " << b1 << " " << b2 << " " << b3 << " of " << size;
          }
        }
      }
    }
  }
}
