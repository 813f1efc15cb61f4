/*
 * These tests fix the exact output of hex, form and percent encoding, the results and error texts
 * of percent decoding, and the rules for taking a text as a URL. Most are tables whose first
 * column or input is printed on failure, so a broken row can be found without a debugger. The
 * decoder is checked on its own and then against both encoders, which ties the two directions
 * together.
 */
#include "encoding/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using encoding::url::form_encode;
using encoding::url::hex_encode;
using encoding::url::is_url;
using encoding::url::percent_decode;
using encoding::url::percent_encode;

TEST(HexEncode, TwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(hex_encode(""), "");
  // The explicit length of 4 keeps the leading null byte, which would otherwise end the string at
  // once.
  EXPECT_EQ(hex_encode(std::string("\x00\x0f\xab\xff", 4)), "000fabff");
  EXPECT_EQ(hex_encode("\xC3\xA9"), "c3a9");
}

TEST(FormAndPercentEncode, DifferOnlyInTheSpace) {
  struct Case { const char* name; std::string in; std::string form; std::string percent; };
  // A space becomes + in the form column and %20 in the percent column. A literal + must therefore
  // become %2B in both, or decoding would turn it into a space.
  const Case cases[] = {
      {"empty", "", "", ""},
      {"space and ampersand", "a b&c", "a+b%26c", "a%20b%26c"},
      {"two byte letter", "\xC3\xA9", "%C3%A9", "%C3%A9"},
      {"unreserved kept", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {"slash and plus", "/+", "%2F%2B", "%2F%2B"},
      {"control and nul", std::string("\n\0", 2), "%0A%00", "%0A%00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form_encode(c.in), c.form) << c.name;
    EXPECT_EQ(percent_encode(c.in), c.percent) << c.name;
  }
}

TEST(PercentDecode, DecodesOrNamesTheFirstProblem) {
  struct Case { const char* name; std::string in; std::string out; std::string error; };
  // Escapes are resolved before UTF-8 is checked, so indexes refer to the decoded bytes:
  // "a+%41%FF" becomes a, space, A, FF, and the bad byte is at index 3, not 5. Input that ends
  // inside a sequence is "incomplete", as with %C3, while a wrong following byte is "invalid", as
  // with %E2%82%28, where 28 cannot continue the two bytes before it.
  const Case cases[] = {
      {"empty", "", "", ""},
      {"plus is space", "a+b", "a b", ""},
      {"either case of hex", "%41%62%c3%A9", "Ab\xC3\xA9", ""},
      {"raw utf-8 passes", "\xC3\xA9", "\xC3\xA9", ""},
      {"encoded plus stays plus", "%2B", "+", ""},
      {"one digit", "%4", "", "Invalid percent encoding"},
      {"percent at the end", "abc%", "", "Invalid percent encoding"},
      {"percent before last byte", "ab%4", "", "Invalid percent encoding"},
      {"not hex", "%zz", "", "Invalid percent encoding"},
      {"bad escape after good ones", "%41%G1", "", "Invalid percent encoding"},
      {"lone ff", "%FF", "", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"cut two byte", "%C3", "", "incomplete utf-8 byte sequence from index 0"},
      {"broken three byte", "%E2%82%28", "", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"index counts decoded bytes", "a+%41%FF", "", "invalid utf-8 sequence of 1 bytes from index 3"},
      {"raw invalid byte", "ab\xFF", "", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"cut four byte", "x%F0%9F%98", "", "incomplete utf-8 byte sequence from index 1"},
  };
  for (const auto& c : cases) {
    const auto r = percent_decode(c.in);
    // An empty error column marks a row that must succeed.
    if (c.error.empty()) {
      // ASSERT leaves the test on failure, so the dereference below is not reached without a
      // value.
      ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
      EXPECT_EQ(*r, c.out) << c.name;
    } else {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
}

TEST(PercentDecode, UndoesBothEncoders) {
  // The texts mix reserved characters, spaces, a plus and sequences of two, three and four bytes,
  // so a round trip covers each width of non-ASCII UTF-8.
  const std::string texts[] = {"", "a b&c/d?e=f", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 x+y~"};
  for (const auto& t : texts) {
    EXPECT_EQ(percent_decode(form_encode(t)).value(), t);
    EXPECT_EQ(percent_decode(percent_encode(t)).value(), t);
  }
}

TEST(IsUrl, NeedsSchemeSeparatorAndRest) {
  struct Case { const char* in; bool url; };
  // The scheme must start with a letter and may go on with characters such as +, . and -, but not
  // an underscore. White space is dropped at the ends and refused inside, and a second "://" in
  // the rest does no harm.
  const Case cases[] = {
      {"https://x", true},
      {"  https://x  ", true},
      {"\xE3\x80\x80https://x\xC2\xA0", true},  // ideographic space and no-break space trimmed
      {"://x", false},
      {"1ab://x", false},
      {"a+b.c-d://x", true},
      {"a_b://x", false},
      {"https://", false},
      {"https://a b", false},
      {"https://a\xE2\x80\x83" "b", false},  // em space inside
      {"mailto:x@y", false},
      {"no separator", false},
      {"https://a://b", true},
      {"https://\xFF", true},  // an invalid byte is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(is_url(c.in), c.url) << c.in;
}

}  // namespace
