/*
 * Checks the keyed text cache at three levels. The key functions are held to fixed hash values, a
 * bare TextCache is driven with plain integer keys to pin its hit, eviction and lifetime rules,
 * and the layout calls (measure_width, char_stops, wrap_to_width) are checked for what they leave
 * in the calling thread's caches. The eviction tests depend on counting lookups exactly, so an
 * extra lookup added in the middle shifts the boundaries they assert. The thread-cache tests need
 * the reset in their fixture, because those caches outlive a single test.
 */
#include "layout/text_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/font.h"
#include "layout/line_break.h"
#include "ui/layout/text.h"

namespace {

using ui::layout::TextCache;

// Reference values from an independent SipHash-1-3 over the documented byte layouts.
TEST(TextKeys, KnownAnswers) {
  using ui::layout::advance_key;
  using ui::layout::chars_key;
  using ui::layout::text_key;
  // A change to the order, width or encoding of the hashed bytes breaks these values even when
  // keys still tell texts apart. The empty inputs cover the case where the key rests on the width
  // and font alone.
  EXPECT_EQ(text_key("hello", 0.0f, 0), 0xcb2902fa2c811639ULL);
  EXPECT_EQ(text_key("hello", 7.5f, 3), 0x9139fc4e23f17bfaULL);
  EXPECT_EQ(text_key("", -0.0f, 1), 0x4fa5e37d887ba654ULL);
  const std::u32string hi = U"hi";
  EXPECT_EQ(chars_key(hi, 7.0f, 0), 0x1b613741d3c1b35dULL);
  EXPECT_EQ(chars_key({}, 1.0f, 2), 0x534bdef61a42275bULL);
  EXPECT_EQ(advance_key(U'A', 1), 0x8b724fa17ed2c381ULL);
  EXPECT_EQ(advance_key(0x4E00, 0), 0x5f130ba67bf3b3a1ULL);
}

TEST(TextKeys, WidthAndFontArePartOfTheKey) {
  using ui::layout::text_key;
  EXPECT_NE(text_key("hello", 0.0f, 0), text_key("hello", 7.0f, 0));
  EXPECT_NE(text_key("hello", 0.0f, 0), text_key("hello", -0.0f, 0));  // bit patterns differ
  EXPECT_NE(text_key("hello", 0.0f, 0), text_key("hello", 0.0f, 1));
}

// Fills a cache with keys 0..count-1, one miss each; returns how often compute ran.
int fill(TextCache<float>& cache, std::uint64_t count) {
  // Each key is new to a fresh cache, so the count comes back equal to `count` and lookup number k
  // + 1 belongs to key k. The eviction tests rely on that numbering.
  int computed = 0;
  for (std::uint64_t k = 0; k < count; ++k)
    cache.get_or_compute(k, [&] { ++computed; return static_cast<float>(k); });
  return computed;
}

TEST(TextCache, HitReturnsTheStoredValueWithoutComputing) {
  TextCache<float> cache;
  EXPECT_EQ(cache.get_or_compute(7, [] { return 1.5f; }), 1.5f);
  // The explicit return type is needed because the lambda returns the int 0 where the cache stores
  // floats. If it did run, ADD_FAILURE would mark the test failed without aborting it.
  EXPECT_EQ(cache.get_or_compute(7, []() -> float { ADD_FAILURE() << "computed on a hit"; return 0; }),
            1.5f);
  EXPECT_EQ(cache.uses(), 2u);  // hits and misses both count
}

TEST(TextCache, FullCacheKeepsOnlyTheLast2048LookupsOnTheNextMiss) {
  TextCache<float> cache;
  fill(cache, 4096);  // key k used at lookup k + 1
  ASSERT_EQ(cache.size(), 4096u);
  // A hit never evicts, and refreshes: keys 0..9 are now among the most recent lookups.
  for (std::uint64_t k = 0; k < 10; ++k) cache.get_or_compute(k, [] { return -1.0f; });
  EXPECT_EQ(cache.size(), 4096u);
  EXPECT_EQ(cache.uses(), 4106u);

  // The cutoff is 4107 - 2048 = 2059. Keys 2058 to 4095 (2038 of them) and the refreshed keys 0 to
  // 9 pass it, which makes 2048 survivors, and the new entry brings the size to 2049.
  cache.get_or_compute(5000, [] { return 2.0f; });  // lookup 4107: keeps last uses >= 2059
  EXPECT_EQ(cache.size(), 2049u);
  for (std::uint64_t k = 0; k < 10; ++k) EXPECT_TRUE(cache.contains(k)) << k;
  EXPECT_FALSE(cache.contains(10));
  EXPECT_FALSE(cache.contains(2057));  // used at lookup 2058
  EXPECT_TRUE(cache.contains(2058));   // used at lookup 2059
  EXPECT_TRUE(cache.contains(4095));
  EXPECT_TRUE(cache.contains(5000));
}

TEST(TextCache, GrowsTo4096BeforeEvicting) {
  TextCache<float> cache;
  fill(cache, 4095);
  cache.get_or_compute(9999, [] { return 0.0f; });  // 4095 entries: not more than 4095
  EXPECT_EQ(cache.size(), 4096u);
  // After an eviction at least 2047 further misses pass before the next one.
  cache.get_or_compute(10000, [] { return 0.0f; });
  // This was lookup 4097, so the cutoff is 2049: keys 2048 to 4094 and 9999 stay, and 10000 joins
  // them. Adding 2047 to those 2049 entries gives 4096, with the last miss still finding 4095
  // entries and so evicting nothing.
  const std::size_t after = cache.size();
  EXPECT_LE(after, 2049u);
  for (std::uint64_t k = 20000; k < 20000 + 2047; ++k) cache.get_or_compute(k, [] { return 0.0f; });
  EXPECT_EQ(cache.size(), after + 2047);
}

TEST(TextCache, ListHandedOutOutlivesItsEviction) {
  TextCache<std::shared_ptr<const std::vector<std::string>>> cache;
  // `auto` makes `held` a shared pointer of its own, so the list lives on when the cache drops its
  // entry. Key 1 is used at lookup 1 and goes at the first eviction.
  auto held = cache.get_or_compute(1, [] {
    return std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"kept", "alive"});
  });
  for (std::uint64_t k = 2; k < 2 + 4096 + 2048; ++k)
    cache.get_or_compute(k, [] { return std::make_shared<const std::vector<std::string>>(); });
  EXPECT_FALSE(cache.contains(1));
  ASSERT_EQ(held->size(), 2u);
  EXPECT_EQ((*held)[1], "alive");
}

