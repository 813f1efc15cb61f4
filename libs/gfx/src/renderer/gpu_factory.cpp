#include "gfx/renderer.h"

namespace gfx::window::gpu {

// The Vulkan renderer is not part of this build yet; failing here sends the window layer to
// the CPU renderer with its fallback notice.
RendererFactory factory() {
  return [](const std::shared_ptr<shell::Window>&) -> base::Result<std::unique_ptr<Renderer>> {
    return base::Err("Failed to create Vulkan renderer: not built into this program");
  };
}

}  // namespace gfx::window::gpu
