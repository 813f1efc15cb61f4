#pragma once
// Whether a hardware Vulkan device can exist here, judged from the kernel's device folder before
// anything of Vulkan is loaded. Creating an instance loads every installed driver (some pull in
// a whole compiler) and enumerating devices starts the software one: hundreds of milliseconds of
// start-up on a machine without a GPU, where device choice then passes over the software device
// anyway. A hardware driver on Linux works through a kernel node: a DRM render node
// (dri/renderD*), the NVIDIA proprietary driver's nvidia*, Arm's mali*, Qualcomm's kgsl*, or
// WSL's dxg.
//
//   gpu_node_present    whether a device folder holds such a node (unreadable: assumed so)
//   vulkan_probe_check  the probe's gate: an error, as a probe that found nothing would give,
//                       when no allowed device can turn up

#include <string>

#include "base/result.h"

namespace gfx::window::gpu {

// The device folder whose nodes tell; null where they tell nothing (the probe always runs).
#if defined(__linux__)
inline constexpr const char* kDeviceRoot = "/dev";
#else
inline constexpr const char* kDeviceRoot = nullptr;
#endif

// `root` and its dri folder are listed. A root that cannot be listed counts as holding a node:
// only a listing that shows none may skip the probe. A missing dri folder is no node.
bool gpu_node_present(const std::string& root);

// Ok when creating an instance may find a device that device choice takes: a software device is
// allowed (it needs no node), or `root` is null or holds a GPU node. Otherwise the error device
// choice gives when it finds none.
base::Status vulkan_probe_check(bool allow_software, const char* root);

}  // namespace gfx::window::gpu
