#pragma once
// The text caches: measurement results kept per thread, keyed by a 64-bit hash of what was
// measured (the text itself is not stored, so two inputs with one key share an entry).
//
//   TextCache<V>         one cache; get_or_compute is its only operation
//   TextCaches           the five caches of one thread
//   text_caches()        this thread's caches (created empty on first use, live with the thread)
//   reset_text_caches_for_test()  empties this thread's caches and their use counters
//   text_key, chars_key, advance_key   the keys (SipHash-1-3 with a zero key, as element ids)
//
// Eviction is the only way a cache shrinks: a miss that finds more than 4095 entries first drops
// every entry not used in the last 2048 lookups, so a cache holds at most 4096 entries and an
// eviction is followed by at least 2047 misses before the next one. List values are shared, so a
// list handed out stays valid after its entry is evicted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/fatal.h"
#include "layout/line_break.h"
#include "ui/layout/text.h"

namespace ui::layout {

inline constexpr std::size_t kTextCacheEvictAbove = 4095;
inline constexpr std::uint64_t kTextCacheKeepRecent = 2048;

template <class V>
class TextCache {
 public:
  // The cache is held for the whole call, computation included: a computation may use the other
  // caches, never its own (that would be a broken invariant of this module, and stops).
  template <class Compute>
  V get_or_compute(std::uint64_t key, Compute&& compute) {
    if (busy_) base::fatal("text cache used inside its own computation");
    ++uses_;
    if (auto it = entries_.find(key); it != entries_.end()) {
      it->second.last_use = uses_;
      return it->second.value;
    }
    if (entries_.size() > kTextCacheEvictAbove) evict();
    busy_ = true;
    struct Release {
      bool& flag;
      ~Release() { flag = false; }
    } release{busy_};
    V value = std::forward<Compute>(compute)();
    entries_.insert_or_assign(key, Entry{uses_, value});
    return value;
  }

  std::size_t size() const { return entries_.size(); }
  std::uint64_t uses() const { return uses_; }
  bool contains(std::uint64_t key) const { return entries_.contains(key); }

 private:
  struct Entry {
    std::uint64_t last_use;
    V value;
  };
  // Keys are hashes already; the map need not hash them again.
  struct KeyHash {
    std::size_t operator()(std::uint64_t k) const noexcept { return static_cast<std::size_t>(k); }
  };

  void evict() {
    if (uses_ < kTextCacheKeepRecent) return;
    const std::uint64_t oldest_kept = uses_ - kTextCacheKeepRecent;
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.last_use < oldest_kept; });
  }

  std::unordered_map<std::uint64_t, Entry, KeyHash> entries_;
  std::uint64_t uses_ = 0;
  bool busy_ = false;
};

struct TextCaches {
  TextCache<float> widths;        // text_key(text, 0, font)
  TextCache<float> advances;      // advance_key(c, font)
  TextCache<CharStops> stops;     // text_key(text, 0, font)
  TextCache<WrappedLines> lines;  // text_key(text, width, font)
  TextCache<LineRanges> ranges;   // chars_key(chars, width, font)
};

TextCaches& text_caches();
void reset_text_caches_for_test();

// The text's bytes, 0xFF, the width's IEEE bits (4 bytes LE), the font (2 bytes LE).
std::uint64_t text_key(std::string_view text, float width, FontId font);
// The count (8 bytes LE), each code point (4 bytes LE), then width and font as above.
std::uint64_t chars_key(std::span<const char32_t> chars, float width, FontId font);
// The code point (4 bytes LE), then the font (2 bytes LE).
std::uint64_t advance_key(char32_t c, FontId font);

}  // namespace ui::layout
