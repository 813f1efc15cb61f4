#include "font/builtin.h"

#include "font/embedded.h"
#include "font/fallback.h"
#include "font/registry.h"
#include "gfx/font.h"

namespace gfx::font {

BuiltinFontBytes BuiltinFontBytes::embedded() {
  return {embedded::dm_sans_regular(), embedded::dm_sans_medium(), embedded::dm_sans_italic(),
          embedded::noto_emoji(), embedded::noto_sans_devanagari()};
}

namespace {

// A font of the set, parsed where it lies (copying 1.3 MB of font files cost start-up about a
// millisecond of page faults).
base::Result<FontId> register_in_place(std::span<const std::uint8_t> bytes) {
  auto face = parse_font_file(bytes, nullptr);
  if (!face) return base::Err(face.error());
  return registry().add(std::move(*face));
}

}  // namespace

std::optional<FontId> register_builtin_set(const BuiltinFontBytes& fonts) {
  auto regular = register_in_place(fonts.regular);
  if (!regular) return std::nullopt;
  if (auto bold = register_in_place(fonts.bold)) set_bold_variant(*regular, *bold);
  if (auto italic = register_in_place(fonts.italic)) set_italic_variant(*regular, *italic);
  // The built-in set reports nothing: a face that fails is simply left out.
  (void)windows_fallback_fonts().register_static_bytes(fonts.emoji);
  (void)windows_fallback_fonts().register_static_bytes(fonts.devanagari);
  return *regular;
}

std::optional<FontId> primary_font() {
  static const std::optional<FontId> id = register_builtin_set(BuiltinFontBytes::embedded());
  return id;
}

}  // namespace gfx::font
