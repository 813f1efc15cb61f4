/*
 * Walks the scene's commands once and gathers what its Text and Image commands will sample, using
 * a set beside each list to tell whether an item is new.
 */
#include "window/gpu/frame_lists.h"

#include <variant>

#include "font/each_char.h"
#include "image/draw.h"

namespace gfx::window::gpu {

void collect_frame_lists(std::span<const SceneCmd> commands, FrameLists& out) {
  out.chars.clear();
  out.keys.clear();
  out.bitmaps.clear();
  out.seen_chars.clear();
  out.seen_keys.clear();
  out.seen_bitmaps.clear();
  for (const SceneCmd& cmd : commands) {
    if (const auto* t = std::get_if<scene::cmd::Text>(&cmd)) {
      const uint16_t q = image::text_size_key(t->size);
      font::for_each_char(t->text, [&](char32_t c) {
        if (c == U' ') return;
        // Font 0 is keyed by character alone, so bold, italic and size add no entries; other fonts
        // get one key per style and size.
        if (t->font == 0) {
          if (out.seen_chars.insert(c).second) out.chars.push_back(c);
          return;
        }
        const font::PropGlyphKey key{static_cast<uint32_t>(c), t->bold, t->italic, t->font, q};
        if (out.seen_keys.insert({key, 0}).second) out.keys.push_back(key);
      });
    } else if (const auto* im = std::get_if<scene::cmd::Image>(&cmd)) {
      if (out.seen_bitmaps.insert(im->bitmap.id()).second) out.bitmaps.push_back(&im->bitmap);
    }
  }
}

}  // namespace gfx::window::gpu
