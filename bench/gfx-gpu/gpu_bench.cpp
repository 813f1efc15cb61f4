// The Vulkan renderer beside the CPU renderer, in the same run: each draws into its own
// 1920 x 1080 window through the Renderer interface and presents, as the window layer drives
// them. On Mesa's software device (lavapipe) the GPU path runs on the CPU too, so the ratio tells
// what that path costs where there is no GPU.
//
//   Frame/ui/...       the UI-like frame of bench/gfx-draw (100 panels with shadows, borders,
//                      code-font and UI-font text, icons, one scaled image), redrawn whole each
//                      iteration (two scenes that differ in background alternate)
//   Frame/ui_plain/... the same without shadows
//   Damage/row/...     a 10 x 1 cell highlight toggled over the UI frame: partial redraws
//   Clear/empty/...    an empty scene whose background alternates: the cost of clearing and
//                      presenting a whole frame, the floor under every other row
//
// Every X/gpu has an X/cpu; the table at the end gives min and median of the repetitions and
// the ratio cpu / gpu (above 1: the GPU path is faster). Needs an X display of at least
// 1920 x 1080 (xvfb-run -s "-screen 0 1920x1080x24"). A software device is allowed
// (GFX_SOFTWARE_VULKAN=1 unless set otherwise).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/renderer.h"
#include "ratio_reporter.h"
#include "scenes.h"
#include "window/sdl/sdl_window.h"

namespace {

using namespace gfx;
using window::Renderer;
using window::RendererFactory;

constexpr int kRepetitions = 5;
constexpr double kMinTime = 0.5;
constexpr uint32_t kZoom = 4;

struct Target {
  std::shared_ptr<window::sdl::SdlWindow> window;
  std::unique_ptr<Renderer> renderer;
};

// A visible window of the frame's size with the factory's renderer; exits on failure.
Target make_target(const char* title, const RendererFactory& factory) {
  SDL_Window* w = SDL_CreateWindow(title, 0, 0, bench::kW, bench::kH, SDL_WINDOW_BORDERLESS);
  if (w == nullptr) {
    std::fprintf(stderr, "gfx_gpu_bench: window: %s\n", SDL_GetError());
    std::exit(1);
  }
  Target t;
  t.window = std::make_shared<window::sdl::SdlWindow>(w);
  auto r = factory(t.window);
  if (!r) {
    std::fprintf(stderr, "gfx_gpu_bench: renderer: %s\n", r.error().c_str());
    std::exit(1);
  }
  t.renderer = std::move(*r);
  return t;
}

// Made in main before the runs, released before SDL shuts down.
Target g_gpu, g_cpu;

Target& target(bool gpu) { return gpu ? g_gpu : g_cpu; }

// Two scenes drawn in turn, the turn kept across repetitions (the renderer remembers the last).
struct Alternate {
  SharedScene scenes[2];
  bool gpu = false;
  size_t next = 0;
};

// Every call must present a frame.
void frames(benchmark::State& state, std::shared_ptr<Alternate> alt) {
  Renderer& r = *target(alt->gpu).renderer;
  for (auto _ : state) {
    auto shown = r.render(alt->scenes[alt->next], bench::kW, bench::kH, kZoom);
    if (!shown || !*shown) {
      state.SkipWithError(shown ? "nothing presented" : shown.error().c_str());
      break;
    }
    alt->next ^= 1;
  }
}

SharedScene with_background(gfx::Scene s, float red) {
  s.background.r = red;
  return std::make_shared<const Scene>(std::move(s));
}

SharedScene with_highlight(gfx::Scene s) {
  s.fill_rect({40, 10, 10, 1}, {1, 1, 1, 0.15f});
  return std::make_shared<const Scene>(std::move(s));
}

void register_all() {
  const auto tune = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->MinTime(kMinTime);
  };
  struct Pair {
    std::string name;
    SharedScene a, b;
  };
  const gfx::Scene ui = bench::ui_scene(true), plain = bench::ui_scene(false);
  const Pair pairs[] = {
      {"Frame/ui", with_background(ui, 0.07f), with_background(ui, 0.08f)},
      {"Frame/ui_plain", with_background(plain, 0.07f), with_background(plain, 0.08f)},
      {"Damage/row", std::make_shared<const Scene>(ui), with_highlight(ui)},
      {"Clear/empty", with_background(gfx::Scene{}, 0.07f), with_background(gfx::Scene{}, 0.08f)},
  };
  for (const Pair& p : pairs) {
    for (bool gpu : {true, false}) {
      auto alt = std::make_shared<Alternate>(Alternate{{p.a, p.b}, gpu, 0});
      tune(benchmark::RegisterBenchmark((p.name + (gpu ? "/gpu" : "/cpu")).c_str(), frames, alt));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The GPU side runs on whatever device there is, a software one too (device choice passes
  // those over by default).
  setenv("GFX_SOFTWARE_VULKAN", "1", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "gfx_gpu_bench: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  g_gpu = make_target("gfx_gpu_bench gpu", window::gpu::factory());
  g_cpu = make_target("gfx_gpu_bench cpu", window::cpu::factory());
  register_all();
  bench::RatioReporter reporter("gpu", "cpu");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (Target* t : {&g_gpu, &g_cpu}) {
    t->renderer->shutdown();
    *t = Target{};
  }
  SDL_Quit();
  return 0;
}
