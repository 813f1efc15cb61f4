/*
 * Opens the Vulkan loader at run time and fills the function tables from it, so the program needs
 * no link-time dependency on Vulkan. The order is fixed: load_vulkan gives the library,
 * load_global_fns the calls needed before an instance exists, load_instance_fns those of an
 * instance, and load_device_fns uses the instance table to reach the device's. Each stage reports
 * failure as an error value. Small helpers turn result codes into text and build image barriers.
 */
#include "window/gpu/vk.h"

#include <dlfcn.h>

#include <array>

namespace gfx::window::gpu {

// Function pointers obtained through this library may dangle once it is closed, so its owner must
// keep it alive as long as any function table is in use.
VulkanLibrary::~VulkanLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

// The platform's own loader name first, then where a Mac keeps one. On Linux the library
// search for a Windows file name would only cost a failed open per library folder, and its
// failure would be the one reported when no loader is installed.
std::span<const char* const> loader_names() {
  // Static storage keeps the returned span valid after the function ends. The names are tried in
  // this order.
  static constexpr std::array<const char*, 5> kNames = {
#if defined(_WIN32)
      "vulkan-1.dll",
#else
      "libvulkan.so.1",
#endif
      "/opt/homebrew/lib/libvulkan.dylib",
      "/usr/local/lib/libvulkan.dylib",
      "/opt/homebrew/lib/libMoltenVK.dylib",
      "/usr/local/lib/libMoltenVK.dylib",
  };
  return kNames;
}

// Returns the first library that opens and exports vkGetInstanceProcAddr. If none does, the error
// carries the first failure, not the last.
base::Result<std::shared_ptr<VulkanLibrary>> load_vulkan(std::span<const char* const> names) {
  std::string first_failure;
  for (const char* name : names) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols out of the lookup of libraries loaded afterwards.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    std::string failure;
    if (handle == nullptr) {
      // dlerror may return null, and its text can be replaced by the next dl call, so it is copied
      // into a string at once.
      const char* e = dlerror();
      failure = e != nullptr ? e : std::string(name) + ": cannot be loaded";
    } else if (void* sym = dlsym(handle, "vkGetInstanceProcAddr"); sym != nullptr) {
      // The handle now belongs to the VulkanLibrary, whose destructor closes it; a library without
      // the entry point is closed by hand below.
      return std::make_shared<VulkanLibrary>(handle, reinterpret_cast<PFN_vkGetInstanceProcAddr>(sym));
    } else {
      failure = std::string(name) + ": no vkGetInstanceProcAddr";
      dlclose(handle);
    }
    if (first_failure.empty()) first_failure = std::move(failure);
  }
  // Reached with no failure recorded only when `names` is empty.
  if (first_failure.empty()) first_failure = "no loader names";
  return base::Err("Failed to load Vulkan entry: " + first_failure);
}

namespace {

// Writes the slot even when the lookup fails, so a missing function leaves null there instead of
// an old pointer.
template <class Fn>
bool resolve(Fn& slot, PFN_vkVoidFunction f) {
  slot = reinterpret_cast<Fn>(f);
  return f != nullptr;
}

}  // namespace

