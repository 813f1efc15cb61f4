/*
 * Checks the JSON value tree, the writer that turns it into text and the reader that turns text
 * back into a tree. Trees are built through `operator[]` and `push_back`, and their kinds, lookups
 * and key order are inspected directly. The written text is compared with literal strings, with a
 * slow reference that handles one character at a time, and with the size `written_size` gives for
 * the same tree. The last tests close the circle by parsing written text and comparing trees,
 * which depends on equality telling integers from floats.
 */
#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

#include "json/decode.h"
#include "json/write.h"

namespace {

using json::Value;

// The sign picks the kind of an integer: 5 and a signed 0 become Unsigned, -5 becomes Signed.
// from_i64 goes round this and keeps 7 as Signed.
TEST(Value, NumbersKeepTheirForm) {
  struct Case { Value v; json::Kind kind; };
  const Case cases[] = {
      {Value(5), json::Kind::Unsigned},
      {Value(-5), json::Kind::Signed},
      {Value(int64_t{0}), json::Kind::Unsigned},
      {Value(uint64_t{18446744073709551615u}), json::Kind::Unsigned},
      {Value(5.0), json::Kind::Float},
      {Value::from_i64(7), json::Kind::Signed},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.kind(), c.kind) << json::to_compact(c.v);
  // Integers and floats are unequal even at the same numeric value, so comparing trees also
  // notices a number that changed its form.
  EXPECT_FALSE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value(std::nan("")) == Value(std::nan("")));
  EXPECT_EQ(Value(-3).as_f64(), -3.0);
  EXPECT_EQ(Value(3).as_i64(), 3);
  // 2^63 is one more than the largest int64_t, so the accessor gives nothing instead of a wrapped
  // negative number.
  EXPECT_EQ(Value(uint64_t{1} << 63).as_i64(), std::nullopt);
  EXPECT_EQ(Value(-1).as_u64(), std::nullopt);
  EXPECT_EQ(Value("x").as_f64(), std::nullopt);
}

