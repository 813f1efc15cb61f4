// The cursor the diagram statements are scanned with: character steps, identifiers, literals,
// words, the end test, and absolute positions of sub-cursors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "parser/cursor.h"

namespace {

using parser::Cursor;

// The position is checked between peek and bump, which shows that peek leaves it alone and that
// bump returns the same character. The truncated case expects both of its bytes to go in a single
// step, hence length 2.
TEST(TextCursor, PeekAndBumpStepOneWholeCharacter) {
  struct Case {
    const char* name;
    std::string text;
    char32_t scalar;
    size_t length;
  };
  const Case cases[] = {
      {"ascii", "a", U'a', 1},
      {"two_bytes", "\xC3\xA9", U'\u00E9', 2},
      {"three_bytes", "\xE2\x82\xAC", U'\u20AC', 3},
      {"four_bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      // A lone lead byte at the end of the buffer reads as one replacement character and never
      // past the slice.
      {"truncated_sequence", "\xE2\x82", U'\uFFFD', 2},
      {"stray_continuation", "\x80z", U'\uFFFD', 1},
  };
  for (const Case& c : cases) {
    Cursor cur(c.text, 0);
    EXPECT_EQ(cur.peek(), c.scalar) << c.name;
    EXPECT_EQ(cur.pos, 0u) << c.name;
    EXPECT_EQ(cur.bump(), c.scalar) << c.name;
    EXPECT_EQ(cur.pos, c.length) << c.name;
  }
}

TEST(TextCursor, EndOfTextGivesNoneAndKeepsPosition) {
  Cursor cur("ab", 0);
  // Since `pos` is a public field, the test can start at the end directly. The one position check
  // at the bottom then covers all the calls before it.
  cur.pos = 2;
  EXPECT_EQ(cur.peek(), std::nullopt);
  EXPECT_EQ(cur.bump(), std::nullopt);
  EXPECT_EQ(cur.eat_ident_start(), std::nullopt);
  EXPECT_EQ(cur.eat_ident_rest(), "");
  EXPECT_FALSE(cur.eat("x"));
  EXPECT_EQ(cur.word(), std::nullopt);
  EXPECT_EQ(cur.rest(), "");
  EXPECT_TRUE(cur.at_end());
  EXPECT_EQ(cur.pos, 2u);
}

TEST(TextCursor, IdentifierIsOneStartThenContinuations) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string_view> ident;  // none: no identifier start
    size_t end;
  };
  const Case cases[] = {
      {"dash_and_digits_continue", "a-b_c9 x", "a-b_c9", 6},
      {"digit_cannot_start", "9a", std::nullopt, 0},
      {"dash_cannot_start", "-a", std::nullopt, 0},
      {"dash_before_arrow_head_is_taken", "A->B", "A-", 2},
      {"underscore_starts", "_x", "_x", 2},
      {"letters_outside_ascii_stop", "ab\xC3\xA9", "ab", 2},
      {"letter_outside_ascii_cannot_start", "\xC3\xA9", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    Cursor cur(c.text, 0);
    const size_t from = cur.pos;
    // On a failed start the case must expect no identifier and an unmoved position; the rest of
    // the loop body is skipped.
    if (!cur.eat_ident_start()) {
      EXPECT_FALSE(c.ident.has_value()) << c.name;
      EXPECT_EQ(cur.pos, 0u) << c.name;
      continue;
    }
    cur.eat_ident_rest();
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(c.ident.has_value()) << c.name;
    EXPECT_EQ(cur.slice(from, cur.pos), *c.ident) << c.name;
    EXPECT_EQ(cur.pos, c.end) << c.name;
  }
}

// "->" fails on the second byte, '-' against '>', and leaves `pos` at 0. starts_with does not move
// either, so "-->" can still match from the first byte.
TEST(TextCursor, EatComparesBytes) {
  Cursor cur("-->x", 0);
  EXPECT_FALSE(cur.eat("->"));
  EXPECT_EQ(cur.pos, 0u);
  EXPECT_TRUE(cur.starts_with("--"));
  EXPECT_TRUE(cur.eat("-->"));
  EXPECT_EQ(cur.pos, 3u);
  EXPECT_EQ(cur.rest(), "x");
}

TEST(TextCursor, SkipSpacesStopsAtOtherWhiteSpace) {
  Cursor cur(" \t\xC2\xA0x", 0);
  cur.skip_spaces();
  EXPECT_EQ(cur.pos, 2u);  // U+00A0 is white space but not a space
}

TEST(TextCursor, WordRunsToWhiteSpace) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string_view> word;
    // Counted in bytes from the start of the text, skipped spaces included: "  abc def" gives 2 +
    // 3 = 5, and three spaces alone give 3 although no word is returned.
    size_t pos_after;
  };
  // Some literals are split after a hex escape because the next character is itself a hex digit:
  // unsplit, the 'd' of "def" would be read as part of \xA0.
  const Case cases[] = {
      {"leading_spaces_skipped", "  abc def", "abc", 5},
      {"no_break_space_ends_word", "abc\xC2\xA0" "def", "abc", 3},
      {"line_feed_ends_word", "ab\ncd", "ab", 2},
      {"only_spaces", "   ", std::nullopt, 3},
      {"empty", "", std::nullopt, 0},
      {"multibyte_inside_word", "\xE2\x82\xAC" "5 x", "\xE2\x82\xAC" "5", 4},
  };
  for (const Case& c : cases) {
    Cursor cur(c.text, 0);
    EXPECT_EQ(cur.word(), c.word) << c.name;
    EXPECT_EQ(cur.pos, c.pos_after) << c.name;
  }
}

