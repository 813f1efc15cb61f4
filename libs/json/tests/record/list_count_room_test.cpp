// A list whose text claims more elements than it can hold (a flood of commas, numbers where
// records belong) asks for no larger block while it is read than a list of its length that
// reads, and is refused with the error of its first bad element. The largest block is watched
// with AddressSanitizer's allocation hooks; without AddressSanitizer only the errors are checked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decode.h"
#include "json/record.h"
#include "json/value.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JSON_TEST_WATCHES_BLOCKS 1
#endif
#endif
#if !defined(JSON_TEST_WATCHES_BLOCKS) && defined(__SANITIZE_ADDRESS__)
#define JSON_TEST_WATCHES_BLOCKS 1
#endif
#ifdef JSON_TEST_WATCHES_BLOCKS
#include <sanitizer/allocator_interface.h>
#endif

namespace {

struct Quote {
  std::string symbol;
  std::optional<int64_t> price;
};

}  // namespace

template <>
struct json::Record<Quote> {
  static constexpr std::string_view name = "Quote";
  static constexpr auto fields = std::tuple(json::required("symbol", &Quote::symbol), json::optional("price", &Quote::price));
};

namespace {

// The largest block allocated while it watches (by any thread).
#ifdef JSON_TEST_WATCHES_BLOCKS
constexpr bool kWatches = true;
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};
void on_malloc(const volatile void*, std::size_t size) {
  if (!g_watching.load(std::memory_order_relaxed)) return;
  std::size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
void on_free(const volatile void*) {}
class LargestBlock {
 public:
  LargestBlock() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    EXPECT_TRUE(installed);
    g_largest = 0;
    g_watching = true;
  }
  ~LargestBlock() { g_watching = false; }
  std::size_t bytes() const { return g_largest.load(); }
};
#else
constexpr bool kWatches = false;
class LargestBlock {
 public:
  std::size_t bytes() const { return 0; }
};
#endif

struct Read {
  bool ok = false;
  std::string error;
  std::size_t largest = 0;  // bytes of the largest block allocated while reading
};

template <class T>
Read read_list(const std::string& text) {
  Read out;
  LargestBlock watch;
  auto list = json::from_text<std::vector<T>>(text);
  out.largest = watch.bytes();
  out.ok = list.ok();
  if (!list) out.error = list.error();
  return out;
}

// `count` copies of `element`, each followed by a comma.
std::string repeat(const std::string& element, std::size_t count) {
  std::string out;
  out.reserve((element.size() + 1) * count);
  for (std::size_t i = 0; i < count; ++i) out.append(element).push_back(',');
  return out;
}

// A list that reads, of about `bytes` bytes: the element repeated, closed by the last one.
std::string reading_list(const std::string& element, std::size_t bytes) {
  std::string out = "[" + repeat(element, (bytes - 2) / (element.size() + 1));
  out += element + "]";
  return out;
}

constexpr std::size_t kBytes = 2 << 20;

struct Case {
  const char* name;
  std::string text;  // a malformed list of about kBytes
  std::string element;  // the smallest element that reads, for a list of its length that reads
  Read (*read)(const std::string&);
  std::string error;
};

TEST(ListCountRoom, AMalformedListAsksForNoMoreThanAListOfItsLengthThatReads) {
  // Enough good elements first that the reading's chunks fill and the rest is counted.
  const std::string strings = "[" + repeat(R"("")", 3000);
  const std::string values = "[" + repeat("0", 20000);
  const std::string quotes = "[" + repeat(R"(["",1])", 3000);
  const std::string failing_last = "[" + repeat(R"(["",1])", kBytes / 7) + R"({"price":1}])";
  const Case cases[] = {
      {"strings before a flood of commas", strings + std::string(kBytes, ',') + "]", R"("")", read_list<std::string>,
       "expected value at line 1 column 9002"},
      {"values before a flood of commas", values + std::string(kBytes, ',') + "0]", "0", read_list<json::Value>,
       "expected value at line 1 column 40002"},
      {"records then numbers where records belong", quotes + repeat("0", kBytes / 2) + "0]", R"(["",1])",
       read_list<Quote>, "invalid type: integer `0`, expected struct Quote at line 1 column 21002"},
      {"records whose last element fails", failing_last, R"(["",1])", read_list<Quote>,
       "missing field `symbol` at line 1 column " + std::to_string(failing_last.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read bad = c.read(c.text);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, c.error);
    const Read good = c.read(reading_list(c.element, c.text.size()));
    ASSERT_TRUE(good.ok) << good.error;
    if (!kWatches) continue;
    // A list that reads is given exactly its room: the other is given no more.
    EXPECT_GT(good.largest, c.text.size());
    EXPECT_LE(bad.largest, good.largest) << "a block of " << bad.largest << " bytes for " << c.text.size()
                                         << " bytes of text";
  }
}

// The fewest bytes of text each kind takes, which bounds the count.
TEST(ListCountRoom, EachKindTakesAtLeastItsSmallestText) {
  static_assert(json::min_text<json::Decode<std::string>>() == 2);
  static_assert(json::min_text<json::Decode<int64_t>>() == 1);
  static_assert(json::min_text<json::Decode<bool>>() == 4);
  static_assert(json::min_text<json::Decode<std::optional<std::string>>>() == 2);
  static_assert(json::min_text<json::Decode<std::optional<bool>>>() == 4);
  static_assert(json::min_text<json::Decode<std::vector<Quote>>>() == 2);
  // {"symbol":""} is 13 bytes, ["",0] 6: the array form must hold the optional price too.
  static_assert(json::min_text<json::Decode<Quote>>() == 6);
  for (const char* smallest : {R"(["",0])", R"({"symbol":""})"}) {
    EXPECT_TRUE(json::from_text<Quote>(smallest).ok()) << smallest;
  }
  EXPECT_FALSE(json::from_text<Quote>(R"([""])").ok());
}

}  // namespace
