/*
 * Turns dlopen and dlsym failures into error texts; a symbol found at address null also counts as
 * missing.
 */
#include "base/dynamic_library.h"

#include <dlfcn.h>

namespace base {

Result<void*> open_library(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so one call is kept.
    const char* e = dlerror();
    return Err(std::string("cannot load ") + (e != nullptr ? e : library));
  }
  return handle;
}

Result<void*> library_symbol(void* handle, const char* library, const std::string& name) {
  void* sym = dlsym(handle, name.c_str());
  if (sym == nullptr) return Err(std::string(library) + " has no " + name);
  return sym;
}

}  // namespace base
