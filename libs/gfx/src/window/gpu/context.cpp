/*
 * Brings up Vulkan for a window, replaces the swapchain when asked, and tears everything down
 * again. create_context fills a GpuContext in a fixed order (loader, instance, surface, device,
 * swapchain, per-frame objects), since each step uses handles stored by earlier ones; on an error
 * the destructor releases the half-built context. rebuild_swapchain completes the new swapchain
 * before it changes the context, so a failure leaves the context's handles as they were. The
 * validation sink is process-wide, guarded by a mutex, and must be set before a context is created
 * to have the layer enabled.
 */
#include "window/gpu/context.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/try.h"
#include "window/gpu/choose.h"
#include "window/gpu/device_nodes.h"
#include "window/gpu/startup_clock.h"

namespace gfx::window::gpu {
namespace {

// ---- validation (tests only) ----

std::mutex& sink_mutex() {
  // Function-local, so the mutex is built on first use, even if a static initialiser elsewhere
  // sets a sink.
  static std::mutex m;
  return m;
}
ValidationSink& sink_slot() {
  static ValidationSink s;
  return s;
}
// Read once for each instance: the layer is enabled at instance creation, so a sink set later
// hears nothing from an instance made without it.
bool validation_wanted() {
  std::lock_guard lock(sink_mutex());
  return static_cast<bool>(sink_slot());
}

VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT type,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  // Only the layer's validation errors: the loader reports through the same messenger (for
  // example that it found no driver), which is an ordinary failure returned to the caller.
  if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) == 0 ||
      (type & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT) == 0 || data == nullptr) {
    // VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would ask for it to
    // be aborted.
    return VK_FALSE;
  }
  // The sink runs with the mutex held. It must not call set_validation_sink, which would lock the
  // same mutex again on this thread.
  std::lock_guard lock(sink_mutex());
  if (sink_slot()) sink_slot()(data->pMessage != nullptr ? data->pMessage : "(no message)");
  return VK_FALSE;
}

// Asks for more than on_validation_message passes on; the filtering happens there. create_instance
// uses the one description twice, in the instance's pNext chain and for the lasting messenger.
VkDebugUtilsMessengerCreateInfoEXT messenger_info() {
  VkDebugUtilsMessengerCreateInfoEXT m{};
  m.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
  m.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
  m.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                  VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
  m.pfnUserCallback = on_validation_message;
  return m;
}

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

bool layer_available(const GlobalFns& g, const char* name) {
  uint32_t n = 0;
  if (g.vkEnumerateInstanceLayerProperties(&n, nullptr) != VK_SUCCESS) return false;
  std::vector<VkLayerProperties> layers(n);
  // The first call asks for the count, this one fills the array. VK_INCOMPLETE also counts as
  // failure, so the layer is then treated as missing.
  if (g.vkEnumerateInstanceLayerProperties(&n, layers.data()) != VK_SUCCESS) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (std::strcmp(layers[i].layerName, name) == 0) return true;
  }
  return false;
}

// ---- pieces shared by creation and rebuild ----

void destroy_views(const GpuContext& ctx, std::vector<VkImageView>& views) {
  // The device must have finished with the views. Clearing the list afterwards keeps a second call
  // from destroying them twice.
  for (VkImageView v : views) ctx.dfn.vkDestroyImageView(ctx.device, v, nullptr);
  views.clear();
}

void destroy_semaphores(const GpuContext& ctx, std::vector<VkSemaphore>& sems) {
  for (VkSemaphore s : sems) ctx.dfn.vkDestroySemaphore(ctx.device, s, nullptr);
  sems.clear();
}

// A swapchain that no context owns yet. There is no destructor, so whoever receives it must store
// the handle in a context or destroy it. The images belong to the swapchain and go away with it.
struct NewSwapchain {
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  VkExtent2D extent{};
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkSurfaceTransformFlagBitsKHR pre_transform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
};

