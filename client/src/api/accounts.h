#pragma once
// Sign-in and the saved accounts file ($HOME/.quarn/accounts.json).
//
// Index:
//   Account, AccountsFile                 - the file's content (passwords in plain text in memory)
//   accounts_path(), key_path()           - where the file and the password key live
//   account_key(), normalize_server_url(), basic_auth_value(), find_by_key()
//   load_active_account(), restore_connection()   - UI thread, start-up and after a sign-in
//   sign_in()                             - blocking; a worker runs it (workers.h spawn_sign_in)
//   read_accounts_text(), write_accounts_text()   - the file's text form, for tests and tools
//
// The file is written whole to a temporary file beside it and renamed over the old one, so a
// failed write leaves the old file as it was. A file that exists but cannot be read or decoded
// is moved aside ("accounts.json.bad-<unix ms>") before a new one takes its place. Passwords are
// stored protected (secret.h); a plain password in an older file is read and protected at the
// next save. The directory is kept at mode 0700, the file and the key at 0600.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http.h"
#include "api/workers.h"
#include "base/result.h"

namespace quarndesk::api::accounts {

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

// "$HOME/.quarn/accounts.json", or "HOME is not set" (also when HOME is not valid UTF-8).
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
base::Status sign_in(std::string_view url, std::string_view username, std::string_view password,
                     const AgentTweaks& tweaks = {});

// The file's text: pretty JSON, two-space indent, no final line feed; `protect` maps each
// password to its stored form. Fails when a text is not valid UTF-8 or a password cannot be protected.
base::Result<std::string> write_accounts_text(const AccountsFile& file,
                                              const std::function<base::Result<std::string>(std::string_view)>& protect);
// Decodes the text; `unprotect` maps each stored password back. Any error makes the whole file unreadable.
base::Result<AccountsFile> read_accounts_text(std::string_view text,
                                              const std::function<base::Result<std::string>(std::string_view)>& unprotect);

}  // namespace quarndesk::api::accounts
