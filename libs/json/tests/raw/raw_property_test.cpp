// The rule of json::RawValue as a property: for JSON texts of every shape, whatever is read,
// measured or printed from the raw value is what the value tree of the same text gives (the
// tree was there first: it is the oracle), and a text the tree refuses is refused with the
// same error.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/tree_print.h"
#include "json/raw.h"

namespace {

using json::RawValue;
using json::Style;
using json::Value;

size_t tree_depth(const Value& v) {
  size_t d = 0;
  if (const json::Array* a = v.as_array()) {
    for (const Value& e : *a) d = std::max(d, tree_depth(e));
    return d + 1;
  }
  if (const json::Object* o = v.as_object()) {
    for (const auto& [k, e] : *o) d = std::max(d, tree_depth(e));
    return d + 1;
  }
  return 0;
}

// ---- random JSON texts

class TextGen {
 public:
  explicit TextGen(uint64_t seed) : rng_(seed) {}

  size_t below(size_t n) { return static_cast<size_t>(rng_() % n); }
  bool chance(size_t percent) { return below(100) < percent; }

  // White space as a server or a person may put it.
  void ws(std::string& out) {
    static constexpr char kWs[] = {' ', '\n', '\t', '\r'};
    for (size_t n = below(4) == 0 ? below(3) : 0; n > 0; --n) out.push_back(kWs[below(4)]);
  }

  void number(std::string& out) {
    static const char* const kForms[] = {
        "0", "-0", "-0.0", "-0e0", "7", "-7", "42", "1e2", "1E+2", "2.5e-3", "0.1", "-1.5E10", "123456789",
        "9223372036854775807", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "18446744073709551616", "123456789012345678901234567890", "1e308", "1e-400", "4.9e-324",
        "0.30000000000000004", "1e16", "1e-7", "100000000000000000000.0", "-1e-320", "0.05", "0.0001",
        "0.00001", "0.000001", "-0.000012", "1.0", "10.0", "-0.5", "123456789012345.6", "12345678901234.5",
        "0.123456789012345", "0.1234567890123456", "0.00001234567890123", "999999999999999.9", "1.10",
    };
    // Past the doubles' range, and at its edge (the largest is 1.8e308): a text holding one of
    // those beyond it is refused "number out of range".
    static const std::string kLong[] = {
        "1e400", "-1E+400", "1" + std::string(308, '0'), "-" + std::string(308, '9') + ".5",
        std::string(309, '9'), "1" + std::string(309, '0') + ".0", "17976931348623157" + std::string(292, '0'),
        "17976931348623159" + std::string(292, '0'), "0." + std::string(400, '0') + "1",
    };
    if (chance(2)) {
      out += kLong[below(std::size(kLong))];
      return;
    }
    if (chance(40)) {
      out += std::to_string(static_cast<int64_t>(rng_() % 2000000) - 1000000);
      if (chance(30)) out += "." + std::to_string(below(1000));
      if (chance(15)) out += (chance(50) ? "e" : "E") + std::string(chance(50) ? "-" : "") + std::to_string(below(30));
      return;
    }
    out += kForms[below(std::size(kForms))];
  }

  // A string's body: plain text, every escape, surrogate pairs, raw multibyte UTF-8.
  void string_body(std::string& out, size_t pieces) {
    static const char* const kPieces[] = {
        "a", "b", "Z", "k", " ", "0", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u0000", "\\u001f",
        "\\u0041", "\\u0062", "\\u007f", "\\u00e9", "\\u00E9", "\\u4e2d", "\\ud83d\\ude00", "\\uDBFF\\uDFFF", "\\u0022",
        "\\u005c", "\\u0008", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\x7f", "\xef\xbf\xbd", "~",
    };
    for (size_t i = 0; i < pieces; ++i) out += kPieces[below(std::size(kPieces))];
  }

  void key(std::string& out) {
    // A small pool, so that keys repeat, come out of order, and are written both plain and
    // escaped ("ab" and "a\u0062" are one key).
    static const char* const kKeys[] = {
        "a", "b", "ab", "a\\u0062", "", "z", "\\u00e9", "\xc3\xa9", "ba", "\\n", "\\u0000", "\\ud83d\\ude00",
        "\xef\xbf\xbf", "A", "aa", "\\\"", "abcd", "abcde", "abcd\\u0065", "abcdef", "abcdeg", "abcd\xc3\xa9",
        "abcd\\u00e9x", "\\u0061bcdefgh", "abcdefghi",
    };
    out.push_back('"');
    if (chance(80)) out += kKeys[below(std::size(kKeys))];
    else string_body(out, below(4));
    out.push_back('"');
  }

