#pragma once
// The GPU renderer's memory apart from the swapchain and pipelines: buffers and textures with
// their memory, the blocking and the staged texture uploads, the per-frame vertex and index
// upload, and the resources a renderer is created with.
//
//   Buffer, Texture          owners: a failed step or a replacement never leaks device memory
//   create_buffer            host-visible, host-coherent memory of exactly the required size
//   create_texture           device-local 2D image, view and clamp-to-edge sampler, no pixels yet
//   create_texture_with_data blocking upload (one-shot command buffer, queue idle on return)
//   upload_regions           staged upload through two alternating slots; never waits for itself
//   upload_geometry          vertex/index bytes into power-of-two buffers that grow and shrink
//   create_resources         glyph atlas, placeholder, uniform/vertex/index buffers, descriptors
//   destroy_resources        waits for the device, then releases everything
//
// All calls come from the rendering thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "gfx/atlas.h"
#include "window/gpu/images.h"
#include "window/gpu/vk.h"

namespace gfx::window::gpu {

// A device and its function table, as every owner below needs them to let go.
struct DeviceRef {
  VkDevice device = VK_NULL_HANDLE;
  const DeviceFns* fn = nullptr;
};

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(DeviceRef dev) : dev_(dev) {}
  Buffer(Buffer&& o) noexcept { *this = std::move(o); }
  Buffer& operator=(Buffer&& o) noexcept;
  ~Buffer() { reset(); }
  void reset();  // unmaps, destroys the buffer, frees the memory; capacity 0
  explicit operator bool() const { return buffer != VK_NULL_HANDLE; }

  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  uint64_t capacity = 0;
  void* mapped = nullptr;  // set while the whole buffer stays mapped

 private:
  DeviceRef dev_;
};

// Image, memory, view and sampler, destroyed together: sampler, view, image, memory.
class Texture {
 public:
  Texture() = default;
  explicit Texture(DeviceRef dev) : dev_(dev) {}
  Texture(Texture&& o) noexcept { *this = std::move(o); }
  Texture& operator=(Texture&& o) noexcept;
  ~Texture() { reset(); }
  void reset();
  explicit operator bool() const { return image != VK_NULL_HANDLE; }

  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  uint32_t width = 0, height = 0;

 private:
  DeviceRef dev_;
};

// What one-shot work needs besides the device: the pool to take command buffers from, the queue.
struct Submitter {
  DeviceRef dev;
  const VkPhysicalDeviceMemoryProperties* memory = nullptr;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
};

base::Result<Buffer> create_buffer(DeviceRef dev, const VkPhysicalDeviceMemoryProperties& memory, uint64_t size,
                                   VkBufferUsageFlags usage);
base::Result<Texture> create_texture(DeviceRef dev, const VkPhysicalDeviceMemoryProperties& memory, uint32_t width,
                                     uint32_t height, VkFormat format, VkFilter filter);
// `bytes` must hold exactly width x height texels of `format` (checked for the formats the
// renderer uses: R8, R8G8, R8G8B8A8).
base::Result<Texture> create_texture_with_data(const Submitter& s, uint32_t width, uint32_t height,
                                               std::span<const uint8_t> bytes, VkFormat format, VkFilter filter);

// One rectangle of texels to copy into a texture: tightly packed rows of texel_bytes each.
struct UploadRegion {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  uint32_t texel_bytes = 1;
  std::span<const uint8_t> bytes;
};

struct StagingSlot {
  enum class State : uint8_t { Idle = 0, InFlight = 1, Uninitialised = 2 };
  Buffer buffer;  // mapped whole while it exists
  VkCommandBuffer command_buffer = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  State state = State::Uninitialised;
};

// The textures of the one video frame a scene may show.
struct VideoTextures {
  enum class Kind : uint8_t { Rgba = 0, Nv12 = 1, None = 2 };
  Kind kind = Kind::None;
  Texture first;   // the RGBA texture, or the luma plane
  Texture second;  // the chroma plane (NV12 only)
  ImageKey key;
  uint32_t width = 0, height = 0;
};

// The glyph atlas as created with the renderer; the per-frame atlas logic extends it.
struct GlyphAtlasRecord {
  std::vector<char32_t> chars;                // cell atlas characters, in slot order
  std::vector<font::PropGlyphKey> keys;       // proportional keys tried (placed or not)
  std::unordered_set<font::PlacedGlyphKey, font::PlacedGlyphKeyHash> key_set;  // keys, variant 0
  std::unordered_map<char32_t, uint32_t> cell_slots;
  std::unordered_map<font::PlacedGlyphKey, font::GlyphPlacement, font::PlacedGlyphKeyHash> glyph_map;
  uint32_t cols = 0, band = 0, width = 0, height = 0, zoom = 0;
};

using Clock = std::chrono::steady_clock;

// The renderer's resource fields. Dropping them releases everything (destroy_resources).
struct GpuResources {
  explicit GpuResources(DeviceRef d) : dev(d) {}
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  DeviceRef dev;
  Buffer uniform_buffer;  // 32 bytes, mapped for the renderer's lifetime
  Buffer vertex_buffer;
  Buffer index_buffer;
  std::array<StagingSlot, 2> staging_slots;
  uint32_t next_slot = 0;
  Texture glyph_texture;
  GlyphAtlasRecord glyphs;
  uint32_t max_image_side = 4096;  // the device's maxImageDimension2D
  Texture image_atlas;  // the 1 x 1 placeholder until images arrive
  std::vector<ImageKey> image_keys;  // sorted (id, version) of the atlas bitmaps
  std::unordered_map<uint64_t, UvRect> image_uvs;
  ImageAllocator image_allocator;
  VideoTextures video;
  uint64_t peak_vertex_bytes = 0;
  uint64_t peak_index_bytes = 0;
  Clock::time_point last_shrink_check{};
};

// Staged upload into `image`, which is in `old_layout` (UNDEFINED or SHADER_READ_ONLY_OPTIMAL;
// any other layout stops the program). Afterwards the image is SHADER_READ_ONLY_OPTIMAL for
// later submissions. Returns without waiting; the slot's fence is waited for on its next use.
base::Status upload_regions(GpuResources& res, const Submitter& s, VkImage image,
                            std::span<const UploadRegion> regions, VkImageLayout old_layout);
// Writes this frame's vertex and index bytes; `now` drives the 10-second shrink check.
base::Status upload_geometry(GpuResources& res, const VkPhysicalDeviceMemoryProperties& memory,
                             std::span<const uint8_t> vertices, std::span<const uint8_t> indices,
                             Clock::time_point now);

// Points `binding` of `set` at the texture (combined image sampler, shader-read layout).
void write_texture_binding(const DeviceRef& dev, VkDescriptorSet set, uint32_t binding, const Texture& t);

base::Result<std::unique_ptr<GpuResources>> create_resources(const Submitter& s, VkDescriptorSet set);
// Waits for the device, then releases buffers, staging slots and textures. Idempotent.
void destroy_resources(GpuResources& res);

}  // namespace gfx::window::gpu