// The cases go beyond what skip_spaces handles: U+3000 and U+2028 count as nothing left, while one
// ordinary character after a space does not.
TEST(TextCursor, AtEndWhenOnlyWhiteSpaceRemains) {
  struct Case {
    const char* text;
    bool at_end;
  };
  const Case cases[] = {
      {"  \xE3\x80\x80\t", true},  // two spaces, U+3000, a tab
      {" x", false},
      {"", true},
      {"\xE2\x80\xA8", true},      // U+2028
      {"\xE2\x80\x8B", false},     // U+200B is not White_Space
  };
  for (const Case& c : cases) EXPECT_EQ(Cursor(c.text, 0).at_end(), c.at_end) << c.text;
}

TEST(TextCursor, SliceCursorCarriesTheAbsoluteOffset) {
  const std::string_view parent = "A -> B: x";  // "B: x" starts 5 bytes in
  // The slice must be cut from the same buffer as the parent, since the base comes from the
  // distance between their data pointers: 100 + 5 = 105.
  const Cursor inner = Cursor::slice_cursor(parent, 100, parent.substr(5));
  EXPECT_EQ(inner.base, 105u);
  EXPECT_EQ(inner.pos, 0u);

  const std::string_view line = "  foo  B: x";  // "B: x" starts 7 bytes in
  Cursor c = Cursor::slice_cursor(line, 100, line.substr(7));
  EXPECT_EQ(c.base, 107u);
  // One ASCII character moves `pos` to 1, so the absolute offset becomes 107 + 1 = 108.
  c.bump();
  EXPECT_EQ(c.offset(), 108u);
}

// Both views are cut from one string, so the slice is certain to start four bytes before its
// parent.
TEST(TextCursorDeath, SliceFromBeforeTheParentStops) {
  const std::string_view whole = "abcdefgh";
  EXPECT_DEATH((void)Cursor::slice_cursor(whole.substr(4), 0, whole.substr(0, 2)),
               "subslice must come from parent");
}

TEST(TextCursorDeath, SliceInsideACharacterStops) {
  Cursor cur("\xC3\xA9", 0);
  // Byte 1 is 0xA9, the second half of the two-byte character, so the range is valid but the start
  // is not a boundary.
  EXPECT_DEATH((void)cur.slice(1, 2), "inside a character");
  // Position 3 is past the two-byte text, and the range check fires before any byte is examined.
  EXPECT_DEATH((void)cur.slice(0, 3), "out of range");
}

}  // namespace