// Asks the surface for its capabilities and formats on each call, so a rebuild sees the current
// size and rotation. `old` may be null; otherwise Vulkan retires it during creation, but the
// caller still has to destroy it.
base::Result<NewSwapchain> create_swapchain(const GpuContext& ctx, uint32_t w, uint32_t h, VkSwapchainKHR old) {
  VkSurfaceCapabilitiesKHR caps{};
  if (VkResult r = ctx.ifn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(ctx.physical, ctx.surface, &caps); r != VK_SUCCESS) {
    return vk_fail("Failed to get surface capabilities", r);
  }
  uint32_t n = 0;
  std::vector<VkSurfaceFormatKHR> formats;
  VkResult r = ctx.ifn.vkGetPhysicalDeviceSurfaceFormatsKHR(ctx.physical, ctx.surface, &n, nullptr);
  if (r == VK_SUCCESS) {
    formats.resize(n);
    r = ctx.ifn.vkGetPhysicalDeviceSurfaceFormatsKHR(ctx.physical, ctx.surface, &n, formats.data());
    // The second call sets n to the number of entries written, which may be lower than the first
    // count; the surplus blank entries must not reach choose_format.
    formats.resize(n);
  }
  // VK_INCOMPLETE only means that the list grew between the calls; the formats that did arrive are
  // valid choices.
  if (r != VK_SUCCESS && r != VK_INCOMPLETE) return vk_fail("Failed to get surface formats", r);
  const SwapchainChoice choice = BASE_TRY(choose_swapchain(caps, formats, w, h));

  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = ctx.surface;
  info.minImageCount = choice.image_count;
  info.imageFormat = choice.format.format;
  info.imageColorSpace = choice.format.colorSpace;
  info.imageExtent = choice.extent;
  info.imageArrayLayers = 1;
  // The images can be rendered into but not used as the source or target of a copy.
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = choice.pre_transform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  // FIFO is the one present mode that Vulkan requires of every surface, so no query for the
  // supported modes is needed.
  info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
  info.clipped = VK_TRUE;
  info.oldSwapchain = old;
  NewSwapchain out;
  if (r = ctx.dfn.vkCreateSwapchainKHR(ctx.device, &info, nullptr, &out.swapchain); r != VK_SUCCESS) {
    return vk_fail("Failed to create swapchain", r);
  }
  uint32_t count = 0;
  // The driver may create more images than minImageCount asks for, so the real number is read back
  // and later sizes the views and semaphores.
  r = ctx.dfn.vkGetSwapchainImagesKHR(ctx.device, out.swapchain, &count, nullptr);
  if (r == VK_SUCCESS) {
    out.images.resize(count);
    r = ctx.dfn.vkGetSwapchainImagesKHR(ctx.device, out.swapchain, &count, out.images.data());
    out.images.resize(count);
  }
  // Nobody owns the swapchain yet, so it is destroyed here. Unlike with the formats, an incomplete
  // list is a failure: an acquire may return the index of any image, including one left out.
  if (r != VK_SUCCESS) {
    ctx.dfn.vkDestroySwapchainKHR(ctx.device, out.swapchain, nullptr);
    return vk_fail("Failed to get swapchain images", r);
  }
  out.extent = choice.extent;
  out.format = choice.format.format;
  out.pre_transform = choice.pre_transform;
  return out;
}

// Makes one view for each image, in the same order, so an image index also selects its view. On
// failure the views made so far are destroyed and the caller has nothing to release.
base::Result<std::vector<VkImageView>> create_views(const GpuContext& ctx, const std::vector<VkImage>& images,
                                                    VkFormat format) {
  std::vector<VkImageView> views;
  for (VkImage image : images) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    // One mip level and one array layer, matching the single layer the swapchain images are
    // created with.
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (VkResult r = ctx.dfn.vkCreateImageView(ctx.device, &info, nullptr, &view); r != VK_SUCCESS) {
      destroy_views(ctx, views);
      return vk_fail("Failed to create image view", r);
    }
    views.push_back(view);
  }
  return views;
}

