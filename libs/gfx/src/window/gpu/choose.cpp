/*
 * Turns what Vulkan reports about surfaces, devices and memory into plain choices, without calling
 * Vulkan itself. choose_swapchain settles the pre-transform before the extent, because a quarter
 * turn swaps the wanted width and height; frame_uniforms and render_area take a pre-transform and
 * extent of the same kind. No state is kept between calls, so each result depends on the arguments
 * alone.
 */
#include "window/gpu/choose.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/floats.h"
#include "base/try.h"

namespace gfx::window::gpu {

base::Result<VkSurfaceFormatKHR> choose_format(std::span<const VkSurfaceFormatKHR> formats) {
  if (formats.empty()) return base::Err("Failed to get surface formats: no formats reported");
  for (const VkSurfaceFormatKHR& f : formats) {
    if (f.format == VK_FORMAT_B8G8R8A8_UNORM && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return f;
  }
  return formats.front();
}

VkSurfaceTransformFlagBitsKHR choose_pre_transform(const VkSurfaceCapabilitiesKHR& caps) {
  if ((caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) != 0) {
    return VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  }
  return caps.currentTransform;
}

bool is_quarter_turn(VkSurfaceTransformFlagBitsKHR t) {
  return (t & (VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR | VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR)) != 0;
}

VkExtent2D choose_extent(const VkSurfaceCapabilitiesKHR& caps, VkSurfaceTransformFlagBitsKHR pre,
                         uint32_t width, uint32_t height) {
  // Any other value is a size the surface dictates, and it overrides the wanted one without
  // clamping.
  if (caps.currentExtent.width != kAnyExtent) return caps.currentExtent;
  const bool r = is_quarter_turn(pre);
  // max(min(..)) rather than std::clamp: a surface whose minimum exceeds its maximum must not
  // be undefined behaviour; the minimum wins as the driver's firmer promise.
  const auto clamp = [](uint32_t v, uint32_t lo, uint32_t hi) { return std::max(std::min(v, hi), lo); };
  // With a quarter turn a wanted 800 x 600 becomes 600 x 800 before the limits apply.
  return VkExtent2D{clamp(r ? height : width, caps.minImageExtent.width, caps.maxImageExtent.width),
                    clamp(r ? width : height, caps.minImageExtent.height, caps.maxImageExtent.height)};
}

uint32_t choose_image_count(const VkSurfaceCapabilitiesKHR& caps) {
  uint32_t n = caps.minImageCount;
  if (caps.maxImageCount != 0) n = std::min(n, caps.maxImageCount);
  return n;
}

base::Result<SwapchainChoice> choose_swapchain(const VkSurfaceCapabilitiesKHR& caps,
                                               std::span<const VkSurfaceFormatKHR> formats,
                                               uint32_t width, uint32_t height) {
  SwapchainChoice c;
  c.format = BASE_TRY(choose_format(formats));
  c.pre_transform = choose_pre_transform(caps);
  c.extent = choose_extent(caps, c.pre_transform, width, height);
  c.image_count = choose_image_count(caps);
  return c;
}

std::optional<DevicePick> pick_device(std::span<const DeviceInfo> devices, bool allow_software) {
  for (size_t d = 0; d < devices.size(); ++d) {
    if (devices[d].type == VK_PHYSICAL_DEVICE_TYPE_CPU && !allow_software) continue;
    const std::vector<FamilyInfo>& families = devices[d].families;
    for (size_t f = 0; f < families.size(); ++f) {
      if ((families[f].flags & VK_QUEUE_GRAPHICS_BIT) != 0 && families[f].can_present) {
        return DevicePick{d, static_cast<uint32_t>(f)};
      }
    }
  }
  return std::nullopt;
}

bool software_device_allowed(const char* value) {
  if (value == nullptr) return false;
  const std::string_view v(value);
  return v == "1" || v == "true";
}

std::optional<uint32_t> find_memory_type(const VkPhysicalDeviceMemoryProperties& props,
                                         uint32_t type_bits, VkMemoryPropertyFlags wanted) {
  const uint32_t n = std::min<uint32_t>(props.memoryTypeCount, VK_MAX_MEMORY_TYPES);
  for (uint32_t i = 0; i < n; ++i) {
    // Bit i of type_bits stands for memory type i. Extra property flags do no harm, but each
    // wanted one must be there.
    if ((type_bits & (1u << i)) != 0 && (props.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
  }
  return std::nullopt;
}

// Doubles up from the floor: 100000 bytes over a floor of 65536 give 131072, and 0 bytes give the
// floor itself. The floor must not be 0, since doubling 0 gets nowhere.
uint64_t geometry_capacity(uint64_t bytes, uint64_t floor) {
  uint64_t c = floor;
  // Beyond 2^63 no power of two exists; the largest one stands (its allocation fails).
  while (c < bytes && c <= (uint64_t{1} << 62)) c <<= 1;
  return c;
}

// The factor of four leaves headroom, so a buffer is not shrunk and soon grown again. With
// capacity 1048576 and floor 65536, a peak of 100000 gives 131072; a peak of 300000 gives none,
// because 1200000 exceeds the capacity.
std::optional<uint64_t> shrink_target(uint64_t capacity, uint64_t peak, uint64_t floor) {
  const uint64_t target = geometry_capacity(peak, floor);
  // Saturates because a wrapped product would be small and could pass the test below.
  const uint64_t four_peak = peak > UINT64_MAX / 4 ? UINT64_MAX : peak * 4;
  if (target < capacity && four_peak <= capacity) return target;
  return std::nullopt;
}

StagingLayout staging_offsets(std::span<const uint64_t> region_bytes) {
  StagingLayout out;
  out.offsets.reserve(region_bytes.size());
  for (uint64_t b : region_bytes) {
    // Each offset is the total so far, with no padding: sizes 16, 4 and 8 give offsets 0, 16 and
    // 20 and a total of 28.
    out.offsets.push_back(out.total);
    out.total += b;
  }
  return out;
}

FrameUniforms frame_uniforms(VkSurfaceTransformFlagBitsKHR pre, VkExtent2D extent, float window_w,
                             float window_h) {
  FrameUniforms u;
  u.screen_size[0] = static_cast<float>(extent.width);
  u.screen_size[1] = static_cast<float>(extent.height);
  const auto set = [&u](float ax, float ay, float bx, float by, float tx, float ty) {
    u.rot_a[0] = ax, u.rot_a[1] = ay, u.rot_b[0] = bx, u.rot_b[1] = by, u.rot_t[0] = tx, u.rot_t[1] = ty;
  };
  // With rot_a and rot_b as columns, a point (x, y) goes to (y, window_w - x) here, to (window_w -
  // x, window_h - y) at 180 degrees and to (window_h - y, x) at 270. Other transforms keep the
  // identity defaults.
  if ((pre & VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR) != 0) {
    set(0, -1, 1, 0, 0, window_w);
  } else if ((pre & VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR) != 0) {
    set(-1, 0, 0, -1, window_w, window_h);
  } else if ((pre & VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR) != 0) {
    set(0, 1, -1, 0, window_h, 0);
  }
  return u;
}

VkRect2D render_area(const Rect& r, const Rect& viewport, uint32_t zoom, VkExtent2D extent,
                     VkSurfaceTransformFlagBitsKHR pre) {
  const VkRect2D whole{{0, 0}, extent};
  // The rectangle is in unrotated window cells, so it is used only when the images are unrotated
  // too. An empty extent must leave here, as the subtractions of 1 below would wrap.
  if (pre != VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR || r == viewport || extent.width == 0 ||
      extent.height == 0) {
    return whole;
  }
  const float cw = 2.0f * static_cast<float>(zoom), ch = 4.0f * static_cast<float>(zoom);
  // Edges round outwards so that partly covered pixels are redrawn. At zoom 4 a cell is 8 x 16
  // pixels: x = 1.3 and w = 3 give 10.4 to 34.4, hence pixels 10 to 35.
  const uint32_t x0 = std::min(base::sat_u32(std::floor(r.x * cw)), extent.width);
  const uint32_t x1 = std::min(base::sat_u32(std::ceil((r.x + r.w) * cw)), extent.width);
  const uint32_t y0 = std::min(base::sat_u32(std::floor(r.y * ch)), extent.height);
  const uint32_t y1 = std::min(base::sat_u32(std::ceil((r.y + r.h) * ch)), extent.height);
  // A rectangle at or past the extent's edge would put the area outside the framebuffer,
  // which Vulkan does not allow: keep the offset on the last pixel and the size within.
  const uint32_t ox = std::min(x0, extent.width - 1), oy = std::min(y0, extent.height - 1);
  const uint32_t w = std::min(std::max(x1 > ox ? x1 - ox : 0u, 1u), extent.width - ox);
  const uint32_t h = std::min(std::max(y1 > oy ? y1 - oy : 0u, 1u), extent.height - oy);
  return VkRect2D{{static_cast<int32_t>(ox), static_cast<int32_t>(oy)}, {w, h}};
}

}  // namespace gfx::window::gpu
