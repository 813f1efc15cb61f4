// Strings of every escape in runs of any length and at every place: what they decode to, what
// the writer prints of them (from the tree and from the raw text), their measured size, and the
// errors of a bad escape where it stands, whatever came before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/decode.h"
#include "json/raw.h"
#include "json/reader.h"
#include "json/write.h"

namespace {

// A piece of a string's JSON text, the bytes it decodes to, and how the writer spells them.
struct Piece {
  std::string json, decoded, printed;
};

const std::vector<Piece>& pieces() {
  static const std::vector<Piece> kPieces = {
      {"a", "a", "a"},
      {"word ", "word ", "word "},
      {R"(\n)", "\n", R"(\n)"},
      {R"(\t)", "\t", R"(\t)"},
      {R"(\")", "\"", R"(\")"},
      {R"(\\)", "\\", R"(\\)"},
      {R"(\/)", "/", "/"},
      {R"(\b)", "\b", R"(\b)"},
      {R"(\f)", "\f", R"(\f)"},
      {R"(\r)", "\r", R"(\r)"},
      {R"(\u000a)", "\n", R"(\n)"},
      {R"(\u000A)", "\n", R"(\n)"},
      {R"(\u0041)", "A", "A"},
      {R"(\u0001)", "\x01", R"(\u0001)"},
      {R"(\u001F)", "\x1f", R"(\u001f)"},
      {R"(\u0022)", "\"", R"(\")"},
      {R"(\u005c)", "\\", R"(\\)"},
      {R"(\u007f)", "\x7f", "\x7f"},
      {R"(\u00e9)", "\xC3\xA9", "\xC3\xA9"},
      {R"(\u4E2D)", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\x7f", "\x7f", "\x7f"},
      // A backslash escaped, then a letter or a "u" that are plain bytes.
      {R"(\\n)", "\\n", R"(\\n)"},
      {R"(\\u0041)", "\\u0041", R"(\\u0041)"},
      {R"(\\\n)", "\\\n", R"(\\\n)"},
  };
  return kPieces;
}

// A run of pieces and what it is as a whole.
struct Body {
  std::string json, decoded, printed;
  void add(const Piece& p, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i) {
      json += p.json;
      decoded += p.decoded;
      printed += p.printed;
    }
  }
};

const Piece& piece(std::string_view json) {
  for (const Piece& p : pieces()) {
    if (p.json == json) return p;
  }
  static const Piece kNone;
  ADD_FAILURE() << "no piece " << json;
  return kNone;
}

// Everything that reads or prints the string agrees with the pieces.
void expect_string(const Body& b, const std::string& what) {
  const std::string text = "\"" + b.json + "\"";
  std::string read = "left over";
  ASSERT_TRUE(json::Reader(text).read_string(read)) << what;
  ASSERT_EQ(read, b.decoded) << what;
  const auto tree = json::parse(text);
  ASSERT_TRUE(tree.ok()) << what << ": " << tree.error();
  ASSERT_EQ(*tree->as_string(), b.decoded) << what;
  EXPECT_EQ(json::to_compact(*tree), "\"" + b.printed + "\"") << what;
  const auto raw = json::RawValue::from_text(text);
  ASSERT_TRUE(raw.ok()) << what << ": " << raw.error();
  std::string printed;
  json::write(printed, *raw, json::Style::Pretty);
  EXPECT_EQ(printed, "\"" + b.printed + "\"") << what;
  const json::DecodedSize size = json::decoded_size(b.json);
  EXPECT_EQ(size.bytes, b.decoded.size()) << what;
  EXPECT_EQ(size.line_feeds, static_cast<std::size_t>(std::count(b.decoded.begin(), b.decoded.end(), '\n'))) << what;
  // As a member's key and value inside an object, beside another member.
  const std::string object = "{\"k\":1," + text + ":" + text + "}";
  const auto raw_object = json::RawValue::from_text(object);
  ASSERT_TRUE(raw_object.ok()) << what << ": " << raw_object.error();
  std::string compact;
  json::write(compact, *raw_object, json::Style::Compact);
  const std::string quoted = "\"" + b.printed + "\"";
  EXPECT_EQ(compact, b.decoded < "k" ? "{" + quoted + ":" + quoted + ",\"k\":1}" : "{\"k\":1," + quoted + ":" + quoted + "}")
      << what;
}

// Every piece behind runs of each kind of every length across sixteen bytes and more (a run of
// line feeds, of tabs between letters, of plain bytes, of escaped backslashes, of multi-byte
// characters), and runs after it.
TEST(StringEscapes, EveryPieceAfterEveryRunReadsAndPrintsAsItsParts) {
  const std::vector<std::vector<std::string>> runs = {
      {R"(\n)"}, {R"(\t)", "a"}, {"a"}, {R"(\\)"}, {"\xE4\xB8\xAD"}, {R"(\n)", R"(\\)", "a"}, {R"(\")", "word "},
  };
  std::size_t checked = 0;
  for (const auto& run : runs) {
    for (std::size_t lead = 0; lead <= 35; ++lead) {
      for (const Piece& p : pieces()) {
        Body b;
        for (std::size_t i = 0; i < lead; ++i) b.add(piece(run[i % run.size()]));
        b.add(p);
        for (std::size_t i = 0; i < 20; ++i) b.add(piece(run[(i + 1) % run.size()]));
        expect_string(b, "run of " + run.front() + " x" + std::to_string(lead) + " then " + p.json);
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, runs.size() * 36 * pieces().size());
}

// Long strings of pieces drawn at random, far past what is taken at once.
TEST(StringEscapes, RandomRunsOfPiecesReadAndPrintAsTheirParts) {
  std::uint32_t x = 12345;
  auto below = [&](std::size_t n) {
    x = x * 1664525u + 1013904223u;
    return static_cast<std::size_t>(x >> 8) % n;
  };
  for (int round = 0; round < 300; ++round) {
    Body b;
    const std::size_t n = 1 + below(round % 10 == 0 ? 3000 : 120);
    // Mostly the escapes written as read, as a text of lines and tabs is.
    for (std::size_t i = 0; i < n; ++i) b.add(pieces()[below(3) == 0 ? below(pieces().size()) : 2 + below(2)], 1 + below(20));
    expect_string(b, "round " + std::to_string(round));
  }
}

// A bad escape, a control byte, a bad character or a cut-off string is refused with the error of
// the same place whatever runs before it: read as a tree, as a typed string and checked as a raw
// value alike.
TEST(StringEscapes, ABadStringIsRefusedWhereItGoesWrong) {
  const struct {
    const char* name;
    std::string bad;    // after the lead
    std::string error;  // the message
    std::size_t at;     // the column past the lead and the opening quote
    bool closed;        // a closing quote follows
  } cases[] = {
      {"bad letter", R"(\x)", "invalid escape", 2, true},
      {"bad letter u upper", R"(\U0041)", "invalid escape", 2, true},
      {"bad hex digit", R"(\u12G4)", "invalid escape", 6, true},
      {"lone low surrogate", R"(\uDC00)", "lone leading surrogate in hex escape", 6, true},
      {"high surrogate then letter", R"(\uD800x)", "unexpected end of hex escape", 7, true},
      {"high surrogate then a non-low", R"(\uD800\u0041)", "lone leading surrogate in hex escape", 12, true},
      {"control byte", "\x01", "control character (\\u0000-\\u001F) found while parsing a string", 1, true},
      {"raw line feed", "\n", "control character (\\u0000-\\u001F) found while parsing a string", 1, true},
      {"bad UTF-8", "\xFF", "invalid unicode code point", 2, true},
      {"backslash at the end", "\\", "EOF while parsing a string", 1, false},
      {"hex cut off", R"(\u12)", "EOF while parsing a string", 4, false},
      {"no closing quote", "", "EOF while parsing a string", 0, false},
  };
  const std::vector<std::string> leads = {R"(\n)", R"(\t)", "a", R"(\\)", R"(\/)", "\xC3\xA9"};
  for (const auto& c : cases) {
    for (const std::string& unit : leads) {
      for (std::size_t count = 0; count <= 20; ++count) {
        std::string lead;
        for (std::size_t i = 0; i < count; ++i) lead += unit;
        const std::string text = "\"" + lead + c.bad + (c.closed ? "\"" : "");
        // A line feed in the string is a line of its own for the position.
        const bool new_line = c.bad == "\n";
        const std::size_t column = new_line ? 0 : 1 + lead.size() + c.at;
        const std::string expected = c.error + " at line " + (new_line ? "2" : "1") + " column " + std::to_string(column);
        SCOPED_TRACE(std::string(c.name) + " after " + unit + " x" + std::to_string(count));
        const auto tree = json::parse(text);
        ASSERT_FALSE(tree.ok());
        EXPECT_EQ(tree.error(), expected);
        const auto raw = json::RawValue::from_text(text);
        ASSERT_FALSE(raw.ok());
        EXPECT_EQ(raw.error(), expected);
        json::Reader r(text);
        std::string out = "left over";
        EXPECT_FALSE(r.read_string(out));
        EXPECT_EQ(r.error_text(), expected);
        EXPECT_EQ(out, "") << "nothing half-read is left";
      }
    }
  }
}

// A string's characters are well-formed UTF-8 or the string is refused, with the error past
// its closing quote, wherever the character stands: the first and last of each length and the
// second bytes after leads of narrower ranges read; overlong forms, surrogates, values past
// U+10FFFF, stray and missing continuation bytes refused.
TEST(StringEscapes, CharactersAreReadOnlyWhenWellFormed) {
  const struct {
    std::string bytes;
    bool well_formed;
  } cases[] = {
      {"\xC2\x80", true},          {"\xDF\xBF", true},          {"\xE0\xA0\x80", true},      {"\xED\x9F\xBF", true},
      {"\xEE\x80\x80", true},      {"\xEF\xBF\xBF", true},      {"\xF0\x90\x80\x80", true},  {"\xF4\x8F\xBF\xBF", true},
      {"\xF3\xBF\xBF\xBF", true},  {"\xC0\x80", false},         {"\xC1\xBF", false},         {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},     {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
      {"\x80", false},             {"\xBF", false},             {"\xE4\xB8", false},         {"\xF0\x9F\x98", false},
      {"\xC2\x41", false},         {"\xE4\x41\x80", false},     {"\xF0\x9F\x41\x80", false}, {"\xFE", false},
  };
  for (const auto& c : cases) {
    for (const std::string unit : {"a", R"(\n)", "\xE4\xB8\xAD"}) {
      for (std::size_t count = 0; count <= 33; ++count) {
        std::string lead;
        for (std::size_t i = 0; i < count; ++i) lead += unit;
        const std::string body = lead + c.bytes + "z";
        const std::string text = "\"" + body + "\"";
        SCOPED_TRACE(testing::PrintToString(c.bytes) + " after " + unit + " x" + std::to_string(count));
        const auto tree = json::parse(text);
        const auto raw = json::RawValue::from_text(text);
        if (c.well_formed) {
          EXPECT_TRUE(tree.ok());
          EXPECT_TRUE(raw.ok());
          continue;
        }
        const std::string expected = "invalid unicode code point at line 1 column " + std::to_string(text.size());
        ASSERT_FALSE(tree.ok());
        EXPECT_EQ(tree.error(), expected);
        ASSERT_FALSE(raw.ok());
        EXPECT_EQ(raw.error(), expected);
      }
    }
  }
}

}  // namespace