base::Result<std::vector<VkSemaphore>> create_semaphores(const GpuContext& ctx, size_t count) {
  std::vector<VkSemaphore> sems;
  for (size_t i = 0; i < count; ++i) {
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore s = VK_NULL_HANDLE;
    if (VkResult r = ctx.dfn.vkCreateSemaphore(ctx.device, &info, nullptr, &s); r != VK_SUCCESS) {
      // The list is local, so the semaphores already made would leak if they were not destroyed
      // before returning.
      destroy_semaphores(ctx, sems);
      return vk_fail("Failed to create semaphore", r);
    }
    sems.push_back(s);
  }
  return sems;
}

// Puts every image into the presentation layout, the layout the render pass starts from.
base::Status prime_layouts(const GpuContext& ctx, const std::vector<VkImage>& images) {
  VkCommandBufferAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  alloc.commandPool = ctx.command_pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  if (VkResult r = ctx.dfn.vkAllocateCommandBuffers(ctx.device, &alloc, &cmd); r != VK_SUCCESS) {
    return vk_fail("prime layouts: alloc cmd", r);
  }
  // A lambda, so that each early error return inside it still reaches the clean-up that frees the
  // command buffer.
  const auto record_and_submit = [&]() -> base::Status {
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (VkResult r = ctx.dfn.vkBeginCommandBuffer(cmd, &begin); r != VK_SUCCESS) {
      return vk_fail("prime layouts: begin cmd", r);
    }
    std::vector<VkImageMemoryBarrier> barriers;
    barriers.reserve(images.size());
    for (VkImage image : images) {
      // UNDEFINED as the old layout allows Vulkan to discard the contents, which is fine because
      // nothing has been drawn into these images yet.
      barriers.push_back(image_barrier(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, 0));
    }
    ctx.dfn.vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                                 nullptr, 0, nullptr, static_cast<uint32_t>(barriers.size()), barriers.data());
    if (VkResult r = ctx.dfn.vkEndCommandBuffer(cmd); r != VK_SUCCESS) return vk_fail("prime layouts: end cmd", r);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    // No fence is passed; the wait for the whole queue below takes its place. The call therefore
    // blocks until the layouts are changed and the command buffer can be freed.
    if (VkResult r = ctx.dfn.vkQueueSubmit(ctx.queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS) {
      return vk_fail("prime layouts: submit", r);
    }
    if (VkResult r = ctx.dfn.vkQueueWaitIdle(ctx.queue); r != VK_SUCCESS) return vk_fail("prime layouts: wait", r);
    return {};
  };
  base::Status st = record_and_submit();
  // A failed submit or wait may leave the buffer pending; only an idle queue lets it go safely.
  if (!st) ctx.dfn.vkQueueWaitIdle(ctx.queue);
  ctx.dfn.vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &cmd);
  return st;
}

// ---- creation steps ----

base::Status create_instance(GpuContext& ctx, const GlobalFns& g, const char* surface_ext) {
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.pApplicationName = "gfx";
  app.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
  app.pEngineName = "No Engine";
  app.engineVersion = VK_MAKE_VERSION(1, 0, 0);
  app.apiVersion = VK_MAKE_VERSION(1, 0, 0);
  std::vector<const char*> extensions = {surface_ext, VK_KHR_SURFACE_EXTENSION_NAME};
  std::vector<const char*> layers;
  const VkDebugUtilsMessengerCreateInfoEXT debug = messenger_info();
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  // The layer is optional: when it is not installed, the instance is created without validation
  // and no error is returned.
  const bool validate = validation_wanted() && layer_available(g, kValidationLayer);
  if (validate) {
    layers.push_back(kValidationLayer);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    info.pNext = &debug;  // also covers instance creation and destruction
  }
  info.pApplicationInfo = &app;
  info.enabledLayerCount = static_cast<uint32_t>(layers.size());
  info.ppEnabledLayerNames = layers.data();
  info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  if (VkResult r = g.vkCreateInstance(&info, nullptr, &ctx.instance); r != VK_SUCCESS) {
    // The destructor decides by null handles what to release, so a failed create must leave null
    // behind. The later creation steps reset their handles for the same reason.
    ctx.instance = VK_NULL_HANDLE;
    return vk_fail("Failed to create instance", r);
  }
  if (auto st = load_instance_fns(*ctx.library, ctx.instance, ctx.ifn); !st) {
    // Without vkDestroyInstance nothing can be released; with it, release what was made.
    if (ctx.ifn.vkDestroyInstance == nullptr) ctx.instance = VK_NULL_HANDLE;
    return base::Err("Failed to create instance: " + st.error());
  }
  // The pNext chain reports only on creating and destroying the instance; the calls in between
  // need a messenger of their own.
  if (validate && ctx.ifn.vkCreateDebugUtilsMessengerEXT != nullptr) {
    ctx.ifn.vkCreateDebugUtilsMessengerEXT(ctx.instance, &debug, nullptr, &ctx.messenger);
  }
  return {};
}