  void value(std::string& out, size_t depth, size_t max_depth) {
    ws(out);
    const size_t pick = below(depth >= max_depth ? 5 : 9);
    switch (pick) {
      case 0: out += "null"; break;
      case 1: out += chance(50) ? "true" : "false"; break;
      case 2: number(out); break;
      case 3:
      case 4:
        out.push_back('"');
        string_body(out, below(6));
        out.push_back('"');
        break;
      case 5:
      case 6: {
        out.push_back('[');
        const size_t n = below(5);
        for (size_t i = 0; i < n; ++i) {
          if (i) out.push_back(',');
          value(out, depth + 1, max_depth);
        }
        ws(out);
        out.push_back(']');
        break;
      }
      default: {
        out.push_back('{');
        const size_t n = below(6);
        for (size_t i = 0; i < n; ++i) {
          if (i) out.push_back(',');
          ws(out);
          key(out);
          ws(out);
          out.push_back(':');
          value(out, depth + 1, max_depth);
        }
        ws(out);
        out.push_back('}');
      }
    }
    ws(out);
  }

  std::string text(size_t max_depth) {
    std::string out;
    value(out, 0, max_depth);
    return out;
  }

  // Containers nested `depth` deep, arrays and objects mixed, a scalar or nothing inside.
  std::string nested(size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
      if (chance(50)) {
        open += "[";
        if (chance(30)) open += "1,";
        close.insert(0, "]");
      } else {
        open += chance(30) ? "{\"z\":0,\"k\":" : "{\"k\":";
        close.insert(0, chance(30) ? ",\"a\":[]}" : "}");
      }
    }
    return open + (chance(50) ? "\"x\"" : "-0") + close;
  }

  // Bytes that break a text in the places errors come from.
  std::string broken(std::string text) {
    static constexpr char kBytes[] = "{}[],:\"\\ u0123456789eE.+-ntfalsr\x01\x1f\x7f\x80\xbf\xc3\xed\xf0\xff";
    const size_t at = text.empty() ? 0 : below(text.size());
    switch (below(4)) {
      case 0: text.resize(at); break;
      case 1: if (!text.empty()) text[at] = kBytes[below(sizeof kBytes - 1)]; break;
      case 2: text.insert(at, 1, kBytes[below(sizeof kBytes - 1)]); break;
      default: if (!text.empty()) text.erase(at, 1); break;
    }
    return text;
  }

 private:
  std::mt19937_64 rng_;
};

// An object's member index finds every member of its tree, with the tree's value (the last of
// a repeated key), one entry a key, and nothing for a key the tree lacks: a raw key's escapes
// decoded, and a plain key's backslash a byte like any other.
void expect_index_finds_as_tree(const RawValue& raw, const json::Object& tree) {
  const json::MemberIndex index(raw);
  ASSERT_EQ(index.size(), tree.size());
  for (const auto& [key, v] : tree) {
    const std::optional<size_t> at = index.find(key);
    ASSERT_TRUE(at.has_value()) << key;
    const auto found = RawValue::from_text(index.value_at(*at));
    ASSERT_TRUE(found.ok()) << key;
    ASSERT_EQ(found->to_value(), v) << key;
  }
  for (const std::string_view probe : {"no such key", "\\n", "a\\u0062", "\\", "abc", "abcdeh", "\xc3", "\xff"}) {
    ASSERT_EQ(index.find(probe).has_value(), tree.find(probe) != tree.end()) << probe;
  }
}

