/*
 * Binds libcurl's functions at run time into one process-wide table, filled only once every symbol
 * is bound and global initialisation succeeded.
 */
#include "api/curl_lib.h"


#include <mutex>
#include <string>

#include "base/dynamic_library.h"

namespace quarndesk::api {
namespace {

// The library's own name, the one the program was built against.
constexpr const char* kLibrary = "libcurl.so.4";

CurlLib g_lib;

base::Status open_curl() {
  base::Result<void*> handle = base::open_library(kLibrary);
  if (!handle) return base::Err(handle.error());
  CurlLib lib;
#define QUARNDESK_CURL_LOAD(name) \
  if (base::Status s = base::bind_symbol(*handle, kLibrary, "curl_" #name, lib.name); !s) return s;
  QUARNDESK_CURL_FNS(QUARNDESK_CURL_LOAD)
#undef QUARNDESK_CURL_LOAD
  if (CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    // The message comes through the local table, as g_lib is still all null here.
    return base::Err(std::string("cannot initialise ") + kLibrary + ": " + lib.easy_strerror(rc));
  }
  g_lib = lib;
  return {};
}

}  // namespace

base::Status load_curl() {
  static std::once_flag once;
  static base::Status loaded;
  // Threads that arrive during the first run wait here for its end, so none returns while g_lib is
  // half written.
  std::call_once(once, [] { loaded = open_curl(); });
  return loaded;
}

const CurlLib& curl() { return g_lib; }

}  // namespace quarndesk::api
