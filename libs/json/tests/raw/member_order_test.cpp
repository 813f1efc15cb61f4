// The order of an object's members, as the member index and the writer of a raw value put them:
// by the bytes of the decoded keys, unsigned, a key that is a prefix of another first, the last
// of a repeated key kept. The value tree orders its members by std::string's comparison and is
// the oracle; objects are large enough to be sorted by their keys' chunks, not only by the
// comparisons that finish a few keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/raw.h"

namespace {

using json::RawValue;
using json::Value;

// The raw value's index and writing give what the tree of the same text gives.
void expect_ordered_as_tree(const std::string& text) {
  SCOPED_TRACE(text.size() < 600 ? text : text.substr(0, 600) + "...");
  const auto tree = json::parse(text);
  ASSERT_TRUE(tree.ok()) << tree.error();
  const auto raw = RawValue::from_text(text);
  ASSERT_TRUE(raw.ok()) << raw.error();
  for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    std::string written;
    json::write(written, *raw, style);
    ASSERT_EQ(written, style == json::Style::Compact ? json::to_compact(*tree) : json::to_pretty(*tree));
  }
  // The same texts and index from one key order of the value shared by every write.
  const json::KeyOrder order(*raw);
  for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    std::string written;
    json::write(written, *raw, style, json::kAllLevels, json::Numbers::AsTree, &order);
    ASSERT_EQ(written, style == json::Style::Compact ? json::to_compact(*tree) : json::to_pretty(*tree));
  }
  for (const size_t levels : {size_t{1}, size_t{2}, size_t{5}}) {
    std::string alone, shared;
    json::write(alone, *raw, json::Style::Pretty, levels);
    json::write(shared, *raw, json::Style::Pretty, levels, json::Numbers::AsTree, &order);
    ASSERT_EQ(shared, alone) << levels << " levels";
  }
  std::string head;
  const json::PrettyLevels levels = json::write_head_and_levels(head, *raw, 1000, json::Numbers::AsTree, &order);
  ASSERT_EQ(head, json::to_pretty(*tree).substr(0, 1000));
  ASSERT_EQ(levels.size(json::kAllLevels), json::to_pretty(*tree).size());
  ASSERT_EQ(levels.compact, json::to_compact(*tree).size());
  const json::Object* object = tree->as_object();
  ASSERT_NE(object, nullptr);
  const json::MemberIndex index(*raw);
  ASSERT_TRUE(json::MemberIndex(*raw, order) == index);
  ASSERT_EQ(index.size(), object->size());
  size_t members = 0;  // in the text, repeats included
  json::for_each_member(*raw, [&](std::string_view, const RawValue&) { ++members; });
  EXPECT_LE(index.held_bytes(), 4 * members);
  for (const auto& [key, value] : *object) {
    const std::optional<size_t> at = index.find(key);
    ASSERT_TRUE(at.has_value()) << key;
    ASSERT_EQ(json::parse(index.value_at(*at)).value(), value) << key;
    // A key one byte longer or shorter than one that is there is found only when it is there.
    for (const std::string& near : {key + '\0', key + "\xff", key.empty() ? std::string("\x01") : key.substr(0, key.size() - 1)}) {
      ASSERT_EQ(index.find(near).has_value(), object->find(near) != object->end()) << near;
    }
  }
}

// `"key":value` members of one object, in the order given.
std::string object_of(const std::vector<std::string>& raw_keys) {
  std::string out = "{";
  for (size_t i = 0; i < raw_keys.size(); ++i) {
    if (i) out += ',';
    out += '"' + raw_keys[i] + "\":" + std::to_string(i);
  }
  return out + "}";
}

