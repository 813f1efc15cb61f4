#pragma once
// Helpers shared by the font tests: font bytes to patch or write out, and a temporary folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "font/embedded.h"

namespace fonttest {

inline std::vector<std::uint8_t> copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Offset of an sfnt table by tag, or none.
inline std::optional<std::size_t> table_offset(const std::vector<std::uint8_t>& font,
                                               const char (&tag)[5]) {
  const std::size_t n = (std::size_t{font[4]} << 8) | font[5];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t rec = 12 + 16 * i;
    if (std::equal(tag, tag + 4, font.begin() + static_cast<std::ptrdiff_t>(rec))) {
      return be32(font, rec + 8);
    }
  }
  return std::nullopt;
}

// DM Sans Regular with its horizontal header's ascender and descender overwritten.
inline std::vector<std::uint8_t> dm_sans_with_line(std::int16_t ascender, std::int16_t descender) {
  auto font = copy(gfx::font::embedded::dm_sans_regular());
  const std::size_t hhea = *table_offset(font, "hhea");
  font[hhea + 4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(ascender) >> 8);
  font[hhea + 5] = static_cast<std::uint8_t>(ascender);
  font[hhea + 6] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(descender) >> 8);
  font[hhea + 7] = static_cast<std::uint8_t>(descender);
  return font;
}

// A fresh folder under the system temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gfx_font_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const auto p = path / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::string write_text(const std::string& name, const std::string& text) const {
    const auto p = path / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

}  // namespace fonttest
