// The Vulkan renderer's frame: keep the swapchain matched to the window, find what changed,
// acquire an image, bring the glyph and image textures up to date, tessellate and upload the
// scene, then clear and redraw the changed rectangle, submit and present.
//
// Only the render area is cleared and redrawn: the rest of the image keeps what it showed when
// it was last drawn, and each image's age with the damage history says what it has missed.

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/floats.h"
#include "base/try.h"
#include "window/gpu/choose.h"
#include "window/gpu/glyph_atlas.h"
#include "window/gpu/gpu_renderer.h"
#include "window/gpu/image_textures.h"
#include "window/gpu/record.h"
#include "window/gpu/startup_clock.h"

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
  BASE_TRY(rebuild_swapchain(*ctx, w, h));
  pipe->destroy_framebuffers();
  pipe->framebuffers =
      BASE_TRY(create_framebuffers(dev(), pipe->render_pass, ctx->views, ctx->extent.width, ctx->extent.height));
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

  FrameTrace trace(frames_presented == 0 && debug_startup());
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
  trace.entry("acquire");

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

  BASE_TRY(draw_frame(*scene, image, area, w, h, z, trace));
  BASE_TRY(submit_and_present(*this, image));
  trace.entry("submit+present");
  if (trace.on()) std::fputs(trace.line().c_str(), stderr);

  ++frames_presented;
  damage_history.push_back({frames_presented, d});
  while (damage_history.size() > kHistoryLimit) damage_history.pop_front();
  if (image < image_ages.size()) image_ages[image] = frames_presented;
  prev = damage::PreviousFrame{scene, w, h, z};
  last_area = area;
  return true;
}

// Steps between the acquire and the submit: textures, geometry, uniforms, the command buffer.
base::Status GpuRenderer::draw_frame(const Scene& scene, uint32_t image, const VkRect2D& area, uint32_t w,
                                     uint32_t h, uint32_t z, FrameTrace& trace) {
  const Submitter s = submitter();
  const VkDescriptorSet set = pipe->descriptor_set;
  collect_frame_lists(scene.commands, lists);
  BASE_TRY(update_glyph_atlas(*res, s, set, z, lists.chars, lists.keys));
  BASE_TRY(update_images(*res, s, set, lists.bitmaps));
  trace.entry("atlas+images");

  TessSources sources;
  sources.glyphs = &res->glyphs;
  sources.image_uvs = &res->image_uvs;
  if (const VideoTextures& v = res->video; v.kind != VideoTextures::Kind::None && v.width > 0 && v.height > 0) {
    // Half a texel inside the texture's edges.
    const float vw = static_cast<float>(v.width), vh = static_cast<float>(v.height);
    sources.video.uv0 = {0.5f / vw, 0.5f / vh};
    sources.video.uv1 = {(vw - 0.5f) / vw, (vh - 0.5f) / vh};
    sources.video.id = v.key.id;
    sources.video.tag = v.kind == VideoTextures::Kind::Nv12 ? VideoSlot::Tag::Nv12 : VideoSlot::Tag::Rgba;
  }
  tessellate(scene.commands, static_cast<float>(w), static_cast<float>(h), z, sources, tess, tess_state);
  const auto bytes = [](const auto& list) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof list[0]);
  };
  const Clock::time_point now = Clock::now();
  BASE_TRY(upload_geometry(*res, memory, bytes(tess.vertices), bytes(tess.indices), now));
  trim_lists(now);

  const FrameUniforms u = frame_uniforms(ctx->pre_transform, ctx->extent, static_cast<float>(w), static_cast<float>(h));
  std::memcpy(res->uniform_buffer.mapped, &u, sizeof u);
  BASE_TRY(record_frame(*this, image, area, scene.background));
  trace.entry("record");
  return {};
}

// The CPU-side lists keep their storage, given back at most every 10 s down to what was used.
void GpuRenderer::trim_lists(Clock::time_point now) {
  vertex_mark = std::max<uint64_t>(vertex_mark, tess.vertices.size());
  index_mark = std::max<uint64_t>(index_mark, tess.indices.size());
  if (last_trim && now - *last_trim < std::chrono::seconds(10)) {
    trim_tess_state(tess_state, false);
    return;
  }
  trim_tess_state(tess_state, true);
  trim_capacity(tess.vertices, vertex_mark);
  trim_capacity(tess.indices, index_mark);
  vertex_mark = tess.vertices.size();
  index_mark = tess.indices.size();
  last_trim = now;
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
  return std::unique_ptr<Renderer>(BASE_TRY(create_gpu_renderer(window, loader_names())));
}

RendererFactory factory() { return &create_renderer; }

}  // namespace gfx::window::gpu
