// The Vulkan renderer's frame: keep the swapchain matched to the window, find what changed,
// acquire an image, clear and redraw the changed rectangle, submit and present.
//
// Scenes are not drawn yet: the frame clears its render area to the scene's background. The
// damage, image ages and render areas already follow what drawing will need.

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/floats.h"
#include "window/gpu/choose.h"
#include "window/gpu/gpu_renderer.h"

namespace gfx::window::gpu {
namespace {

constexpr size_t kHistoryLimit = 8;
constexpr uint8_t kTransformChecks = 30;

Rect union_rect(const Rect& d, const Rect& g) {
  const float left = base::min_f(d.x, g.x), top = base::min_f(d.y, g.y);
  const float right = base::max_f(d.x + d.w, g.x + g.w), bottom = base::max_f(d.y + d.h, g.y + g.h);
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace

base::Status GpuRenderer::rebuild(uint32_t w, uint32_t h) {
  requested_width = w;
  requested_height = h;
  transform_checks = 0;
  if (auto st = rebuild_swapchain(*ctx, w, h); !st) return st;
  pipe->destroy_framebuffers();
  auto fbs = create_framebuffers(dev(), pipe->render_pass, ctx->views, ctx->extent.width, ctx->extent.height);
  if (!fbs) return base::Err(fbs.error());
  pipe->framebuffers = std::move(*fbs);
  damage_history.clear();
  image_ages.assign(ctx->images.size(), kNeverDrawn);
  needs_rebuild = false;
  // New images hold nothing yet: the next frame draws everything whatever the scene.
  prev.reset();
  return {};
}

base::Result<bool> GpuRenderer::render(const SharedScene& scene, uint32_t w, uint32_t h, uint32_t z) {
  if (!scene) return base::Err("no scene");
  if (shut_down || surface_lost) return false;
  if (w == 0 || h == 0 || z == 0) return false;
  const DeviceFns& fn = ctx->dfn;

  // Unchanged frame: the same scene (or an equal one) at the same size and zoom.
  if (!needs_rebuild && prev && prev->width == w && prev->height == h && prev->zoom == z &&
      (prev->scene == scene || damage::scenes_equal(*prev->scene, *scene))) {
    return false;
  }
  // Transform watch on the first changed frames after a rebuild or resize.
  if (!needs_rebuild && transform_checks < kTransformChecks) {
    VkSurfaceCapabilitiesKHR caps{};
    if (ctx->ifn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(ctx->physical, ctx->surface, &caps) == VK_SUCCESS) {
      if (choose_pre_transform(caps) == ctx->pre_transform) {
        ++transform_checks;
      } else {
        needs_rebuild = true;
        prev.reset();
        transform_checks = 0;
      }
    }
  }
  // Size check: one rebuild per distinct window size even when the surface never matches.
  if (!needs_rebuild) {
    const bool r = is_quarter_turn(ctx->pre_transform);
    const uint32_t ew = r ? h : w, eh = r ? w : h;
    if ((ctx->extent.width != ew || ctx->extent.height != eh) && (w != requested_width || h != requested_height)) {
      needs_rebuild = true;
      prev.reset();
    }
  }
  if (needs_rebuild) {
    if (auto st = rebuild(w, h); !st) {
      if (st.error().find("SURFACE_LOST") != std::string::npos) {
        surface_lost = true;
        return false;
      }
      return base::Err(st.error());
    }
  }

  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const Rect viewport{0.0f, 0.0f, static_cast<float>(w) / cw, static_cast<float>(h) / ch};
  const damage::Damage dmg = damage::compute(prev ? &*prev : nullptr, scene, w, h, z, viewport);
  if (dmg.is_nothing()) return false;
  const Rect d = dmg.is_partial() ? dmg.rect : viewport;

  fn.vkWaitForFences(ctx->device, 1, &ctx->fence, VK_TRUE, UINT64_MAX);
  uint32_t image = 0;
  const VkResult acquired = fn.vkAcquireNextImageKHR(ctx->device, ctx->swapchain, UINT64_MAX, ctx->image_available,
                                                     VK_NULL_HANDLE, &image);
  if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
    // Nothing was shown: rebuild on the next call and draw everything then.
    needs_rebuild = true;
    prev.reset();
    return false;
  }
  if (acquired == VK_ERROR_SURFACE_LOST_KHR) {
    surface_lost = true;
    prev.reset();
    return false;
  }
  if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) return vk_fail("acquire image", acquired);
  if (VkResult r = fn.vkResetFences(ctx->device, 1, &ctx->fence); r != VK_SUCCESS) return vk_fail("reset fences", r);