// Each case is one object's keys as written; the order expected is spelled out by hand.
TEST(MemberOrder, TrickyKeysInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // raw, in text order
    std::string sorted;             // the compact text of the object in key order
  };
  const Case cases[] = {
      {"a prefix orders before its longer keys", {"abc", "ab", "abcd", "a", ""},
       R"({"":4,"a":3,"ab":1,"abc":0,"abcd":2})"},
      {"a NUL byte orders after the key's end", {"ab\\u0000", "ab", "ab\\u0000\\u0000"},
       "{\"ab\":1,\"ab\\u0000\":0,\"ab\\u0000\\u0000\":2}"},
      {"bytes from 0x80 order after ASCII", {"\xc3\xa9", "z", "\\u00e9t\xc3\xa9", "\x7f"},
       "{\"z\":1,\"\x7f\":3,\"\xc3\xa9\":0,\"\xc3\xa9t\xc3\xa9\":2}"},
      {"an escaped key is its decoded text", {"b", "\\u0061", "a\\u0062", "\\\"", "\\\\"},
       R"({"\"":3,"\\":4,"a":1,"ab":2,"b":0})"},
      {"repeated key: the last wins, written plain or escaped", {"k", "j", "\\u006b", "k", "j"},
       R"({"j":4,"k":3})"},
      {"equal past seven bytes", {"abcdefgZ", "abcdefgA", "abcdefg", "abcdefgA"},
       R"({"abcdefg":2,"abcdefgA":3,"abcdefgZ":0})"},
      {"equal past fourteen bytes, one escaped", {"0123456789abcdz", "0123456789abcd\\u0079", "0123456789abcd"},
       R"({"0123456789abcd":2,"0123456789abcdy":1,"0123456789abcdz":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = object_of(c.keys);
    const auto raw = RawValue::from_text(text);
    ASSERT_TRUE(raw.ok()) << raw.error();
    std::string written;
    json::write(written, *raw, json::Style::Compact);
    EXPECT_EQ(written, c.sorted);
    expect_ordered_as_tree(text);
  }
}

// Keys of every trick at once, in objects of up to a few thousand members: long shared
// prefixes ending at and around each multiple of seven bytes, keys that are prefixes of others,
// NUL and high bytes, escapes anywhere (also deep in a long shared prefix), repeats.
class KeyGen {
 public:
  explicit KeyGen(uint64_t seed) : rng_(seed) {}
  size_t below(size_t n) { return static_cast<size_t>(rng_() % n); }

  // A key's raw text: a shared stem, then a short tail.
  std::string key(const std::vector<std::string>& stems) {
    std::string k = stems[below(stems.size())];
    const size_t tail = below(4);
    for (size_t i = 0; i < tail; ++i) k += piece();
    return k;
  }

  std::string piece() {
    static const char* const kPieces[] = {"a", "b", "z", "A", "0", "~", "\\u0000", "\\u0001", "\x7f", "\xc3\xa9",
                                          "\\u00e9", "\xf0\x9f\x98\x80", "\\ud83d\\ude00", "\\n", "\\\"", "\\\\", "\\u0061"};
    return kPieces[below(std::size(kPieces))];
  }

  // Stems: the empty one, and runs of one letter and of mixed letters as long as 6 to 36 bytes,
  // some with an escape inside.
  std::vector<std::string> stems() {
    std::vector<std::string> out = {""};
    for (const size_t length : {6u, 7u, 8u, 13u, 14u, 15u, 21u, 28u, 29u, 36u}) {
      out.push_back(std::string(length, 'p'));
      std::string mixed;
      for (size_t i = 0; i < length; ++i) mixed.push_back(static_cast<char>('a' + below(3)));
      out.push_back(mixed);
      std::string escaped = mixed;
      escaped.replace(below(length), 1, "\\u0071");
      out.push_back(escaped);
    }
    return out;
  }

 private:
  std::mt19937_64 rng_;
};

TEST(MemberOrder, LargeObjectsOfTrickyKeysOrderAsTheirTrees) {
  KeyGen gen(31337);
  const std::vector<std::string> stems = gen.stems();
  for (const size_t members : {17u, 40u, 200u, 3000u}) {
    for (int round = 0; round < 4; ++round) {
      std::vector<std::string> keys;
      for (size_t i = 0; i < members; ++i) {
        // One in five repeats an earlier key.
        keys.push_back(!keys.empty() && gen.below(5) == 0 ? keys[gen.below(keys.size())] : gen.key(stems));
      }
      expect_ordered_as_tree(object_of(keys));
      if (HasFatalFailure()) return;
      // Nested: the same members in an object inside arrays and objects of its own.
      expect_ordered_as_tree("{\"z\":[" + object_of(keys) + "],\"a\":{\"y\":1,\"x\":" + object_of(keys) + "}}");
      if (HasFatalFailure()) return;
    }
  }
}

