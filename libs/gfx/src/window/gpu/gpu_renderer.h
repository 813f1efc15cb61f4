#pragma once
// The Vulkan renderer: the context, the fixed drawing objects (render pass, descriptor set
// layout, pipeline layout, the blended and the opaque pipeline, framebuffers, descriptor pool
// and set), the GPU resources and the frame state.
//
//   create_gpu_renderer(window)    everything in order; a failure releases what was made
//   create_render_pass(...)        the frame's render pass, between given layouts
//   create_framebuffers(...)       one framebuffer per swapchain view
//   GpuRenderer                    the Renderer: render / resize / surface_size / shutdown
//
// Members are declared so that dropping the renderer releases resources, then the pipeline
// objects, then the context (and with it the window, last).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "gfx/damage.h"
#include "gfx/renderer.h"
#include "window/gpu/context.h"
#include "window/gpu/frame_lists.h"
#include "window/gpu/resources.h"
#include "window/gpu/tessellate.h"

namespace gfx::window::gpu {

// The fixed drawing objects; destroyed in order framebuffers, blended pipeline, opaque
// pipeline, descriptor pool (which frees the set), pipeline layout, set layout, render pass.
struct PipelineObjects {
  explicit PipelineObjects(DeviceRef d) : dev(d) {}
  ~PipelineObjects() { destroy(); }
  PipelineObjects(const PipelineObjects&) = delete;
  PipelineObjects& operator=(const PipelineObjects&) = delete;
  void destroy();
  void destroy_framebuffers();

  DeviceRef dev;
  VkRenderPass render_pass = VK_NULL_HANDLE;
  VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
  VkPipeline blended = VK_NULL_HANDLE;
  VkPipeline opaque = VK_NULL_HANDLE;
  std::vector<VkFramebuffer> framebuffers;
  VkDescriptorPool descriptor_pool = VK_NULL_HANDLE;
  VkDescriptorSet descriptor_set = VK_NULL_HANDLE;
};

class FrameTrace;

inline constexpr uint64_t kNeverDrawn = UINT64_MAX;

class GpuRenderer final : public Renderer {
 public:
  base::Result<bool> render(const SharedScene& scene, uint32_t width, uint32_t height, uint32_t zoom) override;
  void resize(uint32_t width, uint32_t height) override;
  std::optional<std::pair<uint32_t, uint32_t>> surface_size() const override;
  void shutdown() override;

  Submitter submitter() const { return Submitter{dev(), &memory, ctx->command_pool, ctx->queue}; }
  DeviceRef dev() const { return DeviceRef{ctx->device, &ctx->dfn}; }

  std::unique_ptr<GpuContext> ctx;
  VkPhysicalDeviceMemoryProperties memory{};
  std::unique_ptr<PipelineObjects> pipe;
  std::unique_ptr<GpuResources> res;

  // Frame state.
  std::optional<damage::PreviousFrame> prev;
  uint32_t requested_width = 0, requested_height = 0;
  uint64_t frames_presented = 0;
  std::vector<uint64_t> image_ages;
  damage::DamageHistory damage_history;
  bool needs_rebuild = false;
  bool surface_lost = false;
  uint8_t transform_checks = 0;
  bool shut_down = false;
  VkRect2D last_area{};  // the render area of the last presented frame

  // What a frame draws: its glyphs and bitmaps, then its geometry (storage kept across frames).
  FrameLists lists;
  TessOutput tess;
  TessState tess_state;
  uint64_t vertex_mark = 0, index_mark = 0;  // high-water marks of the two lists
  std::optional<Clock::time_point> last_trim;

 private:
  base::Status rebuild(uint32_t width, uint32_t height);
  base::Status draw_frame(const Scene& scene, uint32_t image, const VkRect2D& area, uint32_t width,
                          uint32_t height, uint32_t zoom, FrameTrace& trace);
  void trim_lists(Clock::time_point now);
};

// The frame's render pass: one colour attachment of `format`, cleared on load and stored, one
// subpass, and the dependency on the attachment's earlier use. `before` and `after` are the
// attachment's layouts on entry and exit; passes that differ only in these are compatible, so a
// target drawn through such a pass can use the frame's pipelines. The caller destroys it.
base::Result<VkRenderPass> create_render_pass(DeviceRef dev, VkFormat format, VkImageLayout before,
                                              VkImageLayout after);
base::Result<std::vector<VkFramebuffer>> create_framebuffers(DeviceRef dev, VkRenderPass pass,
                                                             std::span<const VkImageView> views, uint32_t width,
                                                             uint32_t height);
// The factory's body: create_gpu_renderer with the loader names, as a Renderer.
base::Result<std::unique_ptr<Renderer>> create_renderer(const std::shared_ptr<shell::Window>& window);
base::Result<std::unique_ptr<GpuRenderer>> create_gpu_renderer(const std::shared_ptr<shell::Window>& window,
                                                               std::span<const char* const> loader,
                                                               const char* device_root = kDeviceRoot);

}  // namespace gfx::window::gpu
