// The CPU renderer: draws scenes with the banded CPU drawing straight into the window's
// software frame buffer, redrawing and presenting only what changed.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "base/floats.h"
#include "base/try.h"
#include "base/utf8.h"
#include "gfx/bands.h"
#include "gfx/renderer.h"
#include "image/blend.h"
#include "image/pixel.h"

namespace gfx::window::cpu {
namespace {

constexpr size_t kHistoryLimit = 8;

std::string size_text(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The direct-image shortcut: the frame is one opaque RGBA picture exactly covering the window.
const Bitmap* direct_image(const Scene& scene, uint32_t w, uint32_t h, uint32_t z) {
  if (scene.commands.size() != 1) return nullptr;
  const auto* img = std::get_if<scene::cmd::Image>(&scene.commands[0]);
  if (img == nullptr) return nullptr;
  // One scene unit is 2z by 4z pixels: at z = 4 a 640 by 480 window needs an image rectangle of
  // exactly 80 by 30.
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const Rect px{img->rect.x * cw, img->rect.y * ch, img->rect.w * cw, img->rect.h * ch};
  if (!(px == Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)})) return nullptr;
  const Bitmap& b = img->bitmap;
  // The copy is one to one and drops alpha, so the bitmap must match the window's size, be opaque
  // and hold RGBA.
  if (b.is_nv12() || !b.opaque() || b.width() != w || b.height() != h) return nullptr;
  return &b;
}

// Each render compares the scene with the last presented one, draws the damaged part through
// present, and only then records the frame as the new reference.
class CpuRenderer final : public Renderer {
 public:
  explicit CpuRenderer(std::unique_ptr<shell::FrameBuffer> surface) : surface_(std::move(surface)) {}

  base::Result<bool> render(const SharedScene& scene, uint32_t w, uint32_t h, uint32_t z) override {
    if (!scene) return base::Err("no scene");
    if (w == 0 || h == 0 || z == 0) {
      // The window layer skips zero-sized frames; anyone else gets an error, not a crash.
      return base::Err("resize: zero size " + size_text(w, h));
    }
    const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
    const Rect viewport{0.0f, 0.0f, static_cast<float>(w) / cw, static_cast<float>(h) / ch};
    const damage::Damage dmg = damage::compute(previous_ ? &*previous_ : nullptr, scene, w, h, z, viewport);
    // An unchanged frame takes no frame number and touches no pixels; false reports that nothing
    // was presented.
    if (dmg.is_nothing()) return false;
    const Rect d = dmg.is_partial() ? dmg.rect : viewport;

    const uint64_t frame = ++frame_count_;
    // A failure leaves before history_ and previous_ are updated, so the next render still
    // compares with the last frame that was shown.
    BASE_TRY(present(*scene, w, h, z, d, frame));

    history_.push_back({frame, d});
    while (history_.size() > kHistoryLimit) history_.pop_front();
    previous_ = damage::PreviousFrame{scene, w, h, z};
    return true;
  }

  // The sizes are not used here: dropping the reference frame is enough, since present resizes the
  // surface when the next frame arrives.
  void resize(uint32_t, uint32_t) override { previous_.reset(); }
  std::optional<std::pair<uint32_t, uint32_t>> surface_size() const override { return std::nullopt; }
  void shutdown() override { previous_.reset(); }

  CpuStats stats() const { return CpuStats{frame_count_, history_, previous_.has_value()}; }

 private:
  base::Status present(const Scene& scene, uint32_t w, uint32_t h, uint32_t z, const Rect& d,
                       uint64_t frame) {
    // The height is handed to the bands as int32_t, so larger sizes have to stop here.
    if (w > static_cast<uint32_t>(INT32_MAX) || h > static_cast<uint32_t>(INT32_MAX)) {
      return base::Err("resize: size " + size_text(w, h) + " out of range");
    }
    if (surface_->width() != w || surface_->height() != h || surface_->pixels().empty()) {
      if (auto st = surface_->resize(w, h); !st) return base::Err("resize: " + st.error());
    }
    // Taken after the resize so that it describes the buffer at its current size.
    std::span<uint32_t> px = surface_->pixels();
    // The product needs 64 bits: 65536 by 65536 would wrap to 0 in 32 and pass the test.
    if (px.size() < uint64_t{w} * h) return base::Err("resize: buffer smaller than " + size_text(w, h));

    const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
    const Rect viewport{0.0f, 0.0f, static_cast<float>(w) / cw, static_cast<float>(h) / ch};
    // Starts as the whole window, which is what the direct copy writes and presents; the band path
    // narrows it.
    damage::PixelSpan span{0, 0, w, h};
    if (const Bitmap* img = direct_image(scene, w, h, z)) {
      copy_direct(px, *img);
    } else {
      Rect region = viewport;
      // At age 1 the buffer is taken to hold the frame before this one, so redrawing the damage
      // suffices. At any other age region stays the whole viewport.
      if (surface_->age() == 1) {
        const damage::Damage since = damage::damage_since(history_, frame > 0 ? frame - 1 : 0);
        if (since.is_nothing()) {
          region = d;
        } else if (since.is_partial()) {
          // The bounding box of both damages: {2, 2, 3, 1} and {4, 0, 4, 2} give {2, 0, 6, 3}.
          // When the earlier damage is neither nothing nor partial, the full viewport is kept.
          const Rect& u = since.rect;
          const float x0 = base::min_f(d.x, u.x), y0 = base::min_f(d.y, u.y);
          const float x1 = base::max_f(d.x + d.w, u.x + u.w), y1 = base::max_f(d.y + d.h, u.y + u.h);
          region = Rect{x0, y0, x1 - x0, y1 - y0};
        }
      }
      span = damage::pixel_span(region, z, w, h);
      // The bands clear their own rows of the span just before drawing them. Draw exactly the
      // pixels cleared: a region edge inside a pixel would clear that pixel but leave its centre
      // outside the drawing clip, a background-coloured stripe.
      const image::ClearRect clear{span.x0, span.y0, span.x1, span.y1, image::pack_color(scene.background)};
      // snap_to_pixels calls pixel_span with the same arguments as above, so the drawing clip and
      // the clear describe the same pixels.
      const Rect area = snap_to_pixels(region, z, w, h);
      if (auto st = image::draw_bands(scene, px, w, static_cast<int32_t>(h), z, area,
                                      {.clear = clear, .memory = band_memory_.get()});
          !st) {
        return base::Err("present: " + st.error());
      }
    }
    // The size test also keeps the unsigned subtractions from wrapping. The temporary array lives
    // until the end of this full expression, so the rectangles are valid only during the call.
    base::Status shown = (span.x1 > span.x0 && span.y1 > span.y0)
                             ? surface_->present_rects(std::span<const shell::PixelRect>(
                                   std::array{shell::PixelRect{span.x0, span.y0, span.x1 - span.x0,
                                                               span.y1 - span.y0}}))
                             : surface_->present();
    if (!shown) return base::Err("present: " + shown.error());
    return {};
  }

