// Creating the Vulkan renderer: context, render pass, descriptor layout, pipeline layout, the
// two pipelines over one pair of shaders, framebuffers, descriptor pool and set, resources.

#include <array>
#include <cstddef>
#include <cstdio>

#include "window/gpu/choose.h"
#include "base/try.h"
#include "window/gpu/gpu_renderer.h"
#include "window/gpu/startup_clock.h"
#include "window/gpu/tessellate.h"

namespace gfx::window::gpu {
namespace {

// SPIR-V 1.0 of shaders/quad.vert and shaders/quad.frag, compiled by the build.
constexpr uint32_t kVertexShader[] = {
#include "shaders/quad.vert.inc"
};
constexpr uint32_t kFragmentShader[] = {
#include "shaders/quad.frag.inc"
};

// Makes p.set_layout first, because the pipeline layout points at it. If the second call fails,
// the set layout stays in p and is released by PipelineObjects::destroy().
base::Status create_layouts(PipelineObjects& p) {
  std::array<VkDescriptorSetLayoutBinding, 6> bindings{};
  // Binding 0 is a uniform buffer for the vertex stage; bindings 1 to 5 are image samplers for the
  // fragment stage. The pool in create_descriptors holds exactly these counts, so a binding added
  // here needs a matching descriptor there as well as in the shaders.
  for (uint32_t b = 0; b < bindings.size(); ++b) {
    bindings[b].binding = b;
    bindings[b].descriptorCount = 1;
    bindings[b].descriptorType = b == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    bindings[b].stageFlags = b == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
  }
  VkDescriptorSetLayoutCreateInfo set{};
  set.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  set.bindingCount = static_cast<uint32_t>(bindings.size());
  set.pBindings = bindings.data();
  if (VkResult r = p.dev.fn->vkCreateDescriptorSetLayout(p.dev.device, &set, nullptr, &p.set_layout); r != VK_SUCCESS) {
    // A failed create call may leave the handle undefined, and destroy() takes every non-null
    // handle for a live object, so it is set back to null.
    p.set_layout = VK_NULL_HANDLE;
    return vk_fail("Failed to create descriptor set layout", r);
  }
  // One set and no push constants: besides the vertex attributes, the shaders get their data
  // through the six bindings above.
  VkPipelineLayoutCreateInfo layout{};
  layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layout.setLayoutCount = 1;
  layout.pSetLayouts = &p.set_layout;
  if (VkResult r = p.dev.fn->vkCreatePipelineLayout(p.dev.device, &layout, nullptr, &p.pipeline_layout);
      r != VK_SUCCESS) {
    p.pipeline_layout = VK_NULL_HANDLE;
    return vk_fail("Failed to create pipeline layout", r);
  }
  return {};
}

// The two shader modules live only while the pipelines are made.
struct ShaderModules {
  DeviceRef dev;
  VkShaderModule vert = VK_NULL_HANDLE, frag = VK_NULL_HANDLE;
  // Runs on every way out of create_pipelines, also when the second module fails and frag is still
  // null. Vulkan lets a module go as soon as the pipelines built from it exist.
  ~ShaderModules() {
    if (vert != VK_NULL_HANDLE) dev.fn->vkDestroyShaderModule(dev.device, vert, nullptr);
    if (frag != VK_NULL_HANDLE) dev.fn->vkDestroyShaderModule(dev.device, frag, nullptr);
  }
};

// The span counts 32-bit words while Vulkan wants codeSize in bytes, hence size_bytes(). On
// failure `out` is null again, so the ShaderModules destructor skips it.
base::Status create_module(const DeviceRef& dev, std::span<const uint32_t> code, VkShaderModule& out) {
  VkShaderModuleCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  info.codeSize = code.size_bytes();
  info.pCode = code.data();
  if (VkResult r = dev.fn->vkCreateShaderModule(dev.device, &info, nullptr, &out); r != VK_SUCCESS) {
    out = VK_NULL_HANDLE;
    return vk_fail("Failed to create shader module", r);
  }
  return {};
}

// Builds both pipelines in one call from shared state; they differ only in their blend state.
// p.render_pass and p.pipeline_layout must already be set, and the pipelines fit only render
// passes compatible with that one.
base::Status create_pipelines(PipelineObjects& p) {
  ShaderModules modules{p.dev};
  BASE_TRY(create_module(p.dev, kVertexShader, modules.vert));
  BASE_TRY(create_module(p.dev, kFragmentShader, modules.frag));

  std::array<VkPipelineShaderStageCreateInfo, 2> stages{};
  stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = modules.vert;
  stages[0].pName = "main";
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = modules.frag;
  stages[1].pName = "main";

  // All attributes come interleaved from one buffer, one Vertex per step. Locations 0 to 4 have to
  // agree with the vertex shader's inputs. Moving a field inside Vertex is covered by offsetof,
  // but changing its type or component count needs a new format here.
  const VkVertexInputBindingDescription binding{0, sizeof(Vertex), VK_VERTEX_INPUT_RATE_VERTEX};
  const std::array<VkVertexInputAttributeDescription, 5> attributes{{
      {0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(Vertex, pos)},
      {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(Vertex, uv)},
      {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(Vertex, color)},
      {3, 0, VK_FORMAT_R32_SFLOAT, offsetof(Vertex, kind)},
      {4, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(Vertex, extra)},
  }};
  VkPipelineVertexInputStateCreateInfo input{};
  input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  input.vertexBindingDescriptionCount = 1;
  input.pVertexBindingDescriptions = &binding;
  input.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
  input.pVertexAttributeDescriptions = attributes.data();
  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkPipelineViewportStateCreateInfo viewport{};
  viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  // Only the counts are fixed here. Both values are dynamic state, so record_frame has to set a
  // viewport and a scissor before the first draw, and a new window size needs no new pipeline.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // With culling off, triangles are drawn whichever way they wind, so the tessellated vertices
  // need no particular order.
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  const VkColorComponentFlags rgba = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                     VK_COLOR_COMPONENT_A_BIT;
  // Expects colour not yet multiplied by alpha: result = src * a + dst * (1 - a). A source of 1.0
  // with a = 0.25 over 0.4 gives 0.25 + 0.3 = 0.55. Alpha uses factor ONE instead, so over a
  // destination alpha of 1 it gives 0.25 + 0.75 = 1 and the target stays opaque.
  VkPipelineColorBlendAttachmentState blend_on{};
  blend_on.blendEnable = VK_TRUE;
  blend_on.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
  blend_on.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend_on.colorBlendOp = VK_BLEND_OP_ADD;
  blend_on.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
  blend_on.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend_on.alphaBlendOp = VK_BLEND_OP_ADD;
  blend_on.colorWriteMask = rgba;
  // Blending stays disabled by the zero initialisation, so the source replaces the target. The
  // write mask must still be set, since a zero mask would write no channel at all.
  VkPipelineColorBlendAttachmentState blend_off{};
  blend_off.colorWriteMask = rgba;
  std::array<VkPipelineColorBlendStateCreateInfo, 2> blends{};
  for (VkPipelineColorBlendStateCreateInfo& b : blends) {
    b.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    // Must equal the number of colour attachments in the subpass, which is one in
    // create_render_pass.
    b.attachmentCount = 1;
  }
  blends[0].pAttachments = &blend_on;
  blends[1].pAttachments = &blend_off;
  const std::array<VkDynamicState, 2> dynamic_states{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{};
  dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  dynamic.dynamicStateCount = static_cast<uint32_t>(dynamic_states.size());
  dynamic.pDynamicStates = dynamic_states.data();

  // The index ties three arrays together: blends[i] goes into infos[i], which yields made[i].
  // Index 0 is the blended pipeline and index 1 the opaque one.
  std::array<VkGraphicsPipelineCreateInfo, 2> infos{};
  for (size_t i = 0; i < infos.size(); ++i) {
    VkGraphicsPipelineCreateInfo& info = infos[i];
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blends[i];
    info.pDynamicState = &dynamic;
    info.layout = p.pipeline_layout;
    info.renderPass = p.render_pass;
    info.subpass = 0;
  }
  // The call can fail for one pipeline and still create the other, so both handles are read back
  // before the result is checked.
  std::array<VkPipeline, 2> made{VK_NULL_HANDLE, VK_NULL_HANDLE};
  const VkResult r = p.dev.fn->vkCreateGraphicsPipelines(p.dev.device, VK_NULL_HANDLE, 2, infos.data(), nullptr,
                                                         made.data());
  // Keep whatever the call returned so that a failure destroys it too.
  p.blended = made[0];
  p.opaque = made[1];
  if (r != VK_SUCCESS) return vk_fail("Failed to create graphics pipeline", r);
  return {};
}

// The pool has room for exactly one set of the layout made by create_layouts, which therefore runs
// first. The set is only allocated here; create_gpu_renderer then passes it to create_resources.
// The pool is made without the flag for freeing single sets, so the set goes when the pool is
// destroyed.
base::Status create_descriptors(PipelineObjects& p) {
  const std::array<VkDescriptorPoolSize, 2> sizes{{
      {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1},
      {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 5},
  }};
  VkDescriptorPoolCreateInfo pool{};
  pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  pool.maxSets = 1;
  pool.poolSizeCount = static_cast<uint32_t>(sizes.size());
  pool.pPoolSizes = sizes.data();
  if (VkResult r = p.dev.fn->vkCreateDescriptorPool(p.dev.device, &pool, nullptr, &p.descriptor_pool); r != VK_SUCCESS) {
    p.descriptor_pool = VK_NULL_HANDLE;
    return vk_fail("Failed to create descriptor pool", r);
  }
  VkDescriptorSetAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  alloc.descriptorPool = p.descriptor_pool;
  alloc.descriptorSetCount = 1;
  alloc.pSetLayouts = &p.set_layout;
  if (VkResult r = p.dev.fn->vkAllocateDescriptorSets(p.dev.device, &alloc, &p.descriptor_set); r != VK_SUCCESS) {
    p.descriptor_set = VK_NULL_HANDLE;
    return vk_fail("Failed to allocate descriptor sets", r);
  }
  return {};
}

}  // namespace

// Describes a pass with one colour attachment. `before` has to be the layout the image really is
// in when the pass begins, or UNDEFINED if its contents may be lost; `after` is the layout the
// pass leaves it in.
base::Result<VkRenderPass> create_render_pass(DeviceRef dev, VkFormat format, VkImageLayout before,
                                              VkImageLayout after) {
  VkAttachmentDescription color{};
  color.format = format;
  color.samples = VK_SAMPLE_COUNT_1_BIT;
  // The clear touches only the render area given when the pass begins, which lets record_frame
  // redraw part of an image.
  color.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  color.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  color.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  color.initialLayout = before;
  color.finalLayout = after;
  const VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &ref;
  // Makes the layout change at the start of the pass wait for the colour output stage.
  // submit_and_present waits for the acquired image at that same stage, so the two chain; without
  // this dependency the change could start before the image is available.
  VkSubpassDependency dep{};
  dep.srcSubpass = VK_SUBPASS_EXTERNAL;
  dep.dstSubpass = 0;
  dep.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dep.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dep.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  VkRenderPassCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  info.attachmentCount = 1;
  info.pAttachments = &color;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  info.dependencyCount = 1;
  info.pDependencies = &dep;
  VkRenderPass pass = VK_NULL_HANDLE;
  if (VkResult r = dev.fn->vkCreateRenderPass(dev.device, &info, nullptr, &pass); r != VK_SUCCESS) {
    return vk_fail("Failed to create render pass", r);
  }
  return pass;
}

// Vulkan requires that no submitted work still uses the framebuffers. Clearing the list makes a
// second call do nothing.
void PipelineObjects::destroy_framebuffers() {
  for (VkFramebuffer f : framebuffers) dev.fn->vkDestroyFramebuffer(dev.device, f, nullptr);
  framebuffers.clear();
}

// Releases users before the things they were made from: framebuffers and pipelines first, the
// render pass last. The device must be done with all of them. Without a function table there is
// nothing to release, and because the handles end up null, calling it again is harmless.
void PipelineObjects::destroy() {
  if (dev.fn == nullptr) return;
  destroy_framebuffers();
  if (blended != VK_NULL_HANDLE) dev.fn->vkDestroyPipeline(dev.device, blended, nullptr);
  if (opaque != VK_NULL_HANDLE) dev.fn->vkDestroyPipeline(dev.device, opaque, nullptr);
  if (descriptor_pool != VK_NULL_HANDLE) dev.fn->vkDestroyDescriptorPool(dev.device, descriptor_pool, nullptr);
  if (pipeline_layout != VK_NULL_HANDLE) dev.fn->vkDestroyPipelineLayout(dev.device, pipeline_layout, nullptr);
  if (set_layout != VK_NULL_HANDLE) dev.fn->vkDestroyDescriptorSetLayout(dev.device, set_layout, nullptr);
  if (render_pass != VK_NULL_HANDLE) dev.fn->vkDestroyRenderPass(dev.device, render_pass, nullptr);
  blended = opaque = VK_NULL_HANDLE;
  descriptor_pool = VK_NULL_HANDLE;
  // Not destroyed by a call of its own: it went with the pool.
  descriptor_set = VK_NULL_HANDLE;
  pipeline_layout = VK_NULL_HANDLE;
  set_layout = VK_NULL_HANDLE;
  render_pass = VK_NULL_HANDLE;
}

// Returns one framebuffer per view, in the order of `views`, so record_frame can index them by
// swapchain image. An empty span gives an empty list.
base::Result<std::vector<VkFramebuffer>> create_framebuffers(DeviceRef dev, VkRenderPass pass,
                                                             std::span<const VkImageView> views, uint32_t width,
                                                             uint32_t height) {
  std::vector<VkFramebuffer> out;
  for (VkImageView view : views) {
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = pass;
    info.attachmentCount = 1;
    info.pAttachments = &view;
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer f = VK_NULL_HANDLE;
    if (VkResult r = dev.fn->vkCreateFramebuffer(dev.device, &info, nullptr, &f); r != VK_SUCCESS) {
      // All or nothing: if the third of three views fails, the two framebuffers already made are
      // destroyed here, because the caller never gets to see them.
      for (VkFramebuffer made : out) dev.fn->vkDestroyFramebuffer(dev.device, made, nullptr);
      return vk_fail("Failed to create framebuffer", r);
    }
    out.push_back(f);
  }
  return out;
}

// The steps run in order of need: the pipelines read the render pass and the layouts, the
// framebuffers read the render pass, and the resources take the descriptor set. Each handle is
// stored in the renderer as soon as it exists, so an early return loses none of them.
base::Result<std::unique_ptr<GpuRenderer>> create_gpu_renderer(const std::shared_ptr<shell::Window>& window,
                                                               std::span<const char* const> loader,
                                                               const char* device_root) {
  StartupClock clock(debug_startup());
  auto ctx = BASE_TRY(create_context(window, loader, device_root));
  auto renderer = std::make_unique<GpuRenderer>();
  renderer->ctx = std::move(ctx);
  clock.lap_ms();  // t1: the pipeline time starts after the context
  // Taken through the renderer, as the local ctx has been moved from by now.
  GpuContext& c = *renderer->ctx;
  const DeviceRef dev = renderer->dev();
  renderer->pipe = std::make_unique<PipelineObjects>(dev);
  PipelineObjects& p = *renderer->pipe;
  // On any failure below, dropping the renderer releases the pipeline objects in their order,
  // then the context.
  // Starting from the presentation layout keeps the pixels outside the render area.
  p.render_pass = BASE_TRY(create_render_pass(dev, c.format, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR));
  BASE_TRY(create_layouts(p));
  BASE_TRY(create_pipelines(p));
  p.framebuffers = BASE_TRY(create_framebuffers(dev, p.render_pass, c.views, c.extent.width, c.extent.height));
  BASE_TRY(create_descriptors(p));
  const double pipeline_ms = clock.lap_ms();

  c.ifn.vkGetPhysicalDeviceMemoryProperties(c.physical, &renderer->memory);
  renderer->res = BASE_TRY(create_resources(renderer->submitter(), p.descriptor_set));
  VkPhysicalDeviceProperties props{};
  c.ifn.vkGetPhysicalDeviceProperties(c.physical, &props);
  // Can only be filled in once the resources exist, so create_resources itself runs without this
  // limit.
  renderer->res->max_image_side = props.limits.maxImageDimension2D;
  const double resources_ms = clock.lap_ms();
  // The first figure spans the render pass up to the descriptor set, the second the memory query
  // up to the device limits. Context creation is in neither.
  if (clock.on()) {
    std::fprintf(stderr, "gfx-startup: gpu pipeline +%.1fms, renderer +%.1fms\n", pipeline_ms, resources_ms);
  }
  // One entry per swapchain image. Fresh images hold no earlier frame to build on, so all of them
  // start as never drawn.
  renderer->image_ages.assign(c.images.size(), kNeverDrawn);
  std::fprintf(stderr, "gfx: renderer: gpu (vulkan)\n");
  return renderer;
}

}  // namespace gfx::window::gpu
