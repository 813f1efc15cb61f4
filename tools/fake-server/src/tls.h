#pragma once
#include <openssl/ssl.h>

#include "fake_server/server.h"

namespace fake_server {
// A server context holding the certificate and key; the caller frees it with SSL_CTX_free.
base::Result<SSL_CTX*> make_server_context(const Certificate& cert);
}  // namespace fake_server
