/*
 * Builds and releases the Vulkan memory a renderer draws from, and moves texels and geometry into
 * it. Each Vulkan object goes straight into an owner as it is created, so an early return destroys
 * what was built so far. Texels reach an image through host-visible staging memory, a barrier, a
 * copy and a second barrier that hands the image to the fragment shader; vertices and indices are
 * copied directly into host-visible buffers. create_resources must run first, since the upload
 * functions work on the GpuResources record it fills: the staging slots, the geometry buffers and
 * the recent size peaks. The device has to outlive that record.
 */
#include "window/gpu/resources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "base/try.h"
#include "gfx/atlas.h"
#include "gfx/glyph.h"
#include "window/gpu/choose.h"

namespace gfx::window::gpu {
namespace {

// Coherent memory makes writes through a mapping visible to later submissions without
// vkFlushMappedMemoryRanges. No copy in this code flushes, so dropping the coherent bit would
// require adding flushes.
constexpr VkMemoryPropertyFlags kHostMemory = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// Bytes per texel, or 0 for a format not listed here. create_texture_with_data takes 0 as "size
// unknown" and skips its length check, so a new format should be added here to be checked.
uint32_t texel_size(VkFormat format) {
  switch (format) {
    case VK_FORMAT_R8_UNORM: return 1;
    case VK_FORMAT_R8G8_UNORM: return 2;
    case VK_FORMAT_R8G8B8A8_UNORM:
    case VK_FORMAT_B8G8R8A8_UNORM: return 4;
    default: return 0;
  }
}

// For a 4 x 4 RGBA image given 60 bytes the text is "texel data of 60 bytes, expected 64".
std::string size_mismatch(uint64_t got, uint64_t want) {
  return "texel data of " + std::to_string(got) + " bytes, expected " + std::to_string(want);
}

// Memory of the first suitable type, exactly the required size.
base::Status allocate(const DeviceRef& dev, const VkPhysicalDeviceMemoryProperties& memory,
                      const VkMemoryRequirements& req, VkMemoryPropertyFlags wanted, const char* step,
                      VkDeviceMemory& out) {
  // A type must both be allowed by the resource's memoryTypeBits and carry the wanted properties.
  const std::optional<uint32_t> type = find_memory_type(memory, req.memoryTypeBits, wanted);
  if (!type) return base::Err("Failed to find suitable memory type");
  VkMemoryAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  alloc.allocationSize = req.size;
  alloc.memoryTypeIndex = *type;
  // The handle is written straight into the caller's owner, which frees it if a later step such as
  // binding fails. It is nulled on failure so that the owner does not free an undefined value.
  if (VkResult r = dev.fn->vkAllocateMemory(dev.device, &alloc, nullptr, &out); r != VK_SUCCESS) {
    out = VK_NULL_HANDLE;
    return vk_fail(step, r);
  }
  return {};
}

// Records a barrier for exactly one image, with no memory or buffer barriers. The stages say what
// waits for what; the access masks and the layout change are in b.
void barrier(const DeviceRef& dev, VkCommandBuffer cmd, VkPipelineStageFlags src_stage, VkPipelineStageFlags dst_stage,
             const VkImageMemoryBarrier& b) {
  dev.fn->vkCmdPipelineBarrier(cmd, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// The row length and image height stay 0, which Vulkan reads as tightly packed rows. The copy goes
// to mip level 0 of the single array layer, with x and y as the destination's top left texel.
VkBufferImageCopy copy_region(uint64_t offset, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  VkBufferImageCopy c{};
  c.bufferOffset = offset;
  c.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  c.imageOffset = {x, y, 0};
  c.imageExtent = {w, h, 1};
  return c;
}

// Frees a one-shot command buffer on every way out.
struct OneShotCommands {
  DeviceRef dev;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  // Setting cmd to null makes this do nothing, which create_texture_with_data uses when the
  // command buffer may still be executing.
  ~OneShotCommands() {
    if (cmd != VK_NULL_HANDLE) dev.fn->vkFreeCommandBuffers(dev.device, pool, 1, &cmd);
  }
};

// Maps, copies and unmaps in one go. The buffer must not be mapped already, bytes must not be
// empty because Vulkan rejects a zero-sized mapping, and the buffer must be at least bytes.size()
// long, which is not checked here.
base::Status write_mapped(const DeviceRef& dev, Buffer& buf, std::span<const uint8_t> bytes, const char* step) {
  void* p = nullptr;
  if (VkResult r = dev.fn->vkMapMemory(dev.device, buf.memory, 0, bytes.size(), 0, &p); r != VK_SUCCESS) {
    return vk_fail(step, r);
  }
  std::memcpy(p, bytes.data(), bytes.size());
  dev.fn->vkUnmapMemory(dev.device, buf.memory);
  return {};
}

}  // namespace

// ---- owners ----

Buffer& Buffer::operator=(Buffer&& o) noexcept {
  // Self-assignment has to be skipped, because reset would destroy the very handles about to be
  // taken over.
  if (this != &o) {
    reset();
    // The source keeps its device reference but loses its handles, so its own destructor finds
    // nothing to release.
    dev_ = o.dev_;
    buffer = std::exchange(o.buffer, VK_NULL_HANDLE);
    memory = std::exchange(o.memory, VK_NULL_HANDLE);
    capacity = std::exchange(o.capacity, 0);
    mapped = std::exchange(o.mapped, nullptr);
  }
  return *this;
}

void Buffer::reset() {
  // A default-constructed owner has no function table and holds nothing. The move constructor
  // relies on this, as it assigns into a fresh object and thereby calls reset on it.
  if (dev_.fn == nullptr) return;
  if (buffer != VK_NULL_HANDLE) dev_.fn->vkDestroyBuffer(dev_.device, buffer, nullptr);
  // Must come before the handle is cleared, and it applies only to buffers that stay mapped;
  // write_mapped unmaps by itself and leaves this field null.
  if (mapped != nullptr) dev_.fn->vkUnmapMemory(dev_.device, memory);
  if (memory != VK_NULL_HANDLE) dev_.fn->vkFreeMemory(dev_.device, memory, nullptr);
  buffer = VK_NULL_HANDLE;
  memory = VK_NULL_HANDLE;
  mapped = nullptr;
  // Zero capacity makes the size comparisons in the upload functions treat the buffer as too small
  // for any non-empty data.
  capacity = 0;
}

Texture& Texture::operator=(Texture&& o) noexcept {
  if (this != &o) {
    reset();
    dev_ = o.dev_;
    image = std::exchange(o.image, VK_NULL_HANDLE);
    memory = std::exchange(o.memory, VK_NULL_HANDLE);
    view = std::exchange(o.view, VK_NULL_HANDLE);
    sampler = std::exchange(o.sampler, VK_NULL_HANDLE);
    width = std::exchange(o.width, 0);
    height = std::exchange(o.height, 0);
  }
  return *this;
}

// Releases in reverse order of creation: the view refers to the image, and the image is bound to
// the memory. Null handles are skipped, so a texture whose creation stopped halfway is released
// correctly.
void Texture::reset() {
  if (dev_.fn == nullptr) return;
  if (sampler != VK_NULL_HANDLE) dev_.fn->vkDestroySampler(dev_.device, sampler, nullptr);
  if (view != VK_NULL_HANDLE) dev_.fn->vkDestroyImageView(dev_.device, view, nullptr);
  if (image != VK_NULL_HANDLE) dev_.fn->vkDestroyImage(dev_.device, image, nullptr);
  if (memory != VK_NULL_HANDLE) dev_.fn->vkFreeMemory(dev_.device, memory, nullptr);
  sampler = VK_NULL_HANDLE;
  view = VK_NULL_HANDLE;
  image = VK_NULL_HANDLE;
  memory = VK_NULL_HANDLE;
  width = height = 0;
}

// ---- constructors ----

base::Result<Buffer> create_buffer(DeviceRef dev, const VkPhysicalDeviceMemoryProperties& memory, uint64_t size,
                                   VkBufferUsageFlags usage) {
  Buffer out(dev);
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (VkResult r = dev.fn->vkCreateBuffer(dev.device, &info, nullptr, &out.buffer); r != VK_SUCCESS) {
    // Vulkan leaves the output undefined on failure, so it is nulled before the destructor of out
    // looks at it.
    out.buffer = VK_NULL_HANDLE;
    return vk_fail("Failed to create buffer", r);
  }
  VkMemoryRequirements req{};
  dev.fn->vkGetBufferMemoryRequirements(dev.device, out.buffer, &req);
  BASE_TRY(allocate(dev, memory, req, kHostMemory, "Failed to allocate buffer memory", out.memory));
  if (VkResult r = dev.fn->vkBindBufferMemory(dev.device, out.buffer, out.memory, 0); r != VK_SUCCESS) {
    return vk_fail("Failed to bind buffer memory", r);
  }
  // Records the requested size, not req.size, which may be larger through alignment. Accesses
  // through the buffer are bounded by the size it was created with.
  out.capacity = size;
  return out;
}

base::Result<Texture> create_texture(DeviceRef dev, const VkPhysicalDeviceMemoryProperties& memory, uint32_t width,
                                     uint32_t height, VkFormat format, VkFilter filter) {
  Texture out(dev);
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Optimal tiling cannot be written by the host in a defined way, so texels arrive by transfer;
  // the sampled bit lets shaders read them afterwards.
  info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (VkResult r = dev.fn->vkCreateImage(dev.device, &info, nullptr, &out.image); r != VK_SUCCESS) {
    out.image = VK_NULL_HANDLE;
    return vk_fail("Failed to create image", r);
  }
  VkMemoryRequirements req{};
  dev.fn->vkGetImageMemoryRequirements(dev.device, out.image, &req);
  BASE_TRY(
      allocate(dev, memory, req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "Failed to allocate image memory", out.memory));
  // Memory has to be bound before the view is created, because a view of an image without memory
  // is invalid.
  if (VkResult r = dev.fn->vkBindImageMemory(dev.device, out.image, out.memory, 0); r != VK_SUCCESS) {
    return vk_fail("Failed to bind image memory", r);
  }
  VkImageViewCreateInfo view{};
  view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  view.image = out.image;
  view.viewType = VK_IMAGE_VIEW_TYPE_2D;
  view.format = format;
  view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  if (VkResult r = dev.fn->vkCreateImageView(dev.device, &view, nullptr, &out.view); r != VK_SUCCESS) {
    out.view = VK_NULL_HANDLE;
    return vk_fail("Failed to create image view", r);
  }
  VkSamplerCreateInfo sampler{};
  sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  sampler.magFilter = filter;
  sampler.minFilter = filter;
  sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.maxAnisotropy = 1.0f;
  sampler.compareOp = VK_COMPARE_OP_ALWAYS;
  sampler.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
  if (VkResult r = dev.fn->vkCreateSampler(dev.device, &sampler, nullptr, &out.sampler); r != VK_SUCCESS) {
    out.sampler = VK_NULL_HANDLE;
    return vk_fail("Failed to create sampler", r);
  }
  // The image is still in the UNDEFINED layout here. An upload has to bring it to
  // SHADER_READ_ONLY_OPTIMAL before a shader samples it.
  out.width = width;
  out.height = height;
  return out;
}

base::Result<Texture> create_texture_with_data(const Submitter& s, uint32_t width, uint32_t height,
                                               std::span<const uint8_t> bytes, VkFormat format, VkFilter filter) {
  const DeviceRef& dev = s.dev;
  // The product is widened to 64 bits first: 65536 x 65536 in 32 bits would wrap to 0. For formats
  // that texel_size does not know, the length is taken as given.
  if (const uint32_t t = texel_size(format); t != 0 && uint64_t{width} * height * t != bytes.size()) {
    return base::Err("Failed to create image: " + size_mismatch(bytes.size(), uint64_t{width} * height * t));
  }
  // Reached with no bytes when a side is 0 or the format is unknown; neither an empty image nor an
  // empty staging buffer can be created.
  if (bytes.empty()) return base::Err("Failed to create image: no texel data");
  auto texture = create_texture(dev, *s.memory, width, height, format, filter);
  if (!texture) return texture;
  auto staging = BASE_TRY(create_buffer(dev, *s.memory, bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT));
  BASE_TRY(write_mapped(dev, staging, bytes, "Failed to map staging memory"));

  // Declared after the texture and the staging buffer, so it is destroyed first and the command
  // buffer is gone before the objects it refers to.
  OneShotCommands one{dev, s.pool};
  VkCommandBufferAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  alloc.commandPool = s.pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  if (VkResult r = dev.fn->vkAllocateCommandBuffers(dev.device, &alloc, &one.cmd); r != VK_SUCCESS) {
    one.cmd = VK_NULL_HANDLE;
    return vk_fail("Failed to allocate command buffers", r);
  }
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (VkResult r = dev.fn->vkBeginCommandBuffer(one.cmd, &begin); r != VK_SUCCESS) {
    return vk_fail("Failed to begin command buffer", r);
  }
  // Starting from UNDEFINED discards the old contents, which is fine for a new image, and there is
  // no earlier work to wait for.
  barrier(dev, one.cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
          image_barrier(texture->image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                         VK_ACCESS_TRANSFER_WRITE_BIT));
  const VkBufferImageCopy region = copy_region(0, 0, 0, width, height);
  dev.fn->vkCmdCopyBufferToImage(one.cmd, staging.buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                 &region);
  // Makes the copied texels visible to fragment shader reads and leaves the image in the layout
  // the descriptors name.
  barrier(dev, one.cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
          image_barrier(texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT));
  if (VkResult r = dev.fn->vkEndCommandBuffer(one.cmd); r != VK_SUCCESS) return vk_fail("Failed to end command buffer", r);
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &one.cmd;
  if (VkResult r = dev.fn->vkQueueSubmit(s.queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS) {
    return vk_fail("Failed to submit queue", r);
  }
  // Waiting for the whole queue lets the staging buffer and the command buffer be freed on return.
  // It also stalls on any frame already queued, so this path suits setup more than per-frame work.
  if (VkResult r = dev.fn->vkQueueWaitIdle(s.queue); r != VK_SUCCESS) {
    // The copy may still be pending: keep its buffers alive rather than free them under it.
    one.cmd = VK_NULL_HANDLE;
    // With both handles null, the destructor of staging has nothing left to free.
    staging.buffer = VK_NULL_HANDLE;
    staging.memory = VK_NULL_HANDLE;
    return vk_fail("Failed to wait queue idle", r);
  }
  return texture;
}

// ---- staged uploads ----

base::Status upload_regions(GpuResources& res, const Submitter& s, VkImage image,
                            std::span<const UploadRegion> regions, VkImageLayout old_layout) {
  VkAccessFlags src_access = 0;
  VkPipelineStageFlags src_stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
  // If the image has been sampled before, the copy has to wait for those fragment shader reads.
  // From UNDEFINED there is nothing to wait for, but every texel may be lost, including those
  // outside the regions.
  if (old_layout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
    src_access = VK_ACCESS_SHADER_READ_BIT;
    src_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
  } else if (old_layout != VK_IMAGE_LAYOUT_UNDEFINED) {
    base::fatal("Unsupported layout transition");
  }
  // Nothing is submitted and no slot is used up, so the image stays in old_layout.
  if (regions.empty()) return {};
  // Every region's bytes must be exactly its rectangle: a short buffer would be read past its
  // end, and an empty rectangle is not a valid copy.
  std::vector<uint64_t> sizes;
  sizes.reserve(regions.size());
  for (const UploadRegion& r : regions) {
    // A 16 x 8 region of 4-byte texels needs 512 bytes. All regions are checked before a slot is
    // touched, so a bad one leaves no partial upload.
    const uint64_t want = uint64_t{r.width} * r.height * r.texel_bytes;
    if (want == 0) return base::Err("Failed to submit upload: empty region");
    if (r.bytes.size() != want) return base::Err("Failed to submit upload: " + size_mismatch(r.bytes.size(), want));
    sizes.push_back(want);
  }
  // Gives each region its own offset in one shared staging buffer, plus the total size that buffer
  // needs.
  const StagingLayout layout = staging_offsets(sizes);
  const DeviceRef& dev = s.dev;

  StagingSlot& slot = res.staging_slots[res.next_slot];
  // Alternates 0, 1, 0, 1. The switch happens before anything can fail, so the call after a failed
  // one uses the other slot.
  res.next_slot ^= 1u;
  if (slot.state == StagingSlot::State::Uninitialised) {
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Created signalled, the same state a fence has after a completed wait, so new and reused
    // slots reach the fence reset below alike.
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    if (VkResult r = dev.fn->vkCreateFence(dev.device, &fence, nullptr, &slot.fence); r != VK_SUCCESS) {
      slot.fence = VK_NULL_HANDLE;
      return vk_fail("Failed to create upload fence", r);
    }
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = s.pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (VkResult r = dev.fn->vkAllocateCommandBuffers(dev.device, &alloc, &slot.command_buffer); r != VK_SUCCESS) {
      slot.command_buffer = VK_NULL_HANDLE;
      // Undoes the fence so that the slot is entirely uninitialised again; the next attempt would
      // otherwise overwrite the handle and leak it.
      dev.fn->vkDestroyFence(dev.device, slot.fence, nullptr);
      slot.fence = VK_NULL_HANDLE;
      return vk_fail("Failed to allocate upload command buffer", r);
    }
    slot.state = StagingSlot::State::Idle;
  } else if (slot.state == StagingSlot::State::InFlight) {
    // This waits for the slot's previous submission, normally the one two calls back, not the
    // latest. Until it finishes, the GPU may still read the staging bytes and the command buffer,
    // so neither may be changed.
    if (VkResult r = dev.fn->vkWaitForFences(dev.device, 1, &slot.fence, VK_TRUE, UINT64_MAX); r != VK_SUCCESS) {
      return vk_fail("Failed to wait for upload fence", r);
    }
    slot.state = StagingSlot::State::Idle;
  }

  // A slot's buffer only grows: after 4096 bytes, an upload of 1000 reuses it. If the replacement
  // fails, the slot is left without a buffer and with capacity 0, so its next use tries again.
  if (slot.buffer.capacity < layout.total) {
    slot.buffer.reset();
    auto staging = BASE_TRY(create_buffer(dev, *s.memory, layout.total, VK_BUFFER_USAGE_TRANSFER_SRC_BIT));
    void* p = nullptr;
    if (VkResult r = dev.fn->vkMapMemory(dev.device, staging.memory, 0, layout.total, 0, &p); r != VK_SUCCESS) {
      return vk_fail("Failed to map staging memory", r);
    }
    // Set before the move so that the mapping travels with the buffer and reset will unmap it.
    staging.mapped = p;
    slot.buffer = std::move(staging);
  }
  std::vector<VkBufferImageCopy> copies;
  copies.reserve(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    const UploadRegion& r = regions[i];
    // The mapping is coherent and the submission comes later, so the GPU sees these bytes without
    // a flush.
    std::memcpy(static_cast<uint8_t*>(slot.buffer.mapped) + layout.offsets[i], r.bytes.data(), r.bytes.size());
    copies.push_back(copy_region(layout.offsets[i], r.x, r.y, r.width, r.height));
  }

  VkCommandBuffer cmd = slot.command_buffer;
  // Resetting a single command buffer requires a pool created with
  // VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT.
  if (VkResult r = dev.fn->vkResetCommandBuffer(cmd, 0); r != VK_SUCCESS) {
    return vk_fail("Failed to reset upload command buffer", r);
  }
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (VkResult r = dev.fn->vkBeginCommandBuffer(cmd, &begin); r != VK_SUCCESS) {
    return vk_fail("Failed to begin upload command buffer", r);
  }
  // One barrier covers the whole image, so all regions are copied under a single layout change.
  barrier(dev, cmd, src_stage, VK_PIPELINE_STAGE_TRANSFER_BIT,
          image_barrier(image, old_layout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, src_access,
                         VK_ACCESS_TRANSFER_WRITE_BIT));
  dev.fn->vkCmdCopyBufferToImage(cmd, slot.buffer.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                 static_cast<uint32_t>(copies.size()), copies.data());
  // Later submissions to the same queue that sample the image wait for the copy on the GPU, which
  // is why the CPU can return at once.
  barrier(dev, cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
          image_barrier(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT));
  if (VkResult r = dev.fn->vkEndCommandBuffer(cmd); r != VK_SUCCESS) {
    return vk_fail("Failed to end upload command buffer", r);
  }
  // Left until just before the submission: an error further up returns with the fence still
  // signalled and the slot Idle, so the slot remains usable.
  if (VkResult r = dev.fn->vkResetFences(dev.device, 1, &slot.fence); r != VK_SUCCESS) {
    return vk_fail("Failed to reset upload fence", r);
  }
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &cmd;
  if (VkResult r = dev.fn->vkQueueSubmit(s.queue, 1, &submit, slot.fence); r != VK_SUCCESS) {
    // Nothing was queued: the fence stays unsignalled, so the slot must not wait on it.
    dev.fn->vkDestroyFence(dev.device, slot.fence, nullptr);
    slot.fence = VK_NULL_HANDLE;
    dev.fn->vkFreeCommandBuffers(dev.device, s.pool, 1, &slot.command_buffer);
    slot.command_buffer = VK_NULL_HANDLE;
    slot.state = StagingSlot::State::Uninitialised;
    return vk_fail("Failed to submit upload", r);
  }
  // Set only once the submission is accepted, since this state makes the slot's next use wait for
  // the fence.
  slot.state = StagingSlot::State::InFlight;
  return {};
}

// The peaks take in this frame first, then the periodic shrink check runs, then any growth, and
// finally the copy. Nothing here waits for the GPU, so the caller must ensure that no pending draw
// still reads these buffers.
base::Status upload_geometry(GpuResources& res, const VkPhysicalDeviceMemoryProperties& memory,
                             std::span<const uint8_t> vertices, std::span<const uint8_t> indices,
                             Clock::time_point now) {
  const uint64_t v = vertices.size(), i = indices.size();
  res.peak_vertex_bytes = std::max(res.peak_vertex_bytes, v);
  res.peak_index_bytes = std::max(res.peak_index_bytes, i);
  const auto replace = [&](Buffer& buf, uint64_t size, VkBufferUsageFlags usage) -> base::Status {
    // The old buffer goes first; when the new one cannot be made the record holds none, and
    // the next call makes one afresh.
    buf.reset();
    buf = BASE_TRY(create_buffer(res.dev, memory, size, usage));
    return {};
  };
  if (now - res.last_shrink_check >= std::chrono::seconds(10)) {
    // The decision uses the largest size since the last check rather than this frame's, so one
    // small frame among large ones does not count as low demand.
    if (auto t = shrink_target(res.vertex_buffer.capacity, res.peak_vertex_bytes, kVertexFloor)) {
      BASE_TRY(replace(res.vertex_buffer, *t, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT));
    }
    if (auto t = shrink_target(res.index_buffer.capacity, res.peak_index_bytes, kIndexFloor)) {
      BASE_TRY(replace(res.index_buffer, *t, VK_BUFFER_USAGE_INDEX_BUFFER_BIT));
    }
    // The next interval starts from this frame's sizes instead of 0. A failed replacement returns
    // before this point, leaving the check due again on the next call.
    res.peak_vertex_bytes = v;
    res.peak_index_bytes = i;
    res.last_shrink_check = now;
  }
  // The second test matters for an empty frame after a failed replacement: capacity 0 is not less
  // than 0, yet there is no buffer to bind.
  if (res.vertex_buffer.capacity < v || !res.vertex_buffer) {
    if (auto st = replace(res.vertex_buffer, geometry_capacity(v, kVertexFloor), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT); !st) {
      return st;
    }
  }
  if (res.index_buffer.capacity < i || !res.index_buffer) {
    if (auto st = replace(res.index_buffer, geometry_capacity(i, kIndexFloor), VK_BUFFER_USAGE_INDEX_BUFFER_BIT); !st) {
      return st;
    }
  }
  // Skipped for an empty frame, as a zero-length mapping is invalid; the buffer keeps its old
  // bytes.
  if (v > 0) {
    BASE_TRY(write_mapped(res.dev, res.vertex_buffer, vertices, "Failed to map vertex memory"));
  }
  if (i > 0) {
    BASE_TRY(write_mapped(res.dev, res.index_buffer, indices, "Failed to map index memory"));
  }
  return {};
}

// ---- creation and release ----

base::Result<std::unique_ptr<GpuResources>> create_resources(const Submitter& s, VkDescriptorSet set) {
  // Held by a unique_ptr from the start, so any early return below runs destroy_resources on
  // whatever has been created.
  auto res = std::make_unique<GpuResources>(s.dev);
  const DeviceRef& dev = s.dev;

  const std::vector<char32_t> ascii = font::ascii_charset();
  // The atlas and the slot table below are built from the same character list, which keeps slot
  // numbers and atlas cells in step. The 4 passed here is also recorded as zoom and has to be
  // changed in both places.
  const font::CellAtlas atlas = font::build_cell_atlas(ascii, 4);
  res->glyph_texture =
      BASE_TRY(create_texture_with_data(s, atlas.width, atlas.height, atlas.bytes, VK_FORMAT_R8_UNORM, VK_FILTER_LINEAR));
  res->glyphs.chars = ascii;
  res->glyphs.cell_slots = font::cell_atlas_slots(ascii).slots;
  res->glyphs.cols = atlas.slots_per_row;
  res->glyphs.band = atlas.rows_per_band;
  res->glyphs.width = atlas.width;
  res->glyphs.height = atlas.height;
  res->glyphs.zoom = 4;

  // One fully transparent RGBA texel, giving the image bindings something valid to sample before
  // real textures exist.
  const uint8_t clear_texel[4] = {0, 0, 0, 0};
  res->image_atlas =
      BASE_TRY(create_texture_with_data(s, 1, 1, clear_texel, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_NEAREST));

  res->uniform_buffer =
      BASE_TRY(create_buffer(dev, *s.memory, sizeof(FrameUniforms), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT));
  // This mapping is kept, so a frame can write its uniforms without mapping again; reset unmaps
  // it.
  if (VkResult r = dev.fn->vkMapMemory(dev.device, res->uniform_buffer.memory, 0, sizeof(FrameUniforms), 0,
                                       &res->uniform_buffer.mapped);
      r != VK_SUCCESS) {
    res->uniform_buffer.mapped = nullptr;
    return vk_fail("Failed to map UBO memory", r);
  }
  res->vertex_buffer = BASE_TRY(create_buffer(dev, *s.memory, kVertexFloor, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT));
  res->index_buffer = BASE_TRY(create_buffer(dev, *s.memory, kIndexFloor, VK_BUFFER_USAGE_INDEX_BUFFER_BIT));

  // These info structs are only pointed to by the writes, so they must stay alive until
  // vkUpdateDescriptorSets has run.
  const VkDescriptorBufferInfo ubo_info{res->uniform_buffer.buffer, 0, sizeof(FrameUniforms)};
  const VkDescriptorImageInfo glyph_info{res->glyph_texture.sampler, res->glyph_texture.view,
                                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  const VkDescriptorImageInfo placeholder_info{res->image_atlas.sampler, res->image_atlas.view,
                                               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  std::array<VkWriteDescriptorSet, 6> writes{};
  // Binding 0 is the uniform buffer, 1 the glyph atlas, and 2 to 5 all start on the placeholder.
  // Numbers and types must match the layout that set was allocated with.
  for (uint32_t b = 0; b < writes.size(); ++b) {
    VkWriteDescriptorSet& w = writes[b];
    w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    w.dstSet = set;
    w.dstBinding = b;
    w.descriptorCount = 1;
    w.descriptorType = b == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    if (b == 0) {
      w.pBufferInfo = &ubo_info;
    } else {
      w.pImageInfo = b == 1 ? &glyph_info : &placeholder_info;
    }
  }
  dev.fn->vkUpdateDescriptorSets(dev.device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
  // Starts the interval now. Left at the clock's epoch, the first frame could already count as ten
  // seconds late and trigger a shrink check.
  res->last_shrink_check = Clock::now();
  return res;
}

// The texture must already be in the shader-read layout when it is sampled. Unless the set's
// layout allows updates after binding, no pending command buffer may be using the set. The set
// does not own the texture, so rebind before destroying one that draws still use.
void write_texture_binding(const DeviceRef& dev, VkDescriptorSet set, uint32_t binding, const Texture& t) {
  const VkDescriptorImageInfo info{t.sampler, t.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  VkWriteDescriptorSet w{};
  w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  w.dstSet = set;
  w.dstBinding = binding;
  w.descriptorCount = 1;
  w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  w.pImageInfo = &info;
  dev.fn->vkUpdateDescriptorSets(dev.device, 1, &w, 0, nullptr);
}

void destroy_resources(GpuResources& res) {
  const DeviceRef& dev = res.dev;
  if (dev.fn == nullptr) return;
  // Staging copies and frames may still be running, and destroying objects they use is invalid.
  // The result is ignored, so release goes ahead even if the wait reports an error.
  dev.fn->vkDeviceWaitIdle(dev.device);
  for (StagingSlot& slot : res.staging_slots) {
    slot.buffer.reset();
    if (slot.fence != VK_NULL_HANDLE) dev.fn->vkDestroyFence(dev.device, slot.fence, nullptr);
    slot.fence = VK_NULL_HANDLE;
    slot.command_buffer = VK_NULL_HANDLE;  // goes with the command pool
    // Marks the slot as needing a new fence and command buffer, so an upload after this would
    // build them again.
    slot.state = StagingSlot::State::Uninitialised;
  }
  res.vertex_buffer.reset();
  res.index_buffer.reset();
  res.uniform_buffer.reset();
  res.glyph_texture.reset();
  res.image_atlas.reset();
  res.video.first.reset();
  res.video.second.reset();
  res.video.kind = VideoTextures::Kind::None;
}

// The device must still exist here even if destroy_resources was called before, because dev is
// kept and the device wait is repeated. The members' own destructors then find only null handles.
GpuResources::~GpuResources() { destroy_resources(*this); }

}  // namespace gfx::window::gpu
