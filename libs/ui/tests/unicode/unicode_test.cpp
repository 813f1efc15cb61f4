/*
 * Checks how ui::layout measures and classifies single characters, row by row from tables of code
 * points. One table of cell counts feeds two tests: the first compares it with char_cells, the
 * second with the float widths from char_advance and char_width for font 0, so an edited row
 * changes what both expect. The classification test keeps a table of its own. The loops go on
 * after a failed EXPECT_EQ, so each message carries the row's name to tell the failures apart.
 */
#include "layout/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/font.h"
#include "ui/layout/text.h"

namespace {

using ui::layout::CharClass;

struct CellCase {
  const char* name;
  char32_t c;
  std::uint32_t cells;
};

// No row expects 0 cells: the combining mark and the zero width space count as one. Rows also
// cover values that are no code point, such as 0x110000, which must still yield 1.
const CellCase kCells[] = {
    {"ascii letter", U'A', 1},
    {"tab (control)", U'\t', 1},
    {"last C1 control", 0x9F, 1},
    {"no-break space", 0xA0, 1},
    {"e acute", 0xE9, 1},
    {"combining acute counts one", 0x301, 1},
    {"zero width space counts one", 0x200B, 1},
    {"CJK ideograph", 0x4E00, 2},
    {"fullwidth A", 0xFF21, 2},
    {"ideographic space", 0x3000, 2},
    {"emoji grinning face", 0x1F600, 2},
    {"heavy heart (narrow)", 0x2764, 1},
    {"plane 2 ideograph", 0x20000, 2},
    {"beyond U+10FFFF", 0x110000, 1},
};

TEST(CharCells, EastAsianWidthWithOneCellMinimum) {
  for (const CellCase& c : kCells) EXPECT_EQ(ui::layout::char_cells(c.c), c.cells) << c.name;
}

// Layout and the renderer measure the code font with one function: what layout counts is what
// the font service answers for font 0.
TEST(CharCells, AgreesWithTheRenderersFontZeroAdvance) {
  // Exact float comparison holds here because the counts are 1 or 2, which a float represents
  // without rounding.
  for (const CellCase& c : kCells) {
    EXPECT_EQ(gfx::font::char_advance(c.c, 0), static_cast<float>(c.cells)) << c.name;
    EXPECT_EQ(ui::layout::char_width(c.c, 0), static_cast<float>(c.cells)) << c.name;
  }
}

TEST(CharClass, WhiteSpaceWordOther) {
  struct Case {
    const char* name;
    char32_t c;
    CharClass cls;
  };
  // Class does not follow from width: 0xA0 takes one cell and 0x3000 two, yet both are white
  // space.
  const Case cases[] = {
      {"space", U' ', CharClass::WhiteSpace},
      {"line feed", U'\n', CharClass::WhiteSpace},
      {"next line", 0x85, CharClass::WhiteSpace},
      {"no-break space", 0xA0, CharClass::WhiteSpace},
      {"ideographic space", 0x3000, CharClass::WhiteSpace},
      {"zero width space is not white", 0x200B, CharClass::Other},
      {"latin letter", U'q', CharClass::Word},
      {"low line", U'_', CharClass::Word},
      {"digit", U'9', CharClass::Word},
      {"arabic-indic digit (Nd)", 0x660, CharClass::Word},
      {"roman numeral one (Nl)", 0x2160, CharClass::Word},
      {"superscript two (No)", 0xB2, CharClass::Word},
      {"combining ypogegrammeni (Other_Alphabetic)", 0x345, CharClass::Word},
      {"CJK ideograph", 0x4E00, CharClass::Word},
      {"full stop", U'.', CharClass::Other},
      {"equals sign", U'=', CharClass::Other},
      {"hyphen-minus", U'-', CharClass::Other},
      {"emoji", 0x1F600, CharClass::Other},
      {"control", 0x1B, CharClass::Other},
      {"lone surrogate", 0xD800, CharClass::Other},
      {"beyond U+10FFFF", 0x110000, CharClass::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::layout::char_class(c.c), c.cls) << c.name;
}

}  // namespace
