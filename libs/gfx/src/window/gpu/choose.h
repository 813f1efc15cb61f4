#pragma once
// The GPU renderer's decisions as pure functions over plain Vulkan structs, so that what a
// software device never reports (rotated surfaces, the "any size" extent, a first device that
// cannot present, other formats) is tested without a device.
//
//   choose_swapchain     format, pre-transform, extent and image count for a wanted size
//   pick_device          the first (device, queue family) that has graphics and can present,
//                        passing over software rasterisers unless they are allowed
//   software_device_allowed   whether GFX_SOFTWARE_VULKAN's value allows a software device
//   find_memory_type     the first memory type allowed by a resource and having the wanted flags
//   geometry_capacity    power-of-two vertex/index buffer sizes with a floor
//   shrink_target        the smaller buffer a shrink check replaces a buffer with, if any
//   staging_offsets      where each upload region's bytes sit in the staging buffer
//   frame_uniforms       the per-frame uniform block for a pre-transform
//   render_area          the pixels a frame clears and redraws, always inside the extent

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/geom.h"
#include "window/gpu/vk.h"

namespace gfx::window::gpu {

inline constexpr uint32_t kAnyExtent = 0xFFFFFFFFu;

struct SwapchainChoice {
  VkSurfaceFormatKHR format{};
  VkSurfaceTransformFlagBitsKHR pre_transform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  VkExtent2D extent{};
  uint32_t image_count = 0;
};

// B8G8R8A8_UNORM / SRGB_NONLINEAR when listed, else the first pair.
// An empty list (which a conforming driver never reports) is an error.
base::Result<VkSurfaceFormatKHR> choose_format(std::span<const VkSurfaceFormatKHR> formats);
// IDENTITY when supported, else the current transform.
VkSurfaceTransformFlagBitsKHR choose_pre_transform(const VkSurfaceCapabilitiesKHR& caps);
bool is_quarter_turn(VkSurfaceTransformFlagBitsKHR t);  // ROTATE_90 or ROTATE_270
// The current extent, or for the "any size" extent the wanted size (swapped for a quarter turn)
// clamped to the surface's limits.
VkExtent2D choose_extent(const VkSurfaceCapabilitiesKHR& caps, VkSurfaceTransformFlagBitsKHR pre,
                         uint32_t width, uint32_t height);
// minImageCount, capped by maxImageCount when that is not 0 (no limit).
uint32_t choose_image_count(const VkSurfaceCapabilitiesKHR& caps);
base::Result<SwapchainChoice> choose_swapchain(const VkSurfaceCapabilitiesKHR& caps,
                                               std::span<const VkSurfaceFormatKHR> formats,
                                               uint32_t width, uint32_t height);

// One queue family as device selection sees it: its flags and whether the surface-support query
// succeeded and said yes.
struct FamilyInfo {
  VkQueueFlags flags = 0;
  bool can_present = false;
};
// One physical device: its type and its queue families in index order.
struct DeviceInfo {
  VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
  std::vector<FamilyInfo> families;
};
struct DevicePick {
  size_t device = 0;
  uint32_t family = 0;
  friend bool operator==(const DevicePick&, const DevicePick&) = default;
};
// Devices in enumeration order, families in index order: the first graphics family that can
// present decides. A software rasteriser (VK_PHYSICAL_DEVICE_TYPE_CPU) draws a frame several
// times slower than the CPU renderer and starts later, so it is passed over unless
// `allow_software`: a machine whose only device is one gets the CPU renderer. Limits and
// extensions are not consulted.
std::optional<DevicePick> pick_device(std::span<const DeviceInfo> devices, bool allow_software);
// The error of device choice when no device is picked.
inline constexpr const char* kNoSuitableDevice = "Could not find suitable physical device";

// The environment variable that lets the Vulkan renderer use a software device (tests on
// Mesa's lavapipe, anyone curious): "1" or "true" allows one; anything else, or unset, does not.
inline constexpr const char* kSoftwareVulkanVariable = "GFX_SOFTWARE_VULKAN";
bool software_device_allowed(const char* value);

std::optional<uint32_t> find_memory_type(const VkPhysicalDeviceMemoryProperties& props,
                                         uint32_t type_bits, VkMemoryPropertyFlags wanted);

inline constexpr uint64_t kVertexFloor = 65536;
inline constexpr uint64_t kIndexFloor = 131072;
// The smallest power of two not below `bytes`, at least `floor` (a power of two).
uint64_t geometry_capacity(uint64_t bytes, uint64_t floor);
// At a shrink check: the target size when it is below `capacity` and four times the peak
// (saturating) fits into `capacity`; none otherwise.
std::optional<uint64_t> shrink_target(uint64_t capacity, uint64_t peak, uint64_t floor);

// Byte offsets of regions packed back to back, and their total.
struct StagingLayout {
  std::vector<uint64_t> offsets;
  uint64_t total = 0;
};
StagingLayout staging_offsets(std::span<const uint64_t> region_bytes);

// The uniform block (std140, 32 bytes): screen size, rotation columns, translation.
struct FrameUniforms {
  float screen_size[2] = {0, 0};
  float rot_a[2] = {1, 0};
  float rot_b[2] = {0, 1};
  float rot_t[2] = {0, 0};
};
static_assert(sizeof(FrameUniforms) == 32);
// W, H: the window size passed to render; the extent is the swapchain's.
FrameUniforms frame_uniforms(VkSurfaceTransformFlagBitsKHR pre, VkExtent2D extent, float window_w,
                             float window_h);

// The render area of a frame whose redraw rectangle is `r` (cells) at zoom z: the pixel bounds
// of r when the pre-transform is IDENTITY and r is not the whole viewport, else the whole
// extent. The area always lies inside the extent and is at least one pixel each way.
VkRect2D render_area(const Rect& r, const Rect& viewport, uint32_t zoom, VkExtent2D extent,
                     VkSurfaceTransformFlagBitsKHR pre);

}  // namespace gfx::window::gpu
