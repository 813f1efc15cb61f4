// The renderer's pipelines and shaders drawing on the software device: quads of each kind are
// drawn offscreen with the renderer's own pipelines and descriptor set, then read back. The
// offscreen pass is the renderer's own between other layouts, so the pipelines are the ones
// every frame uses.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "window/gpu/choose.h"
#include "window/gpu/gpu_renderer.h"
#include "window/gpu/tessellate.h"

#include "gpu_fixture.h"

namespace gfx::window::gpu {
namespace {

constexpr uint32_t kW = 32, kH = 8;

// A target image with its own pass and framebuffer, and a host buffer to read it into.
class Offscreen {
 public:
  Offscreen(GpuRenderer& r) : r_(r), dev_(r.dev()) {
    // The frame's pass, from no contents to a copy source.
    auto pass = create_render_pass(dev_, r.ctx->format, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    ok_ = pass.ok();
    if (pass) pass_ = *pass;

    VkImageCreateInfo img{};
    img.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    img.imageType = VK_IMAGE_TYPE_2D;
    img.format = r.ctx->format;
    img.extent = {kW, kH, 1};
    img.mipLevels = img.arrayLayers = 1;
    img.samples = VK_SAMPLE_COUNT_1_BIT;
    img.tiling = VK_IMAGE_TILING_OPTIMAL;
    img.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    ok_ = ok_ && fn().vkCreateImage(dev_.device, &img, nullptr, &image_) == VK_SUCCESS;
    VkMemoryRequirements req{};
    fn().vkGetImageMemoryRequirements(dev_.device, image_, &req);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = *find_memory_type(r.memory, req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    ok_ = ok_ && fn().vkAllocateMemory(dev_.device, &alloc, nullptr, &memory_) == VK_SUCCESS;
    ok_ = ok_ && fn().vkBindImageMemory(dev_.device, image_, memory_, 0) == VK_SUCCESS;
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = image_;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = r.ctx->format;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    ok_ = ok_ && fn().vkCreateImageView(dev_.device, &view, nullptr, &view_) == VK_SUCCESS;
    auto fbs = create_framebuffers(dev_, pass_, std::span<const VkImageView>(&view_, 1), kW, kH);
    ok_ = ok_ && fbs.ok();
    if (fbs) framebuffer_ = fbs->front();
    auto rb = create_buffer(dev_, r.memory, kW * kH * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    ok_ = ok_ && rb.ok();
    if (rb) readback_ = std::move(*rb);
  }
  ~Offscreen() {
    readback_.reset();
    fn().vkDestroyFramebuffer(dev_.device, framebuffer_, nullptr);
    fn().vkDestroyImageView(dev_.device, view_, nullptr);
    fn().vkDestroyImage(dev_.device, image_, nullptr);
    fn().vkFreeMemory(dev_.device, memory_, nullptr);
    fn().vkDestroyRenderPass(dev_.device, pass_, nullptr);
  }
  bool ok() const { return ok_; }

  // Clears to opaque black, draws the quads (4 vertices each) with one pipeline, reads back
  // B8G8R8A8 pixels as {r, g, b, a}.
  std::vector<std::array<uint8_t, 4>> draw(const std::vector<Vertex>& quads, bool opaque) {
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < quads.size() / 4; ++q) {
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
    }
    const auto* vb = reinterpret_cast<const uint8_t*>(quads.data());
    const auto* ib = reinterpret_cast<const uint8_t*>(indices.data());
    EXPECT_TRUE(upload_geometry(*r_.res, r_.memory, {vb, quads.size() * sizeof(Vertex)},
                                {ib, indices.size() * 4}, Clock::now()));
    const FrameUniforms u = frame_uniforms(VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, {kW, kH}, kW, kH);
    std::memcpy(r_.res->uniform_buffer.mapped, &u, sizeof u);

    VkCommandBuffer cmd = r_.ctx->command_buffer;
    fn().vkWaitForFences(dev_.device, 1, &r_.ctx->fence, VK_TRUE, UINT64_MAX);
    fn().vkResetCommandBuffer(cmd, 0);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    fn().vkBeginCommandBuffer(cmd, &begin);
    VkClearValue clear{};
    clear.color.float32[3] = 1.0f;
    VkRenderPassBeginInfo rp{};
    rp.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    rp.renderPass = pass_;
    rp.framebuffer = framebuffer_;
    rp.renderArea = {{0, 0}, {kW, kH}};
    rp.clearValueCount = 1;
    rp.pClearValues = &clear;
    fn().vkCmdBeginRenderPass(cmd, &rp, VK_SUBPASS_CONTENTS_INLINE);
    fn().vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, opaque ? r_.pipe->opaque : r_.pipe->blended);
    fn().vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, r_.pipe->pipeline_layout, 0, 1,
                                 &r_.pipe->descriptor_set, 0, nullptr);
    const VkViewport vp{0, 0, static_cast<float>(kW), static_cast<float>(kH), 0, 1};
    fn().vkCmdSetViewport(cmd, 0, 1, &vp);
    const VkRect2D sc{{0, 0}, {kW, kH}};
    fn().vkCmdSetScissor(cmd, 0, 1, &sc);
    const VkDeviceSize zero = 0;
    fn().vkCmdBindVertexBuffers(cmd, 0, 1, &r_.res->vertex_buffer.buffer, &zero);
    fn().vkCmdBindIndexBuffer(cmd, r_.res->index_buffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    fn().vkCmdDrawIndexed(cmd, static_cast<uint32_t>(indices.size()), 1, 0, 0, 0);
    fn().vkCmdEndRenderPass(cmd);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {kW, kH, 1};
    fn().vkCmdCopyImageToBuffer(cmd, image_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback_.buffer, 1, &copy);
    fn().vkEndCommandBuffer(cmd);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    fn().vkResetFences(dev_.device, 1, &r_.ctx->fence);
    EXPECT_EQ(fn().vkQueueSubmit(r_.ctx->queue, 1, &submit, r_.ctx->fence), VK_SUCCESS);
    fn().vkWaitForFences(dev_.device, 1, &r_.ctx->fence, VK_TRUE, UINT64_MAX);

    void* p = nullptr;
    fn().vkMapMemory(dev_.device, readback_.memory, 0, kW * kH * 4, 0, &p);
    std::vector<std::array<uint8_t, 4>> px(kW * kH);
    const auto* bytes = static_cast<const uint8_t*>(p);
    const bool bgra = r_.ctx->format == VK_FORMAT_B8G8R8A8_UNORM;
    for (size_t i = 0; i < px.size(); ++i) {
      const uint8_t* b = bytes + i * 4;
      px[i] = bgra ? std::array<uint8_t, 4>{b[2], b[1], b[0], b[3]} : std::array<uint8_t, 4>{b[0], b[1], b[2], b[3]};
    }
    fn().vkUnmapMemory(dev_.device, readback_.memory);
    return px;
  }

 private:
  const DeviceFns& fn() const { return *dev_.fn; }
  GpuRenderer& r_;
  DeviceRef dev_;
  bool ok_ = false;
  VkRenderPass pass_ = VK_NULL_HANDLE;
  VkImage image_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  VkImageView view_ = VK_NULL_HANDLE;
  VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
  Buffer readback_;
};

// A quad over pixel columns [x0, x1), the full height, with one uv for every corner.
void quad(std::vector<Vertex>& out, float x0, float x1, float u, float v, std::array<float, 4> c, VertexKind kind,
          std::array<float, 4> extra = {}) {
  for (auto [x, y] : {std::pair{x0, 0.0f}, std::pair{x1, 0.0f}, std::pair{x1, static_cast<float>(kH)},
                      std::pair{x0, static_cast<float>(kH)}}) {
    out.push_back({{x, y}, {u, v}, {c[0], c[1], c[2], c[3]}, kind_value(kind), {extra[0], extra[1], extra[2], extra[3]}});
  }
}

void bind(GpuRenderer& r, uint32_t binding, const Texture& t) {
  write_texture_binding(r.dev(), r.pipe->descriptor_set, binding, t);
}

int near(uint8_t got, double want) { return std::abs(static_cast<int>(got) - static_cast<int>(std::lround(want))); }

TEST_F(Gpu, ShadersComputeEachKindsColour) {
  auto made = make();
  ASSERT_TRUE(made);
  GpuRenderer& r = *made;
  const Submitter s = r.submitter();
  // Binding 1: coverage 64 (0.25) everywhere. Bindings 4 and 5: an NV12 frame whose left half
  // is white (y 235) and right half black (y 16), chroma neutral.
  const uint8_t cov[4] = {64, 64, 64, 64};
  auto glyphs = create_texture_with_data(s, 2, 2, cov, VK_FORMAT_R8_UNORM, VK_FILTER_NEAREST);
  const uint8_t luma[4] = {235, 16, 235, 16};
  auto y = create_texture_with_data(s, 2, 2, luma, VK_FORMAT_R8_UNORM, VK_FILTER_NEAREST);
  const uint8_t chroma[2] = {128, 128};
  auto uv = create_texture_with_data(s, 1, 1, chroma, VK_FORMAT_R8G8_UNORM, VK_FILTER_NEAREST);
  ASSERT_TRUE(glyphs && y && uv);
  bind(r, 1, *glyphs);
  bind(r, 4, *y);
  bind(r, 5, *uv);

  Offscreen target(r);
  ASSERT_TRUE(target.ok());
  std::vector<Vertex> v;
  quad(v, 0, 4, 0.5f, 0.5f, {1, 0, 0, 0.8f}, VertexKind::Coverage);
  quad(v, 4, 8, 0.25f, 0.5f, {0, 0, 0, 1}, VertexKind::Nv12Video);   // white half
  quad(v, 8, 12, 0.75f, 0.5f, {0, 0, 0, 1}, VertexKind::Nv12Video);  // black half
  quad(v, 12, 16, 0.5f, 0.5f, {1, 1, 1, 0.5f}, VertexKind::Image);  // the clear placeholder
  // Shadow of a box whose right edge is x = 14.5 (centre 12, half width 2.5), radius 0, sigma 2:
  // the pixel centre 17.5 lies 3 px outside it, 22.5 lies 8 px outside.
  quad(v, 16, 32, 0.0f, 2.0f, {0, 0, 1, 1}, VertexKind::Shadow, {12, 4, 2.5f, 100});
  const auto px = target.draw(v, /*opaque=*/true);
  const auto at = [&px](uint32_t x, uint32_t yy) { return px[yy * kW + x]; };

  // Coverage: (1, 0, 0, 0.8 x 0.25) = (1, 0, 0, 0.2), written as is by the opaque pipeline.
  EXPECT_EQ(at(1, 3), (std::array<uint8_t, 4>{255, 0, 0, 51}));
  // NV12 video: BT.709 limited range, y 235 white and y 16 black, the vertex alpha kept.
  for (int c = 0; c < 3; ++c) EXPECT_LE(near(at(5, 3)[c], 255), 1) << c;
  for (int c = 0; c < 3; ++c) EXPECT_LE(near(at(9, 3)[c], 0), 1) << c;
  // Image: the placeholder texel (0, 0, 0, 0) times the vertex alpha.
  EXPECT_EQ(at(13, 3), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  // Shadow: cov = exp(-9/8) at 3 px; beyond 0.003 nothing is drawn (the clear stays).
  EXPECT_EQ(at(17, 3)[2], 255);
  EXPECT_LE(near(at(17, 3)[3], 255 * std::exp(-9.0 / 8.0)), 1);
  EXPECT_EQ(at(22, 3), (std::array<uint8_t, 4>{0, 0, 0, 255}));

  // The blended pipeline: colour over the opaque black clear with SRC_ALPHA / ONE_MINUS_SRC_ALPHA.
  std::vector<Vertex> one;
  quad(one, 0, 4, 0.5f, 0.5f, {1, 0, 0, 0.8f}, VertexKind::Coverage);
  const auto blended = target.draw(one, /*opaque=*/false);
  EXPECT_LE(near(blended[3 * kW + 1][0], 255 * 0.2), 1);
  EXPECT_EQ(blended[3 * kW + 1][3], 255);  // alpha: 0.2 + 1 x 0.8
  r.ctx->dfn.vkDeviceWaitIdle(r.ctx->device);
  glyphs->reset();
  y->reset();
  uv->reset();
  r.shutdown();
}

}  // namespace
}  // namespace gfx::window::gpu
