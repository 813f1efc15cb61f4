/*
 * Wraps one parsed font for callers outside the library: queries go to a const Face held by shared
 * pointer.
 */
#include "gfx/outline_face.h"

#include "base/try.h"
#include "font/embedded.h"
#include "font/face.h"

namespace gfx::font {

base::Result<OutlineFace> OutlineFace::parse(std::span<const std::uint8_t> bytes) {
  OutlineFace f;
  // The null owner means the face keeps nothing alive, so the caller's bytes must outlive it.
  f.face_ = std::shared_ptr<const Face>(BASE_TRY(Face::parse(bytes, nullptr)));
  return f;
}

std::uint32_t OutlineFace::units_per_em() const {
  return static_cast<std::uint32_t>(face_->units_per_em());
}
std::uint32_t OutlineFace::glyph_count() const { return face_->glyph_count(); }
std::uint32_t OutlineFace::glyph_index(char32_t c) const { return face_->glyph_index(c); }

std::optional<std::int32_t> OutlineFace::advance_units(std::uint32_t glyph) const {
  // Valid glyphs end at glyph_count() - 1: with 10 glyphs, 10 gives no value.
  if (glyph >= face_->glyph_count()) return std::nullopt;
  return face_->advance_units(glyph);
}

bool OutlineFace::outline(std::uint32_t glyph, OutlineSink& sink) const {
  return face_->decompose(glyph, sink);
}

std::span<const std::uint8_t> builtin_math_font() { return embedded::dejavu_math(); }

}  // namespace gfx::font
