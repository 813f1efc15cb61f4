/*
 * Owns a dlopen handle, closes it on destruction and resolves names in it.
 */
#include "synhl/grammar/library.h"

#include <dlfcn.h>

namespace synhl::grammar {

Library::~Library() {
  if (handle_) ::dlclose(handle_);
}

void* Library::symbol(const std::string& name) const { return handle_ ? ::dlsym(handle_, name.c_str()) : nullptr; }

}  // namespace synhl::grammar
