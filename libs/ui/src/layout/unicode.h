#pragma once
// The character classes the UI asks about. One Unicode service for the whole program: the
// cells a character takes in the code font are the graphics library's own rule, so what layout
// measures and what the renderer draws cannot disagree.
//
//   char_cells(c)      cells of a character in font 0: 1 below U+00A0, 2 for East Asian wide
//                      and fullwidth, 1 otherwise (zero-width characters count 1)
//   is_white_space(c)  the Unicode White_Space characters
//   char_class(c)      WhiteSpace, Word (alphabetic, numbers Nd/Nl/No, '_') or Other: the
//                      classes word moves and word deletion stop between

#include <cstdint>

#include "base/text.h"
#include "gfx/font.h"

namespace ui::layout {

inline std::uint32_t char_cells(char32_t c) { return gfx::font::cell_width(c); }

using base::is_white_space;

enum class CharClass : std::uint8_t { WhiteSpace, Word, Other };

// Code points beyond U+10FFFF and lone surrogates are Other.
CharClass char_class(char32_t c);

}  // namespace ui::layout
