#pragma once
// A device folder of a test's own: a fresh temporary directory holding empty files named like
// kernel nodes ("dri/renderD128", "nvidia0"), removed with the object.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace gfx::window::gpu {

class DeviceTree {
 public:
  explicit DeviceTree(std::initializer_list<const char*> nodes) {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "gfx_devices_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << pattern;
    root_ = made != nullptr ? made : pattern;
    for (const char* n : nodes) {
      const std::filesystem::path p = std::filesystem::path(root_) / n;
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p).put('\0');
    }
  }
  ~DeviceTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  DeviceTree(const DeviceTree&) = delete;
  DeviceTree& operator=(const DeviceTree&) = delete;

  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

}  // namespace gfx::window::gpu
