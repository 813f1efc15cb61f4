/*
 * Makes and reads the key file, and turns a password into a prefixed Base64 text and back with
 * AES-256-GCM. A caller gets the key from load_or_create_key or load_key, then hands it to protect
 * or unprotect together with the account. Both build the same associated data from that account,
 * so a value opens only under the URL, user name and key it was made with. need_crypto comes
 * before the first use of crypto() in each path. Failures come back as error results.
 */
#include "api/secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "api/base64.h"
#include "api/crypto_lib.h"
#include "api/private_file.h"

namespace quarndesk::api::secret {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

// unique_ptr skips the deleter for a null pointer, so a failed EVP_CIPHER_CTX_new needs no
// separate cleanup.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { crypto().EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::string sys_error(int err) { return std::strerror(err); }

// The associated data: the use, then the URL with its length in front (so that no two
// accounts give the same bytes, whatever their texts hold), then the user name.
std::string associated_data(Binding account) {
  // Any change to these bytes, even to this first line, makes every value saved before fail to
  // decrypt.
  std::string aad = "quarndesk saved password\n";
  uint64_t n = account.url.size();
  // Eight bytes, highest first: a URL of 300 bytes gives six zeros, 1, 44. Without the length, URL
  // "ab" with user "c" and URL "a" with user "bc" would give the same data.
  for (int shift = 56; shift >= 0; shift -= 8) aad.push_back(static_cast<char>((n >> shift) & 0xff));
  aad.append(account.url);
  aad.append(account.username);
  return aad;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// libcrypto, or why it cannot be had, in the words of an operation that needs it.
base::Status need_crypto(std::string_view operation) {
  if (auto loaded = load_crypto(); !loaded) return base::Err(std::string(operation) + ": " + loaded.error());
  return {};
}

base::Result<std::string> create_key(const std::string& key_path) {
  // Loaded before the file is opened, so that a missing library leaves no empty key file behind.
  if (auto loaded = need_crypto("failed to create key " + key_path); !loaded) return base::Err(loaded.error());
  // O_EXCL makes this fail when the path already exists, so a key made meanwhile by another
  // process is never overwritten.
  int fd = ::open(key_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return base::Err("failed to create key " + key_path + ": " + sys_error(errno));
  std::string key(kKeyBytes, '\0');
  bool ok = crypto().RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(kKeyBytes)) == 1;
  int err = 0;
  if (ok) {
    // The umask can take bits away from the mode given to open; fchmod sets exactly 0600. fsync
    // has the key on disk before any password depends on it.
    ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
         ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    // Saved here because close and unlink may change errno. It stays 0 when RAND_bytes failed,
    // which selects the "no random bytes" message below.
    if (!ok) err = errno;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(key_path.c_str());
    return base::Err("failed to create key " + key_path + ": " + (err ? sys_error(err) : "no random bytes"));
  }
  return key;
}

// A key file is a handful of bytes; anything larger is damaged without being read.
constexpr size_t kKeyFileCap = 4096;

}  // namespace

// Looks at the prefix only: true does not mean that unprotect will accept the value.
bool is_protected(std::string_view stored) { return stored.starts_with(kPrefix) || stored.starts_with(kUnboundPrefix); }

// Never creates or moves a file: a missing or damaged key is an error here, unlike in
// load_or_create_key.
base::Result<std::string> load_key(const std::string& key_path) {
  using Kind = private_file::PrivateRead::Kind;
  private_file::PrivateRead r = private_file::read_private_file(key_path, kKeyFileCap);
  switch (r.kind) {
    case Kind::Missing: return base::Err("key file " + key_path + " is missing");
    case Kind::Foreign: return base::Err("key file " + key_path + " is owned by another user");
    case Kind::Unreadable: return base::Err("failed to read key " + key_path + ": " + r.reason);
    case Kind::Damaged: return base::Err("key file " + key_path + " is damaged (" + r.reason + ")");
    case Kind::Text: break;
  }
  if (r.text.size() != kKeyBytes)
    return base::Err("key file " + key_path + " is damaged (not " + std::to_string(kKeyBytes) + " bytes)");
  return std::move(r.text);
}

base::Result<std::string> load_or_create_key(const std::string& key_path) {
  using Kind = private_file::PrivateRead::Kind;
  private_file::PrivateRead r = private_file::read_private_file(key_path, kKeyFileCap);
  switch (r.kind) {
    case Kind::Missing: return create_key(key_path);
    case Kind::Foreign: return base::Err("key file " + key_path + " is owned by another user");
    // A key that can't be read may still be good, so it is reported and not replaced.
    case Kind::Unreadable: return base::Err("failed to read key " + key_path + ": " + r.reason);
    case Kind::Text:
      if (r.text.size() == kKeyBytes) return std::move(r.text);
      break;
    case Kind::Damaged: break;
  }
  // A key of the wrong size decrypts nothing: keeping it in the way would block every sign-in.
  if (auto aside = private_file::keep_aside(key_path); !aside)
    return base::Err("key file " + key_path + " is damaged and cannot be moved aside: " + aside.error());
  // Works only once the old file is out of the way, since create_key refuses an existing path.
  return create_key(key_path);
}

base::Result<std::string> protect(std::string_view plain, std::string_view key, Binding account) {
  if (key.size() != kKeyBytes) return base::Err("password key has the wrong size");
  if (auto loaded = need_crypto("failed to encrypt the password"); !loaded) return base::Err(loaded.error());
  const CryptoLib& c = crypto();
  const std::string aad = associated_data(account);
  // Laid out as nonce, ciphertext, tag. GCM keeps the length of the text: a password of 10 bytes
  // takes 12 + 10 + 16 = 38.
  std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // A fresh nonce for each call: repeating one under the same key breaks GCM. It also makes the
  // same password encrypt differently each time.
  if (c.RAND_bytes(bytes, kNonceBytes) != 1) return base::Err("no random bytes for the password nonce");
  CipherCtx ctx(c.EVP_CIPHER_CTX_new());
  int len = 0;
  // The order is fixed: key and nonce, associated data (null output), text, final, and only then
  // the tag, which doesn't exist before the final call.
  bool ok = ctx && c.EVP_EncryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes) == 1 &&
            c.EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes_of(aad), static_cast<int>(aad.size())) == 1 &&
            c.EVP_EncryptUpdate(ctx.get(), bytes + kNonceBytes, &len, bytes_of(plain), static_cast<int>(plain.size())) == 1 &&
            c.EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceBytes + len, &len) == 1 &&
            c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes + kNonceBytes + plain.size()) == 1;
  if (!ok) return base::Err("failed to encrypt the password");
  return std::string(kPrefix) + base64_encode(out);
}

