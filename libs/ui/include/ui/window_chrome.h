#pragma once
// The codes of the client's own window controls: 0 drag the window, 1 minimise, 2 toggle
// maximise, 3 close.

#include <cstdint>
#include <vector>

#include "gfx/window_command.h"

namespace ui {

inline constexpr uint8_t kCloseCode = 3;

// Code 3 asks to quit (true) and queues nothing; any other code is queued as a window command
// with that kind while fewer than 8 are queued (a full queue drops it).
bool push_pressed_code(std::vector<gfx::window::WindowCommand>& queue, uint8_t code);

}  // namespace ui
