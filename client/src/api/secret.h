#pragma once
// Protection of saved passwords: AES-256-GCM with a random per-user key kept in a file of its
// own (mode 0600). A protected value reads "prot2:" followed by the Base64 of nonce (12 bytes),
// ciphertext and tag (16 bytes).
//
// Each value is bound to its account: the URL and user name are the cipher's associated data,
// so a value pasted into another entry (another server, another user) does not decrypt there
// and is never sent anywhere. Values with the older prefix "prot1:" were bound to nothing;
// they are never decrypted and count as no saved password.
//
// What it protects against: an accounts file copied, synced or shown without the key file
// next to it, or edited by someone who cannot read the key. What it does not: anyone who can
// read the user's files (the key lies beside it) or who runs code as the user.

#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api::secret {

inline constexpr std::string_view kPrefix = "prot2:";
inline constexpr std::string_view kUnboundPrefix = "prot1:";

// The account a value belongs to.
struct Binding {
  std::string_view url;
  std::string_view username;
};

// Either prefix: the value is not a plain password.
bool is_protected(std::string_view stored);

// The key in `key_path`, made (32 random bytes, mode 0600) when the file does not exist. A key
// that can decrypt nothing (not a regular file of 32 bytes) is kept aside as "key.bad-<unix ms>"
// and a new one is made: values made with the old one count as absent from then on. A key file
// owned by another user is refused.
base::Result<std::string> load_or_create_key(const std::string& key_path);
// The key in `key_path`; an error when it is missing, damaged or owned by another user. A key
// file that the group or others may read is set to 0600.
base::Result<std::string> load_key(const std::string& key_path);

base::Result<std::string> protect(std::string_view plain, std::string_view key, Binding account);
// The plain text of a "prot2:" value made for this account with this key; an error for anything
// else (another account's value, an unbound "prot1:" value, another key, a damaged value).
base::Result<std::string> unprotect(std::string_view stored, std::string_view key, Binding account);

}  // namespace quarndesk::api::secret
