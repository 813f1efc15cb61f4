// Pulls the font files into the read-only data of the library. QUARN_FONT_DIR is set by
// libs/gfx/CMakeLists.txt to the set-up cache; .incbin keeps multi-megabyte files out of the
// compiler's front end (a generated array of the same bytes takes far longer to compile).
#include "font/embedded.h"

#ifndef QUARN_FONT_DIR
#error "QUARN_FONT_DIR must name the folder of the embedded font files"
#endif

// Places each font file in read-only data between two labels and hands it out as a span, with no
// copy and no parsing. The end label sits before the extra zero byte, so the span does not count
// that byte. The extern "C" declarations keep the C++ names equal to the labels the assembler
// defines, and .previous returns to the section that was active before.
#define QUARN_EMBED_FONT(sym, file)                                   \
  __asm__(".section .rodata\n"                                        \
          ".balign 16\n"                                              \
          ".globl " #sym "\n" #sym ":\n"                              \
          ".incbin \"" QUARN_FONT_DIR "/" file "\"\n"                 \
          ".globl " #sym "_end\n" #sym "_end:\n"                      \
          ".byte 0\n"                                                 \
          ".previous\n");                                             \
  extern "C" const std::uint8_t sym[];                                \
  extern "C" const std::uint8_t sym##_end[];

// The file name must be a string literal, since it is joined to the folder name at compile time; a
// file that cannot be found stops the build.
QUARN_EMBED_FONT(quarn_font_code, "GoogleSansCode-Regular.ttf")
QUARN_EMBED_FONT(quarn_font_dm_regular, "DMSans-Regular.ttf")
QUARN_EMBED_FONT(quarn_font_dm_medium, "DMSans-Medium.ttf")
QUARN_EMBED_FONT(quarn_font_dm_italic, "DMSans-Italic.ttf")
QUARN_EMBED_FONT(quarn_font_noto_emoji, "NotoEmoji-Regular.ttf")
QUARN_EMBED_FONT(quarn_font_noto_devanagari, "NotoSansDevanagari-Regular.ttf")
QUARN_EMBED_FONT(quarn_font_dejavu_math, "DejaVuMathTeXGyre.ttf")

namespace gfx::font::embedded {
namespace {
// Both pointers must come from the same macro use, as their difference is taken as the file's
// length.
std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const std::uint8_t> code_font() { return between(quarn_font_code, quarn_font_code_end); }
std::span<const std::uint8_t> dm_sans_regular() {
  return between(quarn_font_dm_regular, quarn_font_dm_regular_end);
}
// BuiltinFontBytes::embedded() puts this medium face in the bold place.
std::span<const std::uint8_t> dm_sans_medium() {
  return between(quarn_font_dm_medium, quarn_font_dm_medium_end);
}
std::span<const std::uint8_t> dm_sans_italic() {
  return between(quarn_font_dm_italic, quarn_font_dm_italic_end);
}
std::span<const std::uint8_t> noto_emoji() {
  return between(quarn_font_noto_emoji, quarn_font_noto_emoji_end);
}
std::span<const std::uint8_t> noto_sans_devanagari() {
  return between(quarn_font_noto_devanagari, quarn_font_noto_devanagari_end);
}
// Not in BuiltinFontBytes, so register_builtin_set does not register it.
std::span<const std::uint8_t> dejavu_math() {
  return between(quarn_font_dejavu_math, quarn_font_dejavu_math_end);
}

}  // namespace gfx::font::embedded
