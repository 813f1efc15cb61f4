/*
 * Turns the tessellated scene into Vulkan commands for one swapchain image, then submits and
 * presents it. record_frame fills the context's single command buffer, for which plan_draws cuts
 * the batches into blended and opaque index ranges, each with a scissor from batch_scissor.
 * submit_and_present follows with the same image index and sends that buffer. The image must have
 * been acquired with image_available as its semaphore, and the GPU must have finished with the
 * command buffer before recording starts. Presentation problems that need a rebuild are left as
 * flags in the renderer.
 */
#include "window/gpu/record.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "base/floats.h"
#include "window/gpu/gpu_renderer.h"

namespace gfx::window::gpu {
namespace {

// floor or ceil of v clamped to [0, limit]; NaN is 0.
int64_t clamp_px(float v, uint32_t limit) {
  // std::clamp would hand a NaN straight through, as every comparison with it is false.
  if (std::isnan(v)) return 0;
  // Clamps in double because UINT32_MAX has no exact float value. Infinities end at 0 or at the
  // limit.
  return base::sat_i32(std::clamp(static_cast<double>(v), 0.0, static_cast<double>(limit)));
}

}  // namespace

// Rounds the rectangle outwards to whole pixels and cuts it to the window and to `area`. With x =
// 10.4 and w = 5.2 it covers pixels 10 to 16; an area starting at 12 leaves offset 12, width 4.
// With x = -3 and w = 10 the far edge stays at 7, so the width becomes 7, not 10.
std::optional<VkRect2D> batch_scissor(const Rect& rect, VkExtent2D extent, const VkRect2D& area) {
  const int64_t bx = clamp_px(std::floor(rect.x), extent.width);
  const int64_t by = clamp_px(std::floor(rect.y), extent.height);
  // The far edges: ceilings clamped below at 0 (and above, which changes nothing after the min).
  const int64_t rx = clamp_px(std::ceil(rect.x + rect.w), UINT32_MAX);
  const int64_t ry = clamp_px(std::ceil(rect.y + rect.h), UINT32_MAX);
  // The inner max turns a negative width, or a rectangle wholly left of the window, into 0.
  const int64_t bw = std::min<int64_t>(extent.width - bx, std::max<int64_t>(rx - bx, 0));
  const int64_t bh = std::min<int64_t>(extent.height - by, std::max<int64_t>(ry - by, 0));
  const int64_t left = std::max<int64_t>(area.offset.x, bx), top = std::max<int64_t>(area.offset.y, by);
  // Added in 64 bits, since offset plus extent can pass the int32_t range.
  const int64_t right = std::min<int64_t>(int64_t{area.offset.x} + area.extent.width, bx + bw);
  const int64_t bottom = std::min<int64_t>(int64_t{area.offset.y} + area.extent.height, by + bh);
  if (right <= left || bottom <= top) return std::nullopt;
  return VkRect2D{{static_cast<int32_t>(left), static_cast<int32_t>(top)},
                  {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}};
}

// Splits each batch at its opaque ranges while keeping index order, because later triangles paint
// over earlier ones. Indices 0 to 30 with an opaque range of 12 from 6 give blended 0 to 6, opaque
// 6 to 18, blended 18 to 30. `opaque` should be sorted by first: a range that starts before the
// cursor is skipped.
std::vector<DrawCall> plan_draws(std::span<const DrawBatch> batches, std::span<const OpaqueRange> opaque,
                                 VkExtent2D extent, const VkRect2D& area) {
  std::vector<DrawCall> out;
  for (const DrawBatch& b : batches) {
    if (b.count == 0) continue;
    const std::optional<VkRect2D> scissor = batch_scissor(b.scissor, extent, area);
    if (!scissor) continue;
    const uint64_t end = uint64_t{b.first} + b.count;
    uint64_t cursor = b.first;
    const auto draw = [&](bool opaque_pipeline, uint64_t from, uint64_t to) {
      if (to > from) {
        out.push_back({opaque_pipeline, static_cast<uint32_t>(from), static_cast<uint32_t>(to - from), *scissor});
      }
    };
    for (const OpaqueRange& r : opaque) {
      const uint64_t r_end = uint64_t{r.first} + r.count;
      // A skipped range is still drawn, as part of the blended pieces around it.
      if (r.first < b.first || r_end > end) continue;  // not wholly inside this batch
      if (r.first < cursor) continue;                  // overlaps what is already drawn
      draw(false, cursor, r.first);
      draw(true, r.first, r_end);
      cursor = r_end;
    }
    draw(false, cursor, end);
  }
  return out;
}

base::Status record_frame(GpuRenderer& r, uint32_t image, const VkRect2D& area, const Rgba& clear) {
  const GpuContext& c = *r.ctx;
  const PipelineObjects& p = *r.pipe;
  const DeviceFns& fn = c.dfn;
  VkCommandBuffer cmd = c.command_buffer;
  if (VkResult res = fn.vkResetCommandBuffer(cmd, 0); res != VK_SUCCESS) return vk_fail("reset cmd", res);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (VkResult res = fn.vkBeginCommandBuffer(cmd, &begin); res != VK_SUCCESS) return vk_fail("begin cmd", res);
  if (image >= p.framebuffers.size()) base::fatal("frame image beyond the framebuffers");
  VkClearValue value{};
  value.color.float32[0] = clear.r;
  value.color.float32[1] = clear.g;
  value.color.float32[2] = clear.b;
  // The alpha of `clear` is ignored. Starting from 1, the blended pipeline's alpha factors keep it
  // at 1.
  value.color.float32[3] = 1.0f;
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = p.render_pass;
  pass.framebuffer = p.framebuffers[image];
  pass.renderArea = area;
  pass.clearValueCount = 1;
  pass.pClearValues = &value;
  fn.vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
  // Without indices the pass still runs, and clears the area.
  if (!r.tess.indices.empty()) {
    fn.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.blended);
    fn.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.pipeline_layout, 0, 1, &p.descriptor_set, 0,
                               nullptr);
    // Spans the whole window even when `area` is smaller, so positions map to the same pixels in a
    // partial redraw.
    const VkViewport viewport{0, 0, static_cast<float>(c.extent.width), static_cast<float>(c.extent.height), 0, 1};
    fn.vkCmdSetViewport(cmd, 0, 1, &viewport);
    fn.vkCmdSetScissor(cmd, 0, 1, &area);
    const VkDeviceSize zero = 0;
    fn.vkCmdBindVertexBuffers(cmd, 0, 1, &r.res->vertex_buffer.buffer, &zero);
    fn.vkCmdBindIndexBuffer(cmd, r.res->index_buffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    // These two mirror what was just bound and must match it, or the first needed change would be
    // missed.
    bool opaque_bound = false;
    VkRect2D scissor = area;
    for (const DrawCall& d : plan_draws(r.tess_state.batches, r.tess_state.opaque_ranges, c.extent, area)) {
      // Both pipelines share one layout and the same dynamic states, so the descriptor set,
      // viewport and scissor survive the switch.
      if (d.opaque != opaque_bound) {
        fn.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, d.opaque ? p.opaque : p.blended);
        opaque_bound = d.opaque;
      }
      const VkRect2D& s = d.scissor;
      if (s.offset.x != scissor.offset.x || s.offset.y != scissor.offset.y || s.extent.width != scissor.extent.width ||
          s.extent.height != scissor.extent.height) {
        fn.vkCmdSetScissor(cmd, 0, 1, &s);
        scissor = s;
      }
      fn.vkCmdDrawIndexed(cmd, d.count, 1, d.first, 0, 0);
    }
  }
  fn.vkCmdEndRenderPass(cmd);
  if (VkResult res = fn.vkEndCommandBuffer(cmd); res != VK_SUCCESS) return vk_fail("end cmd", res);
  return {};
}

