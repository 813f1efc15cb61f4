#include "api/curl_lib.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace quarndesk::api {
namespace {

// The library's own name, the one the program was built against.
constexpr const char* kLibrary = "libcurl.so.4";

CurlLib g_lib;

base::Status open_curl() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* e = dlerror();
    return base::Err(std::string("cannot load ") + (e != nullptr ? e : kLibrary));
  }
  CurlLib lib;
#define QUARNDESK_CURL_LOAD(name)                                                                       \
  lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, "curl_" #name));                     \
  if (lib.name == nullptr) return base::Err(std::string(kLibrary) + " has no curl_" #name);
  QUARNDESK_CURL_FNS(QUARNDESK_CURL_LOAD)
#undef QUARNDESK_CURL_LOAD
  if (CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    return base::Err(std::string("cannot initialise ") + kLibrary + ": " + lib.easy_strerror(rc));
  }
  g_lib = lib;
  return {};
}

}  // namespace

base::Status load_curl() {
  static std::once_flag once;
  static base::Status loaded;
  std::call_once(once, [] { loaded = open_curl(); });
  return loaded;
}

const CurlLib& curl() { return g_lib; }

}  // namespace quarndesk::api
