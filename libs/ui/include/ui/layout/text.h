#pragma once
// Measuring text in character cells. Font 0 is the monospace code font: every character takes a
// whole number of cells, counted directly. Other fonts are proportional: their advances come
// from the font service in fractional cells and every measurement goes through this thread's
// text caches.
//
//   font_with_bold, font_with_italic   the registered variant of a font, else the font
//   cell_width(text)                   sum of char_cells (font 0 width as an integer)
//   char_advance_cached(c, font)       one character's advance, cached
//   char_width(c, font)                char_cells for font 0, char_advance_cached otherwise
//   measure_width(text, font)          width of one line
//   char_stops(text, font)             per character: byte offset after it and its right edge
//   fit_prefix(text, width, font)      byte length of the longest prefix that fits the width
//   rows_per_line(scale)               cell rows one line of scaled text takes
//   measure_block(text, font, scale)   size of a block of lines split at line feeds
//
// Texts are UTF-8; bytes that are not read as one U+FFFD character each (the lenient decoder of
// base/utf8.h), so no measurement fails. Byte offsets returned always fall on the boundaries of
// that reading. Widths compared with a limit allow 0.001 cell in proportional fonts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/geom.h"
#include "ui/layout/geometry.h"

namespace ui::layout {

using gfx::FontId;

// Bold first, then italic: font_with_italic(font_with_bold(f, b), i).
FontId font_with_bold(FontId font, bool bold);
FontId font_with_italic(FontId font, bool italic);

std::uint64_t cell_width(std::string_view text);
float char_advance_cached(char32_t c, FontId font);
float char_width(char32_t c, FontId font);

// Font 0: cell_width as a float (0 for the empty text). Other fonts: the font service's sum of
// advances, -0.0 for the empty text.
float measure_width(std::string_view text, FontId font);

struct CharStop {
  std::uint32_t end = 0;  // byte offset just after the character
  float right = 0.0f;     // sum of the advances up to and including it
  friend bool operator==(const CharStop&, const CharStop&) = default;
};
// Shared with the cache: stays valid after the cache has dropped its entry.
using CharStops = std::shared_ptr<const std::vector<CharStop>>;

// Texts of 4 GiB or more do not fit 32-bit offsets; they get an empty list (fit_prefix measures
// them without stops).
CharStops char_stops(std::string_view text, FontId font);

// Font 0: the limit is the width rounded down to whole cells (NaN and negative give 0). Other
// fonts: characters fit while their right edge is <= width + 0.001.
std::size_t fit_prefix(std::string_view text, float width, FontId font);

// ceil(scale) above 1, else 1 (NaN gives 1).
float rows_per_line(float scale);

// Lines split at every U+000A only (an empty text is one line; a final line feed adds an empty
// line). Width: the widest line times scale; height: lines times rows_per_line(scale).
Size measure_block(std::string_view text, FontId font, float scale);

}  // namespace ui::layout