  Rect frame_rect = viewport;
  if (image < image_ages.size() && image_ages[image] != kNeverDrawn) {
    const damage::Damage since = damage::damage_since(damage_history, image_ages[image]);
    if (since.is_nothing()) {
      frame_rect = d;
    } else if (since.is_partial()) {
      frame_rect = union_rect(d, since.rect);
    }
  }
  const VkRect2D area = render_area(frame_rect, viewport, z, ctx->extent, ctx->pre_transform);

  const FrameUniforms u = frame_uniforms(ctx->pre_transform, ctx->extent, static_cast<float>(w), static_cast<float>(h));
  std::memcpy(res->uniform_buffer.mapped, &u, sizeof u);

  if (auto st = record_frame(image, area, scene->background); !st) return base::Err(st.error());
  if (auto st = submit_and_present(image); !st) return base::Err(st.error());

  ++frames_presented;
  damage_history.push_back({frames_presented, d});
  while (damage_history.size() > kHistoryLimit) damage_history.pop_front();
  if (image < image_ages.size()) image_ages[image] = frames_presented;
  prev = damage::PreviousFrame{scene, w, h, z};
  return true;
}

base::Status GpuRenderer::record_frame(uint32_t image, const VkRect2D& area, const Rgba& clear) {
  const DeviceFns& fn = ctx->dfn;
  VkCommandBuffer cmd = ctx->command_buffer;
  if (VkResult r = fn.vkResetCommandBuffer(cmd, 0); r != VK_SUCCESS) return vk_fail("reset cmd", r);
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (VkResult r = fn.vkBeginCommandBuffer(cmd, &begin); r != VK_SUCCESS) return vk_fail("begin cmd", r);
  if (image >= pipe->framebuffers.size()) base::fatal("frame image beyond the framebuffers");
  VkClearValue value{};
  value.color.float32[0] = clear.r;
  value.color.float32[1] = clear.g;
  value.color.float32[2] = clear.b;
  value.color.float32[3] = 1.0f;
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = pipe->render_pass;
  pass.framebuffer = pipe->framebuffers[image];
  pass.renderArea = area;
  pass.clearValueCount = 1;
  pass.pClearValues = &value;
  fn.vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
  fn.vkCmdEndRenderPass(cmd);
  if (VkResult r = fn.vkEndCommandBuffer(cmd); r != VK_SUCCESS) return vk_fail("end cmd", r);
  return {};
}

base::Status GpuRenderer::submit_and_present(uint32_t image) {
  const DeviceFns& fn = ctx->dfn;
  if (image >= ctx->render_finished.size()) base::fatal("frame image beyond the semaphores");
  VkSemaphore finished = ctx->render_finished[image];
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &ctx->image_available;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &ctx->command_buffer;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &finished;
  if (VkResult r = fn.vkQueueSubmit(ctx->queue, 1, &submit, ctx->fence); r != VK_SUCCESS) return vk_fail("submit", r);
  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &finished;
  present.swapchainCount = 1;
  present.pSwapchains = &ctx->swapchain;
  present.pImageIndices = &image;
  const VkResult r = fn.vkQueuePresentKHR(ctx->queue, &present);
  if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) return {};
  if (r == VK_ERROR_OUT_OF_DATE_KHR) {
    needs_rebuild = true;
    return {};
  }
  if (r == VK_ERROR_SURFACE_LOST_KHR) {
    surface_lost = true;
    return {};
  }
  return vk_fail("present", r);
}

void GpuRenderer::resize(uint32_t, uint32_t) {
  needs_rebuild = true;
  prev.reset();
  transform_checks = 0;
}

std::optional<std::pair<uint32_t, uint32_t>> GpuRenderer::surface_size() const {
  if (surface_lost || shut_down) return std::nullopt;
  VkSurfaceCapabilitiesKHR caps{};
  if (ctx->ifn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(ctx->physical, ctx->surface, &caps) != VK_SUCCESS) {
    return std::nullopt;
  }
  const VkExtent2D e = caps.currentExtent;
  if (e.width == 0 || e.width == kAnyExtent || e.height == 0) return std::nullopt;
  if (is_quarter_turn(ctx->pre_transform)) return std::pair{e.height, e.width};
  return std::pair{e.width, e.height};
}

void GpuRenderer::shutdown() {
  if (shut_down) return;
  shut_down = true;
  ctx->dfn.vkDeviceWaitIdle(ctx->device);
  res.reset();
  pipe.reset();
  prev.reset();
}

base::Result<std::unique_ptr<Renderer>> create_renderer(const std::shared_ptr<shell::Window>& window) {
  auto r = create_gpu_renderer(window, loader_names());
  if (!r) return base::Err(r.error());
  return std::unique_ptr<Renderer>(std::move(*r));
}

RendererFactory factory() { return &create_renderer; }

}  // namespace gfx::window::gpu