// Many members all with one key (the last one kept), many in order but for the last, and keys
// that differ only in their last byte after a long shared run: sorted and kept as the tree.
TEST(MemberOrder, RepeatsAndNearlySortedRuns) {
  std::vector<std::string> same(500, "key");
  same[137] = "k\\u0065y";
  expect_ordered_as_tree(object_of(same));
  std::vector<std::string> nearly;
  for (int i = 0; i < 500; ++i) nearly.push_back("m" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
  nearly.push_back("a");
  expect_ordered_as_tree(object_of(nearly));
  std::vector<std::string> tails;
  const std::string run(100, 'r');
  const std::string last = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = 0; i < 300; ++i) tails.push_back(run + last[(i * 37) % last.size()]);
  expect_ordered_as_tree(object_of(tails));
}

// The objects of a value out of order and the members they hold in the text (repeats included),
// found by comparing each key with the one before it as decoded text; with `top`, the value itself
// counts as one whenever it is an object.
void count_out_of_order(const RawValue& v, size_t& objects, size_t& members, bool top = false) {
  if (v.is_array()) json::for_each_element(v, [&](const RawValue& e) { count_out_of_order(e, objects, members); });
  if (!v.is_object()) return;
  std::vector<std::string> keys;
  json::for_each_member(v, [&](std::string_view key, const RawValue& value) {
    keys.emplace_back(key);
    count_out_of_order(value, objects, members);
  });
  bool out_of_order = top;
  for (size_t i = 1; i < keys.size(); ++i) out_of_order |= keys[i - 1] >= keys[i];
  if (out_of_order) {
    ++objects;
    members += keys.size();
  }
}

// A key order is made once for a value out of order and holds 4 bytes a member of its objects
// out of order and 16 bytes such an object, the value itself counted as one when it is an object;
// a value in order, or not a container, takes none.
TEST(KeyOrder, HoldsItsObjectsOutOfOrderAndNothingElse) {
  KeyGen gen(7);
  const std::vector<std::string> stems = gen.stems();
  std::string nested = "[";
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> keys;
    for (size_t k = 0; k < 1 + gen.below(20); ++k) keys.push_back(gen.key(stems));
    nested += (i ? "," : "") + std::string("{\"b\":") + object_of(keys) + ",\"a\":[" + object_of({"a", "b"}) + "]}";
  }
  nested += "]";
  const struct {
    std::string text;
    bool made;
  } cases[] = {
      {nested, true},
      {object_of({"b", "a", "b"}), true},
      {R"({"a":{"d":1,"c":2},"b":[{"y":0,"x":1}],"c":3})", true},
      {R"({"a":{"c":1,"d":[{"e":{}}]},"b":[]})", false},
      {R"([1,"x",{"a":2}])", false},
      {R"("text")", false},
      {"3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 200));
    const RawValue raw = RawValue::from_text(c.text).value();
    const json::KeyOrder order(raw);
    ASSERT_EQ(order.made(), c.made);
    size_t objects = 0, members = 0;
    count_out_of_order(raw, objects, members, true);
    if (!c.made) {
      EXPECT_EQ(order.held_bytes(), 0u);
      continue;
    }
    EXPECT_GT(objects, 0u);
    // Beside the bytes for the members and objects, the order's own record, at most a few
    // hundred bytes.
    EXPECT_GE(order.held_bytes(), 4 * members + 16 * objects);
    EXPECT_LE(order.held_bytes(), 4 * members + 16 * objects + 512);
  }
}

