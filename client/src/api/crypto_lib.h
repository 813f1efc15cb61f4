#pragma once
// libcrypto, opened when a saved password is first protected or read instead of when the
// program starts: its loading and linking at exec held back the first frame although nothing
// before it encrypts. Opened once, never closed.
//
//   load_crypto()   opens libcrypto once; later calls repeat the outcome
//   crypto()        its functions, after load_crypto() succeeded

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "base/result.h"

namespace quarndesk::api {

#define QUARNDESK_CRYPTO_FNS(X)                                                                          \
  X(RAND_bytes) X(EVP_aes_256_gcm) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_ctrl) \
  X(EVP_EncryptInit_ex) X(EVP_EncryptUpdate) X(EVP_EncryptFinal_ex) X(EVP_DecryptInit_ex)              \
  X(EVP_DecryptUpdate) X(EVP_DecryptFinal_ex)

// Each field has the function's own name.
struct CryptoLib {
#define QUARNDESK_CRYPTO_FIELD(name) decltype(&::name) name = nullptr;
  QUARNDESK_CRYPTO_FNS(QUARNDESK_CRYPTO_FIELD)
#undef QUARNDESK_CRYPTO_FIELD
};

// The failure says which library or function is missing.
base::Status load_crypto();
const CryptoLib& crypto();

}  // namespace quarndesk::api
