#pragma once
// Text extraction: where every visible character of a scene lies, for selection and copy.
//
//   TextCollector t = gfx::scene::extract_text(scene.commands, columns, rows);
//   // t.boxes: one GlyphBox per character inside its clip; t.opaque: opaque rectangles painted,
//   // each with its paint index, so the caller can drop boxes that later paint covers.
//
// Runs the resolve walk with a text-collecting sink at flattening tolerance 0.2. Positions
// are in cells. Every resolved item, drawn or skipped, takes one paint index.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/resolve.h"
#include "gfx/scene.h"

namespace gfx::scene {

// One visible character.
struct GlyphBox {
  std::uint64_t owner = 0;  // paint index of its text item
  std::uint64_t line = 0;   // floor(y + max(size, 1) * 0.5): the cell row of the run's centre
  float y = 0.0f;           // top of the run
  float x0 = 0.0f;          // left edge of the character
  float x1 = 0.0f;          // right edge
  char32_t ch = 0;
  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// A rectangle painted with full alpha, cut to its clip rectangle.
struct OpaqueRect {
  std::uint64_t index = 0;  // its paint index
  Rect rect;
  friend bool operator==(const OpaqueRect&, const OpaqueRect&) = default;
};

// The sink's context and its output.
struct TextCollector {
  std::uint32_t rows = 0;  // runs whose top row is not below this are skipped
  std::vector<GlyphBox> boxes;
  std::uint64_t counter = 0;  // paint index of the next item
  std::vector<OpaqueRect> opaque;
};

// The walk over `commands` with the seed (0, 0, columns, rows) and tolerance 0.2.
TextCollector extract_text(std::span<const SceneCmd> commands, std::uint32_t columns, std::uint32_t rows);

}  // namespace gfx::scene
