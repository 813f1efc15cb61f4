#pragma once
// The Vulkan objects of the GPU renderer that do not depend on what is drawn: loader, instance,
// surface, device and queue, the swapchain with its views and per-image semaphores, and the
// single frame in flight (command pool and buffer, image-available semaphore, fence).
//
//   create_context(window)          everything above, in order; a failure rolls back what exists
//                                   (not even the loader where no allowed device can exist)
//   create_surface(...)             the surface for a (display, window) handle pair
//   required_surface_extension(k)   the instance extension surfaces of display kind k need
//   rebuild_swapchain(ctx, w, h)    transactional: on failure the context is unchanged
//   set_validation_sink(fn)         tests: later contexts run under the Khronos validation layer
//
// Dropping a GpuContext waits for the device and destroys everything in a fixed order.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/shell_window.h"
#include "window/gpu/device_nodes.h"
#include "window/gpu/vk.h"
#include "window/native_handles.h"

namespace gfx::window::gpu {

struct GpuContext {
  GpuContext() = default;
  ~GpuContext();
  GpuContext(const GpuContext&) = delete;
  GpuContext& operator=(const GpuContext&) = delete;

  std::shared_ptr<shell::Window> window;  // released last, after the surface
  std::shared_ptr<VulkanLibrary> library;
  InstanceFns ifn;
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;  // only under a validation sink
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  uint32_t family = 0;
  DeviceFns dfn;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  std::vector<VkImageView> views;
  VkExtent2D extent{};
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkSurfaceTransformFlagBitsKHR pre_transform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  VkCommandPool command_pool = VK_NULL_HANDLE;
  VkCommandBuffer command_buffer = VK_NULL_HANDLE;
  VkSemaphore image_available = VK_NULL_HANDLE;
  std::vector<VkSemaphore> render_finished;  // one per image
  VkFence fence = VK_NULL_HANDLE;            // the frame fence, created signalled
};

base::Result<std::unique_ptr<GpuContext>> create_context(const std::shared_ptr<shell::Window>& window);
// The same with the loader names to try (tests pass names that do not exist) and the device
// folder that tells whether a hardware device can exist (tests pass a folder of their own).
base::Result<std::unique_ptr<GpuContext>> create_context(const std::shared_ptr<shell::Window>& window,
                                                         std::span<const char* const> loader,
                                                         const char* device_root = kDeviceRoot);

base::Result<VkSurfaceKHR> create_surface(const InstanceFns& ifn, VkInstance instance, const NativeHandles& handles);
base::Result<const char*> required_surface_extension(DisplayKind kind);
base::Status rebuild_swapchain(GpuContext& ctx, uint32_t width, uint32_t height);

// Every later context enables the Khronos validation layer (when installed) and hands each
// validation error's message to `sink`; an empty sink turns this off. For tests.
using ValidationSink = std::function<void(std::string_view message)>;
void set_validation_sink(ValidationSink sink);

}  // namespace gfx::window::gpu
