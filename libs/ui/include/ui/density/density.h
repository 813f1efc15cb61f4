#pragma once
// UI density: normal (sized for a mouse) or touch (larger targets), chosen once per process
// from the environment variable UI_DENSITY and fixed from then on.
//
//   read_env()       what UI_DENSITY asks for: touch exactly when it is the text "touch"
//                    (case-sensitive, untrimmed); unset, empty, anything else: normal
//   touch_once()     reads it on the first call of any accessor (thread-safe, once)
//   is_touch()       the process's density
//   touch_size(x)    a row or control height in cells: at least 1.5 under touch density
//
// Changing UI_DENSITY after the first call has no effect.

namespace ui::density {

bool read_env();
void touch_once();
bool is_touch();
float touch_size(float x);

}  // namespace ui::density