// The raw value of `text` printed every way equals its tree printed the same way: whole,
// measured, every head (all of them up to `all_heads_up_to` bytes, a sample past that), through
// a writer at depth, and its members and elements as the tree's.
void expect_prints_as_tree(const RawValue& raw, const Value& tree, size_t all_heads_up_to, TextGen& gen) {
  ASSERT_EQ(raw.kind(), tree.kind());
  std::vector<size_t> levels = {0, 1, 2, json::kAllLevels};
  const size_t depth = tree_depth(tree);
  if (depth > 2) levels.push_back(depth - 1);
  for (const Style style : {Style::Compact, Style::Pretty}) {
    for (const size_t level : levels) {
      SCOPED_TRACE(testing::Message() << "style " << int(style) << " levels " << level);
      const std::string whole = json_oracle::tree_text(tree, style, level);
      ASSERT_EQ(json::written_size(raw, style, level), whole.size());
      std::string all = "before";
      json::write(all, raw, style, level);
      ASSERT_EQ(all, "before" + whole);
      std::vector<size_t> maxes;
      if (whole.size() <= all_heads_up_to) {
        for (size_t m = 0; m <= whole.size() + 1; ++m) maxes.push_back(m);
      } else {
        maxes = {0, 1, 2, whole.size() - 1, whole.size(), whole.size() + 1};
        for (int k = 0; k < 3; ++k) maxes.push_back(gen.below(whole.size()));
      }
      for (const size_t m : maxes) {
        std::string head = "x";
        json::write_head(head, raw, style, m, level);
        ASSERT_EQ(head, "x" + whole.substr(0, m)) << "max " << m;
        std::string sized = "x";
        ASSERT_EQ(json::write_head_and_size(sized, raw, style, m, level), whole.size()) << "max " << m;
        ASSERT_EQ(sized, head) << "max " << m;
        // Counted only as far as it must: the size when within `m`, some size past `m` when not.
        const size_t within = json::written_size_within(raw, style, m, level);
        if (whole.size() <= m) {
          ASSERT_EQ(within, whole.size()) << "max " << m;
        } else {
          ASSERT_GT(within, m) << "max " << m;
        }
      }
    }
  }
  // One pretty walk gives the pretty head and the size and lines of the text pretty to every
  // number of levels: each as the tree printed to that many levels has them.
  {
    // Size and lines by levels: every level of a shallow value, a sample of a deep one's.
    std::vector<std::pair<size_t, std::pair<size_t, size_t>>> expected;
    for (size_t level = 0; level <= depth + 1; ++level) {
      if (depth > 8 && level > 3 && level != depth / 2 && level + 2 < depth) continue;
      const std::string text = json_oracle::tree_text(tree, Style::Pretty, level);
      expected.push_back({level, {text.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1}});
    }
    const std::string pretty = json_oracle::tree_text(tree, Style::Pretty, json::kAllLevels);
    const size_t compact = json_oracle::tree_text(tree, Style::Compact, json::kAllLevels).size();
    for (const size_t m : {size_t{0}, size_t{1}, pretty.size() / 3, pretty.size(), json::kAllLevels}) {
      std::string head = "x";
      const json::PrettyLevels by_level = json::write_head_and_levels(head, raw, m);
      ASSERT_EQ(head, "x" + pretty.substr(0, m)) << "max " << m;
      ASSERT_EQ(by_level.compact, compact);
      for (const auto& [level, size_and_lines] : expected) {
        ASSERT_EQ(by_level.size(level), size_and_lines.first) << "levels " << level;
        ASSERT_EQ(by_level.lines(level), size_and_lines.second) << "levels " << level;
      }
      ASSERT_EQ(by_level.size(json::kAllLevels), pretty.size());
      ASSERT_EQ(by_level.lines(json::kAllLevels), expected.back().second.second);
    }
  }
  for (const Style style : {Style::Compact, Style::Pretty}) {
    // Through a writer, inside an array and as a member, at the writer's depth.
    std::string by_raw, by_tree;
    for (const bool use_raw : {true, false}) {
      std::string& out = use_raw ? by_raw : by_tree;
      json::Writer w(out, style);
      w.begin_array();
      w.u64(1);
      w.begin_object();
      w.key("k");
      if (use_raw) w.raw(raw);
      else w.value(tree);
      w.end_object();
      if (use_raw) w.raw(raw);
      else w.value(tree);
      w.end_array();
    }
    ASSERT_EQ(by_raw, by_tree);
  }
  // Members in text order make the tree's object; elements its array.
  if (const json::Object* o = tree.as_object()) {
    std::vector<json::Member> members;
    json::for_each_member(raw, [&](std::string_view key, const RawValue& v) {
      members.push_back(json::Member{std::string(key), v.to_value()});
    });
    ASSERT_EQ(Value(json::Object::from_members(std::move(members))), tree);
    size_t looked = 0;
    for (const auto& [key, v] : *o) {
      if (++looked > 40) break;  // each look walks the object
      const auto found = raw.find(key);
      ASSERT_TRUE(found.has_value()) << key;
      ASSERT_EQ(found->to_value(), v) << key;
    }
    EXPECT_FALSE(raw.find("no such key").has_value());
    expect_index_finds_as_tree(raw, *o);
  }
  if (const json::Array* a = tree.as_array()) {
    json::Array elements;
    json::for_each_element(raw, [&](const RawValue& e) { elements.push_back(e.to_value()); });
    ASSERT_EQ(Value(std::move(elements)), tree);
  }
}

// ---- numbers as read

