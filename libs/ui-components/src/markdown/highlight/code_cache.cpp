/*
 * Stores and looks up highlighted code by digest, with one mutex guarding the map in every member
 * function. Callers compute the key first, then pass it along with the same inputs to find and,
 * after a miss, to insert.
 */
#include "markdown/highlight/code_cache.h"

#include "ui/element/id.h"

namespace ui_components::markdown {

std::uint64_t code_key(std::string_view code, std::string_view label, bool light) {
  ui::element::IdHasher h;
  // The separator keeps "ab" + "c" and "a" + "bc" from feeding the same bytes.
  h.write_text(code);  // the bytes, then 0xFF
  h.write_text(label);
  const std::uint8_t flag = light ? 1 : 0;
  h.write(std::span<const std::uint8_t>(&flag, 1));
  return h.finish();
}

SharedCodeLines CodeCache::find(std::uint64_t key, std::string_view code, std::string_view label,
                                bool light) const {
  std::lock_guard lock(mutex_);
  const auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  const Entry& e = it->second;
  if (e.light != light || e.code != code || e.label != label) return nullptr;
  // The returned pointer shares ownership, so the lines outlive a later clear.
  return e.lines;
}

void CodeCache::insert(std::uint64_t key, std::string_view code, std::string_view label, bool light,
                       SharedCodeLines lines) {
  std::lock_guard lock(mutex_);
  if (map_.size() >= kMaxEntries) map_.clear();
  map_.insert_or_assign(key, Entry{std::string(code), std::string(label), light, std::move(lines)});
}

std::size_t CodeCache::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

CodeCache& highlight_cache() {
  static CodeCache cache;
  return cache;
}

}  // namespace ui_components::markdown
