// Font files come from outside (GFX_FALLBACK_FONT, whatever the system matcher names, fonts an
// application registers). Every input either fails to parse or gives a face whose measuring
// and rasterising stay bounded: no crash, no raster beyond the size cap.
//
// Input: a first byte with its low bit clear means the rest is a font file as it stands; set,
// the rest is a list of 4-byte edits (24-bit offset, new byte) applied to the built-in code
// font, so the fuzzer explores damaged real fonts without any font file in the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "font/embedded.h"
#include "font/face.h"
#include "font/registry.h"
#include "gfx/font_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gfx::font;
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes;
  if ((data[0] & 1) == 0) {
    bytes.assign(data + 1, data + size);
  } else {
    const auto base = embedded::code_font();
    bytes.assign(base.begin(), base.end());
    for (std::size_t i = 1; i + 4 <= size; i += 4) {
      const std::size_t at = (std::size_t{data[i]} << 16) | (std::size_t{data[i + 1]} << 8) | data[i + 2];
      bytes[at % bytes.size()] = data[i + 3];
    }
  }
  auto parsed = parse_font_file(bytes, nullptr);
  if (!parsed.ok()) {
    if (parsed.error().empty()) std::abort();
    return 0;
  }
  const Face& face = **parsed;
  for (FaceRef::Kind kind : {FaceRef::Kind::Font, FaceRef::Kind::Fallback}) {
    const FaceRef ref{kind, &face};
    for (char32_t c : {U'A', U'g', U' ', U'\u0939', U'\U0001F600', char32_t{0}}) {
      for (float px : {1.0f, 16.0f, 200.0f}) {
        (void)advance_at(ref, c, px);
        (void)line_metrics_at(ref, px);
        const GlyphRaster r = rasterize_glyph(ref, c, px);
        if (r.bytes.size() != std::size_t{r.width} * r.height) std::abort();
        if (r.width > 4096 || r.height > 4096) std::abort();
      }
    }
  }
  return 0;
}
