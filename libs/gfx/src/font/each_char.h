#pragma once
// Walks UTF-8 text one scalar at a time the way every text drawer reads it: a bad byte is one
// U+FFFD and the walk always moves on.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/utf8.h"

namespace gfx::font {

template <class Fn>
void for_each_char(std::string_view text, Fn&& fn) {
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {  // ASCII: one byte, itself
      fn(static_cast<char32_t>(byte));
      ++pos;
      continue;
    }
    const base::Utf8Step st = base::utf8_next(text, pos);
    fn(st.scalar);
    pos += std::max<size_t>(st.length, 1);
  }
}

}  // namespace gfx::font
