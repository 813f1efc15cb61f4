#include "font/builtin.h"

#include "font/embedded.h"
#include "gfx/font.h"

namespace gfx::font {

BuiltinFontBytes BuiltinFontBytes::embedded() {
  return {embedded::dm_sans_regular(), embedded::dm_sans_medium(), embedded::dm_sans_italic(),
          embedded::noto_emoji(), embedded::noto_sans_devanagari()};
}

std::optional<FontId> register_builtin_set(const BuiltinFontBytes& fonts) {
  auto regular = register_font(fonts.regular);
  if (!regular) return std::nullopt;
  if (auto bold = register_font(fonts.bold)) set_bold_variant(*regular, *bold);
  if (auto italic = register_font(fonts.italic)) set_italic_variant(*regular, *italic);
  // The built-in set reports nothing: a face that fails is simply left out.
  (void)register_fallback(fonts.emoji);
  (void)register_fallback(fonts.devanagari);
  return *regular;
}

std::optional<FontId> primary_font() {
  static const std::optional<FontId> id = register_builtin_set(BuiltinFontBytes::embedded());
  return id;
}

}  // namespace gfx::font
