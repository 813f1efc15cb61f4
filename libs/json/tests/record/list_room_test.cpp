// Every list read from a text holds exactly the room of its elements (capacity == size), at any
// depth and any length (lengths around where the reading's chunks fill and change size), and a
// list that fails part-way leaves nothing behind: no element, no room.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/envelopes.h"
#include "json/raw.h"
#include "json/write.h"

namespace {

struct Leaf {
  std::string name;
  std::optional<int64_t> n;
  friend bool operator==(const Leaf&, const Leaf&) = default;
};

struct Row {
  std::string id;
  std::vector<int64_t> counts;
  std::vector<std::string> tags;
  std::vector<Leaf> leaves;
  std::vector<std::vector<double>> grid;
  json::Value any;
  std::vector<json::RawValue> raws;
};

}  // namespace

template <>
struct json::Record<Leaf> {
  static constexpr std::string_view name = "Leaf";
  static constexpr auto fields = std::tuple(json::required("name", &Leaf::name), json::optional("n", &Leaf::n));
};

template <>
struct json::Record<Row> {
  static constexpr std::string_view name = "Row";
  static constexpr auto fields = std::tuple(
      json::required("id", &Row::id), json::defaulted("counts", &Row::counts), json::defaulted("tags", &Row::tags),
      json::defaulted("leaves", &Row::leaves), json::defaulted("grid", &Row::grid), json::defaulted("any", &Row::any),
      json::defaulted("raws", &Row::raws));
};

namespace {

// ---- the room of every list in a value

void expect_exact(const json::Value& v);
void expect_exact(const Leaf&) {}
void expect_exact(const std::string&) {}
void expect_exact(int64_t) {}
void expect_exact(double) {}
void expect_exact(const json::RawValue&) {}
void expect_exact(const json::PathValueOption& p);
void expect_exact(const Row& r);

template <class T>
void expect_exact(const std::vector<T>& list) {
  ASSERT_EQ(list.capacity(), list.size());
  for (const T& e : list) expect_exact(e);
}

void expect_exact(const json::Value& v) {
  if (const json::Array* a = v.as_array()) expect_exact(*a);
  if (const json::Object* o = v.as_object()) {
    for (const auto& [key, e] : *o) expect_exact(e);
  }
}

void expect_exact(const json::PathValueOption& p) { expect_exact(p.values); }

void expect_exact(const Row& r) {
  expect_exact(r.counts);
  expect_exact(r.tags);
  expect_exact(r.leaves);
  expect_exact(r.grid);
  expect_exact(r.any);
  expect_exact(r.raws);
}

// ---- lists of a given length, and what they hold

// Lengths about where the first chunks of small and large elements fill, and past the size
// the chunks stop growing at.
const size_t kLengths[] = {0, 1, 2, 3, 7, 8, 9, 16, 17, 31, 32, 33, 64, 65, 97, 200, 511, 512, 513, 1500};

std::string list_text(size_t n, std::string (*element)(size_t)) {
  std::string out = "[";
  for (size_t i = 0; i < n; ++i) out += (i ? ", " : "") + element(i);
  return out + "]";
}

// Names longer than a string's inline room, so that an element left behind would leak.
std::string name_of(size_t i) { return "element number " + std::to_string(i) + " of the list"; }

std::string row_text(size_t i) {
  std::string counts = "[", leaves = "[", grid = "[";
  for (size_t k = 0; k < i % 40; ++k) counts += (k ? "," : "") + std::to_string(k * i);
  for (size_t k = 0; k < i % 11; ++k) leaves += std::string(k ? "," : "") + R"({"name":")" + name_of(k) + "\",\"n\":" + (k % 2 ? "null" : std::to_string(k)) + "}";
  for (size_t k = 0; k < i % 4; ++k) grid += std::string(k ? "," : "") + "[" + std::string(k ? "0.5" : "") + "]";
  return R"({"id":")" + name_of(i) + R"(","counts":)" + counts + R"(],"tags":["a",")" + name_of(i) + R"("],"leaves":)" + leaves +
         R"(],"grid":)" + grid + R"(],"any":[1,[2,[3]],{"k":[)" + std::to_string(i) + R"(]}],"raws":[1,{"a":2}]})";
}