// An order given with another value than its own is not used: each write orders that value
// itself, whatever the order holds (another text, a part of its own text, a copy of the text).
TEST(KeyOrder, GivenWithAnotherValueItIsNotUsed) {
  const RawValue a = RawValue::from_text(R"({"b":{"d":1,"c":2},"a":[{"z":0,"y":1}]})").value();
  const RawValue b = RawValue::from_text(R"({"y":[3,{"q":0,"p":1}],"x":{"n":2,"m":5}})").value();
  const RawValue copy_of_a = RawValue::from_text(a.text()).value();
  const RawValue part_of_a = *a.find("a");
  const json::KeyOrder order(a);
  EXPECT_TRUE(order.of(a));
  for (const RawValue* v : {&b, &copy_of_a, &part_of_a}) {
    SCOPED_TRACE(v->text());
    EXPECT_FALSE(order.of(*v));
    const Value tree = v->to_value();
    for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
      std::string written;
      json::write(written, *v, style, json::kAllLevels, json::Numbers::AsTree, &order);
      EXPECT_EQ(written, style == json::Style::Compact ? json::to_compact(tree) : json::to_pretty(tree));
    }
    if (v->is_object()) EXPECT_TRUE(json::MemberIndex(*v, order) == json::MemberIndex(*v));
  }
}

// Objects of one to four members in every order of their keys, repeated and escaped keys among
// them, alone, nested in one another and side by side in arrays: the order made in one walk
// (each object's keys sorted as it closes, inside objects still open) writes every one as its
// tree does, and indexes the value as a member index of its own does. What the order learns
// of the pretty form is what the pretty text adds to the compact one, bytes and line breaks.
TEST(KeyOrder, SmallObjectsInEveryOrderNestedAndSideBySide) {
  const std::vector<std::vector<std::string>> key_sets = {
      {"a"}, {"a", "b"}, {"a", "b", "c"}, {"a", "b", "c", "d"},
      {"k", "k"}, {"k", "j", "k"}, {"\\u0062", "a", "b"}, {"x", "\\u0078", "w", "x"},
  };
  std::vector<std::string> objects;  // every order of every set
  for (std::vector<std::string> keys : key_sets) {
    std::sort(keys.begin(), keys.end());
    do objects.push_back(object_of(keys));
    while (std::next_permutation(keys.begin(), keys.end()));
  }
  std::vector<std::string> texts = objects;
  // Each object with another nested in its last member, three deep, and in arrays.
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string& outer = objects[i];
    const std::string& inner = objects[(i * 7 + 3) % objects.size()];
    const std::string& innermost = objects[(i * 13 + 5) % objects.size()];
    const std::string nested_inner = inner.substr(0, inner.size() - 1) + ",\"n\":" + innermost + "}";
    texts.push_back("{\"m\":" + nested_inner + ",\"q\":[" + inner + "," + innermost + ",[]],\"e\":{}," +
                    outer.substr(1));
    texts.push_back("[" + outer + "," + nested_inner + ",[" + innermost + "]]");
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const RawValue raw = RawValue::from_text(text).value();
    const Value tree = raw.to_value();
    const json::KeyOrder order(raw);
    for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
      std::string written;
      json::write(written, raw, style, json::kAllLevels, json::Numbers::AsTree, &order);
      ASSERT_EQ(written, style == json::Style::Compact ? json::to_compact(tree) : json::to_pretty(tree));
    }
    if (raw.is_object()) {
      ASSERT_TRUE(json::MemberIndex(raw, order) == json::MemberIndex(raw));
    }
    if (!order.made()) continue;
    const std::string pretty = json::to_pretty(tree), compact = json::to_compact(tree);
    EXPECT_EQ(order.pretty_adds().bytes, pretty.size() - compact.size());
    EXPECT_EQ(order.pretty_adds().breaks, static_cast<size_t>(std::count(pretty.begin(), pretty.end(), '\n')));
  }
}

