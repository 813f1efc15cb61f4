#pragma once
// The built-in font set the application registers at start-up.

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/geom.h"

namespace gfx::font {

// The bytes must live as long as the process (they are the embedded files): the faces are
// parsed in place, not copied.
struct BuiltinFontBytes {
  std::span<const std::uint8_t> regular, bold, italic, emoji, devanagari;
  static BuiltinFontBytes embedded();
};

// Registers regular, bold (as its bold face), italic (as its italic face), then the two
// fallback faces, and answers the regular font's id. When the regular face fails nothing else
// is registered and the answer is none; other failures are skipped.
std::optional<FontId> register_builtin_set(const BuiltinFontBytes& fonts);

}  // namespace gfx::font
