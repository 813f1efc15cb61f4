#include "api/crypto_lib.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

#include <mutex>
#include <string>

namespace quarndesk::api {
namespace {

#define QUARNDESK_CRYPTO_TEXT(x) #x
#define QUARNDESK_CRYPTO_SONAME(major) "libcrypto.so." QUARNDESK_CRYPTO_TEXT(major)
// The library's own name, of the major version the program was built against.
constexpr const char* kLibrary = QUARNDESK_CRYPTO_SONAME(OPENSSL_VERSION_MAJOR);
#undef QUARNDESK_CRYPTO_SONAME
#undef QUARNDESK_CRYPTO_TEXT

CryptoLib g_lib;

base::Status open_crypto() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* e = dlerror();
    return base::Err(std::string("cannot load ") + (e != nullptr ? e : kLibrary));
  }
  CryptoLib lib;
#define QUARNDESK_CRYPTO_LOAD(name)                                          \
  lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name)); \
  if (lib.name == nullptr) return base::Err(std::string(kLibrary) + " has no " #name);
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