void expect_row(const Row& r, size_t i) {
  EXPECT_EQ(r.id, name_of(i));
  ASSERT_EQ(r.counts.size(), i % 40);
  for (size_t k = 0; k < r.counts.size(); ++k) EXPECT_EQ(r.counts[k], static_cast<int64_t>(k * i));
  EXPECT_EQ(r.tags, (std::vector<std::string>{"a", name_of(i)}));
  ASSERT_EQ(r.leaves.size(), i % 11);
  for (size_t k = 0; k < r.leaves.size(); ++k) {
    EXPECT_EQ(r.leaves[k], (Leaf{name_of(k), k % 2 ? std::nullopt : std::optional<int64_t>(k)}));
  }
  ASSERT_EQ(r.grid.size(), i % 4);
  for (size_t k = 0; k < r.grid.size(); ++k) EXPECT_EQ(r.grid[k], k ? std::vector<double>{0.5} : std::vector<double>{});
  EXPECT_EQ(json::to_compact(r.any), R"([1,[2,[3]],{"k":[)" + std::to_string(i) + "]}]");
  ASSERT_EQ(r.raws.size(), 2u);
}

TEST(ListRoom, EveryListHoldsExactlyItsElements) {
  for (const size_t n : kLengths) {
    SCOPED_TRACE(n);
    const auto ints = json::from_text<std::vector<int64_t>>(list_text(n, [](size_t i) { return std::to_string(i * 3); }));
    ASSERT_TRUE(ints.ok()) << ints.error();
    expect_exact(*ints);
    ASSERT_EQ(ints->size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ((*ints)[i], static_cast<int64_t>(i * 3));

    const auto names = json::from_text<std::vector<std::string>>(list_text(n, [](size_t i) { return "\"" + name_of(i) + "\""; }));
    ASSERT_TRUE(names.ok()) << names.error();
    expect_exact(*names);
    ASSERT_EQ(names->size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ((*names)[i], name_of(i));

    const auto values = json::from_text<std::vector<json::Value>>(list_text(n, [](size_t i) { return "[" + std::to_string(i) + ",[],{\"a\":[null]}]"; }));
    ASSERT_TRUE(values.ok()) << values.error();
    expect_exact(*values);
    ASSERT_EQ(values->size(), n);

    const auto grids = json::from_text<std::vector<std::vector<double>>>(list_text(n, [](size_t i) { return list_text(i % 70, [](size_t k) { return std::to_string(k) + ".5"; }); }));
    ASSERT_TRUE(grids.ok()) << grids.error();
    expect_exact(*grids);
    ASSERT_EQ(grids->size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ((*grids)[i].size(), i % 70);

    const auto rows = json::from_text<json::DataTotal<Row>>(R"({"total":1,"data":)" + list_text(n, row_text) + "}");
    ASSERT_TRUE(rows.ok()) << rows.error();
    expect_exact(rows->data);
    ASSERT_EQ(rows->data.size(), n);
    for (size_t i = 0; i < n; ++i) expect_row(rows->data[i], i);
    if (HasFatalFailure()) return;

    const auto options = json::from_text<std::vector<json::PathValueOption>>(list_text(n, [](size_t i) { return "[\"p\"," + list_text(i % 20, [](size_t k) { return std::to_string(k); }) + "]"; }));
    ASSERT_TRUE(options.ok()) << options.error();
    expect_exact(*options);
    ASSERT_EQ(options->size(), n);
  }
}

// A list whose elements take more room than the reading's chunks is counted once they are full
// and read straight into its room: exact whatever the elements hold (strings with commas,
// brackets and escaped quotes, nested lists and objects), at and around the length where the
// chunks fill.
TEST(ListRoom, LongListsAreCountedExactly) {
  // The chunks fill at 16352 integers and at 3066 values.
  for (const size_t n : {16351u, 16352u, 16353u, 20000u}) {
    SCOPED_TRACE(n);
    const auto ints = json::from_text<std::vector<int64_t>>(list_text(n, [](size_t i) { return std::to_string(i); }));
    ASSERT_TRUE(ints.ok()) << ints.error();
    expect_exact(*ints);
    ASSERT_EQ(ints->size(), n);
    EXPECT_EQ(ints->back(), static_cast<int64_t>(n - 1));
  }
  for (const size_t n : {3065u, 3066u, 3067u, 5000u}) {
    SCOPED_TRACE(n);
    const auto values = json::from_text<std::vector<json::Value>>(list_text(n, [](size_t i) -> std::string {
      return i % 3 == 0 ? R"({"k,":[1,{"]":"}"}],"\"":[]})" : i % 3 == 1 ? R"("a,b]c}d[e{\"f\\")" : "[[],[1,2],{}]";
    }));
    ASSERT_TRUE(values.ok()) << values.error();
    expect_exact(*values);
    ASSERT_EQ(values->size(), n);
    EXPECT_EQ(*(*values)[1].as_string(), "a,b]c}d[e{\"f\\");
  }
}

