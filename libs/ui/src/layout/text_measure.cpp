// Widths of text in cells: counted directly for the code font, through this thread's caches
// for proportional fonts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/floats.h"
#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/text_cache.h"
#include "layout/text_walk.h"
#include "layout/unicode.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace {

// Builds the stop list behind char_stops: a running sum in text order, where each stop pairs the
// byte offset after a character with that character's right edge. For "ab" with advances 0.5 and
// 0.6 it holds {1, 0.5} and {2, 1.1}.
CharStops compute_stops(std::string_view text, FontId font) {
  auto stops = std::make_shared<std::vector<CharStop>>();
  // Stop offsets are 32-bit, so a longer text yields an empty list; fit_prefix takes its own path
  // for such texts before it asks for stops.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return stops;
  float right = 0.0f;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t end) {
    right += char_width(c, font);
    stops->push_back(CharStop{static_cast<std::uint32_t>(end), right});
  });
  return stops;
}

}  // namespace

// A font with no bold variant stays as it is, so the result is usable without a check.
FontId font_with_bold(FontId font, bool bold) {
  if (!bold) return font;
  return gfx::font::bold_variant(font).value_or(font);
}

FontId font_with_italic(FontId font, bool italic) {
  if (!italic) return font;
  return gfx::font::italic_variant(font).value_or(font);
}

// ASCII bytes count one cell each without the decoder; the rest are decoded first. An "a" followed
// by one East Asian wide character gives 1 + 2 = 3.
std::uint64_t cell_width(std::string_view text) {
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (is_ascii(text[i])) {
      ++cells;
      ++i;
      continue;
    }
    const base::Utf8Step st = base::utf8_next(text, i);
    cells += char_cells(st.scalar);
    i += st.length;
  }
  return cells;
}

float char_advance_cached(char32_t c, FontId font) {
  return text_caches().advances.get_or_compute(advance_key(c, font),
                                               [&] { return gfx::font::char_advance(c, font); });
}

float char_width(char32_t c, FontId font) {
  if (font == 0) return static_cast<float>(char_cells(c));
  return char_advance_cached(c, font);
}

// Font 0 is counted directly and never enters the cache. For other fonts the width slot of the key
// is 0.0f, since a text's own width depends on no line width; wrap_to_width puts its real width
// there.
float measure_width(std::string_view text, FontId font) {
  if (font == 0) return static_cast<float>(cell_width(text));
  return text_caches().widths.get_or_compute(text_key(text, 0.0f, font),
                                             [&] { return gfx::font::text_width(text, font); });
}

CharStops char_stops(std::string_view text, FontId font) {
  return text_caches().stops.get_or_compute(text_key(text, 0.0f, font),
                                            [&] { return compute_stops(text, font); });
}

std::size_t fit_prefix(std::string_view text, float width, FontId font) {
  if (text.empty()) return 0;
  if (font == 0) {
    // fmax turns NaN into 0; the conversion saturates for huge widths.
    const auto limit = base::sat_cast<std::uint64_t>(std::floor(std::fmax(width, 0.0f)));
    // Part of a cell holds nothing: width 3.7 gives a limit of 3, and a wide character that would
    // start in the third cell is left out whole.
    return cell_prefix(text, limit);
  }
  const float limit = width + kFitTolerance;
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    // Offsets of stops are 32-bit; a text this long is summed character by character instead.
    float right = 0.0f;
    std::size_t fits = 0;
    for (std::size_t i = 0; i < text.size();) {
      const base::Utf8Step st = base::utf8_next(text, i);
      right += char_advance_cached(st.scalar, font);
      // Written as a negation so that a NaN limit stops at the first character and gives 0, as the
      // search over stops below does.
      if (!(right <= limit)) break;
      i += st.length;
      fits = i;
    }
    return fits;
  }
  const CharStops stops = char_stops(text, font);
  // Right edges never decrease, so the stops that fit are a prefix of the list.
  const auto first_out = std::partition_point(stops->begin(), stops->end(),
                                              [&](const CharStop& s) { return s.right <= limit; });
  if (first_out == stops->end()) return text.size();
  // Not even the first character fits. This has to be tested before std::prev, which needs a stop
  // in front of first_out.
  if (first_out == stops->begin()) return 0;
  return std::prev(first_out)->end;
}

// Scaled text takes whole rows: scale 1.5 gives 2, while 1 or less, and NaN, give 1.
float rows_per_line(float scale) { return scale > 1.0f ? std::ceil(scale) : 1.0f; }

Size measure_block(std::string_view text, FontId font, float scale) {
  float widest = 0.0f;
  std::size_t lines = 0;
  for_each_piece(text, '\n', [&](std::string_view line) {
    widest = std::fmax(widest, measure_width(line, font));
    ++lines;
  });
  return Size{widest * scale, static_cast<float>(lines) * rows_per_line(scale)};
}

}  // namespace ui::layout
