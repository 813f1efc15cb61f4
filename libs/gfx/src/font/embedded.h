#pragma once
// The font files the program carries inside its binary (embedded at build time from the set-up
// cache; see scripts/setup.d/fonts.sh). Each span stays valid for the whole process.

#include <cstdint>
#include <span>

namespace gfx::font::embedded {

std::span<const std::uint8_t> code_font();            // Google Sans Code Regular
std::span<const std::uint8_t> dm_sans_regular();
std::span<const std::uint8_t> dm_sans_medium();
std::span<const std::uint8_t> dm_sans_italic();
std::span<const std::uint8_t> noto_emoji();            // monochrome outlines
std::span<const std::uint8_t> noto_sans_devanagari();
std::span<const std::uint8_t> dejavu_math();           // for the math typesetter

}  // namespace gfx::font::embedded
