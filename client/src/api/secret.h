#pragma once
// Protection of saved passwords: AES-256-GCM with a random per-user key kept in a file of its
// own (mode 0600). A protected value reads "prot1:" followed by the Base64 of nonce (12 bytes),
// ciphertext and tag (16 bytes).
//
// What it protects against: an accounts file copied, synced or shown without the key file
// next to it. What it does not: anyone who can read the user's files (the key lies beside it)
// or who runs code as the user.

#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api::secret {

inline constexpr std::string_view kPrefix = "prot1:";

bool is_protected(std::string_view stored);

// The key in `key_path`, made (32 random bytes, mode 0600) when the file does not exist.
// A key file of the wrong size is an error, never replaced: values made with it would be lost.
base::Result<std::string> load_or_create_key(const std::string& key_path);
// The key in `key_path`; an error when it is missing or broken.
base::Result<std::string> load_key(const std::string& key_path);

base::Result<std::string> protect(std::string_view plain, std::string_view key);
// A value without the prefix is taken as the plain text, as older files hold it.
base::Result<std::string> unprotect(std::string_view stored, std::string_view key);

}  // namespace quarndesk::api::secret
