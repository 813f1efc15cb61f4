#pragma once
// The per-frame image step of the GPU renderer (see images.h for the planning it follows).
//
//   update_images(res, s, set, bitmaps)   the scene's distinct bitmaps, in first-seen order:
//       the largest video-flagged one gets its own textures (RGBA, or NV12 as luma + chroma,
//       bindings 3 or 4 and 5); every other RGBA bitmap lies in the image atlas (binding 2),
//       found through res.image_uvs. Only new or changed pixels are uploaded. Bindings 3 to 5
//       that hold no video show the atlas. Errors are the upload and texture texts.

#include <span>

#include "base/result.h"
#include "gfx/bitmap.h"
#include "window/gpu/resources.h"

namespace gfx::window::gpu {

base::Status update_images(GpuResources& res, const Submitter& s, VkDescriptorSet set,
                           std::span<const Bitmap* const> bitmaps);

}  // namespace gfx::window::gpu
