// Glyph rasterising cold and warm, atlas building and text measuring.
//
// Peer: the font rasteriser's own load-and-render path (hinting off, same em size) on the same
// code font, which is the floor for a cold monospace glyph: ours adds the face choice, the
// centring copy into the cell and the bold pass.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "font/embedded.h"
#include "gfx/atlas.h"
#include "gfx/font.h"
#include "gfx/glyph.h"

using namespace gfx::font;

namespace {

void BM_MonoGlyphCold(benchmark::State& state) {
  const auto ascii = ascii_charset();
  for (auto _ : state) {
    for (char32_t c : ascii) benchmark::DoNotOptimize(raster_mono_glyph(c, 4));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ascii.size()));
}
BENCHMARK(BM_MonoGlyphCold);

void BM_PeerRenderGlyph(benchmark::State& state) {
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  const auto bytes = embedded::code_font();
  FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(mono_pixel_size(U'M', 4) * 64), 72, 72);
  const auto ascii = ascii_charset();
  for (auto _ : state) {
    for (char32_t c : ascii) {
      FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ascii.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_PeerRenderGlyph);

void BM_MonoGlyphWarm(benchmark::State& state) {
  const auto ascii = ascii_charset();
  for (char32_t c : ascii) mono_glyph(c, 4);
  for (auto _ : state) {
    for (char32_t c : ascii) benchmark::DoNotOptimize(mono_glyph(c, 4));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ascii.size()));
}
BENCHMARK(BM_MonoGlyphWarm);

void BM_PropGlyphCold(benchmark::State& state) {
  const gfx::FontId f = primary_font().value();
  const auto ascii = ascii_charset();
  for (auto _ : state) {
    for (char32_t c : ascii) benchmark::DoNotOptimize(raster_prop_glyph(c, f, 4, false, false, 1, 1.0f));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ascii.size()));
}
BENCHMARK(BM_PropGlyphCold);

void BM_CellAtlasAsciiWarm(benchmark::State& state) {
  const auto ascii = ascii_charset();
  build_cell_atlas(ascii, 4);
  for (auto _ : state) benchmark::DoNotOptimize(build_cell_atlas(ascii, 4));
}
BENCHMARK(BM_CellAtlasAsciiWarm);

// A line of UI text measured through the per-thread advance cache, against the uncached
// measurement of the same characters.
const std::string kLine = "Net position 1,234.50 INR across 12 instruments; margin used 37.5%";

void BM_TextWidthCached(benchmark::State& state) {
  const gfx::FontId f = primary_font().value();
  text_width(kLine, f);
  for (auto _ : state) benchmark::DoNotOptimize(text_width(kLine, f));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_TextWidthCached);

void BM_TextWidthUncached(benchmark::State& state) {
  const gfx::FontId f = primary_font().value();
  for (auto _ : state) {
    float sum = 0;
    for (char c : kLine) sum += glyph_advance(static_cast<char32_t>(c), f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_TextWidthUncached);

}  // namespace

BENCHMARK_MAIN();
