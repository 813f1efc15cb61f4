#include <unicode/uchar.h>

#include "gfx/cells.h"

namespace gfx::cells {

std::uint32_t display_width(char32_t c) {
  // Below U+00A0 everything, controls included, takes one column: a control shown in a cell
  // still occupies it.
  if (c < 0xA0) return 1;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 1;
  const auto cp = static_cast<UChar32>(c);
  if (c != 0xAD) {  // the soft hyphen shows as a hyphen when it is shown at all
    const auto type = static_cast<UCharCategory>(u_charType(cp));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR) return 0;
    const auto jamo = u_getIntPropertyValue(cp, UCHAR_HANGUL_SYLLABLE_TYPE);
    if (jamo == U_HST_VOWEL_JAMO || jamo == U_HST_TRAILING_JAMO) return 0;  // join the syllable before
  }
  const auto ea = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
  return (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) ? 2 : 1;
}

}  // namespace gfx::cells
