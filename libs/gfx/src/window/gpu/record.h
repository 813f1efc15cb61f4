#pragma once
// Finishing a GPU frame once its image is acquired, its vertices uploaded and its uniform block
// written: the frame's single command buffer and its presentation.
//
//   batch_scissor(rect, extent, area)          a batch's scissor: its pixel bounds inside the
//                                              extent and the render area, or none (skipped)
//   plan_draws(batches, opaque, extent, area)  the frame's indexed draws in order, each with its
//                                              pipeline and scissor (pure, tested without a device)
//   record_frame(r, image, area, clear)        one render pass over the image's framebuffer that
//                                              clears `area` and redraws the batches inside it
//   submit_and_present(r, image)               an out-of-date swapchain or a lost surface only
//                                              sets the renderer's flag; the frame still counts
//
// Error texts: "reset cmd: {}", "begin cmd: {}", "end cmd: {}", "submit: {}", "present: {}".

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "gfx/geom.h"
#include "window/gpu/tessellate.h"
#include "window/gpu/vk.h"

namespace gfx::window::gpu {

class GpuRenderer;

struct DrawCall {
  bool opaque = false;  // the opaque pipeline (no blending) instead of the blended one
  uint32_t first = 0, count = 0;
  VkRect2D scissor{};
};

std::optional<VkRect2D> batch_scissor(const Rect& rect, VkExtent2D extent, const VkRect2D& area);

// Batches in list order; empty batches and batches outside the area are left out. Inside a
// batch the opaque ranges that lie wholly within it (in list order) are drawn with the opaque
// pipeline, the indices between them with the blended one.
std::vector<DrawCall> plan_draws(std::span<const DrawBatch> batches, std::span<const OpaqueRange> opaque,
                                 VkExtent2D extent, const VkRect2D& area);

base::Status record_frame(GpuRenderer& r, uint32_t image, const VkRect2D& area, const Rgba& clear);
base::Status submit_and_present(GpuRenderer& r, uint32_t image);

}  // namespace gfx::window::gpu