// Collects the type and queue families of each device into plain structs and leaves the decision
// to pick_device. The surface must exist by now, because the ability to present is asked for this
// very surface.
base::Status pick_physical_device(GpuContext& ctx, bool allow_software) {
  uint32_t n = 0;
  std::vector<VkPhysicalDevice> devices;
  VkResult r = ctx.ifn.vkEnumeratePhysicalDevices(ctx.instance, &n, nullptr);
  if (r == VK_SUCCESS) {
    devices.resize(n);
    r = ctx.ifn.vkEnumeratePhysicalDevices(ctx.instance, &n, devices.data());
    devices.resize(n);
  }
  if (r != VK_SUCCESS && r != VK_INCOMPLETE) return vk_fail("Failed to enumerate physical devices", r);
  std::vector<DeviceInfo> infos;
  for (VkPhysicalDevice d : devices) {
    VkPhysicalDeviceProperties properties{};
    ctx.ifn.vkGetPhysicalDeviceProperties(d, &properties);
    uint32_t count = 0;
    ctx.ifn.vkGetPhysicalDeviceQueueFamilyProperties(d, &count, nullptr);
    std::vector<VkQueueFamilyProperties> props(count);
    ctx.ifn.vkGetPhysicalDeviceQueueFamilyProperties(d, &count, props.data());
    DeviceInfo& info = infos.emplace_back();
    info.type = properties.deviceType;
    std::vector<FamilyInfo>& fams = info.families;
    for (uint32_t i = 0; i < count; ++i) {
      VkBool32 supported = VK_FALSE;
      const bool graphics = (props[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
      // Only graphics families are asked, since pick_device takes no others. A failed query counts
      // as unable to present.
      const bool ok = graphics &&
                      ctx.ifn.vkGetPhysicalDeviceSurfaceSupportKHR(d, i, ctx.surface, &supported) == VK_SUCCESS;
      fams.push_back({props[i].queueFlags, ok && supported == VK_TRUE});
    }
  }
  const std::optional<DevicePick> pick = pick_device(infos, allow_software);
  if (!pick) return base::Err(kNoSuitableDevice);
  // infos was filled in the order of devices, so the picked index fits both lists.
  ctx.physical = devices[pick->device];
  ctx.family = pick->family;
  return {};
}

base::Status create_device(GpuContext& ctx) {
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{};
  queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  // This one queue does both the drawing and the presenting, which is why the picked family has to
  // support both and the swapchain images can stay in exclusive sharing mode.
  queue.queueFamilyIndex = ctx.family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  VkDeviceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = 1;
  info.ppEnabledExtensionNames = extensions;
  if (VkResult r = ctx.ifn.vkCreateDevice(ctx.physical, &info, nullptr, &ctx.device); r != VK_SUCCESS) {
    ctx.device = VK_NULL_HANDLE;
    return vk_fail("Failed to create logical device", r);
  }
  if (auto st = load_device_fns(ctx.ifn, ctx.device, ctx.dfn); !st) {
    // The destructor would otherwise call through a null function pointer, as it tests the device
    // handle and not the function.
    if (ctx.dfn.vkDestroyDevice == nullptr) ctx.device = VK_NULL_HANDLE;
    return base::Err("Failed to create logical device: " + st.error());
  }
  ctx.dfn.vkGetDeviceQueue(ctx.device, ctx.family, 0, &ctx.queue);
  return {};
}

base::Status create_frame_objects(GpuContext& ctx) {
  VkCommandPoolCreateInfo pool{};
  pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // Allows the single command buffer to be reset and recorded again on its own, without resetting
  // the whole pool.
  pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool.queueFamilyIndex = ctx.family;
  if (VkResult r = ctx.dfn.vkCreateCommandPool(ctx.device, &pool, nullptr, &ctx.command_pool); r != VK_SUCCESS) {
    ctx.command_pool = VK_NULL_HANDLE;
    return vk_fail("Failed to create command pool", r);
  }
  VkCommandBufferAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  alloc.commandPool = ctx.command_pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  if (VkResult r = ctx.dfn.vkAllocateCommandBuffers(ctx.device, &alloc, &ctx.command_buffer); r != VK_SUCCESS) {
    ctx.command_buffer = VK_NULL_HANDLE;
    return vk_fail("Failed to allocate command buffers", r);
  }
  ctx.image_available = BASE_TRY(create_semaphores(ctx, 1)).front();
  // One for each image, so the swapchain must already be stored in the context. A present gives no
  // direct sign that it has finished with its semaphore; acquiring the same image again does.
  ctx.render_finished = BASE_TRY(create_semaphores(ctx, ctx.images.size()));
  VkFenceCreateInfo fence{};
  fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  // Starts signalled, so that a wait before anything has been submitted returns at once and does
  // not block forever.
  fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  if (VkResult r = ctx.dfn.vkCreateFence(ctx.device, &fence, nullptr, &ctx.fence); r != VK_SUCCESS) {
    ctx.fence = VK_NULL_HANDLE;
    return vk_fail("Failed to create fence", r);
  }
  return {};
}

}  // namespace

// Works on a context at any stage of creation, because a handle stays null until its step
// succeeds. Children go before their parents: the views before the swapchain, the swapchain before
// the surface and device, and those two before the instance. The command buffer is freed along
// with its pool.
GpuContext::~GpuContext() {
  if (device != VK_NULL_HANDLE) {
    // Vulkan forbids destroying objects that submitted work still uses, so the device has to be
    // idle first.
    dfn.vkDeviceWaitIdle(device);
    if (image_available != VK_NULL_HANDLE) dfn.vkDestroySemaphore(device, image_available, nullptr);
    destroy_semaphores(*this, render_finished);
    if (fence != VK_NULL_HANDLE) dfn.vkDestroyFence(device, fence, nullptr);
    if (command_pool != VK_NULL_HANDLE) dfn.vkDestroyCommandPool(device, command_pool, nullptr);
    destroy_views(*this, views);
    if (swapchain != VK_NULL_HANDLE) dfn.vkDestroySwapchainKHR(device, swapchain, nullptr);
  }
  if (instance != VK_NULL_HANDLE) {
    if (surface != VK_NULL_HANDLE) ifn.vkDestroySurfaceKHR(instance, surface, nullptr);
    if (device != VK_NULL_HANDLE) dfn.vkDestroyDevice(device, nullptr);
    if (messenger != VK_NULL_HANDLE) ifn.vkDestroyDebugUtilsMessengerEXT(instance, messenger, nullptr);
    ifn.vkDestroyInstance(instance, nullptr);
  }
  // The function pointers used above come from the loader library, so it is let go only after the
  // last call. The window follows, since the surface was made from its native handles.
  library.reset();
  window.reset();
}

// Naming an extension does not promise a surface: AppKit, Windows and Android get a name here, but
// create_surface has no branch for them and returns an error.
base::Result<const char*> required_surface_extension(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::AppKit: return "VK_EXT_metal_surface";
    case DisplayKind::Xlib: return "VK_KHR_xlib_surface";
    case DisplayKind::Xcb: return "VK_KHR_xcb_surface";
    case DisplayKind::Wayland: return "VK_KHR_wayland_surface";
    case DisplayKind::Windows: return "VK_KHR_win32_surface";
    case DisplayKind::Android: return "VK_KHR_android_surface";
    default: return base::Err("unsupported display handle: " + debug_text(kind));
  }
}

