/*
 * Makes a short-lived self-signed certificate with its key, and builds a TLS server context from
 * such a pair. The two steps share nothing but the PEM text in Certificate. OpenSSL objects sit in
 * owning pointers, so early error returns release them, and failures are reported through
 * openssl_error.
 */
#include "tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace fake_server {
namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string openssl_error(const char* what) {
  char buf[256];
  // Takes the oldest queued error, then the rest are cleared so that they cannot show up in a
  // later, unrelated message.
  unsigned long e = ERR_get_error();
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return std::string(what) + ": " + (e ? buf : "unknown error");
}

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}

}  // namespace

base::Result<Certificate> make_self_signed() {
  PKeyPtr key(EVP_EC_gen("P-256"));
  if (!key) return base::Err(openssl_error("key generation failed"));
  X509Ptr x(X509_new());
  if (!x) return base::Err(openssl_error("certificate allocation failed"));
  // Versions count from zero, so 2 means X.509 v3, which the extension below requires.
  X509_set_version(x.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 1);
  // Starting a minute in the past tolerates a peer whose clock runs slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(x.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 24L * 3600);
  X509_set_pubkey(x.get(), key.get());
  X509_NAME* name = X509_get_subject_name(x.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("quarn fake server"), -1, -1, 0);
  X509_set_issuer_name(x.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
  X509_EXTENSION* san =
      X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  if (!san) return base::Err(openssl_error("certificate extension failed"));
  // X509_add_ext stores a copy, so san must still be freed here.
  X509_add_ext(x.get(), san, -1);
  X509_EXTENSION_free(san);
  // Signing comes last because the signature covers every field set above.
  if (X509_sign(x.get(), key.get(), EVP_sha256()) == 0)
    return base::Err(openssl_error("certificate signing failed"));

  Certificate out;
  BioPtr cert_bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(cert_bio.get(), x.get());
  out.cert_pem = bio_text(cert_bio.get());
  BioPtr key_bio(BIO_new(BIO_s_mem()));
  // With no cipher given the key is written unencrypted, so make_server_context needs no
  // passphrase to read it.
  PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  out.key_pem = bio_text(key_bio.get());
  return out;
}

base::Result<SSL_CTX*> make_server_context(const Certificate& cert) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return base::Err(openssl_error("TLS context failed"));
  BioPtr cb(BIO_new_mem_buf(cert.cert_pem.data(), static_cast<int>(cert.cert_pem.size())));
  X509Ptr x(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
  BioPtr kb(BIO_new_mem_buf(cert.key_pem.data(), static_cast<int>(cert.key_pem.size())));
  PKeyPtr key(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
  // The certificate goes in first, so that setting the key also fails if the two do not match. The
  // context takes its own references; x and key can be released on return.
  if (!x || !key || SSL_CTX_use_certificate(ctx, x.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, key.get()) != 1) {
    SSL_CTX_free(ctx);
    return base::Err(openssl_error("TLS certificate rejected"));
  }
  return ctx;
}

}  // namespace fake_server
