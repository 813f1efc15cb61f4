// gfx-glyph-dump TEXT OUT.png [ZOOM]
//
// Draws the glyph atlases the renderers would build for TEXT into one PNG: on top the cell
// atlas of the code font (four bands: regular, bold, italic, bold-italic, with the solid cell in
// the first slot), below it the proportional atlas of the primary UI font at sizes 1 and 2,
// regular and bold, each in its four subpixel variants. Characters the fonts lack come through
// the fallback faces. Dark coverage on white; a grey rule separates the two atlases.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/atlas.h"
#include "gfx/font.h"
#include "gfx/png.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: gfx-glyph-dump TEXT OUT.png [ZOOM 1..24, default 8]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gfx::font;
  if (argc < 3 || argc > 4) return usage();
  const std::string text = argv[1];
  const std::string out = argv[2];
  std::uint32_t zoom = 8;
  if (argc == 4) {
    char* end = nullptr;
    const long z = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || z < 1 || z > 24) {
      std::fprintf(stderr, "gfx-glyph-dump: zoom must be a whole number from 1 to 24\n");
      return 2;
    }
    zoom = static_cast<std::uint32_t>(z);
  }
  auto chars32 = base::utf8_decode(text);
  if (!chars32) {
    std::fprintf(stderr, "gfx-glyph-dump: text: %s\n", chars32.error().c_str());
    return 2;
  }
  std::vector<char32_t> chars;
  std::set<char32_t> seen;
  for (char32_t c : *chars32) {
    if (seen.insert(c).second) chars.push_back(c);
  }

  const auto font = primary_font();
  if (!font) {
    std::fprintf(stderr, "gfx-glyph-dump: the built-in UI font did not register\n");
    return 1;
  }
  const CellAtlas cells = build_cell_atlas(chars, zoom);
  std::vector<PropGlyphKey> keys;
  for (std::uint16_t q : {std::uint16_t{8}, std::uint16_t{16}}) {
    for (std::uint8_t bold : {0, 1}) {
      for (char32_t c : chars) keys.push_back({static_cast<std::uint32_t>(c), bold, 0, *font, q});
    }
  }
  const std::uint32_t rule = 2;
  const GlyphAtlas prop = build_glyph_atlas(keys, zoom, cells.width, cells.height + rule);

  const std::uint32_t width = cells.width;
  const std::uint32_t height = cells.height + rule + std::max<std::uint32_t>(prop.height, 1);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  const auto put = [&](std::uint32_t x, std::uint32_t y, std::uint8_t coverage) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - coverage);
  };
  for (std::uint32_t y = 0; y < cells.height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) put(x, y, cells.bytes[std::size_t{y} * width + x]);
  for (std::uint32_t y = cells.height; y < cells.height + rule; ++y)
    for (std::uint32_t x = 0; x < width; ++x) put(x, y, 128);
  for (std::uint32_t y = 0; y < prop.height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      put(x, cells.height + rule + y, prop.bytes[std::size_t{y} * width + x]);

  auto png = gfx::image::encode_png_rgba(width, height, rgba);
  if (!png) {
    std::fprintf(stderr, "gfx-glyph-dump: %s\n", png.error().c_str());
    return 1;
  }
  if (auto st = gfx::image::write_file(out, *png); !st) {
    std::fprintf(stderr, "gfx-glyph-dump: %s\n", st.error().c_str());
    return 1;
  }
  std::printf("%s: %ux%u (cell atlas %ux%u, %zu proportional glyphs)\n", out.c_str(), width,
              height, cells.width, cells.height, prop.placements.size());
  return 0;
}
