#pragma once
// The GPU glyph texture: the cell atlas of the built-in monospace font on top, the proportional
// atlas below it, one R8 texture at binding 1. Rebuilt whole when the zoom changes or a frame
// brings a character or glyph key it does not hold.
//
//   plan_glyph_lists     the character and key lists of the next build, or none (no rebuild)
//   update_glyph_atlas   builds, uploads and binds the texture the plan asks for
//
// Limits that keep it sound: the texture never exceeds the device's largest image side (the
// character list is cut to what the cell atlas can hold there, proportional glyphs below the
// bottom edge are left out), and a list that would pass 1024 entries restarts from the frame's
// own characters or keys (all of them, so no text of the frame is dropped while it fits). A
// frame whose lists would come out as they are rebuilds nothing, even when some of its glyphs
// cannot be held.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "gfx/glyph.h"
#include "window/gpu/resources.h"

namespace gfx::window::gpu {

inline constexpr size_t kGlyphListLimit = 1024;

struct GlyphLists {
  std::vector<char32_t> chars;
  std::vector<font::PropGlyphKey> keys;
};

// Cell slots (including the solid slot 0) the cell atlas can have at zoom z inside max_side.
uint32_t cell_slot_capacity(uint32_t zoom, uint32_t max_side);
std::optional<GlyphLists> plan_glyph_lists(const GlyphAtlasRecord& rec, uint32_t zoom, std::span<const char32_t> chars,
                                           std::span<const font::PropGlyphKey> keys, uint32_t max_side);

// chars: the frame's monospace characters (distinct, first-seen order, no space); keys: its
// proportional glyph keys (distinct, first-seen order).
base::Status update_glyph_atlas(GpuResources& res, const Submitter& s, VkDescriptorSet set, uint32_t zoom,
                                std::span<const char32_t> chars, std::span<const font::PropGlyphKey> keys);

}  // namespace gfx::window::gpu
