#pragma once
// What a GPU frame needs in its textures before it tessellates: the scene's glyphs and bitmaps,
// each once, in first-seen order.
//
//   collect_frame_lists(commands, out)   monospace characters (no space), proportional glyph
//                                        keys, and the bitmaps of Image commands (once per id)
//
// The lists keep their storage from frame to frame.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "gfx/atlas.h"
#include "gfx/glyph.h"
#include "gfx/scene.h"

namespace gfx::window::gpu {

struct FrameLists {
  std::vector<char32_t> chars;
  std::vector<font::PropGlyphKey> keys;
  std::vector<const Bitmap*> bitmaps;  // point into the scene's commands

  std::unordered_set<char32_t> seen_chars;
  std::unordered_set<font::PlacedGlyphKey, font::PlacedGlyphKeyHash> seen_keys;  // variant 0
  std::unordered_set<uint64_t> seen_bitmaps;
};

void collect_frame_lists(std::span<const SceneCmd> commands, FrameLists& out);

}  // namespace gfx::window::gpu