base::Result<GlobalFns> load_global_fns(const VulkanLibrary& lib) {
  GlobalFns g;
  const PFN_vkGetInstanceProcAddr gipa = lib.get_instance_proc_addr();
// Expanded once per listed function, using the name both as the field and as the string looked up;
// the first missing one ends the load.
#define QUARN_VK_LOAD(name) \
  if (!resolve(g.name, gipa(VK_NULL_HANDLE, #name))) return base::Err("missing " #name);
  QUARN_VK_GLOBAL_FNS(QUARN_VK_LOAD)
#undef QUARN_VK_LOAD
  return g;
}

// On failure `out` stays partly filled and should not be used. Optional functions are looked up
// after the required ones and their result is ignored, so callers must test those slots for null.
base::Status load_instance_fns(const VulkanLibrary& lib, VkInstance instance, InstanceFns& out) {
  const PFN_vkGetInstanceProcAddr gipa = lib.get_instance_proc_addr();
#define QUARN_VK_LOAD(name) \
  if (!resolve(out.name, gipa(instance, #name))) return base::Err("missing " #name);
  QUARN_VK_INSTANCE_FNS(QUARN_VK_LOAD)
#undef QUARN_VK_LOAD
#define QUARN_VK_LOAD_OPTIONAL(name) resolve(out.name, gipa(instance, #name));
  QUARN_VK_INSTANCE_OPTIONAL_FNS(QUARN_VK_LOAD_OPTIONAL)
#undef QUARN_VK_LOAD_OPTIONAL
  return {};
}

// Calls through ifn.vkGetDeviceProcAddr, so load_instance_fns must have succeeded first. The
// pointers belong to this device and must not be used with another.
base::Status load_device_fns(const InstanceFns& ifn, VkDevice device, DeviceFns& out) {
#define QUARN_VK_LOAD(name) \
  if (!resolve(out.name, ifn.vkGetDeviceProcAddr(device, #name))) return base::Err("missing " #name);
  QUARN_VK_DEVICE_FNS(QUARN_VK_LOAD)
#undef QUARN_VK_LOAD
  return {};
}

std::string result_name(VkResult r) {
  switch (r) {
// Gives the name without its VK_ prefix, such as ERROR_DEVICE_LOST; a code not listed is returned
// as its decimal number.
#define QUARN_VK_NAME(code) \
  case VK_##code:           \
    return #code;
    QUARN_VK_NAME(SUCCESS)
    QUARN_VK_NAME(NOT_READY)
    QUARN_VK_NAME(TIMEOUT)
    QUARN_VK_NAME(EVENT_SET)
    QUARN_VK_NAME(EVENT_RESET)
    QUARN_VK_NAME(INCOMPLETE)
    QUARN_VK_NAME(ERROR_OUT_OF_HOST_MEMORY)
    QUARN_VK_NAME(ERROR_OUT_OF_DEVICE_MEMORY)
    QUARN_VK_NAME(ERROR_INITIALIZATION_FAILED)
    QUARN_VK_NAME(ERROR_DEVICE_LOST)
    QUARN_VK_NAME(ERROR_MEMORY_MAP_FAILED)
    QUARN_VK_NAME(ERROR_LAYER_NOT_PRESENT)
    QUARN_VK_NAME(ERROR_EXTENSION_NOT_PRESENT)
    QUARN_VK_NAME(ERROR_FEATURE_NOT_PRESENT)
    QUARN_VK_NAME(ERROR_INCOMPATIBLE_DRIVER)
    QUARN_VK_NAME(ERROR_TOO_MANY_OBJECTS)
    QUARN_VK_NAME(ERROR_FORMAT_NOT_SUPPORTED)
    QUARN_VK_NAME(ERROR_FRAGMENTED_POOL)
    QUARN_VK_NAME(ERROR_UNKNOWN)
    QUARN_VK_NAME(ERROR_OUT_OF_POOL_MEMORY)
    QUARN_VK_NAME(ERROR_INVALID_EXTERNAL_HANDLE)
    QUARN_VK_NAME(ERROR_FRAGMENTATION)
    QUARN_VK_NAME(ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS)
    QUARN_VK_NAME(PIPELINE_COMPILE_REQUIRED)
    QUARN_VK_NAME(ERROR_SURFACE_LOST_KHR)
    QUARN_VK_NAME(ERROR_NATIVE_WINDOW_IN_USE_KHR)
    QUARN_VK_NAME(SUBOPTIMAL_KHR)
    QUARN_VK_NAME(ERROR_OUT_OF_DATE_KHR)
    QUARN_VK_NAME(ERROR_INCOMPATIBLE_DISPLAY_KHR)
    QUARN_VK_NAME(ERROR_VALIDATION_FAILED_EXT)
    QUARN_VK_NAME(ERROR_INVALID_SHADER_NV)
    QUARN_VK_NAME(ERROR_IMAGE_USAGE_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_VIDEO_PICTURE_LAYOUT_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_VIDEO_PROFILE_OPERATION_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_VIDEO_PROFILE_FORMAT_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_VIDEO_PROFILE_CODEC_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_VIDEO_STD_VERSION_NOT_SUPPORTED_KHR)
    QUARN_VK_NAME(ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT)
    QUARN_VK_NAME(ERROR_NOT_PERMITTED_KHR)
    QUARN_VK_NAME(ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT)
    QUARN_VK_NAME(THREAD_IDLE_KHR)
    QUARN_VK_NAME(THREAD_DONE_KHR)
    QUARN_VK_NAME(OPERATION_DEFERRED_KHR)
    QUARN_VK_NAME(OPERATION_NOT_DEFERRED_KHR)
    QUARN_VK_NAME(ERROR_COMPRESSION_EXHAUSTED_EXT)
#undef QUARN_VK_NAME
    default:
      return std::to_string(static_cast<int32_t>(r));
  }
}

VkImageMemoryBarrier image_barrier(VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src_access,
                                   VkAccessFlags dst_access) {
  VkImageMemoryBarrier b{};
  b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  b.srcAccessMask = src_access;
  b.dstAccessMask = dst_access;
  b.oldLayout = from;
  b.newLayout = to;
  // Ignoring both queue families means no ownership transfer: the barrier changes only layout and
  // access.
  b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.image = image;
  // Covers the colour aspect of the first mip level and first layer only; further levels or layers
  // would keep their old layout.
  b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  return b;
}

// Yields text such as "submit: ERROR_DEVICE_LOST". It does not inspect `r`, so the caller decides
// which results count as failures.
base::Err vk_fail(std::string_view step, VkResult r) {
  return base::Err(std::string(step) + ": " + result_name(r));
}

}  // namespace gfx::window::gpu
