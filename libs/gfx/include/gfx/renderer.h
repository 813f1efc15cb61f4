#pragma once
// Renderers: the one interface every frame is drawn through, and the factories that make them.
//
//   Renderer          render / resize / surface_size / shutdown
//   RendererFactory   window -> Renderer, or an error text; prints the renderer it made
//   cpu::factory()    the CPU renderer on the window's software frame buffer
//   gpu::factory()    the Vulkan renderer (loaded at run time; fails without a device)
//   cpu helpers       clear_region, copy_direct, utf16_to_char_index

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "gfx/bitmap.h"
#include "gfx/damage.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "gfx/shell_window.h"

namespace gfx::window {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws `scene` at width x height physical pixels and zoom level `zoom` (a cell is 2 zoom by
  // 4 zoom pixels). true: a new picture was shown; false: nothing changed, nothing shown.
  virtual base::Result<bool> render(const SharedScene& scene, uint32_t width, uint32_t height,
                                    uint32_t zoom) = 0;
  virtual void resize(uint32_t width, uint32_t height) = 0;
  // The surface's own size when the renderer knows it; the frame prefers it to the window's.
  virtual std::optional<std::pair<uint32_t, uint32_t>> surface_size() const = 0;
  // Releases device resources. Called at most once, last, before the renderer is dropped.
  virtual void shutdown() = 0;
};

using RendererFactory =
    std::function<base::Result<std::unique_ptr<Renderer>>(const std::shared_ptr<shell::Window>&)>;

namespace cpu {

// Makes the CPU renderer on the window's frame buffer and prints
// "gfx: renderer: cpu (software raster)"; a presenter failure is
// "frame-buffer surface: {}".
RendererFactory factory();
base::Result<std::unique_ptr<Renderer>> create_renderer(const std::shared_ptr<shell::Window>& window);

// The CPU renderer's state, for tests and tools.
struct CpuStats {
  uint64_t frame_count = 0;              // frames that went to the presenter
  damage::DamageHistory history;         // last 8 {frame, damage}
  bool has_previous = false;
};
// The stats of a renderer made by this factory; none for any other renderer.
std::optional<CpuStats> stats(const Renderer& renderer);

// Fills the pixel bounds of `rect` (cells, zoom z) with `color`.
void clear_region(std::span<uint32_t> pixels, uint32_t width, uint32_t height, const Rect& rect,
                  uint32_t zoom, uint32_t color);
// Copies min(texels, pixels.size()) RGBA texels as 0x00RRGGBB. An NV12 bitmap is a program error.
void copy_direct(std::span<uint32_t> pixels, const Bitmap& bitmap);
// The index of the character at a UTF-16 offset of UTF-8 `text` (the character count when the
// offset is at or past the end).
size_t utf16_to_char_index(std::string_view text, uint64_t utf16_offset);

// The cells to clear and draw for a damaged region: the region's pixel bounds, back in cells,
// so that every pixel cleared is also redrawn.
Rect snap_to_pixels(const Rect& region, uint32_t zoom, uint32_t width, uint32_t height);

}  // namespace cpu

namespace gpu {
// Makes the Vulkan renderer and prints "gfx: renderer: gpu (vulkan)". Without a Vulkan loader,
// device or surface it fails with the step's text and the window layer falls back to the CPU one.
RendererFactory factory();
}  // namespace gpu

}  // namespace gfx::window
