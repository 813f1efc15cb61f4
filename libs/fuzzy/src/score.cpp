#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/lower.h"
#include "base/utf8.h"
#include "fuzzy/fuzzy.h"

namespace fuzzy {

std::optional<int32_t> score(std::string_view candidate, std::string_view pattern) {
  if (pattern.empty()) return 0;
  const std::string text = base::to_lower(candidate);
  const std::string pat = base::to_lower(pattern);

  // The sums wrap in unsigned 32 bits and are read back as two's complement, so a hit past
  // byte 10000 (or a pattern of millions of characters) gives a defined number.
  if (const size_t hit = std::string_view(text).find(pat); hit != std::string_view::npos)
    return static_cast<int32_t>(10000u - static_cast<uint32_t>(hit));

  uint32_t total = 0;
  size_t pos = 0;
  const std::string_view hay(text);
  for (size_t i = 0; i < pat.size();) {
    const size_t len = base::utf8_next(pat, i).length;
    const size_t found = hay.find(std::string_view(pat).substr(i, len), pos);
    if (found == std::string_view::npos) return std::nullopt;
    total += static_cast<uint32_t>(100 - std::min<size_t>(found - pos, 100));
    pos = found + len;
    i += len;
  }
  return static_cast<int32_t>(total);
}

}  // namespace fuzzy
