#pragma once
// The platform side of set_keep_awake: the shell installs what switches the screen saver; tests
// install a recorder. The hook runs under the keep-awake lock, only on a change.

#include <functional>

namespace gfx::window {

using KeepAwakeHook = std::function<void(bool on)>;

// Installs `hook` and returns the previous one.
KeepAwakeHook set_keep_awake_hook(KeepAwakeHook hook);
bool keep_awake_active();

}  // namespace gfx::window
