/*
 * Binds libcrypto's functions at run time into one process-wide table, which is filled only when
 * every symbol was found and is read without a lock afterwards.
 */
#include "api/crypto_lib.h"

#include <openssl/opensslv.h>

#include <mutex>
#include <string>

#include "base/dynamic_library.h"

namespace quarndesk::api {
namespace {

// Two macros, so that the major version is expanded before # turns it into text: 3 gives
// "libcrypto.so.3".
#define QUARNDESK_CRYPTO_TEXT(x) #x
#define QUARNDESK_CRYPTO_SONAME(major) "libcrypto.so." QUARNDESK_CRYPTO_TEXT(major)
// The library's own name, of the major version the program was built against.
constexpr const char* kLibrary = QUARNDESK_CRYPTO_SONAME(OPENSSL_VERSION_MAJOR);
#undef QUARNDESK_CRYPTO_SONAME
#undef QUARNDESK_CRYPTO_TEXT

CryptoLib g_lib;

base::Status open_crypto() {
  base::Result<void*> handle = base::open_library(kLibrary);
  if (!handle) return base::Err(handle.error());
  // Filled locally first, so a missing symbol returns early and leaves g_lib all null.
  CryptoLib lib;
#define QUARNDESK_CRYPTO_LOAD(name) \
  if (base::Status s = base::bind_symbol(*handle, kLibrary, #name, lib.name); !s) return s;
  QUARNDESK_CRYPTO_FNS(QUARNDESK_CRYPTO_LOAD)
#undef QUARNDESK_CRYPTO_LOAD
  g_lib = lib;
  return {};
}

}  // namespace

base::Status load_crypto() {
  static std::once_flag once;
  static base::Status loaded;
  std::call_once(once, [] { loaded = open_crypto(); });
  return loaded;
}

const CryptoLib& crypto() { return g_lib; }

}  // namespace quarndesk::api
