#pragma once
// SDL key codes as W3C UI Events key values.

#include <SDL.h>

#include "gfx/shell_events.h"

namespace gfx::window::sdl {

// Named keys by their W3C name ("Enter", "ArrowUp", "F5", "MediaPlayPause"); printable keys as
// Character with the unmodified key's UTF-8 (SDL reports the unshifted key, "a" for Shift+A);
// the space bar is Character " ". Keys without a value are Unidentified.
shell::Key key_value(SDL_Keycode code);

shell::ShellModifiers modifiers_of(Uint16 mod);

}  // namespace gfx::window::sdl
