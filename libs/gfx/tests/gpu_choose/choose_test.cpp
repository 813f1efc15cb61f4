// The GPU renderer's decisions over injected capabilities: what a software device never reports
// (rotations, the "any size" extent, a first device that cannot present, other formats) and the
// buffer sizing rules, without a device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "window/gpu/choose.h"

namespace gfx::window::gpu {
namespace {

// Builds the surface limits that the image count and extent tests feed to the chooser, with no
// surface behind them. The largest extent is deliberately not square, 4096 x 2048, so a test can
// tell whether width and height were swapped before or after clamping. Both transforms default to
// identity, so only the extent test has to spell them out.
VkSurfaceCapabilitiesKHR caps(uint32_t min_images, uint32_t max_images, VkExtent2D current,
                              VkSurfaceTransformFlagsKHR supported = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
                              VkSurfaceTransformFlagBitsKHR now = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) {
  VkSurfaceCapabilitiesKHR c{};
  c.minImageCount = min_images;
  c.maxImageCount = max_images;
  c.currentExtent = current;
  c.minImageExtent = {1, 1};
  c.maxImageExtent = {4096, 2048};
  c.supportedTransforms = supported;
  c.currentTransform = now;
  return c;
}

// The pair choose_format looks for. kSrgb and kRgba share its colour space and differ only in
// format, so checking the returned format is enough to tell which entry was taken.
const VkSurfaceFormatKHR kPreferred{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
const VkSurfaceFormatKHR kSrgb{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
const VkSurfaceFormatKHR kRgba{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};

// The preferred pair wins from second place, so list order matters only when the pair is absent.
// An empty list gives an empty result rather than a default format.
TEST(GpuChoose, FormatPrefersBgraUnormElseFirstListed) {
  const std::vector<VkSurfaceFormatKHR> with{kSrgb, kPreferred};
  EXPECT_EQ(choose_format(with)->format, VK_FORMAT_B8G8R8A8_UNORM);
  const std::vector<VkSurfaceFormatKHR> without{kRgba, kSrgb};
  EXPECT_EQ(choose_format(without)->format, VK_FORMAT_R8G8B8A8_UNORM);
  // The right format in another colour space is not the preferred pair.
  const std::vector<VkSurfaceFormatKHR> other_space{kSrgb, {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT}};
  EXPECT_EQ(choose_format(other_space)->format, VK_FORMAT_B8G8R8A8_SRGB);
  EXPECT_FALSE(choose_format({}));
}

// A maximum of 0 means "no upper limit" in Vulkan, so {3, 0} must give 3 and not be capped to 0.
// {3, 8} also gives 3: no spare image is requested even where there is room. In the contradictory
// {4, 2} the maximum wins.
TEST(GpuChoose, ImageCountIsMinimumCappedByMaximum) {
  struct Case { uint32_t min, max, want; };
  for (const Case c : {Case{2, 0, 2}, Case{3, 8, 3}, Case{3, 0, 3}, Case{4, 2, 2}}) {
    EXPECT_EQ(choose_image_count(caps(c.min, c.max, {800, 600})), c.want) << c.min << "," << c.max;
  }
}

// kAnyExtent in the current extent means the swapchain decides the size; otherwise the surface's
// own extent overrides the window's w x h. The chosen transform matters too, since a quarter turn
// swaps the wanted width and height.
TEST(GpuChoose, ExtentFollowsSurfaceOrClampsWantedSize) {
  struct Case {
    const char* name;
    VkExtent2D current;
    VkSurfaceTransformFlagsKHR supported;
    VkSurfaceTransformFlagBitsKHR now;
    uint32_t w, h;
    VkExtent2D want;
    VkSurfaceTransformFlagBitsKHR pre;
  };
  // The clamp limits come from caps(): 5000 x 0 becomes 4096 x 1. For the 90 degree row, 3000 x
  // 1000 is swapped to 1000 x 3000 and then clamped to 1000 x 2048; clamping first would leave
  // 1000 x 3000, taller than the surface allows. In the last row the surface is currently rotated
  // but also supports identity, so identity is chosen and nothing is swapped.
  const Case cases[] = {
      {"current extent wins", {800, 600}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
       1000, 700, {800, 600}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR},
      {"any size takes the window", {kAnyExtent, kAnyExtent}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
       VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, 1000, 700, {1000, 700}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR},
      {"any size clamped", {kAnyExtent, kAnyExtent}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
       VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, 5000, 0, {4096, 1}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR},
      {"rotate 90 swaps then clamps", {kAnyExtent, kAnyExtent}, VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR,
       VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, 3000, 1000, {1000, 2048}, VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR},
      {"rotate 270 swaps", {kAnyExtent, kAnyExtent}, VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR,
       VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR, 800, 600, {600, 800}, VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR},
      {"rotate 180 keeps", {kAnyExtent, kAnyExtent}, VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR,
       VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR, 800, 600, {800, 600}, VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR},
      {"identity preferred when supported", {kAnyExtent, kAnyExtent},
       VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR | VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR,
       VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, 800, 600, {800, 600}, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR},
  };
  for (const Case& c : cases) {
    const VkSurfaceCapabilitiesKHR k = caps(3, 0, c.current, c.supported, c.now);
    const std::vector<VkSurfaceFormatKHR> formats{kPreferred};
    auto got = choose_swapchain(k, formats, c.w, c.h);
    // Stops the test here on an empty result, because the lines below dereference it.
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->pre_transform, c.pre) << c.name;
    EXPECT_EQ(got->extent.width, c.want.width) << c.name;
    EXPECT_EQ(got->extent.height, c.want.height) << c.name;
  }
}

// DevicePick holds the device index, then the queue family index. Graphics and present must come
// from the same family: in the first row device 0 has both abilities, but split over two families,
// so it is skipped. All families of one device are tried before the next device, hence {0, 1} in
// the second row.
TEST(GpuChoose, DeviceIsFirstGraphicsFamilyThatPresents) {
  const FamilyInfo graphics_no_present{VK_QUEUE_GRAPHICS_BIT, false};
  const FamilyInfo compute_present{VK_QUEUE_COMPUTE_BIT, true};
  const FamilyInfo good{VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT, true};
  constexpr VkPhysicalDeviceType kGpu = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  struct Case {
    const char* name;
    std::vector<DeviceInfo> devices;
    std::optional<DevicePick> want;
  };
  const Case cases[] = {
      {"first device cannot present: second chosen", {{kGpu, {graphics_no_present, compute_present}}, {kGpu, {good}}},
       DevicePick{1, 0}},
      {"later family of the first device", {{kGpu, {graphics_no_present, good}}, {kGpu, {good}}}, DevicePick{0, 1}},
      {"no device", {}, std::nullopt},
      {"no family qualifies", {{kGpu, {graphics_no_present}}, {kGpu, {compute_present}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The devices here are all discrete GPUs, so the software flag must not change the outcome.
    EXPECT_EQ(pick_device(c.devices, false), c.want) << c.name;
    EXPECT_EQ(pick_device(c.devices, true), c.want) << c.name << " (software allowed)";
  }
}

// A software rasteriser is passed over unless allowed, whatever its place in the list; every
// other type is taken as it comes.
TEST(GpuChoose, SoftwareDevicesOnlyWhenAllowed) {
  // Each device gets this same qualifying family, so only the device type can decide the pick.
  const FamilyInfo good{VK_QUEUE_GRAPHICS_BIT, true};
  const DeviceInfo cpu{VK_PHYSICAL_DEVICE_TYPE_CPU, {good}};
  const DeviceInfo discrete{VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {good}};
  const DeviceInfo integrated{VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, {good}};
  const DeviceInfo virtual_gpu{VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, {good}};
  const DeviceInfo other{VK_PHYSICAL_DEVICE_TYPE_OTHER, {good}};
  struct Case {
    const char* name;
    std::vector<DeviceInfo> devices;
    bool allow_software;
    std::optional<DevicePick> want;
  };
  // The flag admits software devices but does not rank them: once allowed, {cpu, discrete} yields
  // device 0. When they are skipped, the index still counts them, so the GPU behind one is
  // reported as device 1.
  const Case cases[] = {
      {"only a software device", {cpu}, false, std::nullopt},
      {"only a software device, allowed", {cpu}, true, DevicePick{0, 0}},
      {"software listed before a GPU", {cpu, discrete}, false, DevicePick{1, 0}},
      {"software listed before a GPU, allowed: enumeration order", {cpu, discrete}, true, DevicePick{0, 0}},
      {"GPU listed first", {integrated, cpu}, false, DevicePick{0, 0}},
      {"virtual GPU", {cpu, virtual_gpu}, false, DevicePick{1, 0}},
      {"other type", {cpu, other}, false, DevicePick{1, 0}},
      {"two software devices", {cpu, cpu}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_device(c.devices, c.allow_software), c.want) << c.name;
}

// Only the exact strings "1" and "true" enable software devices. Spaces are not trimmed, and null
// stands for an unset variable, as getenv returns it.
TEST(GpuChoose, SoftwareVariableValues) {
  struct Case {
    const char* value;
    bool want;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"yes", false},
               {" 1", false},    {"1", true},  {"true", true}};
  for (const Case& c : cases) EXPECT_EQ(software_device_allowed(c.value), c.want) << (c.value ? c.value : "(unset)");
}

// Bit i of the mask permits memory type i, and a type must have all the requested flags. With
// 0b111, type 1 is host visible but not coherent, so the answer is 2; 0b011 rules type 2 out and
// nothing is left. Index 0 is a valid answer, which is why failure is an empty optional.
TEST(GpuChoose, MemoryTypeIsFirstAllowedWithAllFlags) {
  VkPhysicalDeviceMemoryProperties p{};
  p.memoryTypeCount = 3;
  p.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  p.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
  p.memoryTypes[2].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  const VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  EXPECT_EQ(find_memory_type(p, 0b111, host), 2u);
  EXPECT_EQ(find_memory_type(p, 0b011, host), std::nullopt);
  EXPECT_EQ(find_memory_type(p, 0b111, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), 0u);
  EXPECT_EQ(find_memory_type(p, 0b110, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), std::nullopt);
  // Bits beyond the reported types are never taken.
  EXPECT_EQ(find_memory_type(p, 0b1000, 0), std::nullopt);
}

// Capacity is the next power of two, never below the floor, and an exact power stays as it is. The
// largest request stops at 2^63, the highest power 64 bits can hold. Shrinking needs four times
// the use to fit: 4 x 20,000 = 80,000 fits in 1,048,576, while 4 x 300,000 = 1,200,000 does not.
TEST(GpuChoose, GeometryBuffersGrowInPowersOfTwoAndShrinkWhenAQuarterFits) {
  EXPECT_EQ(geometry_capacity(0, kVertexFloor), 65536u);
  EXPECT_EQ(geometry_capacity(70000, kVertexFloor), 131072u);
  EXPECT_EQ(geometry_capacity(131072, kVertexFloor), 131072u);
  EXPECT_EQ(geometry_capacity(1, kIndexFloor), 131072u);
  EXPECT_EQ(geometry_capacity(UINT64_MAX, kVertexFloor), uint64_t{1} << 63);
  EXPECT_EQ(shrink_target(1048576, 20000, kVertexFloor), 65536u);  // 32,768 is below the floor
  EXPECT_EQ(shrink_target(1048576, 300000, kVertexFloor), std::nullopt);
  EXPECT_EQ(shrink_target(65536, 0, kVertexFloor), std::nullopt);  // already at the floor
  EXPECT_EQ(shrink_target(1048576, UINT64_MAX / 2, kVertexFloor), std::nullopt);  // 4x saturates
}

// Each offset is the sum of the sizes before it, with no padding: 0, 400, 400 + 64 = 464, and the
// total is 464 + 1024 = 1488.
TEST(GpuChoose, StagingRegionsPackBackToBack) {
  const std::vector<uint64_t> sizes{400, 64, 1024};
  const StagingLayout l = staging_offsets(sizes);
  EXPECT_EQ(l.total, 1488u);
  EXPECT_EQ(l.offsets, (std::vector<uint64_t>{0, 400, 464}));
  EXPECT_EQ(staging_offsets({}).total, 0u);
}

TEST(GpuChoose, UniformsCarryExtentAndRotation) {
  struct Case {
    VkSurfaceTransformFlagBitsKHR t;
    FrameUniforms want;
  };
  // The fields are screen_size, rot_a, rot_b and rot_t; rot_a and rot_b are the columns multiplied
  // by x and y. For 90 degrees that gives px = y and py = 800 - x, so the window's top right
  // corner (800, 0) lands on (0, 0). The 180 degree row moves by {800, 600}, the window size,
  // although the extent is 600 x 800.
  const Case cases[] = {
      {VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, {{600, 800}, {1, 0}, {0, 1}, {0, 0}}},
      {VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, {{600, 800}, {0, -1}, {1, 0}, {0, 800}}},
      {VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR, {{600, 800}, {-1, 0}, {0, -1}, {800, 600}}},
      {VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR, {{600, 800}, {0, 1}, {-1, 0}, {600, 0}}},
  };
  for (const Case& c : cases) {
    // Window 800 x 600 (W x H); the swapchain extent is 600 x 800.
    const FrameUniforms u = frame_uniforms(c.t, {600, 800}, 800, 600);
    // Compares bytes, so the match is stricter than ==: a -0.0 where the table has 0 would fail.
    EXPECT_EQ(std::memcmp(&u, &c.want, sizeof u), 0) << c.t;
  }
  // Identity: (0, 0) and (800, 600) land on the NDC corners, as the vertex shader computes.
  const FrameUniforms u = frame_uniforms(VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, {800, 600}, 800, 600);
  // Rotates and shifts a window point into swapchain pixels, then maps 0..size onto -1..1, for
  // example 800 / 800 x 2 - 1 = 1. These values are exact in float, so the checks below can use
  // equality.
  const auto ndc = [&u](float x, float y) {
    const float px = u.rot_a[0] * x + u.rot_b[0] * y + u.rot_t[0];
    const float py = u.rot_a[1] * x + u.rot_b[1] * y + u.rot_t[1];
    return std::pair{px / u.screen_size[0] * 2 - 1, py / u.screen_size[1] * 2 - 1};
  };
  EXPECT_EQ(ndc(0, 0), (std::pair{-1.0f, -1.0f}));
  EXPECT_EQ(ndc(800, 600), (std::pair{1.0f, 1.0f}));
}

TEST(GpuChoose, RenderAreaIsPixelBoundsInsideTheExtent) {
  const VkExtent2D e{800, 600};
  const Rect viewport{0, 0, 100, 37.5f};
  // The viewport of 100 x 37.5 cells over 800 x 600 pixels makes a cell 8 x 16 pixels, so {2.5, 1,
  // 3, 1} becomes offset (20, 16) and size 24 x 16.
  const auto area = [&](Rect r, VkSurfaceTransformFlagBitsKHR t = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) {
    const VkRect2D a = render_area(r, viewport, 4, e, t);
    // Offsets are signed and extents unsigned; int64_t holds both without loss.
    return std::vector<int64_t>{a.offset.x, a.offset.y, a.extent.width, a.extent.height};
  };
  EXPECT_EQ(area({2.5f, 1, 3, 1}), (std::vector<int64_t>{20, 16, 24, 16}));
  EXPECT_EQ(area(viewport), (std::vector<int64_t>{0, 0, 800, 600}));
  // Under a rotation the same small rectangle gives the whole extent instead of a rotated area.
  EXPECT_EQ(area({2.5f, 1, 3, 1}, VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR), (std::vector<int64_t>{0, 0, 800, 600}));
  // Past the extent's edge the area stays on the last pixel instead of leaving the framebuffer.
  EXPECT_EQ(area({150, 50, 3, 1}), (std::vector<int64_t>{799, 599, 1, 1}));
  // Only the overhang is cut: the edges 796 and 820 become 796 and 800, leaving a width of 4.
  EXPECT_EQ(area({99.5f, 1, 3, 1}), (std::vector<int64_t>{796, 16, 4, 16}));
  // Negative and NaN edges saturate to 0.
  EXPECT_EQ(area({-5, std::nanf(""), 6, 1}), (std::vector<int64_t>{0, 0, 8, 1}));
}

}  // namespace
}  // namespace gfx::window::gpu
