#pragma once
// Sign-in and the saved accounts file ($HOME/.quarn/accounts.json).
//
// Index:
//   kMaxFileBytes                         - the largest file read, and so the largest written
//   Account, AccountsFile                 - the file's content (passwords in plain text in memory)
//   accounts_path(), key_path()           - where the file and the password key live
//   account_key(), normalize_server_url(), basic_auth_value(), find_by_key()
//   load_active_account(), restore_connection()   - UI thread, start-up and after a sign-in
//   sign_in()                             - blocking; a worker runs it (workers.h spawn_sign_in)
//   read_accounts_text(), write_accounts_text()   - the file's text form (passwords as stored)
//   saved_password()                      - the plain password of a stored entry, if it has one
//
// The file is written whole to a temporary file beside it and renamed over the old one, so a
// failed write leaves the old file as it was. A file that exists but cannot be read or decoded
// (also one that is no regular file or is larger than kMaxFileBytes) is moved aside
// ("accounts.json.bad-<unix ms>") before a new one takes its place. A save whose text would be
// larger than kMaxFileBytes fails instead of writing a file the next start could not read.
// Passwords are stored protected and bound to their entry (secret.h); a plain password in an
// older file is read and protected at the next save; a protected one that does not decrypt for
// its own entry counts as no saved password. The directory is kept at mode 0700, the file and
// the key at 0600, also when they were found wider at start-up.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http.h"
#include "api/workers.h"
#include "base/result.h"

namespace quarndesk::api::accounts {

// The largest accounts file that is read, and so the largest one that is written. A hand-kept
// file is a few kilobytes; anything past this is not one (a symlink to /dev/zero, a huge file
// planted in a shared folder) and is kept aside unread.
inline constexpr size_t kMaxFileBytes = 1024 * 1024;

struct Account {
  std::string url;
  std::string username;
  std::string password;
  friend bool operator==(const Account&, const Account&) = default;
};

struct AccountsFile {
  std::vector<Account> accounts;
  std::optional<std::string> active;
  friend bool operator==(const AccountsFile&, const AccountsFile&) = default;
};

// "$HOME/.quarn/accounts.json", or "HOME is not set" (also when HOME is empty or not valid UTF-8).
base::Result<std::string> accounts_path();
// "$HOME/.quarn/key": the key that protects the saved passwords.
base::Result<std::string> key_path();

std::string account_key(std::string_view username, std::string_view url);
base::Result<std::string> normalize_server_url(std::string_view url);
std::string basic_auth_value(std::string_view username, std::string_view password);
std::optional<Account> find_by_key(std::vector<Account> accounts, std::string_view key);

std::optional<Account> load_active_account();
std::optional<Connection> restore_connection(ResultsSender results);

// Checks the credentials with the server's health check and saves the account as the active one.
// A URL with a user name or password in it is refused before anything is sent.
base::Status sign_in(std::string_view url, std::string_view username, std::string_view password,
                     const AgentTweaks& tweaks = {});

// The file's text: pretty JSON, two-space indent, no final line feed; each password is written
// as it stands (its stored form). Fails when a text is not valid UTF-8.
base::Result<std::string> write_accounts_text(const AccountsFile& file);
// Decodes the text; the passwords stay in their stored form. Any error makes the whole file unreadable.
base::Result<AccountsFile> read_accounts_text(std::string_view text);

// The password to send for a stored entry: a plain one as it stands, a protected one decrypted
// with `key` for this entry's url and user name; none when it does not decrypt there (a value
// moved from another entry, an older unbound value, a lost or replaced key).
std::optional<std::string> saved_password(const Account& stored, const base::Result<std::string>& key);

// The URL has a user name or password before its host ("http://user:pw@host").
bool url_has_credentials(std::string_view url);

}  // namespace quarndesk::api::accounts
