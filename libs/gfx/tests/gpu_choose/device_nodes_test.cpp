// Whether a device folder shows a node a hardware Vulkan driver opens, and the gate that lets
// the Vulkan probe run: temporary folders stand in for /dev.

#include <gtest/gtest.h>

#include <initializer_list>

#include "../device_tree.h"
#include "window/gpu/choose.h"
#include "window/gpu/device_nodes.h"

namespace gfx::window::gpu {
namespace {

TEST(GpuDeviceNodes, WhichNodesTellOfAHardwareDevice) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> nodes;
    bool present;
  } cases[] = {
      {"nothing at all", {}, false},
      {"no dri folder, ordinary nodes", {"null", "tty0", "fuse", "loop0"}, false},
      {"card nodes only (display, no render node)", {"dri/card0", "dri/card1", "dri/by-path/pci-card"}, false},
      {"an empty dri folder", {"dri/by-path/x"}, false},
      {"a render node", {"dri/renderD128"}, true},
      {"a render node beside a card node", {"dri/card0", "dri/renderD129"}, true},
      {"a render node's name outside dri", {"renderD128", "card0"}, false},
      {"NVIDIA proprietary nodes", {"nvidiactl", "nvidia0", "nvidia-modeset"}, true},
      {"NVIDIA's control node alone", {"nvidiactl"}, true},
      {"Arm Mali", {"mali0"}, true},
      {"Qualcomm KGSL", {"kgsl-3d0"}, true},
      {"WSL's GPU", {"dxg"}, true},
      {"a name that only contains a vendor", {"xnvidia", "dri/xrenderD128"}, false},
  };
  for (const Case& c : cases) {
    const DeviceTree tree(c.nodes);
    EXPECT_EQ(gpu_node_present(tree.root()), c.present) << c.what;
  }
}

TEST(GpuDeviceNodes, ADriThatIsNotAFolderIsNoNode) {
  const DeviceTree tree({"dri"});
  EXPECT_FALSE(gpu_node_present(tree.root()));
}

// Only a listing that shows no node may skip the probe: a folder that cannot be read tells
// nothing.
TEST(GpuDeviceNodes, AnUnlistableFolderCountsAsHoldingANode) {
  const DeviceTree tree({});
  EXPECT_TRUE(gpu_node_present(tree.root() + "/missing"));
}

TEST(GpuDeviceNodes, TheProbeRunsWhenAnAllowedDeviceCanTurnUp) {
  const DeviceTree none({"dri/card0", "null"});
  const DeviceTree render({"dri/renderD128"});
  const DeviceTree nvidia({"nvidia0", "nvidiactl"});
  struct Case {
    bool allow_software;
    const char* root;
    bool runs;
  } cases[] = {
      {false, none.root().c_str(), false},
      {true, none.root().c_str(), true},  // a software device needs no node
      {false, render.root().c_str(), true},
      {false, nvidia.root().c_str(), true},
      {true, render.root().c_str(), true},
      {false, nullptr, true},  // a platform whose nodes tell nothing
  };
  for (const Case& c : cases) {
    const base::Status st = vulkan_probe_check(c.allow_software, c.root);
    EXPECT_EQ(st.ok(), c.runs) << (c.root ? c.root : "(null)") << " allow " << c.allow_software;
    if (!st) {
      EXPECT_EQ(st.error(), kNoSuitableDevice);
    }
  }
}

}  // namespace
}  // namespace gfx::window::gpu