// The text with every number token replaced by a string holding it between marks that no
// generated text holds: its tree prints each number where the raw value prints it.
constexpr std::string_view kMark = "@#";
std::string numbers_as_strings(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      out.append(text.substr(start, ++i - start));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = i;
      while (i < text.size() && std::string_view("+-.0123456789eE").find(text[i]) != std::string_view::npos) ++i;
      out += '"';
      out += kMark;
      out.append(text.substr(start, i - start));
      out += kMark;
      out += '"';
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}
// The marked strings of a printed text turned back into the numbers they hold.
std::string marks_as_numbers(std::string_view printed) {
  std::string out;
  const std::string open = "\"" + std::string(kMark), close = std::string(kMark) + "\"";
  for (size_t i = 0;;) {
    const size_t at = printed.find(open, i);
    if (at == std::string_view::npos) return out.append(printed.substr(i));
    const size_t end = printed.find(close, at + open.size());
    out.append(printed.substr(i, at - i)).append(printed.substr(at + open.size(), end - at - open.size()));
    i = end + close.size();
  }
}

// Printed with Numbers::AsRead, a raw value is its tree's text with every number the token it
// was read as: whole, measured, its heads, and through a writer.
void expect_numbers_as_read(const std::string& text, const RawValue& raw) {
  const auto marked = json::parse(numbers_as_strings(text));
  ASSERT_TRUE(marked.ok()) << marked.error();
  for (const Style style : {Style::Compact, Style::Pretty}) {
    for (const size_t level : {size_t{0}, size_t{1}, json::kAllLevels}) {
      SCOPED_TRACE(testing::Message() << "as read, style " << int(style) << " levels " << level);
      const std::string whole = marks_as_numbers(json_oracle::tree_text(*marked, style, level));
      std::string all;
      json::write(all, raw, style, level, json::Numbers::AsRead);
      ASSERT_EQ(all, whole);
      ASSERT_EQ(json::written_size(raw, style, level, json::Numbers::AsRead), whole.size());
      for (const size_t m : {size_t{1}, whole.size() / 2, whole.size()}) {
        std::string head;
        ASSERT_EQ(json::write_head_and_size(head, raw, style, m, level, json::Numbers::AsRead), whole.size());
        ASSERT_EQ(head, whole.substr(0, m));
      }
    }
    std::string by_writer;
    json::Writer w(by_writer, style);
    w.begin_array();
    w.raw(raw, json::Numbers::AsRead);
    w.end_array();
    std::string expected;
    json::Writer e(expected, style);
    e.begin_array();
    e.value(*marked);
    e.end_array();
    ASSERT_EQ(by_writer, marks_as_numbers(expected));
  }
}

// A text read both ways: the same result, or the same error.
void expect_reads_as_tree(const std::string& text, size_t all_heads_up_to, TextGen& gen, bool members_too) {
  SCOPED_TRACE(text.size() < 2000 ? text : text.substr(0, 2000) + "...");
  const auto tree = json::parse(text);
  const auto raw = RawValue::from_text(text);
  ASSERT_EQ(raw.ok(), tree.ok()) << (tree.ok() ? raw.error() : tree.error());
  // Read as a list of values: the same elements, or the same error.
  const auto raws = json::from_text<std::vector<RawValue>>(text);
  const auto values = json::from_text<std::vector<Value>>(text);
  ASSERT_EQ(raws.ok(), values.ok()) << (values.ok() ? raws.error() : values.error());
  // Held as one text with where each value lies: the same elements, or the same error.
  const auto list = json::from_text<json::RawList>(text);
  ASSERT_EQ(list.ok(), values.ok()) << (values.ok() ? list.error() : values.error());
  if (!values.ok()) {
    ASSERT_EQ(raws.error(), values.error());
    ASSERT_EQ(list.error(), values.error());
  } else {
    ASSERT_EQ(raws->size(), values->size());
    ASSERT_EQ(list->size(), values->size());
    for (size_t i = 0; i < values->size(); ++i) {
      ASSERT_EQ((*raws)[i].to_value(), (*values)[i]) << i;
      ASSERT_EQ((*list)[i].text(), (*raws)[i].text()) << i;
    }
  }
  if (!tree.ok()) {
    ASSERT_EQ(raw.error(), tree.error());
    return;
  }
  ASSERT_EQ(raw->to_value(), *tree);
  expect_prints_as_tree(*raw, *tree, all_heads_up_to, gen);
  expect_numbers_as_read(text, *raw);
  if (!members_too) return;
  // A member of a value is a value of its own, also when the value had objects out of order.
  json::for_each_member(*raw, [&](std::string_view, const RawValue& v) { expect_prints_as_tree(v, v.to_value(), 64, gen); });
  json::for_each_element(*raw, [&](const RawValue& e) { expect_prints_as_tree(e, e.to_value(), 64, gen); });
}

