#pragma once
// Pauses LeakSanitizer for a scope, in tests that run real window-system or driver code: SDL's
// X11 window surface, libdbus and Vulkan drivers keep allocations of their own past teardown
// (a plain C program shows the same). The window layer's and renderers' own objects are
// checked elsewhere (fake-shell tests, the Vulkan validation layer).

// LeakSanitizer hooks, present only in sanitizer builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

class LeakCheckPause {
 public:
  LeakCheckPause() {
    if (__lsan_disable) __lsan_disable();
  }
  ~LeakCheckPause() {
    if (__lsan_enable) __lsan_enable();
  }
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