base::Result<VkSurfaceKHR> create_surface(const InstanceFns& ifn, VkInstance instance, const NativeHandles& h) {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  // This value stands when the creator function was not loaded, which turns a missing function
  // into an ordinary error and avoids a call through null.
  VkResult r = VK_ERROR_EXTENSION_NOT_PRESENT;
  // Both kinds must agree, because the display and window values are cast to this system's types
  // without further checks. A mixed pair falls through to the error at the end.
  if (h.display_kind == DisplayKind::Xlib && h.window_kind == WindowKind::Xlib) {
    if (h.display == nullptr) return base::Err("xlib display handle without a display");
    VkXlibSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    info.dpy = static_cast<Display*>(h.display);
    info.window = static_cast<::Window>(h.window_id);
    if (ifn.vkCreateXlibSurfaceKHR != nullptr) r = ifn.vkCreateXlibSurfaceKHR(instance, &info, nullptr, &surface);
  } else if (h.display_kind == DisplayKind::Xcb && h.window_kind == WindowKind::Xcb) {
    if (h.display == nullptr) return base::Err("xcb display handle without a connection");
    VkXcbSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR;
    info.connection = static_cast<xcb_connection_t*>(h.display);
    info.window = static_cast<xcb_window_t>(h.window_id);
    if (ifn.vkCreateXcbSurfaceKHR != nullptr) r = ifn.vkCreateXcbSurfaceKHR(instance, &info, nullptr, &surface);
  } else if (h.display_kind == DisplayKind::Wayland && h.window_kind == WindowKind::Wayland) {
    VkWaylandSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR;
    info.display = static_cast<wl_display*>(h.display);
    info.surface = static_cast<wl_surface*>(h.window);
    if (ifn.vkCreateWaylandSurfaceKHR != nullptr) r = ifn.vkCreateWaylandSurfaceKHR(instance, &info, nullptr, &surface);
  } else {
    // Windows and Android surfaces have no creator on this platform.
    return base::Err("unsupported display/window handle pair: " + debug_text(h.display_kind) + " / " +
                     debug_text(h.window_kind));
  }
  if (r != VK_SUCCESS) return vk_fail("failed to create surface", r);
  return surface;
}

