#pragma once
// The Vulkan API as the GPU renderer sees it: the headers without prototypes, our own function
// tables resolved from the loader at run time, and the error texts built from result codes.
// Private to libs/gfx: nothing outside src/window/gpu includes Vulkan.
//
//   VulkanLibrary       the dlopen'ed loader and its vkGetInstanceProcAddr; shared, closed last
//   load_vulkan()       tries the loader names in order; "Failed to load Vulkan entry: {}"
//   InstanceFns         instance-level functions plus VK_KHR_surface and the surface creators
//   DeviceFns           device-level functions plus VK_KHR_swapchain
//   result_name(r)      "ERROR_DEVICE_LOST", or the decimal number of an unnamed code
//   vk_fail(step, r)    base::Err("step: NAME")
//   image_barrier(...)  a layout change of a whole single-level colour image

#define VK_NO_PROTOTYPES
#define VK_USE_PLATFORM_XLIB_KHR
#define VK_USE_PLATFORM_XCB_KHR
#define VK_USE_PLATFORM_WAYLAND_KHR
#include <vulkan/vulkan.h>
// Xlib's macros collide with ordinary names elsewhere in the library.
#undef None
#undef Bool
#undef Status
#undef Success
#undef Always

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace gfx::window::gpu {

// Functions reached through vkGetInstanceProcAddr with no instance.
#define QUARN_VK_GLOBAL_FNS(X) \
  X(vkCreateInstance)          \
  X(vkEnumerateInstanceLayerProperties)

// Instance-level functions every renderer needs.
#define QUARN_VK_INSTANCE_FNS(X)              \
  X(vkDestroyInstance)                        \
  X(vkEnumeratePhysicalDevices)               \
  X(vkGetPhysicalDeviceQueueFamilyProperties) \
  X(vkGetPhysicalDeviceMemoryProperties)      \
  X(vkGetPhysicalDeviceProperties)            \
  X(vkCreateDevice)                           \
  X(vkGetDeviceProcAddr)                      \
  X(vkDestroySurfaceKHR)                      \
  X(vkGetPhysicalDeviceSurfaceSupportKHR)     \
  X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
  X(vkGetPhysicalDeviceSurfaceFormatsKHR)

// Instance-level functions of extensions that may be absent (null when they are).
#define QUARN_VK_INSTANCE_OPTIONAL_FNS(X) \
  X(vkCreateXlibSurfaceKHR)               \
  X(vkCreateXcbSurfaceKHR)                \
  X(vkCreateWaylandSurfaceKHR)            \
  X(vkCreateDebugUtilsMessengerEXT)       \
  X(vkDestroyDebugUtilsMessengerEXT)

#define QUARN_VK_DEVICE_FNS(X)      \
  X(vkDestroyDevice)                \
  X(vkGetDeviceQueue)               \
  X(vkDeviceWaitIdle)               \
  X(vkCreateSwapchainKHR)           \
  X(vkDestroySwapchainKHR)          \
  X(vkGetSwapchainImagesKHR)        \
  X(vkAcquireNextImageKHR)          \
  X(vkQueuePresentKHR)              \
  X(vkCreateImageView)              \
  X(vkDestroyImageView)             \
  X(vkCreateCommandPool)            \
  X(vkDestroyCommandPool)           \
  X(vkAllocateCommandBuffers)       \
  X(vkFreeCommandBuffers)           \
  X(vkResetCommandBuffer)           \
  X(vkBeginCommandBuffer)           \
  X(vkEndCommandBuffer)             \
  X(vkCmdPipelineBarrier)           \
  X(vkCmdCopyBufferToImage)         \
  X(vkCmdCopyImageToBuffer)         \
  X(vkQueueSubmit)                  \
  X(vkQueueWaitIdle)                \
  X(vkCreateSemaphore)              \
  X(vkDestroySemaphore)             \
  X(vkCreateFence)                  \
  X(vkDestroyFence)                 \
  X(vkWaitForFences)                \
  X(vkResetFences)                  \
  X(vkGetFenceStatus)               \
  X(vkCreateBuffer)                 \
  X(vkDestroyBuffer)                \
  X(vkGetBufferMemoryRequirements)  \
  X(vkBindBufferMemory)             \
  X(vkCreateImage)                  \
  X(vkDestroyImage)                 \
  X(vkGetImageMemoryRequirements)   \
  X(vkBindImageMemory)              \
  X(vkAllocateMemory)               \
  X(vkFreeMemory)                   \
  X(vkMapMemory)                    \
  X(vkUnmapMemory)                  \
  X(vkCreateSampler)                \
  X(vkDestroySampler)               \
  X(vkCreateRenderPass)             \
  X(vkDestroyRenderPass)            \
  X(vkCreateDescriptorSetLayout)    \
  X(vkDestroyDescriptorSetLayout)   \
  X(vkCreatePipelineLayout)         \
  X(vkDestroyPipelineLayout)        \
  X(vkCreateShaderModule)           \
  X(vkDestroyShaderModule)          \
  X(vkCreateGraphicsPipelines)      \
  X(vkDestroyPipeline)              \
  X(vkCreateFramebuffer)            \
  X(vkDestroyFramebuffer)           \
  X(vkCreateDescriptorPool)         \
  X(vkDestroyDescriptorPool)        \
  X(vkAllocateDescriptorSets)       \
  X(vkUpdateDescriptorSets)         \
  X(vkCmdBeginRenderPass)           \
  X(vkCmdEndRenderPass)             \
  X(vkCmdBindPipeline)              \
  X(vkCmdBindDescriptorSets)        \
  X(vkCmdSetViewport)               \
  X(vkCmdSetScissor)                \
  X(vkCmdBindVertexBuffers)         \
  X(vkCmdBindIndexBuffer)           \
  X(vkCmdDrawIndexed)

#define QUARN_VK_MEMBER(name) PFN_##name name = nullptr;

struct GlobalFns {
  QUARN_VK_GLOBAL_FNS(QUARN_VK_MEMBER)
};
struct InstanceFns {
  QUARN_VK_INSTANCE_FNS(QUARN_VK_MEMBER)
  QUARN_VK_INSTANCE_OPTIONAL_FNS(QUARN_VK_MEMBER)
};
struct DeviceFns {
  QUARN_VK_DEVICE_FNS(QUARN_VK_MEMBER)
};

// The loaded loader library. Shared by everything made through it and closed when the last
// holder lets go, which the context arranges to be after the instance is destroyed.
class VulkanLibrary {
 public:
  VulkanLibrary(void* handle, PFN_vkGetInstanceProcAddr gipa) : handle_(handle), gipa_(gipa) {}
  ~VulkanLibrary();
  VulkanLibrary(const VulkanLibrary&) = delete;
  VulkanLibrary& operator=(const VulkanLibrary&) = delete;
  PFN_vkGetInstanceProcAddr get_instance_proc_addr() const { return gipa_; }

 private:
  void* handle_;
  PFN_vkGetInstanceProcAddr gipa_;
};

// The loader names tried in order: the platform default, four macOS locations, then the Linux
// loader (the only one that exists here; the others fail quietly).
std::span<const char* const> loader_names();
// Opens the first loader of `names` that loads and has vkGetInstanceProcAddr.
// Failure: "Failed to load Vulkan entry: {}" with the first name's failure.
base::Result<std::shared_ptr<VulkanLibrary>> load_vulkan(std::span<const char* const> names);

base::Result<GlobalFns> load_global_fns(const VulkanLibrary& lib);
// Every required function must resolve; a missing one is "missing vkName".
base::Status load_instance_fns(const VulkanLibrary& lib, VkInstance instance, InstanceFns& out);
base::Status load_device_fns(const InstanceFns& ifn, VkDevice device, DeviceFns& out);

// A layout change of a whole single-level colour image, no queue family transfer.
VkImageMemoryBarrier image_barrier(VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src_access,
                                   VkAccessFlags dst_access);

// The result code's name as in the Vulkan registry without "VK_", or its decimal number.
std::string result_name(VkResult r);
// base::Err(step + ": " + result_name(r)).
base::Err vk_fail(std::string_view step, VkResult r);

}  // namespace gfx::window::gpu
