#pragma once
// The highlighted-code cache: results keyed by a 64-bit digest of (code, label, theme), with
// the key material kept in each entry and compared on a hit, so two inputs whose digests
// collide never receive each other's lines. Full at 128 entries: the next insert empties it
// first. Thread-safe; the lock is held only inside these calls, never while highlighting.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui_components/markdown.h"

namespace ui_components::markdown {

// SipHash-1-3 with a zero key over code, 0xFF, label, 0xFF, one byte 1 (light) or 0.
std::uint64_t code_key(std::string_view code, std::string_view label, bool light);

class CodeCache {
 public:
  static constexpr std::size_t kMaxEntries = 128;

  // The result stored under key for exactly this input; null otherwise.
  SharedCodeLines find(std::uint64_t key, std::string_view code, std::string_view label, bool light) const;
  // Stores the result under key, replacing what the key held; empties the cache first when it
  // holds kMaxEntries or more.
  void insert(std::uint64_t key, std::string_view code, std::string_view label, bool light, SharedCodeLines lines);
  std::size_t size() const;

 private:
  struct Entry {
    std::string code;
    std::string label;
    bool light = false;
    SharedCodeLines lines;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> map_;
};

// The process's cache, created on first use.
CodeCache& highlight_cache();

}  // namespace ui_components::markdown
