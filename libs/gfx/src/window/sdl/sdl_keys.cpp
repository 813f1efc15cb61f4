/*
 * Translates SDL key codes and modifier bits into the shell's own key and modifier values, keeping
 * no state between calls. A key code is tried against the named keys, then the function keys, then
 * the printable range, and falls through to Unidentified. The event loop calls both translations
 * for each key press and release.
 */
#include "window/sdl/sdl_keys.h"

#include <string>
#include <utility>

#include "base/utf8.h"

namespace gfx::window::sdl {
namespace {

// "F1" to "F24".
shell::Key function_key(int n) {
  std::string name(1, 'F');
  name += std::to_string(n);
  return shell::Key::named(std::move(name));
}

}  // namespace

shell::Key key_value(SDL_Keycode code) {
  switch (code) {
    // Main and keypad Enter give one value, as left and right modifier keys do below, so the side
    // is lost here.
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return shell::Key::named("Enter");
    case SDLK_TAB: return shell::Key::named("Tab");
    case SDLK_BACKSPACE: return shell::Key::named("Backspace");
    case SDLK_DELETE: return shell::Key::named("Delete");
    case SDLK_ESCAPE: return shell::Key::named("Escape");
    case SDLK_AC_BACK: return shell::Key::named("BrowserBack");
    case SDLK_UP: return shell::Key::named("ArrowUp");
    case SDLK_DOWN: return shell::Key::named("ArrowDown");
    case SDLK_LEFT: return shell::Key::named("ArrowLeft");
    case SDLK_RIGHT: return shell::Key::named("ArrowRight");
    case SDLK_HOME: return shell::Key::named("Home");
    case SDLK_END: return shell::Key::named("End");
    case SDLK_PAGEUP: return shell::Key::named("PageUp");
    case SDLK_PAGEDOWN: return shell::Key::named("PageDown");
    case SDLK_INSERT: return shell::Key::named("Insert");
    case SDLK_AUDIOPLAY: return shell::Key::named("MediaPlayPause");
    case SDLK_AUDIONEXT: return shell::Key::named("MediaTrackNext");
    case SDLK_AUDIOPREV: return shell::Key::named("MediaTrackPrevious");
    case SDLK_AUDIOSTOP: return shell::Key::named("MediaStop");
    case SDLK_LCTRL:
    case SDLK_RCTRL: return shell::Key::named("Control");
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return shell::Key::named("Shift");
    case SDLK_LALT:
    case SDLK_RALT: return shell::Key::named("Alt");
    case SDLK_LGUI:
    case SDLK_RGUI: return shell::Key::named("Meta");
    case SDLK_CAPSLOCK: return shell::Key::named("CapsLock");
    case SDLK_SPACE: return shell::Key::character(" ");
    default: break;
  }
  // SDL numbers F1 to F12 and F13 to F24 as two separate runs, so each needs its own base:
  // SDLK_F14 - SDLK_F13 + 13 is 14.
  if (code >= SDLK_F1 && code <= SDLK_F12) return function_key(code - SDLK_F1 + 1);
  if (code >= SDLK_F13 && code <= SDLK_F24) return function_key(code - SDLK_F13 + 13);
  // Keys that type something carry their Unicode scalar as the key code (SDLK_SCANCODE_MASK
  // marks the rest).
  if ((code & SDLK_SCANCODE_MASK) == 0 && code >= 0x20 && code != 0x7F && code <= 0x10FFFF) {
    // Control codes are already excluded here; 0xE9, for example, becomes the two bytes C3 A9.
    std::string s;
    base::utf8_append(s, static_cast<char32_t>(code));
    return shell::Key::character(std::move(s));
  }
  // Keypad digits end here too, as their codes carry the scancode mask.
  return shell::Key::unidentified();
}

shell::ShellModifiers modifiers_of(Uint16 mod) {
  // The values are positional, so their order must match the struct's fields. Each mask covers the
  // left and right key; Caps Lock and Num Lock bits are dropped.
  return shell::ShellModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0,
                               (mod & KMOD_GUI) != 0};
}

}  // namespace gfx::window::sdl
