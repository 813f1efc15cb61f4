#pragma once
// The fixture of the tests on the software device: an SDL window under Xvfb, the software driver
// chosen whatever else is installed (and allowed, which device choice otherwise passes over),
// and the Khronos validation layer on. Every test fails on
// any validation error reported while it ran; without an X display the tests skip.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "window/gpu/choose.h"
#include "window/gpu/gpu_renderer.h"
#include "window/sdl/sdl_window.h"

#include "../leak_check_pause.h"

namespace gfx::window::gpu {

inline std::mutex g_errors_mutex;
inline std::vector<std::string> g_errors;

class Gpu : public testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef QUARN_LVP_ICD
    // The same pixels on every machine.
    setenv("VK_ICD_FILENAMES", QUARN_LVP_ICD, 0);
    setenv("VK_DRIVER_FILES", QUARN_LVP_ICD, 0);
#endif
    setenv(kSoftwareVulkanVariable, "1", 1);
    set_validation_sink([](std::string_view m) {
      std::lock_guard lock(g_errors_mutex);
      g_errors.emplace_back(m);
    });
  }
  static void TearDownTestSuite() { set_validation_sink(nullptr); }

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_EQ(sdl::init_video(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("gfx gpu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 200,
                                     SDL_WINDOW_RESIZABLE);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    window_ = std::make_shared<sdl::SdlWindow>(w);
    std::lock_guard lock(g_errors_mutex);
    g_errors.clear();
  }

  void TearDown() override {
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::lock_guard lock(g_errors_mutex);
    for (const std::string& e : g_errors) ADD_FAILURE() << "validation: " << e;
  }

  std::unique_ptr<GpuRenderer> make(std::string* log = nullptr) {
    testing::internal::CaptureStderr();
    auto r = create_gpu_renderer(window_, loader_names());
    const std::string err = testing::internal::GetCapturedStderr();
    if (log != nullptr) *log = err;
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? std::move(*r) : nullptr;
  }

  LeakCheckPause pause_;
  std::shared_ptr<sdl::SdlWindow> window_;
};

}  // namespace gfx::window::gpu
