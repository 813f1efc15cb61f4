#include "api/secret.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "api/base64.h"

namespace quarndesk::api::secret {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Binds every value to its use: a value cut from another file format does not decrypt.
constexpr std::string_view kAad = "quarndesk saved password";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::string sys_error(int err) { return std::strerror(err); }

base::Result<std::string> read_key_fd(int fd, const std::string& path) {
  std::string key(kKeyBytes + 1, '\0');
  size_t got = 0;
  while (got < key.size()) {
    ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Err("failed to read key " + path + ": " + sys_error(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != kKeyBytes) return base::Err("key file " + path + " is damaged (not " + std::to_string(kKeyBytes) + " bytes)");
  key.resize(kKeyBytes);
  return key;
}

}  // namespace

bool is_protected(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

base::Result<std::string> load_key(const std::string& key_path) {
  int fd = ::open(key_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::Err("failed to open key " + key_path + ": " + sys_error(errno));
  auto key = read_key_fd(fd, key_path);
  ::close(fd);
  return key;
}

base::Result<std::string> load_or_create_key(const std::string& key_path) {
  int fd = ::open(key_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return load_key(key_path);
    return base::Err("failed to create key " + key_path + ": " + sys_error(errno));
  }
  std::string key(kKeyBytes, '\0');
  bool ok = RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(kKeyBytes)) == 1;
  int err = 0;
  if (ok) {
    ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    if (!ok) err = errno;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(key_path.c_str());
    return base::Err("failed to create key " + key_path + ": " + (err ? sys_error(err) : "no random bytes"));
  }
  return key;
}

base::Result<std::string> protect(std::string_view plain, std::string_view key) {
  if (key.size() != kKeyBytes) return base::Err("password key has the wrong size");
  std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  if (RAND_bytes(bytes, kNonceBytes) != 1) return base::Err("no random bytes for the password nonce");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(key.data()), bytes) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                              static_cast<int>(kAad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), bytes + kNonceBytes, &len,
                              reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceBytes + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes + kNonceBytes + plain.size()) == 1;
  if (!ok) return base::Err("failed to encrypt the password");
  return std::string(kPrefix) + base64_encode(out);
}

base::Result<std::string> unprotect(std::string_view stored, std::string_view key) {
  if (!is_protected(stored)) return std::string(stored);
  if (key.size() != kKeyBytes) return base::Err("password key has the wrong size");
  auto raw = base64_decode(stored.substr(kPrefix.size()));
  if (!raw) return base::Err("protected password is damaged: " + raw.error());
  if (raw->size() < kNonceBytes + kTagBytes) return base::Err("protected password is too short");
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
  const size_t n = raw->size() - kNonceBytes - kTagBytes;
  std::string plain(n, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  std::string tag(raw->substr(kNonceBytes + n));
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                      reinterpret_cast<const unsigned char*>(key.data()), bytes) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                              static_cast<int>(kAad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes + kNonceBytes,
                              static_cast<int>(n)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  if (!ok) return base::Err("protected password does not match the key");
  return plain;
}

}  // namespace quarndesk::api::secret
