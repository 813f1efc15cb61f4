#include "window/gpu/glyph_atlas.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

#include "base/try.h"
#include "gfx/atlas.h"
#include "gfx/font.h"
#include "window/gpu/startup_clock.h"

namespace gfx::window::gpu {
namespace {

font::PlacedGlyphKey lookup_key(const font::PropGlyphKey& k) { return font::PlacedGlyphKey{k, 0}; }

// The longest prefix of `chars` whose cell slots stay within `capacity`, laid out as
// font::cell_atlas_slots lays them out.
void fit_to_capacity(std::vector<char32_t>& chars, uint32_t capacity) {
  uint64_t k = 1;
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint32_t w = font::cell_width(chars[i]);
    if (k % font::kCellAtlasSlotsPerRow == font::kCellAtlasSlotsPerRow - 1 && w == 2) ++k;
    if (k + w > capacity) {
      chars.resize(i);
      return;
    }
    k += w;
  }
}

bool fits(const std::vector<char32_t>& chars, uint32_t capacity) {
  std::vector<char32_t> copy = chars;
  fit_to_capacity(copy, capacity);
  return copy.size() == chars.size();
}

}  // namespace

uint32_t cell_slot_capacity(uint32_t zoom, uint32_t max_side) {
  const uint32_t z = std::clamp<uint32_t>(zoom, 1, 255);
  // The cell atlas is 16z texels high per slot row of each band (four bands of 4z rows).
  const uint32_t rows = std::max<uint32_t>(max_side / (16 * z), 1);
  return rows * font::kCellAtlasSlotsPerRow;
}

std::optional<GlyphLists> plan_glyph_lists(const GlyphAtlasRecord& rec, uint32_t zoom, std::span<const char32_t> chars,
                                           std::span<const font::PropGlyphKey> keys, uint32_t max_side) {
  std::vector<char32_t> missing_chars;
  for (char32_t c : chars) {
    if (!rec.cell_slots.contains(c)) missing_chars.push_back(c);
  }
  std::vector<font::PropGlyphKey> missing_keys;
  for (const font::PropGlyphKey& k : keys) {
    if (!rec.key_set.contains(lookup_key(k))) missing_keys.push_back(k);
  }
  if (zoom == rec.zoom && missing_chars.empty() && missing_keys.empty()) return std::nullopt;

  GlyphLists next;
  const uint32_t capacity = cell_slot_capacity(zoom, max_side);
  next.chars = rec.chars;
  next.chars.insert(next.chars.end(), missing_chars.begin(), missing_chars.end());
  if (next.chars.size() > kGlyphListLimit || !fits(next.chars, capacity)) {
    // Start again from printable ASCII and this frame's characters, as many as the texture holds.
    next.chars = font::ascii_charset();
    std::unordered_set<char32_t> in(next.chars.begin(), next.chars.end());
    for (char32_t c : chars) {
      if (in.insert(c).second) next.chars.push_back(c);
    }
    fit_to_capacity(next.chars, capacity);
  }
  next.keys = rec.keys;
  next.keys.insert(next.keys.end(), missing_keys.begin(), missing_keys.end());
  if (next.keys.size() > kGlyphListLimit) next.keys.assign(keys.begin(), keys.end());
  // The same lists at the same zoom would build the same texture: keep it.
  if (zoom == rec.zoom && next.chars == rec.chars && next.keys == rec.keys) return std::nullopt;
  return next;
}

base::Status update_glyph_atlas(GpuResources& res, const Submitter& s, VkDescriptorSet set, uint32_t zoom,
                                std::span<const char32_t> chars, std::span<const font::PropGlyphKey> keys) {
  std::optional<GlyphLists> plan = plan_glyph_lists(res.glyphs, zoom, chars, keys, res.max_image_side);
  if (!plan) return {};
  StartupClock clock(debug_startup());
  const font::CellAtlas cell = font::build_cell_atlas(plan->chars, zoom);
  const double mono_ms = clock.lap_ms();
  const font::GlyphAtlas prop = font::build_glyph_atlas(plan->keys, zoom, cell.width, cell.height);
  const double prop_ms = clock.lap_ms();

  // Proportional glyphs below the largest image side are left out (not drawn), never fatal.
  const uint32_t height = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{cell.height} + prop.height, std::max(res.max_image_side, cell.height)));
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{cell.width} * height);
  bytes.insert(bytes.end(), cell.bytes.begin(), cell.bytes.end());
  const size_t prop_bytes = size_t{cell.width} * (height - cell.height);
  bytes.insert(bytes.end(), prop.bytes.begin(), prop.bytes.begin() + static_cast<std::ptrdiff_t>(prop_bytes));
  auto tex = BASE_TRY(create_texture_with_data(s, cell.width, height, bytes, VK_FORMAT_R8_UNORM, VK_FILTER_LINEAR));
  const double upload_ms = clock.lap_ms();
  if (clock.on()) {
    std::fprintf(stderr, "gfx-startup: atlas: mono %.1fms (%zu glyphs), prop %.1fms (%zu keys), upload %.1fms\n",
                 mono_ms, plan->chars.size(), prop_ms, plan->keys.size(), upload_ms);
  }
  // The upload waited for the queue, so nothing reads the old texture any more.
  res.glyph_texture = std::move(tex);

  GlyphAtlasRecord& rec = res.glyphs;
  rec.chars = std::move(plan->chars);
  rec.keys = std::move(plan->keys);
  rec.key_set.clear();
  for (const font::PropGlyphKey& k : rec.keys) rec.key_set.insert(lookup_key(k));
  rec.cell_slots = font::cell_atlas_slots(rec.chars).slots;
  rec.glyph_map.clear();
  for (const auto& [key, p] : prop.placements) {
    if (uint64_t{p.y} + p.height <= height) rec.glyph_map.emplace(key, p);
  }
  rec.cols = cell.slots_per_row;
  rec.band = cell.rows_per_band;
  rec.width = cell.width;
  rec.height = height;
  rec.zoom = zoom;

  write_texture_binding(s.dev, set, 1, res.glyph_texture);
  return {};
}

}  // namespace gfx::window::gpu
