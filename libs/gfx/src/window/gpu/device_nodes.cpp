#include "window/gpu/device_nodes.h"

#include <dirent.h>

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "window/gpu/choose.h"

namespace gfx::window::gpu {
namespace {

// The entry names of `dir`; none when it cannot be listed.
std::optional<std::vector<std::string>> entry_names(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

bool any_starts_with(const std::vector<std::string>& names, std::span<const std::string_view> prefixes) {
  for (const std::string& n : names) {
    for (std::string_view p : prefixes) {
      if (std::string_view(n).starts_with(p)) return true;
    }
  }
  return false;
}

// Nodes in the device folder itself: NVIDIA's proprietary driver, Arm's Mali driver, Qualcomm's
// KGSL (which Mesa's Turnip can use) and WSL's paravirtual GPU (Mesa's Dozen). A DRM card node
// alone does not count: the Mesa and NVK drivers open the render node.
constexpr std::array<std::string_view, 4> kDeviceNodes = {"nvidia", "mali", "kgsl", "dxg"};
constexpr std::array<std::string_view, 1> kDriNodes = {"renderD"};

}  // namespace

bool gpu_node_present(const std::string& root) {
  const std::optional<std::vector<std::string>> dev = entry_names(root);
  if (!dev) return true;
  if (any_starts_with(*dev, kDeviceNodes)) return true;
  const std::optional<std::vector<std::string>> dri = entry_names(root + "/dri");
  return dri && any_starts_with(*dri, kDriNodes);
}

base::Status vulkan_probe_check(bool allow_software, const char* root) {
  if (allow_software || root == nullptr || gpu_node_present(root)) return {};
  return base::Err(kNoSuitableDevice);
}

}  // namespace gfx::window::gpu
