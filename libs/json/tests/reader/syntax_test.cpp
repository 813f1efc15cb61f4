// The reader's syntax errors and where it says they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/decode.h"
#include "json/write.h"

namespace {

// One row of the table in ErrorTextsAndPositions: a text to parse and the complete message
// expected, position included. The name appears only in failure output, to tell which row broke.
struct Case {
  const char* name;
  // Held as a std::string so that a row can be built at run time, as the deep nestings and the raw
  // control byte are.
  std::string text;
  std::string error;  // empty: the text reads
};

// The brackets balance, nested(2) being `[[]]`, so depth is the one thing such a text can be
// refused for. With 128 the error stands at column 128, the last opening bracket, before any
// closing one is read.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Messages are compared whole, so a change of wording or a column off by one fails here just as a
// wrong kind of error does.
TEST(Syntax, ErrorTextsAndPositions) {
  const Case cases[] = {
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"only white space", " \t\r\n ", "EOF while parsing a value at line 2 column 1"},
      {"list cut off", "[1,2", "EOF while parsing a list at line 1 column 4"},
      {"object cut off", "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"object cut after key", "{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"string cut off", "\"abc", "EOF while parsing a string at line 1 column 4"},
      {"value cut after comma", "[1,", "EOF while parsing a value at line 1 column 3"},
      {"missing comma in list", "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"missing colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"missing comma in object", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"literal cut off", "nul", "EOF while parsing a value at line 1 column 3"},
      {"misspelt literal", "nulx", "expected ident at line 1 column 4"},
      {"misspelt true", "[tru e]", "expected ident at line 1 column 5"},
      {"stray letter", "x", "expected value at line 1 column 1"},
      {"leading comma", "[,1]", "expected value at line 1 column 2"},
      {"bad escape", "\"\\x\"", "invalid escape at line 1 column 3"},
      {"leading zero", "01", "invalid number at line 1 column 2"},
      {"minus without digits", "-x", "invalid number at line 1 column 2"},
      {"point without digits", "1.x", "invalid number at line 1 column 3"},
      {"exponent cut off", "1.5e", "EOF while parsing a value at line 1 column 4"},
      {"exponent without digits", "1ex", "invalid number at line 1 column 3"},
      {"number beyond double", "1e400", "number out of range at line 1 column 5"},
      {"tiny number is zero", "1e-400", ""},
      {"trailing comma in list", "[1,]", "trailing comma at line 1 column 4"},
      {"trailing comma in object", "{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"raw control character", std::string("\"a\x01\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"key not a string", "{1:2}", "key must be a string at line 1 column 2"},
      {"key not a string after comma", "{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
      {"high surrogate alone", "\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"high surrogate then letter", "\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"low surrogate first", "\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"high surrogate with non-low", "\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"hex escape cut off", "\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"bad hex digit", "\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {"surrogate pair", "\"\\uD83D\\uDE00\"", ""},
      {"invalid utf-8 in a string", "\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"trailing characters", "1 x", "trailing characters at line 1 column 3"},
      {"trailing characters after object", "{}x", "trailing characters at line 1 column 3"},
      {"second line position", "[]\n  x", "trailing characters at line 2 column 3"},
      {"error after line break", "{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
      {"surrounding white space", " \r\n\t[1] \n", ""},
      {"depth 127", nested(127), ""},
      {"depth 128", nested(128), "recursion limit exceeded at line 1 column 128"},
      {"depth 100000", std::string(100000, '['), "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) {
    auto r = json::parse(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.name << ": " << (r.ok() ? "" : r.error());
    } else {
      // A text that reads against expectation ends the whole test here, before error() is asked of
      // a good result; the rows after it are then not tried.
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
}

// The kind follows from spelling and range: whole numbers from 0 to 2^64-1 are Unsigned, negative
// ones down to -2^63 are Signed, and whole numbers beyond either end become Float. A point or an
// exponent makes a Float even of a whole value, and so does `-0`, whose sign an integer would
// lose.
TEST(Syntax, NumberForms) {
  struct NumCase { const char* text; json::Kind kind; const char* written; };
  // The integer rows come in pairs on both sides of a limit: 18446744073709551615 keeps all its
  // digits, and one more is written as the nearest double, 1.8446744073709552e19.
  const NumCase cases[] = {
      {"0", json::Kind::Unsigned, "0"},
      {"18446744073709551615", json::Kind::Unsigned, "18446744073709551615"},
      {"18446744073709551616", json::Kind::Float, "1.8446744073709552e19"},
      {"-1", json::Kind::Signed, "-1"},
      {"-9223372036854775808", json::Kind::Signed, "-9223372036854775808"},
      {"-9223372036854775809", json::Kind::Float, "-9.223372036854776e18"},
      {"-0", json::Kind::Float, "-0.0"},
      {"3.0", json::Kind::Float, "3.0"},
      {"1e2", json::Kind::Float, "100.0"},
      {"1E+2", json::Kind::Float, "100.0"},
      {"2.5e-3", json::Kind::Float, "0.0025"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.error();
    EXPECT_EQ(v->kind(), c.kind) << c.text;
    // What is written need not be the text read: `1e2` comes out as `100.0`, where the `.0` keeps
    // it a Float if it is parsed again.
    EXPECT_EQ(json::to_compact(*v), c.written) << c.text;
  }
}

TEST(Syntax, EscapesResolve) {
  // In the raw literal the backslashes reach the parser untouched, and the outer quotes are the
  // JSON string's own. The last two escapes are a surrogate pair that joins into one character,
  // U+1F600, of four UTF-8 bytes. Hex digits appear in both cases.
  auto v = json::parse(R"("a\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00")");
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(*v->as_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
}

// A string read into the caller's text is decoded there, sized once: its room is at most the
// raw text's, however many escapes it has and wherever they are (escaped quotes and backslashes
// before the closing quote included); a string that fails leaves the text empty.
TEST(Syntax, AStringIsReadIntoItsOwnRoomSizedOnce) {
  // Each turn adds a whole line ending in a two-byte `\n` escape, so the body passes 300,000 bytes
  // without cutting an escape in half, and decoding makes it one byte shorter per line.
  const std::string lines = [] {
    std::string body;
    for (int i = 0; body.size() < 300'000; ++i) body += "line " + std::to_string(i) + "\\n";
    return body;
  }();
  struct Read { std::string raw, decoded; };
  // The first row's expected text is decoded by hand, apart from the reader. Its loop can turn
  // each backslash and the byte after it into a line feed because `\n` is the only escape in
  // `lines`.
  const Read reads[] = {
      {"\"" + lines + "\"", [&] { std::string d; for (std::size_t i = 0; i < lines.size(); ++i) { if (lines[i] == '\\') { d += '\n'; ++i; } else { d += lines[i]; } } return d; }()},
      {R"("plain, no escape")", "plain, no escape"},
      {R"("\"quoted\" and a \\ at the end\\")", "\"quoted\" and a \\ at the end\\"},
      {R"("\\\"\\")", "\\\"\\"},
      {std::string("\"") + std::string(70'000, 'x') + "\\t\"", std::string(70'000, 'x') + "\t"},
  };
  for (const Read& r : reads) {
    // The reader is named here, unlike the temporaries below, because its offset is checked after
    // the read.
    json::Reader reader(r.raw);
    // Starts empty so that the capacity measured below comes from this read alone; replacing older
    // text is tried on a separate string.
    std::string out;
    ASSERT_TRUE(reader.read_string(out)) << r.raw.substr(0, 40);
    EXPECT_EQ(out, r.decoded) << r.raw.substr(0, 40);
    // (A short one may take the string's smallest step of growth, twice its inline room.)
    EXPECT_LE(out.capacity(), std::max<std::size_t>(r.raw.size(), 2 * std::string().capacity())) << r.raw.substr(0, 40);
    // The closing quote has been taken too. In the rows ending in an escaped backslash, this also
    // shows that the quote after the pair was seen as the end of the string.
    EXPECT_EQ(reader.offset(), r.raw.size());
    std::string replaced = "left over";  // a string read replaces what the text held
    ASSERT_TRUE(json::Reader(r.raw).read_string(replaced));
    EXPECT_EQ(replaced, r.decoded);
  }
  // Both texts have good bytes before they fail, one by running out after a valid escape and one
  // at an unknown escape, so a half-decoded string would show in `out`.
  for (const std::string bad : {"\"cut \\n off", "\"bad \\q escape\""}) {
    std::string out = "left over";
    EXPECT_FALSE(json::Reader(bad).read_string(out)) << bad;
    EXPECT_EQ(out, "") << bad;
  }
  std::string out = "left over";  // not a string at all: nothing read, nothing changed
  // The first byte is not a quote, so the read fails before `out` is touched, whereas in the loop
  // above a string had begun and its target was cleared.
  EXPECT_FALSE(json::Reader("12").read_string(out));
  EXPECT_EQ(out, "left over");
}

}  // namespace