base::Result<std::unique_ptr<GpuContext>> create_context(const std::shared_ptr<shell::Window>& window) {
  return create_context(window, loader_names());
}

base::Result<std::unique_ptr<GpuContext>> create_context(const std::shared_ptr<shell::Window>& window,
                                                         std::span<const char* const> loader,
                                                         const char* device_root) {
  // Loading the loader costs milliseconds, creating an instance far more (it loads every installed
  // driver): neither where no allowed device can exist.
  const bool allow_software = software_device_allowed(std::getenv(kSoftwareVulkanVariable));
  BASE_TRY(vulkan_probe_check(allow_software, device_root));
  auto library = BASE_TRY(load_vulkan(loader));
  StartupClock clock(debug_startup());
  // From here on the context owns what is created, so each early return below releases it through
  // the destructor.
  auto ctx = std::make_unique<GpuContext>();
  // Shares ownership of the window, so that it cannot go away before the surface built on it.
  ctx->window = window;
  ctx->library = std::move(library);
  auto global = load_global_fns(*ctx->library);
  if (!global) return base::Err("Failed to load Vulkan entry: " + global.error());

  // The surface extension depends on the window system, so the handles come first.
  auto handles = native_handles(*window);
  if (!handles) return base::Err("Failed to get window handle: " + handles.error());
  auto extension = required_surface_extension(handles->display_kind);
  if (!extension) return base::Err("failed to create surface: " + extension.error());

  BASE_TRY(create_instance(*ctx, *global, *extension));
  clock.mark("instance");
  ctx->surface = BASE_TRY(create_surface(ctx->ifn, ctx->instance, *handles));
  clock.mark("surface");
  BASE_TRY(pick_physical_device(*ctx, allow_software));
  BASE_TRY(create_device(*ctx));
  clock.mark("device");

  const auto [w, h] = window->inner_size();
  // The window size matters only if the surface leaves the size open; otherwise choose_extent
  // returns the surface's own.
  auto sc = BASE_TRY(create_swapchain(*ctx, w, h, VK_NULL_HANDLE));
  // Stored before the views are made, so that the destructor also releases the swapchain if
  // create_views fails.
  ctx->swapchain = sc.swapchain;
  ctx->images = std::move(sc.images);
  ctx->extent = sc.extent;
  ctx->format = sc.format;
  ctx->pre_transform = sc.pre_transform;
  ctx->views = BASE_TRY(create_views(*ctx, ctx->images, ctx->format));
  clock.mark("swapchain");

  BASE_TRY(create_frame_objects(*ctx));
  // Has to come after create_frame_objects, which makes the command pool that this step allocates
  // from.
  BASE_TRY(prime_layouts(*ctx, ctx->images));
  return ctx;
}

