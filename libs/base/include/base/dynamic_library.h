#pragma once
// Shared libraries opened on first use instead of linked at start, for the process's life.
//
//   base::Result<void*> h = base::open_library("libcurl.so.4");   // or "cannot load {why}"
//   base::Status s = base::bind_symbol(*h, "libcurl.so.4", "curl_easy_init", fns.easy_init);
//
// open_library resolves every symbol at once and keeps them out of the global namespace; the
// handle is never closed. bind_symbol sets `fn` to the symbol's address or fails
// "{library} has no {name}", leaving `fn` as it was.

#include <string>

#include "base/result.h"

namespace base {

Result<void*> open_library(const char* library);

Result<void*> library_symbol(void* handle, const char* library, const std::string& name);

template <class F>
Status bind_symbol(void* handle, const char* library, const std::string& name, F*& fn) {
  Result<void*> sym = library_symbol(handle, library, name);
  if (!sym) return Err(sym.error());
  fn = reinterpret_cast<F*>(*sym);
  return {};
}

}  // namespace base
