// SDL key codes as key values: named keys, the function keys in both of SDL's code ranges, and
// printable keys.
#include <gtest/gtest.h>

#include <string>

#include "window/sdl/sdl_keys.h"

namespace {

using gfx::window::shell::Key;

TEST(SdlKeys, KeyValues) {
  const struct {
    SDL_Keycode code;
    Key want;
  } cases[] = {
      {SDLK_F1, Key::named("F1")},           {SDLK_F9, Key::named("F9")},   {SDLK_F12, Key::named("F12")},
      {SDLK_F13, Key::named("F13")},         {SDLK_F24, Key::named("F24")}, {SDLK_LSHIFT, Key::named("Shift")},
      {SDLK_SPACE, Key::character(" ")},     {SDLK_a, Key::character("a")},
      {static_cast<SDL_Keycode>(0xE9), Key::character("\xC3\xA9")},
  };
  for (const auto& c : cases) EXPECT_EQ(gfx::window::sdl::key_value(c.code), c.want) << c.code;
}

}  // namespace
