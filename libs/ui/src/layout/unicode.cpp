// Word classes from ICU's character properties.
#include "layout/unicode.h"

#include <unicode/uchar.h>

namespace ui::layout {

CharClass char_class(char32_t c) {
  if (is_white_space(c)) return CharClass::WhiteSpace;
  // Must precede the cast: UChar32 is signed, and ICU should see only real scalar values.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return CharClass::Other;
  if (c == U'_') return CharClass::Word;
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return CharClass::Word;
  // Digits such as '5' are not alphabetic, so numbers are recognised by their general category.
  switch (u_charType(cp)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return CharClass::Word;
    default:
      return CharClass::Other;
  }
}

}  // namespace ui::layout
