#pragma once
// Fonts and text measuring.
//
// FontId 0 is the built-in monospace code font, measured in whole character cells; 1..16 are
// registered proportional fonts, in order of registration. An id without a font measures and
// draws like the code font. Widths are in cell widths (a cell is twice as high as it is wide);
// a proportional font is scaled so that its ascender-to-descender height fills one cell row.
//
//   Registry       register_font, primary_font, set/get bold and italic variants
//   Fallback       register_fallback (faces consulted for characters a font lacks)
//   Measuring      cell_width, glyph_advance, advance_cached, char_advance, text_width, advances
//
// Every function here is safe to call from any thread. The registry and the variant maps sit
// behind their own locks; the advance cache is per thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/geom.h"

namespace gfx::font {

// A font file larger than this is refused before it is parsed.
inline constexpr std::size_t kMaxFontFileBytes = 67108864;
inline constexpr std::size_t kMaxRegisteredFonts = 16;
inline constexpr std::size_t kMaxFallbackFaces = 8;

// ---- Registry -------------------------------------------------------------------------------
// Parses an OpenType/TrueType file (its first face) and appends it: the answer is its FontId.
// Errors: "font file exceeds 67108864 bytes", "font parse: {cause}",
// "font has no horizontal metrics", "at most 16 proportional fonts can be registered".
base::Result<FontId> register_font(std::span<const std::uint8_t> bytes);

// Records (or replaces) the bold / italic face of a font. Ignored when either id is 0 or both
// are equal.
void set_bold_variant(FontId base, FontId bold);
void set_italic_variant(FontId base, FontId italic);
std::optional<FontId> bold_variant(FontId base);    // none for 0 and ids without an entry
std::optional<FontId> italic_variant(FontId base);

// Registers the built-in set on the first call (DM Sans Regular, Medium as its bold face,
// Italic as its italic face, then Noto Emoji and Noto Sans Devanagari as fallback faces) and
// answers the id of DM Sans Regular; none when that face could not be registered.
std::optional<FontId> primary_font();

// Adds a fallback face from font file bytes (copied). Errors: "fallback font parse",
// "at most 8 fallback fonts can be loaded". Characters earlier found in no face are looked up
// again afterwards.
base::Status register_fallback(std::span<const std::uint8_t> bytes);

// ---- Measuring ------------------------------------------------------------------------------
// The width of a character in font 0: 1 below U+00A0 (controls included), 2 for East Asian wide
// and fullwidth characters, 1 otherwise (zero-width characters count 1).
std::uint32_t cell_width(char32_t c);

// Advance of one character in cell widths, computed without the cache.
float glyph_advance(char32_t c, FontId id);
// The same through this thread's cache (stops growing past 16,384 entries; never evicts).
float advance_cached(FontId id, char32_t c);
// What layout asks for one character: font 0 whole cells, otherwise controls (below U+0020 and
// U+007F..U+009F) 1.0 and everything else advance_cached.
float char_advance(char32_t c, FontId id);
// Sum of char_advance over the UTF-8 text (invalid bytes read as U+FFFD). Starts at -0.0, so
// an empty text measures -0.0.
float text_width(std::string_view text, FontId id);
// Caret positions: n + 1 running sums for n characters, starting at 0.0.
std::vector<float> advances(std::string_view text, FontId id);

}  // namespace gfx::font
