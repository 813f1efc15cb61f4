// Any bytes, split at the first zero byte into a pattern and a candidate: nothing crashes, every
// text is a subsequence of itself, an empty pattern scores 0, and a query is 0 word edits from
// itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzzy/fuzzy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string_view pattern = all.substr(0, cut);
  const std::string_view candidate = cut == std::string_view::npos ? std::string_view{} : all.substr(cut + 1);

  (void)fuzzy::is_subsequence(pattern, candidate);
  if (!fuzzy::is_subsequence(candidate, candidate) || !fuzzy::is_subsequence("", candidate)) std::abort();
  (void)fuzzy::score(candidate, pattern);
  if (fuzzy::score(candidate, "") != 0) std::abort();

  const std::string_view both[] = {candidate, pattern};
  const auto best = fuzzy::edit_distance(pattern, both);
  if (!best || best->distance != 0) std::abort();
  return 0;
}