// Replaces the swapchain and all that depends on its images, while the device, command pool, fence
// and acquire semaphore stay. The old objects are destroyed only after the new set is complete.
base::Status rebuild_swapchain(GpuContext& ctx, uint32_t width, uint32_t height) {
  // Earlier frames may still use the old views and semaphores, which are destroyed at the end, so
  // the device must be idle first.
  if (VkResult r = ctx.dfn.vkDeviceWaitIdle(ctx.device); r != VK_SUCCESS) {
    return vk_fail("Failed waiting for device idle", r);
  }
  // Hands over the current swapchain as the old one. It is retired by this, yet the context keeps
  // its handle and destroys it later, even if a step below fails.
  auto sc = BASE_TRY(create_swapchain(ctx, width, height, ctx.swapchain));
  auto views = create_views(ctx, sc.images, sc.format);
  // Starts as an error, so that after a failure in create_views the clean-up finds no semaphores
  // to release.
  base::Result<std::vector<VkSemaphore>> sems = base::Err("");
  base::Status primed;
  if (views) {
    sems = create_semaphores(ctx, sc.images.size());
    if (sems) primed = prime_layouts(ctx, sc.images);
  }
  if (!views || !sems || !primed) {
    // Tested in the order of the steps, so the first failure is the one reported.
    const std::string error = !views ? views.error() : !sems ? sems.error() : primed.error();
    if (sems) destroy_semaphores(ctx, *sems);
    if (views) destroy_views(ctx, *views);
    ctx.dfn.vkDestroySwapchainKHR(ctx.device, sc.swapchain, nullptr);
    return base::Err(error);
  }
  // Nothing from here on returns an error, so the context moves from the old set to the new one as
  // a whole.
  std::vector<VkImageView> old_views = std::exchange(ctx.views, std::move(*views));
  std::vector<VkSemaphore> old_sems = std::exchange(ctx.render_finished, std::move(*sems));
  const VkSwapchainKHR old = std::exchange(ctx.swapchain, sc.swapchain);
  // The number of images, the extent, the format and the pre-transform may all differ from before;
  // values derived from the old ones no longer hold.
  ctx.images = std::move(sc.images);
  ctx.extent = sc.extent;
  ctx.format = sc.format;
  ctx.pre_transform = sc.pre_transform;
  // The views go first because they refer to images that the old swapchain owns.
  destroy_views(ctx, old_views);
  ctx.dfn.vkDestroySwapchainKHR(ctx.device, old, nullptr);
  destroy_semaphores(ctx, old_sems);
  return {};
}

// Waits while a message is being delivered, so once this returns the previous sink is no longer
// running. An empty sink stops the reports.
void set_validation_sink(ValidationSink sink) {
  std::lock_guard lock(sink_mutex());
  sink_slot() = std::move(sink);
}

}  // namespace gfx::window::gpu