base::Status submit_and_present(GpuRenderer& r, uint32_t image) {
  const GpuContext& c = *r.ctx;
  const DeviceFns& fn = c.dfn;
  if (image >= c.render_finished.size()) base::fatal("frame image beyond the semaphores");
  // Chosen by image rather than by frame: presentation may still be waiting on it until that image
  // is acquired again.
  VkSemaphore finished = c.render_finished[image];
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &c.image_available;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &c.command_buffer;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &finished;
  // The fence must be unsignalled here and signals once the GPU is done. After a failed submit
  // nothing would signal `finished`, so presenting is skipped.
  if (VkResult res = fn.vkQueueSubmit(c.queue, 1, &submit, c.fence); res != VK_SUCCESS) return vk_fail("submit", res);
  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &finished;
  present.swapchainCount = 1;
  present.pSwapchains = &c.swapchain;
  present.pImageIndices = &image;
  const VkResult res = fn.vkQueuePresentKHR(c.queue, &present);
  if (res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR) return {};
  if (res == VK_ERROR_OUT_OF_DATE_KHR) {
    // The image was drawn but may not show: the rebuild on the next frame forgets the scene,
    // so the new images are drawn whole.
    r.needs_rebuild = true;
    return {};
  }
  if (res == VK_ERROR_SURFACE_LOST_KHR) {
    // Reported as success, so the caller has to check the flag.
    r.surface_lost = true;
    return {};
  }
  return vk_fail("present", res);
}

}  // namespace gfx::window::gpu
