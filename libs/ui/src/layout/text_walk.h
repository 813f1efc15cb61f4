#pragma once
// Walking UTF-8 text the way every measurement here reads it: the lenient decoder of base/utf8.h,
// one U+FFFD per byte sequence that is not well formed, so offsets always land where a
// measurement would.
//
//   for_each_char(text, f)          f(c, start, end) per character, end = byte offset after it
//   for_each_piece(text, sep, f)    f(piece) for every piece between separator bytes (an empty
//                                   text is one empty piece; a final separator adds one)
//   cell_prefix(text, limit)        byte length of the longest prefix of at most limit cells
//   is_ascii(byte)                  a one-byte, one-cell character
//   AdvanceTable                    char_width of one font, the ASCII characters kept at hand

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/unicode.h"
#include "ui/layout/text.h"

namespace ui::layout {

template <class F>
void for_each_char(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, i);
    f(st.scalar, i, i + st.length);
    i += st.length;
  }
}

template <class F>
void for_each_piece(std::string_view text, char sep, F&& f) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      f(text.substr(start));
      return;
    }
    f(text.substr(start, at - start));
    start = at + 1;
  }
}

// One byte below 0x80 is one character of one cell: the common case skips the decoder.
inline bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

inline std::size_t cell_prefix(std::string_view text, std::uint64_t limit) {
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (is_ascii(text[i])) {
      cells += 1;
    } else {
      const base::Utf8Step st = base::utf8_next(text, i);
      cells += char_cells(st.scalar);
      length = st.length;
    }
    if (cells > limit) return i;
    i += length;
  }
  return text.size();
}

// char_width(c, font) for every character of a text, without a cache lookup per character:
// the ASCII advances are asked once (through the text caches, as char_width does) and kept
// here; other characters go to the font service, whose answer is the one the caches keep.
class AdvanceTable {
 public:
  explicit AdvanceTable(FontId font) : font_(font) {}

  float operator()(char32_t c) {
    if (font_ == 0) return static_cast<float>(char_cells(c));
    if (c >= kAscii) return gfx::font::char_advance(c, font_);
    if (!known_[c]) {
      ascii_[c] = char_advance_cached(c, font_);
      known_[c] = true;
    }
    return ascii_[c];
  }

 private:
  static constexpr char32_t kAscii = 0x80;
  FontId font_;
  std::array<float, kAscii> ascii_{};
  std::array<bool, kAscii> known_{};
};

}  // namespace ui::layout