TEST(TextCacheDeathTest, ComputationUsingItsOwnCacheStops) {
  TextCache<float> cache;
  // The inner call uses a different key, so it is the nesting itself that must stop the process,
  // not a repeated key. EXPECT_DEATH runs the statement in a child process and matches the text
  // against its stderr.
  EXPECT_DEATH(cache.get_or_compute(1, [&] { return cache.get_or_compute(2, [] { return 0.0f; }); }),
               "text cache used inside its own computation");
}

class ThreadCaches : public ::testing::Test {
 protected:
  // Tests run on one thread and would otherwise inherit each other's entries, which would upset
  // the exact sizes checked below.
  void SetUp() override { ui::layout::reset_text_caches_for_test(); }
};

TEST_F(ThreadCaches, WidthAndStopsCachesShareKeysWithoutInterfering) {
  const std::optional<gfx::FontId> font = gfx::font::primary_font();
  ASSERT_TRUE(font.has_value());
  auto& caches = ui::layout::text_caches();
  // Unwrapped text is keyed with width 0, and the same key then finds a float in one cache and a
  // list of stops in the other.
  const std::uint64_t key = ui::layout::text_key("stops", 0.0f, *font);
  const float width = ui::layout::measure_width("stops", *font);
  const ui::layout::CharStops stops = ui::layout::char_stops("stops", *font);
  EXPECT_TRUE(caches.widths.contains(key));
  EXPECT_TRUE(caches.stops.contains(key));
  ASSERT_EQ(stops->size(), 5u);
  EXPECT_EQ(stops->back().right, width);
  EXPECT_EQ(ui::layout::measure_width("stops", *font), width);
}

TEST_F(ThreadCaches, WrappedTextIsKeyedWithItsWidth) {
  auto& caches = ui::layout::text_caches();
  ui::layout::wrap_to_width("hello world", 7.0f, 0);
  EXPECT_TRUE(caches.lines.contains(ui::layout::text_key("hello world", 7.0f, 0)));
  EXPECT_FALSE(caches.lines.contains(ui::layout::text_key("hello world", 0.0f, 0)));
  ui::layout::wrap_to_width("hello world", 11.0f, 0);
  EXPECT_EQ(caches.lines.size(), 2u);
}

TEST_F(ThreadCaches, WrappedLinesSurviveEvictionFromTheThreadCache) {
  const ui::layout::WrappedLines held = ui::layout::wrap_to_width("first second third", 6.0f, 0);
  // 6144 distinct texts are more than the 4096 entries a cache holds, so at least one eviction
  // happens after the held text was last looked up.
  for (int k = 0; k < 4096 + 2048; ++k)
    ui::layout::wrap_to_width("filler " + std::to_string(k), 6.0f, 0);
  EXPECT_FALSE(ui::layout::text_caches().lines.contains(
      ui::layout::text_key("first second third", 6.0f, 0)));
  EXPECT_EQ(*held, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ThreadCaches, EachThreadHasItsOwn) {
  ui::layout::wrap_to_width("on the ui thread", 5.0f, 0);
  // The starting values are the opposite of what is expected, so the checks fail if the thread
  // never writes them. Joining before the reads makes the writes visible here.
  std::size_t other_before = 1, other_after = 0;
  std::thread([&] {
    other_before = ui::layout::text_caches().lines.size();
    ui::layout::wrap_to_width("elsewhere", 5.0f, 0);
    other_after = ui::layout::text_caches().lines.size();
  }).join();
  EXPECT_EQ(other_before, 0u);
  EXPECT_EQ(other_after, 1u);
  EXPECT_EQ(ui::layout::text_caches().lines.size(), 1u);
}

}  // namespace
