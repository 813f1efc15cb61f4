// Font registry and text measuring with the built-in fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "font/builtin.h"
#include "font/embedded.h"
#include "font/fallback.h"
#include "font/registry.h"
#include "font_files.h"
#include "gfx/font.h"
#include "gfx/font_face.h"

using namespace gfx::font;
using gfx::FontId;

namespace {

// The built-in set registers first in a fresh process, so DM Sans Regular is font 1.
FontId dm_sans() {
  // A failed EXPECT does not leave the helper, so value_or(0) returns font 0, the cell font, and
  // the caller goes on to fail its own checks instead of unwrapping an empty optional.
  auto id = primary_font();
  EXPECT_TRUE(id.has_value());
  return id.value_or(0);
}

// Depends on order: the ids 1 to 3 and the registry size hold only while no other test has
// registered a font, so this one has to stay ahead of the tests that add some.
TEST(BuiltinFonts, PrimaryFontIsDmSansWithItsVariants) {
  const FontId regular = dm_sans();
  EXPECT_EQ(regular, 1);
  EXPECT_EQ(bold_variant(regular), std::optional<FontId>(2));
  EXPECT_EQ(italic_variant(regular), std::optional<FontId>(3));
  EXPECT_EQ(primary_font(), std::optional<FontId>(regular)) << "later calls register nothing";
  // The registry counts regular, bold and italic. The emoji and Devanagari faces go to the
  // separate fallback list and take no font ids.
  EXPECT_EQ(registry().size(), 3u);
  EXPECT_EQ(windows_fallback_fonts().face_count(), 2u) << "emoji and Devanagari";
}

TEST(BuiltinFonts, DmSansAdvancesInCellWidths) {
  const FontId f = dm_sans();
  // A line height counts as two cell widths, so an advance in font units is doubled and divided by
  // the 1302-unit line: for M, 2 * 841 / 1302 = 1.2919.
  struct Case { char32_t c; float cells; } cases[] = {
      {U'M', 2.0f * 841 / 1302},  // 1.2919
      {U'n', 2.0f * 574 / 1302},  // 0.8817
  };
  for (const auto& k : cases) {
    EXPECT_NEAR(glyph_advance(k.c, f), k.cells, 1e-5) << static_cast<uint32_t>(k.c);
    EXPECT_NEAR(char_advance(k.c, f), k.cells, 1e-5);
    EXPECT_NEAR(advance_cached(f, k.c), k.cells, 1e-5);
  }
  EXPECT_NEAR(char_advance(U'M', f), 1.2919f, 1e-4);
  EXPECT_NEAR(char_advance(U'n', f), 0.8817f, 1e-4);
  // The width of a text is the plain sum of its advances: 2 * 1415 / 1302 = 2.1736.
  EXPECT_NEAR(text_width("Mn", f), 2.0f * (841 + 574) / 1302, 1e-5);
}

TEST(BuiltinFonts, FallbackFacesMeasureCharactersTheFontLacks) {
  // Needed before the lookup below, because loading the built-in set is also what fills the
  // fallback list.
  const FontId f = dm_sans();
  // The emoji face answers for DM Sans; its advance is scaled to the face's line height.
  const FaceRef face = face_for_char(U'\U0001F600', f);
  EXPECT_EQ(face.kind, FaceRef::Kind::Fallback);
  EXPECT_GT(char_advance(U'\U0001F600', f), 0.5f);
  EXPECT_EQ(face_for_char(U'\u0939', f).kind, FaceRef::Kind::Fallback);  // Devanagari HA
  EXPECT_EQ(face_for_char(U'A', f).kind, FaceRef::Kind::Font);
}

TEST(Measure, CellFontWidths) {
  struct Case { const char* name; char32_t c; uint32_t width; } cases[] = {
      {"letter", U'a', 1},           {"tab", U'\t', 1},
      {"nul", 0, 1},                 {"c1 control", 0x85, 1},
      {"no-break space", 0xA0, 1},   {"combining acute", 0x301, 1},
      {"zero width space", 0x200B, 1}, {"cjk ideograph", 0x4E2D, 2},
      {"fullwidth A", 0xFF21, 2},    {"hangul", 0xAC00, 2},
      {"emoji", 0x1F600, 2},         {"box drawing", 0x2500, 1},
      {"beyond unicode", 0x110000, 1},
  };
  for (const auto& k : cases) {
    // Font 0 measures in whole cells, and nothing is narrower than one: controls, combining marks
    // and the zero width space take a cell too, as does a value above the last code point,
    // 0x10FFFF.
    EXPECT_EQ(cell_width(k.c), k.width) << k.name;
    EXPECT_EQ(char_advance(k.c, 0), static_cast<float>(k.width)) << k.name;
  }
}

TEST(Measure, TextWidthAndCaretPositions) {
  // An empty text measures as negative zero. That compares equal to 0.0f, so the next check alone
  // could not tell the two apart, and the sign bit is tested separately.
  EXPECT_TRUE(std::signbit(text_width("", 0)));
  EXPECT_EQ(text_width("", 0), 0.0f);
  EXPECT_TRUE(std::signbit(text_width("", dm_sans())));
  EXPECT_EQ(advances("", 0), std::vector<float>{0.0f});
  // There is one caret position before the text and one after each character: 0, then 1, then 1 +
  // 2 = 3 after the wide ideograph, then 4. The literal is split before b because b is a hex digit
  // and would be read as part of the \xAD escape.
  EXPECT_EQ(advances("a\xE4\xB8\xAD" "b", 0), (std::vector<float>{0, 1, 3, 4}));  // a 中 b
  EXPECT_EQ(text_width("a\xE4\xB8\xAD" "b", 0), 4.0f);
  // A stray byte reads as one replacement character; a truncated sequence too.
  EXPECT_EQ(advances("a\xFF" "b", 0), (std::vector<float>{0, 1, 2, 3}));
  // E4 opens a three-byte sequence but only two bytes are there. Together they make one character,
  // which gives two positions.
  EXPECT_EQ(advances("\xE4\xB8", 0).size(), 2u);
  const FontId f = dm_sans();
  const auto pos = advances("Mn", f);
  ASSERT_EQ(pos.size(), 3u);
  EXPECT_NEAR(pos[1], char_advance(U'M', f), 1e-6);
  EXPECT_NEAR(pos[2], text_width("Mn", f), 1e-6);
}

TEST(Measure, ControlCharactersMeasureOneInRegisteredFonts) {
  const FontId f = dm_sans();
  for (char32_t c : {U'\0', U'\t', U'\n', U'\x1F', U'\x7F', U'\x85', U'\x9F'}) {
    EXPECT_EQ(char_advance(c, f), 1.0f) << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(text_width("\t\t", f), 2.0f);
}

TEST(Measure, FontWithoutEntryMeasuresWithCodeFont) {
  // Ids 9 and 16 are still free at this point; RegistryLimit fills them later, so this test has to
  // run before it. The expected advance is 2 * 1200 / 2504 = 0.9585 cells.
  dm_sans();
  // Every advance of the code font is 1200 of 2000 units over a 2504-unit line.
  for (FontId id : {FontId{9}, FontId{16}, FontId{500}}) {
    EXPECT_NEAR(char_advance(U'a', id), 2.0f * 1200 / 2504, 1e-5) << id;
    EXPECT_EQ(face_for_char(U'a', id).face, code_font().face);
  }
}

TEST(Measure, CharacterNoFaceMapsUsesMissingGlyphAdvance) {
  // No system matcher and no candidates: the lookup finds nothing and the font draws glyph 0.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The environment has to change before face_for_char does its lookup. PATH was copied into a
  // string first, since setenv may invalidate the pointer that getenv returned.
  setenv("PATH", "/nonexistent", 1);
  unsetenv("GFX_FALLBACK_FONT");
  const FontId f = dm_sans();
  const char32_t unmapped = 0x10FFFD;  // private use, in no built-in face
  const FaceRef face = face_for_char(unmapped, f);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(face.kind, FaceRef::Kind::Font);
  // Glyph 0's advance (any other unmapped character shows the same glyph).
  EXPECT_NEAR(glyph_advance(unmapped, f), advance_at(face, 0xFFFF0, 100.0f) / 100.0f / 1.302f * 2.0f,
              1e-6);
  // The comparison above would also pass if both sides were zero, so the advance is checked to be
  // positive as well.
  EXPECT_GT(glyph_advance(unmapped, f), 0.0f);
}

TEST(Registry, RegisterErrors) {
  struct Case { const char* name; std::vector<uint8_t> bytes; std::string error_prefix; } cases[] = {
      {"empty", {}, "font parse: "},
      {"not a font", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, "font parse: "},
      {"truncated font", fonttest::copy(embedded::dm_sans_regular().first(300)), "font parse: "},
  };
  const std::size_t before = registry().size();
  for (const auto& k : cases) {
    auto r = register_font(k.bytes);
    ASSERT_FALSE(r.ok()) << k.name;
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test; the parser's own wording after the prefix is left open.
    EXPECT_EQ(r.error().rfind(k.error_prefix, 0), 0u) << k.name << ": " << r.error();
  }
  EXPECT_EQ(registry().size(), before) << "failures leave the registry unchanged";
}

TEST(Registry, SizeLimitIsCheckedBeforeParsing) {
  // One buffer, viewed at the limit and one byte past it.
  const std::vector<uint8_t> big(kMaxFontFileBytes + 1, 0);
  const std::span<const uint8_t> all(big);
  auto over = register_font(all);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "font file exceeds 67108864 bytes");
  // Exactly 67108864 bytes pass the size check, and the zeros then fail in the parser. The
  // different error text shows that the limit itself is still allowed.
  auto at_limit = parse_font_file(all.first(kMaxFontFileBytes), nullptr);
  ASSERT_FALSE(at_limit.ok());
  EXPECT_EQ(at_limit.error().rfind("font parse: ", 0), 0u) << at_limit.error();
  auto over_parse = parse_font_file(all, nullptr);
  ASSERT_FALSE(over_parse.ok());
  EXPECT_EQ(over_parse.error(), "font file exceeds 67108864 bytes");
}

TEST(Registry, FaceWithoutLineHeightMeasuresCellWidths) {
  // The line height is ascender minus descender: 500 - 500 = 0 here and -300 - 900 = -1200 below.
  // Neither can serve as a divisor, so the advance falls back to the cell width, 1 for a letter.
  auto flat = register_font(fonttest::dm_sans_with_line(500, 500));
  ASSERT_TRUE(flat.ok()) << flat.error();
  EXPECT_EQ(glyph_advance(U'M', *flat), 1.0f);
  EXPECT_EQ(char_advance(U'M', *flat), 1.0f);
  auto upside_down = register_font(fonttest::dm_sans_with_line(-300, 900));
  ASSERT_TRUE(upside_down.ok());
  EXPECT_EQ(glyph_advance(U'n', *upside_down), 1.0f);
}

TEST(Registry, VariantMaps) {
  // A font as its own variant and id 0 on either side are ignored. For base 1 the later 4 replaces
  // 2, and the link from 5 to 6 does not work backwards.
  struct Step { FontId base, variant; } steps[] = {{3, 3}, {0, 2}, {2, 0}, {1, 2}, {1, 4}, {5, 6}};
  VariantMap map;
  for (const auto& s : steps) map.set(s.base, s.variant);
  struct Ask { FontId base; std::optional<FontId> want; } asks[] = {
      {1, 4}, {3, std::nullopt}, {2, std::nullopt}, {0, std::nullopt}, {5, 6}, {6, std::nullopt}};
  for (const auto& a : asks) EXPECT_EQ(map.get(a.base), a.want) << a.base;
  EXPECT_EQ(bold_variant(0), std::nullopt);
  EXPECT_EQ(italic_variant(0), std::nullopt);
}

TEST(BuiltinSet, BrokenRegularFaceRegistersNothing) {
  const std::vector<uint8_t> junk(100, 7);
  BuiltinFontBytes set = BuiltinFontBytes::embedded();
  set.regular = junk;
  const std::size_t fonts = registry().size();
  const std::size_t faces = windows_fallback_fonts().face_count();
  // The other faces in the set are intact, yet neither the registry nor the fallback list may grow
  // when the regular face fails.
  EXPECT_EQ(register_builtin_set(set), std::nullopt);
  EXPECT_EQ(registry().size(), fonts);
  EXPECT_EQ(windows_fallback_fonts().face_count(), faces);
}

TEST(BuiltinSet, BrokenVariantIsSkipped) {
  const std::vector<uint8_t> junk(100, 7);
  BuiltinFontBytes set = BuiltinFontBytes::embedded();
  set.bold = junk;
  set.emoji = junk;
  auto id = register_builtin_set(set);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(bold_variant(*id), std::nullopt);
  // The bold face that failed used up no id, so italic comes directly after regular, at + 1 rather
  // than the + 2 of a complete set.
  EXPECT_EQ(italic_variant(*id), std::optional<FontId>(*id + 1));
}

TEST(CodeFont, ParsedOnceAcrossThreads) {
  const Face* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  for (auto& s : seen) threads.emplace_back([&s] { s = code_font().face; });
  for (auto& t : threads) t.join();
  for (const Face* s : seen) EXPECT_EQ(s, code_font().face);
  EXPECT_EQ(code_font().face->units_per_em(), 2000);
  // 1932 + 572 gives the 2504-unit line that the code font's expected sizes and advances are
  // worked out from.
  EXPECT_EQ(code_font().face->ascender(), 1932);
  EXPECT_EQ(code_font().face->descender(), -572);
}

// Last: it fills the process-wide registry.
TEST(RegistryLimit, SeventeenthFontIsRefusedAndTheOthersKeepWorking) {
  std::vector<FontId> mine;
  base::Result<FontId> last = FontId{0};
  // Registers the same font until one is refused. Ids are dense and start at 1, so each new id
  // equals the registry size; the ASSERT_LE ends the loop if the limit should not hold.
  while ((last = register_font(embedded::dm_sans_regular())).ok()) {
    EXPECT_EQ(*last, registry().size());
    mine.push_back(*last);
    ASSERT_LE(registry().size(), kMaxRegisteredFonts);
  }
  EXPECT_EQ(last.error(), "at most 16 proportional fonts can be registered");
  EXPECT_EQ(registry().size(), 16u);
  // Earlier tests use up some of the 16 places. At least one must be left for this test, or the
  // advance check below would loop over nothing.
  EXPECT_FALSE(mine.empty());
  for (FontId id : mine) EXPECT_NEAR(char_advance(U'M', id), 2.0f * 841 / 1302, 1e-5) << id;
  for (FontId id = 1; id <= 16; ++id) EXPECT_NE(registry().get(id), nullptr) << id;
}

}  // namespace