base::Result<std::string> unprotect(std::string_view stored, std::string_view key, Binding account) {
  if (stored.starts_with(kUnboundPrefix)) return base::Err("protected password is of an older, unbound form");
  if (!stored.starts_with(kPrefix)) return base::Err("password is not protected");
  if (key.size() != kKeyBytes) return base::Err("password key has the wrong size");
  auto raw = base64_decode(stored.substr(kPrefix.size()));
  if (!raw) return base::Err("protected password is damaged: " + raw.error());
  // Keeps the subtraction for n from wrapping below zero. Exactly 28 bytes passes and means an
  // empty password.
  if (raw->size() < kNonceBytes + kTagBytes) return base::Err("protected password is too short");
  if (auto loaded = need_crypto("failed to decrypt the password"); !loaded) return base::Err(loaded.error());
  const CryptoLib& c = crypto();
  const std::string aad = associated_data(account);
  const auto* bytes = bytes_of(*raw);
  const size_t n = raw->size() - kNonceBytes - kTagBytes;
  std::string plain(n, '\0');
  CipherCtx ctx(c.EVP_CIPHER_CTX_new());
  int len = 0;
  std::string tag(raw->substr(kNonceBytes + n));
  // DecryptUpdate writes text that is not yet verified; only DecryptFinal_ex compares the tag,
  // which must be set before it. So plain may not be used until the whole chain has succeeded.
  bool ok = ctx && c.EVP_DecryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes) == 1 &&
            c.EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes_of(aad), static_cast<int>(aad.size())) == 1 &&
            c.EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes + kNonceBytes,
                              static_cast<int>(n)) == 1 &&
            c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
            c.EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  // A wrong account, a wrong key and altered bytes all fail the same tag check and can't be told
  // apart.
  if (!ok) return base::Err("protected password does not belong to this account or key");
  return plain;
}

}  // namespace quarndesk::api::secret
