#pragma once
// Whole client frames for the benchmarks that time a page's rebuild: frames that let the page
// settle, then the timed loop, each iteration a frame that the theme toggle makes rebuild
// everything (the view, layout and lowering), as a frame that changes nothing would not.

#include <benchmark/benchmark.h>

#include "entry/app.h"
#include "gfx/frame_source.h"
#include "state/action.h"

namespace bench_support {

inline void settle(quarndesk::ClientRuntime& rt, gfx::window::FrameInput& input, int frames) {
  for (int i = 0; i < frames; ++i) {
    input.time += 1.0 / 60.0;
    rt.frame_with(input, {});
  }
}

inline void time_rebuilds(benchmark::State& st, quarndesk::ClientRuntime& rt, gfx::window::FrameInput& input) {
  for (auto _ : st) {
    input.time += 1.0 / 60.0;
    gfx::SharedScene scene = rt.frame_with(input, {quarndesk::state::Action::Global::ToggleTheme{}});
    benchmark::DoNotOptimize(scene.get());
  }
}

}  // namespace bench_support
