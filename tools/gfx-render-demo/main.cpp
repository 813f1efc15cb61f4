// gfx-render-demo OUT.png | --digest
//
// Renders a fixed UI-like scene (rounded panels over a shadow, a border, text in the code font
// and in the primary UI font, an image, a clip path and a translucent group) offscreen at
// 1.0x and writes it as a PNG. --digest prints the FreeType version and a 64-bit FNV-1a digest
// of the pixels instead, which the golden test compares.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/font.h"
#include "gfx/pixel_digest.h"
#include "gfx/png.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr int32_t kHeight = 400;

gfx::Scene demo_scene() {
  using gfx::Rgba;
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  const gfx::FontId ui = gfx::font::primary_font().value_or(0);

  // A title bar.
  s.fill_rect({0, 0, 80, 2}, {0.12f, 0.14f, 0.18f, 1});
  s.text({"quarn  BTC-USD  order book", {1, 0.5f}, {0.9f, 0.92f, 0.95f, 1}, 1, ui, true});

  // A panel with a shadow and a border.
  s.shadow({3, 4, 34, 18}, {0, 0, 0, 0.7f}, 0.5f, 1.2f, 0.5f, 0.25f);
  s.fill_rounded_rect({3, 4, 34, 18}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.rounded_border({3, 4, 34, 18}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
  s.text({"Price      Size", {5, 5}, {0.6f, 0.65f, 0.7f, 1}, 1, 0});
  const char* rows[] = {"101.25     0.500", "101.20     1.250", "101.15    12.000", "101.10     3.375"};
  for (int i = 0; i < 4; ++i) {
    s.text({rows[i], {5, 6.5f + float(i) * 1.25f}, i < 2 ? Rgba{0.95f, 0.4f, 0.4f, 1} : Rgba{0.4f, 0.9f, 0.5f, 1}, 1,
            0});
  }
  s.text({"Last trade 101.22 (+0.4%)", {5, 12.5f}, {1, 1, 1, 1}, 1, ui, false, false, true});
  s.text({"small print", {5, 14.5f}, {0.7f, 0.7f, 0.7f, 1}, 0.75f, ui, false, true});

  // An image: a colour ramp, drawn scaled.
  std::vector<uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.insert(px.end(), {uint8_t(x * 32), uint8_t(y * 32), uint8_t(128 + x * 8), 255});
  s.image({5, 16, 12, 4}, *gfx::Bitmap::from_rgba(8, 8, px));

  // A second panel clipped by a circle, with a translucent group over it.
  s.fill_rounded_rect({42, 4, 34, 18}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.push_clip_path(gfx::path::Path::circle(59, 13, 7));
  s.fill_rect({42, 4, 34, 18}, {0.25f, 0.45f, 0.8f, 1});
  s.text({"clipped text clipped text", {44, 12}, {1, 1, 1, 1}, 1, 0});
  s.pop_clip();
  s.push_opacity(0.5f);
  s.fill_rounded_rect({48, 16, 22, 4}, {1, 0.8f, 0.2f, 1}, 0.25f);
  s.border({48, 16, 22, 4}, {1, 1, 1, 1});
  s.pop_opacity();
  s.stroke_path(gfx::path::Path{}.move_to(44, 22).line_to(50, 19).line_to(56, 21).line_to(62, 18), 0.3f,
                {0.4f, 0.9f, 0.5f, 1});
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gfx-render-demo OUT.png | --digest\n");
    return 2;
  }
  const gfx::Scene scene = demo_scene();
  auto pixels = gfx::image::render_scene(scene, kWidth, kHeight);
  if (!pixels) {
    std::fprintf(stderr, "gfx-render-demo: %s\n", pixels.error().c_str());
    return 1;
  }
  if (std::strcmp(argv[1], "--digest") == 0) {
    FT_Library lib = nullptr;
    FT_Int major = 0, minor = 0, patch = 0;
    if (FT_Init_FreeType(&lib) == 0) {
      FT_Library_Version(lib, &major, &minor, &patch);
      FT_Done_FreeType(lib);
    }
    std::printf("freetype %d.%d.%d\npixels %ux%d %016" PRIx64 "\n", major, minor, patch, kWidth, kHeight,
                gfx::pixel_digest(*pixels));
    return 0;
  }
  auto png = gfx::image::encode_png_xrgb(kWidth, kHeight, *pixels);
  if (!png) {
    std::fprintf(stderr, "gfx-render-demo: %s\n", png.error().c_str());
    return 1;
  }
  if (auto st = gfx::image::write_file(argv[1], *png); !st) {
    std::fprintf(stderr, "gfx-render-demo: %s\n", st.error().c_str());
    return 1;
  }
  return 0;
}