  damage::DamageHistory history_;
  std::unique_ptr<shell::FrameBuffer> surface_;
  // Made once per renderer and lent to the bands of each frame.
  image::BandMemoryPtr band_memory_ = image::make_band_memory();
  // Empty before the first presented frame and after resize or shutdown.
  std::optional<damage::PreviousFrame> previous_;
  // Raised before presenting, so it counts failed attempts too.
  uint64_t frame_count_ = 0;
};

}  // namespace

// Widens or trims a region to the pixels pixel_span picks, then converts back to scene units. At
// zoom 1, pixels 3 to 5 across and 4 to 10 down give {1.5, 1, 1, 1.5}; an empty span gives an
// empty rectangle.
Rect snap_to_pixels(const Rect& region, uint32_t zoom, uint32_t width, uint32_t height) {
  const damage::PixelSpan s = damage::pixel_span(region, zoom, width, height);
  if (s.x1 <= s.x0 || s.y1 <= s.y0) return Rect{};
  const float cw = 2.0f * static_cast<float>(zoom), ch = 4.0f * static_cast<float>(zoom);
  return Rect{static_cast<float>(s.x0) / cw, static_cast<float>(s.y0) / ch,
              static_cast<float>(s.x1 - s.x0) / cw, static_cast<float>(s.y1 - s.y0) / ch};
}

void clear_region(std::span<uint32_t> pixels, uint32_t width, uint32_t height, const Rect& rect,
                  uint32_t zoom, uint32_t color) {
  const damage::PixelSpan s = damage::pixel_span(rect, zoom, width, height);
  for (uint32_t y = s.y0; y < s.y1; ++y) {
    const uint64_t row = uint64_t{y} * width;
    // Later rows end even further on, so the first one that does not fit ends the loop.
    if (row + s.x1 > pixels.size()) return;  // a short buffer is never written past
    if (s.x0 < s.x1) image::px::fill_pixels(pixels.data() + row + s.x0, s.x1 - s.x0, color);
  }
}

// Packs R, G, B, A bytes as 0x00RRGGBB: 12 34 56 ff in hex becomes 0x123456. The shorter of the
// two buffers sets the count.
void copy_direct(std::span<uint32_t> pixels, const Bitmap& bitmap) {
  if (bitmap.is_nv12()) base::fatal("direct present is RGBA-only");
  const auto& rgba = bitmap.data();
  const size_t n = std::min(rgba.size() / 4, pixels.size());
  for (size_t i = 0; i < n; ++i) {
    pixels[i] = (uint32_t{rgba[4 * i]} << 16) | (uint32_t{rgba[4 * i + 1]} << 8) | rgba[4 * i + 2];
  }
}

// Walks the UTF-8 text, counting two units for scalars above 0xFFFF. For "a", an emoji and "b",
// offsets 2 and 3 both give index 2: an offset inside a surrogate pair moves on to the next
// character. Offsets past the end give the character count.
size_t utf16_to_char_index(std::string_view text, uint64_t utf16_offset) {
  uint64_t units = 0;
  size_t index = 0;
  for (size_t i = 0; i < text.size();) {
    if (units >= utf16_offset) return index;
    const base::Utf8Step step = base::utf8_next(text, i);
    units += step.scalar > 0xFFFF ? 2 : 1;
    ++index;
    i += step.length;
  }
  return index;
}

// The workers start only once the window has provided a frame buffer, so a failed attempt starts
// none.
base::Result<std::unique_ptr<Renderer>> create_renderer(const std::shared_ptr<shell::Window>& window) {
  if (!window) return base::Err("frame-buffer surface: no window");
  auto surface = window->create_frame_buffer();
  if (!surface) return base::Err("frame-buffer surface: " + surface.error());
  std::fprintf(stderr, "gfx: renderer: cpu (software raster)\n");
  // The band workers are made while the first frame's scene is built.
  image::BandPool::start_shared();
  return std::unique_ptr<Renderer>(std::make_unique<CpuRenderer>(std::move(*surface)));
}

RendererFactory factory() {
  return [](const std::shared_ptr<shell::Window>& window) { return create_renderer(window); };
}

// CpuRenderer is local to this source, so callers reach its counters through this cast; other
// renderers give nullopt.
std::optional<CpuStats> stats(const Renderer& renderer) {
  if (const auto* cpu = dynamic_cast<const CpuRenderer*>(&renderer)) return cpu->stats();
  return std::nullopt;
}

}  // namespace gfx::window::cpu