// A list that fails at any element (its first, one where a chunk fills, its last, or inside a
// list nested in it) leaves the list read into empty, with no room: the elements read before
// are gone, and (under the leak checker) nothing they held is left behind.
TEST(ListRoom, AListThatFailsPartWayLeavesNothing) {
  struct Case {
    const char* name;
    size_t length;
    size_t bad;             // the element that fails
    std::string message;    // the error, without its position
  };
  const Case cases[] = {
      {"first element", 20, 0, "invalid type: string \"x\", expected i64"},
      {"where the first chunk fills", 600, 64, "invalid type: string \"x\", expected i64"},
      {"once the rest is counted", 20000, 9000, "invalid type: string \"x\", expected i64"},
      {"the first element counted", 20000, 16352, "invalid type: string \"x\", expected i64"},
      {"last element", 300, 299, "invalid type: string \"x\", expected i64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "[";
    for (size_t i = 0; i < c.length; ++i) text += (i ? "," : "") + (i == c.bad ? std::string("\"x\"") : std::to_string(i));
    text += "]";
    json::Reader r(text);
    std::vector<int64_t> out = {7, 8, 9};
    EXPECT_FALSE(json::Decode<std::vector<int64_t>>::read(r, out));
    EXPECT_EQ(r.message(), c.message);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), 0u);
  }

  // Rows holding strings, lists and trees, failing in a row's own list: the whole list goes.
  for (const size_t bad : {0u, 1u, 9u, 200u}) {
    SCOPED_TRACE(bad);
    std::string text = "[";
    for (size_t i = 0; i < 201; ++i) {
      std::string row = row_text(i);
      if (i == bad) row.replace(row.find("\"counts\":["), 10, "\"counts\":[true,");
      text += (i ? "," : "") + row;
    }
    text += "]";
    json::Reader r(text);
    std::vector<Row> out(3);
    EXPECT_FALSE(json::Decode<std::vector<Row>>::read(r, out));
    EXPECT_EQ(r.message(), "invalid type: boolean `true`, expected i64");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), 0u);
    EXPECT_EQ(json::from_text<json::DataTotal<Row>>(R"({"total":0,"data":)" + text + "}").error().rfind("invalid type: boolean `true`", 0), 0u);
  }

  // A list cut off, or whose commas are wrong, short or counted: the same.
  std::string long_list = "[";
  for (int i = 0; i < 20000; ++i) long_list += std::to_string(i) + ",";
  for (const std::string& text : {std::string("[1,2,3"), std::string("[1,2,,3]"), std::string("[1,2,]"), std::string("[1 2]"),
                                 long_list, long_list + "]", long_list + ",1]", long_list + "1 2]", long_list + "\"]"}) {
    json::Reader r(text);
    std::vector<int64_t> out = {7};
    EXPECT_FALSE(json::Decode<std::vector<int64_t>>::read(r, out)) << text.substr(text.size() - 10);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), 0u);
  }

  // A value that is not a list at all was never read: what the list held stays.
  json::Reader r("{\"a\":1}");
  std::vector<int64_t> out = {7};
  EXPECT_FALSE(json::Decode<std::vector<int64_t>>::read(r, out));
  EXPECT_EQ(out, std::vector<int64_t>{7});
}

// Read from the middle of a text, a list takes only its own elements and leaves the reader
// just past it.
TEST(ListRoom, AListInsideATextEndsAtItsBracket) {
  json::Reader r(R"({"a":[1,2,3],"b":[4]})");
  bool first = true, has = false;
  std::string_view key;
  ASSERT_TRUE(r.enter_object("a map") && r.next_key(first, has, key) && r.colon());
  std::vector<int64_t> read;
  ASSERT_TRUE(json::Decode<std::vector<int64_t>>::read(r, read));
  EXPECT_EQ(read, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(read.capacity(), 3u);
  ASSERT_TRUE(r.next_key(first, has, key) && has);
  EXPECT_EQ(key, "b");
}

}  // namespace
