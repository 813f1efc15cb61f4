/*
 * Computes a file's SHA-256 with libcrypto functions that are looked up at run time. The first
 * digest opens the library and fills a table of function pointers; later calls share that table,
 * or the same failure. The file then goes through a fixed buffer, so its size does not affect
 * memory use.
 */
#include "digest.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <fstream>
#include <memory>
#include <mutex>

#include "base/dynamic_library.h"
#include "files.h"

namespace synhl::grammar {
namespace {

// libcrypto is opened when the first digest is taken rather than loaded with the program, whose
// start it would slow although most runs never take one. Opened once, never closed.
#define SYNHL_DIGEST_FNS(X) \
  X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_sha256) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex)

struct DigestLib {
#define SYNHL_DIGEST_FIELD(name) decltype(&::name) name = nullptr;
  SYNHL_DIGEST_FNS(SYNHL_DIGEST_FIELD)
#undef SYNHL_DIGEST_FIELD
};

// Two macros are needed because # does not expand its argument: the outer one first turns the
// version macro into its number, so 3 gives "libcrypto.so.3".
#define SYNHL_TEXT(x) #x
#define SYNHL_CRYPTO_SONAME(major) "libcrypto.so." SYNHL_TEXT(major)
// The library's own name, of the major version the program was built against.
constexpr const char* kLibrary = SYNHL_CRYPTO_SONAME(OPENSSL_VERSION_MAJOR);
#undef SYNHL_CRYPTO_SONAME
#undef SYNHL_TEXT

base::Result<DigestLib> open_digest_lib() {
  base::Result<void*> handle = base::open_library(kLibrary);
  if (!handle) return base::Err("sha256 unavailable: " + handle.error());
  DigestLib lib;
#define SYNHL_DIGEST_LOAD(name)                                             \
  if (base::Status s = base::bind_symbol(*handle, kLibrary, #name, lib.name); !s) { \
    return base::Err("sha256 unavailable: " + s.error());                   \
  }
  SYNHL_DIGEST_FNS(SYNHL_DIGEST_LOAD)
#undef SYNHL_DIGEST_LOAD
  return lib;
}

// Threads that arrive during the first call wait for it. A failure is kept as well and not tried
// again; afterwards the table is only read.
const base::Result<DigestLib>& digest_lib() {
  static std::once_flag once;
  static base::Result<DigestLib> lib = base::Err("sha256 unavailable");
  std::call_once(once, [] { lib = open_digest_lib(); });
  return lib;
}

}  // namespace

base::Result<std::string> file_sha256(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Err(files::error_text(path, std::error_code(errno, std::generic_category())));
  const base::Result<DigestLib>& loaded = digest_lib();
  if (!loaded) return base::Err(loaded.error());
  const DigestLib& c = *loaded;
  std::unique_ptr<EVP_MD_CTX, decltype(c.EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(), c.EVP_MD_CTX_free);
  if (!ctx || c.EVP_DigestInit_ex(ctx.get(), c.EVP_sha256(), nullptr) != 1) return base::Err("sha256 unavailable");
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read usually falls short and ends the loop, yet its bytes count: 70000 bytes arrive
    // as 65536 and 4464.
    if (in.gcount() > 0) c.EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(in.gcount()));
  }
  // Without this, a read error would pass for the end of the file and yield the digest of a part.
  if (in.bad()) return base::Err(files::error_text(path, std::make_error_code(std::errc::io_error)));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  c.EVP_DigestFinal_ex(ctx.get(), md, &len);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 0xf];
  }
  return out;
}

}  // namespace synhl::grammar
