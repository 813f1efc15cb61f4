#include "white_space.h"

#include <cstddef>

#include "base/text.h"
#include "base/utf8.h"

namespace command::detail {
namespace {

// Length in bytes of the White_Space character at text[i], or 0 when there is none there.
// Bytes that are not valid UTF-8 decode to U+FFFD, which is a word character.
std::size_t white_space_len(std::string_view text, std::size_t i) {
  const base::Utf8Step step = base::utf8_next(text, i);
  return step.valid && base::is_white_space(step.scalar) ? step.length : 0;
}

}  // namespace

std::optional<std::string_view> first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = white_space_len(text, i);
    if (n == 0) break;
    i += n;
  }
  if (i == text.size()) return std::nullopt;
  const std::size_t start = i;
  while (i < text.size() && white_space_len(text, i) == 0) i += base::utf8_next(text, i).length;
  return text.substr(start, i - start);
}

}  // namespace command::detail
