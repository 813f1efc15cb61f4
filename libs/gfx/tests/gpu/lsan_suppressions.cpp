// Allocations the software Vulkan driver keeps for the life of the process: llvmpipe compiles
// shaders with LLVM on its own threads (through libxml2 into ICU), where a scoped pause of the
// leak checker does not reach. Our own objects are checked by the validation layer.
//
// The loader unloads the driver with the last instance; holding our own reference keeps its
// libraries mapped, so that the leak report can still name (and skip) them at exit.

#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\n"
         "leak:libvulkan_lvp\n"
         "leak:libicui18n\n"
         "leak:libicuuc\n";
}

namespace {
[[maybe_unused]] void* const g_driver_kept_loaded = dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_LOCAL);
}  // namespace
