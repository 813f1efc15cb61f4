/*
 * Checks lower-casing of UTF-8 text, where the length can change and the neighbours of a letter
 * matter, and a caseless comparison limited to ASCII. Text beyond ASCII is spelled as bytes, so
 * results are compared exactly, invalid sequences included.
 */
#include "base/lower.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Lower, FullMappingOfTheWholeString) {
  struct Case { const char* name; std::string in; std::string out; };
  // "\xFF" and "B" are separate literals because a hex escape would otherwise take in the B as
  // another digit. Capital sigma becomes CF 82 at the end of a word but CF 83 inside one.
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "Symbol ABC-12", "symbol abc-12"},
      {"latin-1 capitals", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                     // ÉTÉ
      {"dotted capital I grows to two characters", "\xC4\xB0X", "i\xCC\x87x"},            // İX
      {"final sigma at the end of a word", "O\xCE\xA3 A", "o\xCF\x82 a"},                   // OΣ A
      {"sigma inside a word", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                      // ΣΑ
      {"cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},                 // ПРИ
      {"wide letters", "\xEF\xBC\xA1", "\xEF\xBD\x81"},                                     // Ａ
      {"invalid bytes kept as they are", "A\xFF" "B\xC3", "a\xFF" "b\xC3"},
      {"invalid byte between letters", "\xC3\x89\xFF\xC3\x89", "\xC3\xA9\xFF\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::to_lower(c.in), c.out) << c.name;
}

TEST(Lower, AppendKeepsWhatIsThere) {
  std::string out = "x:";
  base::append_lower(out, "AB");
  EXPECT_EQ(out, "x:ab");
}

TEST(Lower, AsciiFoldingOnly) {
  EXPECT_TRUE(base::ascii_equal_fold("Symbol", "sYMBOL"));
  EXPECT_FALSE(base::ascii_equal_fold("Symbol", "Symbols"));
  // The first letters differ in bytes 89 and A9, which are 0x20 apart just like the two cases of
  // an ASCII letter, yet must not match.
  EXPECT_FALSE(base::ascii_equal_fold("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"));  // not beyond ASCII
  EXPECT_FALSE(base::ascii_equal_fold("a[", "A{"));  // [ and { differ by the case bit but are no letters
}

}  // namespace