TEST(RawValueRule, RandomTextsPrintAsTheirTrees) {
  TextGen gen(20240611);
  for (int i = 0; i < 1500; ++i) {
    const std::string text = gen.text(1 + gen.below(6));
    expect_reads_as_tree(text, i < 150 ? 300 : 40, gen, true);
    if (HasFatalFailure()) return;
  }
}

TEST(RawValueRule, BrokenTextsFailAsTheTreeFails) {
  TextGen gen(77);
  for (int i = 0; i < 4000; ++i) {
    std::string text = gen.text(1 + gen.below(4));
    for (size_t k = 1 + gen.below(2); k > 0; --k) text = gen.broken(text);
    expect_reads_as_tree(text, 0, gen, false);
    if (HasFatalFailure()) return;
  }
}

// Nesting up to the depth budget and past it, alone and where a record's field or a list's
// element has already spent part of the budget.
TEST(RawValueRule, DeepNestingToTheLimit) {
  TextGen gen(5);
  for (size_t depth : {1u, 60u, 125u, 126u, 127u, 128u, 129u, 200u}) {
    for (int k = 0; k < 6; ++k) {
      const std::string text = gen.nested(depth);
      expect_reads_as_tree(text, 0, gen, false);
      if (HasFatalFailure()) return;
      const std::string in_list = "[\"\\u00e9\", " + text + "]";
      const auto as_values = json::from_text<std::vector<Value>>(in_list);
      const auto as_raws = json::from_text<std::vector<RawValue>>(in_list);
      ASSERT_EQ(as_raws.ok(), as_values.ok()) << depth;
      if (!as_values.ok()) {
        EXPECT_EQ(as_raws.error(), as_values.error());
      } else {
        EXPECT_EQ(as_raws->at(1).to_value(), as_values->at(1));
      }
    }
  }
}

// Long strings and large containers: measured and cut like short ones.
TEST(RawValueRule, LongStringsAndLargeContainers) {
  TextGen gen(9);
  std::string long_string = "\"";
  for (int i = 0; i < 6000; ++i) {
    gen.string_body(long_string, 1);
    if (i % 1000 == 0) long_string += std::string(20000, 'x');
  }
  long_string += "\"";
  expect_reads_as_tree(long_string, 0, gen, false);
  expect_reads_as_tree("{\"s\":" + long_string + ",\"a\":" + long_string + "}", 0, gen, true);

  std::string members = "{";
  for (int i = 0; i < 3000; ++i) {
    if (i) members += ",";
    members += "\"k" + std::to_string((i * 7919) % 2000) + "\":" + gen.text(2);
  }
  members += "}";
  expect_reads_as_tree(members, 0, gen, false);

  std::string elements = "[";
  for (int i = 0; i < 3000; ++i) {
    if (i) elements += ",";
    elements += gen.text(3);
  }
  elements += "]";
  expect_reads_as_tree(elements, 0, gen, false);
}

// A tree deeper than a text may be is written compact into a raw value, and its printing
// walks it without recursion.
TEST(RawValueRule, ValueDeeperThanATextMayBe) {
  Value deep = Value::array();
  for (int i = 0; i < 1000; ++i) {
    Value outer = Value::object();
    outer[i % 2 ? "b" : "a"] = std::move(deep);
    outer["m"] = i;
    deep = std::move(outer);
  }
  const RawValue raw = RawValue::from_value(deep);
  EXPECT_EQ(json::written_size(raw, Style::Compact), json::written_size(deep, Style::Compact));
  EXPECT_EQ(json::written_size(raw, Style::Pretty), json::written_size(deep, Style::Pretty));
  std::string head;
  json::write_head(head, raw, Style::Pretty, 5000);
  EXPECT_EQ(head, json::to_pretty(deep).substr(0, 5000));
}

// A tree's keys with invalid UTF-8 are written as U+FFFD: two of them become one key, which a
// raw value of that text keeps once, as the tree read from the text does.
TEST(RawValueRule, KeysMadeOneByTheWriter) {
  Value v = Value::object();
  v["\xff"] = 1;
  v["\xfe"] = 2;
  v["\xef\xbf\xbd"] = 3;
  const RawValue raw = RawValue::from_value(v);
  const Value read = *json::parse(json::to_compact(v));
  EXPECT_EQ(read.size(), 1u);
  std::string out;
  json::write(out, raw, Style::Compact);
  EXPECT_EQ(out, json::to_compact(read));
  EXPECT_EQ(json::written_size(raw, Style::Pretty), json::to_pretty(read).size());
}

}  // namespace