// What a key order learns of the pretty form, on values deep and wide with repeated keys: the
// bytes the pretty text adds to the compact one, and its line breaks; nothing when none is made.
TEST(KeyOrder, LearnsWhatThePrettyFormAdds) {
  std::string chain;
  for (int d = 0; d < 40; ++d) chain += "{\"z\":" + std::to_string(d) + ",\"z\":[1,{}],\"n\":";
  chain += "[]";
  for (int d = 0; d < 40; ++d) chain += ",\"a\":true}";
  KeyGen gen(11);
  const std::vector<std::string> stems = gen.stems();
  std::vector<std::string> keys;
  for (int k = 0; k < 300; ++k) keys.push_back(gen.key(stems));
  for (const std::string& text : {chain, "[" + chain + "," + chain + "]", object_of(keys), "[" + object_of(keys) + "]",
                                  std::string(R"({"a":[1,2],"b":{}})")}) {
    SCOPED_TRACE(text.substr(0, 200));
    const RawValue raw = RawValue::from_text(text).value();
    const Value tree = raw.to_value();
    const json::KeyOrder order(raw);
    const json::PrettyAdds adds = order.pretty_adds();
    if (!order.made()) {
      EXPECT_EQ(adds.bytes, 0u);
      EXPECT_EQ(adds.breaks, 0u);
      continue;
    }
    const std::string pretty = json::to_pretty(tree), compact = json::to_compact(tree);
    EXPECT_EQ(adds.bytes, pretty.size() - compact.size());
    EXPECT_EQ(adds.breaks, static_cast<size_t>(std::count(pretty.begin(), pretty.end(), '\n')));
  }
}

// The values a repeated key drops are never written, and so add nothing to the pretty form:
// containers in them (nested, empty, deep, themselves holding repeated keys, in objects sorted by
// their keys' chunks) do not count, whichever of the key's values is kept.
TEST(KeyOrder, WhatTheValuesARepeatedKeyDropsAddsNothing) {
  std::string deep;
  for (int d = 0; d < 60; ++d) deep += "[{\"q\":";
  deep += "0";
  for (int d = 0; d < 60; ++d) deep += "}]";
  // Each level's dropped value holds the next level, whose own dropped value holds the next.
  std::string dropped_chain = "0";
  for (int d = 0; d < 30; ++d) dropped_chain = "{\"k\":{\"x\":" + dropped_chain + ",\"y\":[1,2]},\"k\":[" + std::to_string(d) + "]}";
  // Many members, some of them repeated with containers, out of order.
  std::string many = "{";
  for (int i = 0; i < 200; ++i) {
    const std::string key = "\"m" + std::to_string((i * 37) % 120) + "\":";
    many += (i ? "," : "") + key + (i % 3 == 0 ? "{\"a\":[" + std::to_string(i) + ",[]]}" : i % 3 == 1 ? "[]" : "[[1],{}]");
  }
  many += "}";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"an array dropped for a number", R"({"a":[1,2,3],"a":1})"},
      {"an object dropped for an empty array", R"({"a":{"x":[1,{"y":2}]},"b":0,"a":[]})"},
      {"empty containers dropped", R"({"a":{},"a":[],"b":{},"b":{"c":1}})"},
      {"three values, the last kept", R"({"a":[1],"a":{"b":1,"c":[2]},"a":[2,3]})"},
      {"an escaped repeat", R"({"\u0061":[1,[2,[3]]],"a":5,"b":{"\u0063":{},"c":[]}})"},
      {"a deep value dropped", "{\"k\":" + deep + ",\"k\":0}"},
      {"a deep value kept over a deep one dropped", "{\"k\":" + deep + ",\"j\":1,\"k\":" + deep + "}"},
      {"dropped values holding repeats", R"({"a":{"b":[1],"b":2,"c":{"d":[1],"d":{}}},"a":{"b":[1,2],"b":3}})"},
      {"a chain of drops", dropped_chain},
      {"repeats in objects of an array", R"([{"a":[1,2],"a":3},{"a":{"q":1},"a":{"r":[]}},[{"z":{},"z":[[]]}]])"},
      {"many members", many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RawValue raw = RawValue::from_text(c.text).value();
    const Value tree = raw.to_value();
    const json::KeyOrder order(raw);
    ASSERT_TRUE(order.made());
    ASSERT_TRUE(order.of(raw));
    const std::string pretty = json::to_pretty(tree), compact = json::to_compact(tree);
    std::string written;
    json::write(written, raw, json::Style::Pretty, json::kAllLevels, json::Numbers::AsTree, &order);
    ASSERT_EQ(written, pretty);
    EXPECT_EQ(order.pretty_adds().bytes, pretty.size() - compact.size());
    EXPECT_EQ(order.pretty_adds().breaks, static_cast<size_t>(std::count(pretty.begin(), pretty.end(), '\n')));
  }
}

}  // namespace