// The first `operator[]` on a fresh null value makes it an object, and a second assignment to a
// key replaces the earlier value. Parsing follows the same rule: of the two `a` members the 5
// stays.
TEST(Value, ObjectsOrderByKeyAndKeepTheLastValue) {
  Value v;
  v["model_name"] = "m";
  v["dataset_id"] = "d";
  v["purpose"] = "p";
  v["hyperparameters"] = Value::object();
  v["model_name"] = "m2";
  EXPECT_EQ(json::to_compact(v),
            R"({"dataset_id":"d","hyperparameters":{},"model_name":"m2","purpose":"p"})");
  ASSERT_NE(v.find("purpose"), nullptr);
  EXPECT_EQ(v.find("nope"), nullptr);
  // On a value that is not an object, find gives null, whereas `operator[]` ends the process, as
  // the death test below shows.
  EXPECT_EQ(Value(3).find("x"), nullptr);
  // Byte order: upper case before lower case, a prefix before its extensions.
  auto parsed = json::parse(R"({"b":1,"a":2,"B":3,"ab":4,"a":5})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(json::to_compact(*parsed), R"({"B":3,"a":5,"ab":4,"b":1})");
}

// EXPECT_DEATH runs its statement in a child process and matches the text printed on the way out,
// so `v` is still the number 3 for the second check. GoogleTest runs suites whose names end in
// DeathTest before the others.
TEST(ValueDeathTest, IndexingAScalarIsABrokenInvariant) {
  Value v(3);
  EXPECT_DEATH(v["x"], "not an object");
  EXPECT_DEATH(v.push_back(1), "not an array");
}

TEST(Writer, CompactAndPrettyForms) {
  Value v;
  v["name"] = "a";
  // `v["list"]` is null at first, and the first push_back makes it an array.
  v["list"].push_back(1);
  v["list"].push_back(-2);
  v["list"].push_back(2.5);
  v["list"].push_back(Value::array());
  v["empty"] = Value::object();
  v["flag"] = true;
  v["none"] = nullptr;
  EXPECT_EQ(json::to_compact(v),
            R"({"empty":{},"flag":true,"list":[1,-2,2.5,[]],"name":"a","none":null})");
  // Empty containers stay on one line as {} or [], even in the pretty form.
  EXPECT_EQ(json::to_pretty(v),
            "{\n"
            "  \"empty\": {},\n"
            "  \"flag\": true,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    -2,\n"
            "    2.5,\n"
            "    []\n"
            "  ],\n"
            "  \"name\": \"a\",\n"
            "  \"none\": null\n"
            "}");
  EXPECT_EQ(json::to_pretty(Value(3)), "3");
  EXPECT_EQ(json::to_pretty(Value::array()), "[]");
}

TEST(Writer, FloatForms) {
  struct Case { double in; const char* out; };
  const Case cases[] = {
      {250000.0, "250000.0"}, {1e6, "1000000.0"}, {0.0001, "0.0001"}, {12.5, "12.5"},
      {-0.0, "-0.0"},         {1e16, "1e16"},     {1e-7, "1e-7"},     {NAN, "null"},
      {INFINITY, "null"},     {-INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(Value(c.in)), c.out) << c.out;
}

TEST(Writer, StringEscapes) {
  struct Case { const char* name; std::string in; std::string out; };
  // The control characters are given with an explicit length of 3, because the NUL among them
  // would otherwise end the string early. The literal after \xFF is split, since the b would be
  // taken as another hex digit.
  const Case cases[] = {
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls lower-case hex", std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"slash and delete stay", "/\x7f", "\"/\x7f\""},
      {"non-ascii raw", "\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"invalid utf-8 replaced", "a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(Value(c.in)), c.out) << c.name;
  // The same bytes at every offset of a longer text, before, across and after the blocks the
  // plain runs are scanned in.
  for (const auto& c : cases) {
    // Drops the surrounding quotes, so that the expected escape can be put in the middle of a
    // longer text.
    const std::string inner = c.out.substr(1, c.out.size() - 2);
    // The padding adds up to 40 bytes whatever `at` is, so the total length stays the same and
    // just the position of the special bytes moves.
    for (size_t at = 0; at <= 40; ++at) {
      const std::string before(at, 'a');
      const std::string after(40 - at, 'z');
      EXPECT_EQ(json::to_compact(Value(before + c.in + after)), "\"" + before + inner + after + "\"")
          << c.name << " at " << at;
    }
  }
}

// Strings, one character at a time: a well-formed UTF-8 sequence as it is, each broken one (as
// base::utf8_next takes it) as U+FFFD, the escapes as above.
std::string string_a_character_at_a_time(std::string_view s) {
  std::string out = "\"";
  // There is no step in the loop header because the branches advance by different amounts: a
  // sequence by its own length, other characters by one at the bottom.
  for (size_t i = 0; i < s.size();) {
    // Plain char may be signed, and then bytes from 0x80 up would be negative and miss the test
    // below.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const base::Utf8Step st = base::utf8_next(s, i);
      out += st.valid ? std::string(s.substr(i, st.length)) : "\xEF\xBF\xBD";
      i += st.length;
      continue;
    }
    static constexpr const char* kShort[] = {"\\b", "\\t", "\\n", nullptr, "\\f", "\\r"};
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x08 && c <= 0x0D && kShort[c - 0x08]) {
      out += kShort[c - 0x08];
    } else if (c < 0x20) {
      out += "\\u00";
      out += "0123456789abcdef"[c >> 4];
      out += "0123456789abcdef"[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

// Well-formed sequences are copied in runs: the result is still that of one character at a time,
// for every edge of the well-formed ranges, next to ASCII, escapes and other sequences, at every
// offset, and for texts of random bytes.
TEST(Writer, StringsAreWrittenAsOneCharacterAtATime) {
  // The NUL is built with a count because the literal "\0" would turn into an empty string.
  const std::vector<std::string> pieces = {
      "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xED\xA0\x80",
      "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80", "\xC0\x80", "\xC1\xBF", "\x80", "\xBF", "\xE2\x82", "\xF0\x9F\x98", "\xC3",
      "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFE", "\xFF", "\xE2\x28\xA1", "\xF0\x28\x8C\xBC",
      "\"", "\\", "\n", std::string(1, '\0'), "a"};
  const std::vector<std::string> neighbours = {"", "x", "\xC3\xA9", "\xE2\x82\xAC", "\x01", "\xE2\x82"};
  for (const std::string& p : pieces) {
    for (const std::string& n : neighbours) {
      for (size_t at = 0; at <= 20; ++at) {
        std::string text;
        // Every third character takes two bytes, so the offsets grow unevenly and the text before
        // the piece is itself a mix of ASCII and sequences: `at` = 4 gives 2+1+1+2 = 6 bytes.
        for (size_t k = 0; k < at; ++k) text += (k % 3 == 0) ? std::string("\xD0\x96") : std::string("b");
        text += p + n + p;
        EXPECT_EQ(json::to_compact(Value(text)), string_a_character_at_a_time(text)) << testing::PrintToString(text);
        EXPECT_EQ(json::written_size(Value(text), json::Style::Compact), string_a_character_at_a_time(text).size());
        // Cut off after each byte: a sequence broken by the end of the text.
        for (size_t end = text.size() - p.size() - n.size(); end < text.size(); ++end) {
          const std::string head = text.substr(0, end);
          EXPECT_EQ(json::to_compact(Value(head)), string_a_character_at_a_time(head)) << testing::PrintToString(head);
        }
      }
    }
  }
  // A fixed start value gives the same texts on each run, so a failure can be repeated.
  uint32_t x = 7;
  for (int round = 0; round < 2000; ++round) {
    // Lengths go from 0 to 96 and round again.
    std::string text(static_cast<size_t>(round % 97), '\0');
    for (char& c : text) {
      x = x * 1664525u + 1013904223u;
      // Mostly bytes of sequences, so that well-formed ones occur too.
      const uint32_t r = x >> 24;
      // Of the 256 values of r, 64 give bytes 0x80 to 0xBF, 64 give 0xC0 to 0xFF, 32 give ASCII
      // from 32 to 63, and the rest stay as they are, from 160 up. For example r = 130 becomes 34,
      // a quote that needs an escape.
      c = static_cast<char>(r < 64 ? 0x80 + (r & 0x3F) : r < 128 ? 0xC0 + (r & 0x3F) : r < 160 ? r - 96 : r);
    }
    EXPECT_EQ(json::to_compact(Value(text)), string_a_character_at_a_time(text)) << testing::PrintToString(text);
    // A lone string has no layout, so the pretty size has to equal the compact one.
    EXPECT_EQ(json::written_size(Value(text), json::Style::Pretty), string_a_character_at_a_time(text).size());
  }
}

TEST(Writer, WrittenSizeIsTheSizeOfTheText) {
  // The smallest int64_t is written as a subtraction because its digits without the sign do not
  // fit the type.
  std::vector<Value> values = {
      Value(), Value(true), Value(false), Value::from_u64(18446744073709551615u),
      Value::from_i64(-9223372036854775807 - 1), Value(0), Value(-0.0), Value(1e300), Value(0.1), Value(-1.25e-9), Value(1e16), Value(std::nan("")),
      Value(""), Value("a\"b\\\x01\x7f\xC3\xA9\xFF\n"), Value::array(), Value::object(),
  };
  for (const char* text : {R"({"a":[1,-1,1.5,{"b":{}},[[]],"c"],"d\n":{"e":null,"f":[true,{"g":-0.5}]}})",
                           R"([[[[[[[[[[0,1,2]]]]]]]]],{"":""}])", R"({"k":{"k":{"k":{"k":[{"k":"v"}]}}}})"}) {
    values.push_back(*json::parse(text));
  }
  // Both collections are filled before either is added to `values`, so neither contains itself or
  // the other. They put the same values one level deeper, where the pretty size has to count
  // indentation as well.
  Value all = Value::array();
  for (const Value& v : values) all.push_back(v);
  Value keyed = Value::object();
  for (size_t i = 0; i < values.size(); ++i) keyed["key " + std::to_string(i)] = values[i];
  values.push_back(all);
  values.push_back(keyed);
  for (const Value& v : values) {
    const std::string compact = json::to_compact(v);
    SCOPED_TRACE(compact);
    EXPECT_EQ(json::written_size(v, json::Style::Compact), compact.size());
    EXPECT_EQ(json::written_size(v, json::Style::Pretty), json::to_pretty(v).size());
  }
}

// Drives the writer by hand: a key comes before its value, and the commas and colons are the
// writer's work. Trees passed to value() fit in between the direct calls.
TEST(Writer, CompactRecordWithValues) {
  std::string out;
  json::Writer w(out, json::Style::Compact);
  w.begin_object();
  w.key("id");
  w.i64(-7);
  w.key("config");
  Value cfg;
  cfg["z"] = Value::from_u64(18446744073709551615u);
  cfg["a"].push_back(Value());
  cfg["a"].push_back(Value::object());
  cfg["a"].push_back(false);
  w.value(cfg);
  w.key("list");
  w.begin_array();
  w.value(Value(1.5));
  w.value(Value("x"));
  w.end_array();
  w.end_object();
  EXPECT_EQ(out, R"({"id":-7,"config":{"a":[null,{},false],"z":18446744073709551615},"list":[1.5,"x"]})");
}

// Members written by direct calls keep the order of the calls, while the tree under
// `custom_config` comes out sorted, `a` before `z`, and indented from the depth at which it was
// put in.
TEST(Writer, RecordsKeepTheirOwnMemberOrder) {
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("status");
  w.string("running");
  w.key("capital");
  w.f64(250000.0);
  w.key("custom_config");
  Value cfg;
  cfg["z"] = 1;
  cfg["a"] = Value::array();
  w.value(cfg);
  w.end_object();
  EXPECT_EQ(out,
            "{\n"
            "  \"status\": \"running\",\n"
            "  \"capital\": 250000.0,\n"
            "  \"custom_config\": {\n"
            "    \"a\": [],\n"
            "    \"z\": 1\n"
            "  }\n"
            "}");
}

TEST(Writer, WrittenTextReadsBackToTheSameTree) {
  // The numbers include both ends of the 64-bit range, a negative zero and a double that needs 17
  // significant digits; one digit too few would read back as another number.
  const char* texts[] = {
      R"({"a":[1,-1,1.5,-0.0,1e300,18446744073709551615,-9223372036854775808],"b":"\u00e9\ud83d\ude00\n"})",
      R"([[],{},[{}],"",null,true,false])",
      R"(0.30000000000000004)",
  };
  for (const char* t : texts) {
    auto v = json::parse(t);
    ASSERT_TRUE(v.ok()) << t << ": " << v.error();
    EXPECT_EQ(*json::parse(json::to_compact(*v)), *v) << t;
    EXPECT_EQ(*json::parse(json::to_pretty(*v)), *v) << t;
  }
}

}  // namespace

// Containers inside containers, many of each, built up in code and read back from text; a
// failed read in between must not leave anything behind for the next one.
TEST(Reader, ManyNestedContainersReadBackWhole) {
  Value tree = Value::array();
  for (int i = 0; i < 300; ++i) {
    Value e;
    e["id"] = i;
    e["z"]["list"].push_back(Value::array());
    // Gives 0 to 6 strings after the empty array, so neighbouring lists differ in length and
    // elements left over from one would show in the next.
    for (int k = 0; k < i % 7; ++k) {
      std::string s = "s";
      s += std::to_string(k);
      e["z"]["list"].push_back(Value(std::move(s)));
    }
    e["a"].push_back(Value::object());
    e["a"].push_back(i % 2 == 0);
    tree.push_back(std::move(e));
  }
  const std::string text = json::to_compact(tree);
  // Half of the text leaves the outer array open, so this has to fail, as does the next line with
  // several containers begun. The full read comes after them on purpose: leftovers would spoil it.
  EXPECT_FALSE(json::parse(text.substr(0, text.size() / 2)).ok());
  EXPECT_FALSE(json::parse(R"([[1,2],{"a":[3,{"b":)").ok());
  auto back = json::parse(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, tree);
  EXPECT_EQ(*json::parse(R"([4,{"k":[5]}])"), *json::parse(" [4, {\"k\": [5]}] "));
}
