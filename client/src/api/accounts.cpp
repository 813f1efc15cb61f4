// Sign-in and the saved accounts file.

#include "api/accounts.h"

#include <cstdlib>

#include "api/base64.h"
#include "api/http_request.h"
#include "api/private_file.h"
#include "api/secret.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "json/decode.h"
#include "json/record.h"
#include "json/write.h"

// The file's records: object form by key, or array form by position.
template <>
struct json::Record<quarndesk::api::accounts::Account> {
  using T = quarndesk::api::accounts::Account;
  static constexpr std::string_view name = "Account";
  static constexpr auto fields = std::tuple(required("url", &T::url), required("username", &T::username),
                                            required("password", &T::password));
};

template <>
struct json::Record<quarndesk::api::accounts::AccountsFile> {
  using T = quarndesk::api::accounts::AccountsFile;
  static constexpr std::string_view name = "AccountsFile";
  // Without "accounts" the text is rejected, while "active" may be absent: the file still reads,
  // but load_active_account then has no account to restore.
  static constexpr auto fields = std::tuple(required("accounts", &T::accounts), optional("active", &T::active));
};

namespace quarndesk::api::accounts {

namespace {

using Kind = private_file::PrivateRead::Kind;

std::string strip_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

// Steps by whole UTF-8 sequences, so white space outside ASCII is found too. Bytes that are not
// valid UTF-8 are passed over and do not count as white space.
bool has_inner_white_space(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    base::Utf8Step step = base::utf8_next(s, pos);
    if (step.valid && base::is_white_space(step.scalar)) return true;
    pos += step.length;
  }
  return false;
}

// Folds only A to Z, whatever the locale. The length check comes first because the loop indexes
// both texts by the length of `a`.
bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An empty HOME would put the file at "/.quarn": it counts as unset.
base::Result<std::string> home_path(std::string_view tail) {
  const char* home = std::getenv("HOME");
  if (!home || !*home || !base::utf8_is_valid(home)) return base::Err("HOME is not set");
  return std::string(home) + std::string(tail);
}

// Needs a path with a slash in it, which home_path's callers ensure through their tails; without
// one the whole path would come back.
std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// What lies at the path, its passwords as stored. `read` tells a missing file from one that
// is there but unusable (which a save keeps aside).
struct Loaded {
  private_file::PrivateRead read;
  // Starts as an error, so a missing file, for which load_file sets nothing, still reads as "no
  // accounts" when only this field is looked at.
  base::Result<AccountsFile> file = base::Err("missing");
};

// Ends in one of three states: text that was decoded (or its decoding error), a file that could
// not be read with the reason, or a missing file. Passwords are not decrypted here.
Loaded load_file(const std::string& path) {
  private_file::tighten_private_dir(dir_of(path));
  Loaded out{private_file::read_private_file(path, kMaxFileBytes)};
  if (out.read.kind == Kind::Text) out.file = read_accounts_text(out.read.text);
  else if (out.read.kind != Kind::Missing) out.file = base::Err(out.read.reason);
  return out;
}

// Adds or replaces one account and makes it the active one. The new text is built and measured
// completely before the accounts file is touched, so a failure in reading the key, protecting or
// serializing leaves the old file in place. The folder and the key may already have been created
// by then.
base::Status save_account(Account account) {
  const std::string path = BASE_TRY(accounts_path());
  const std::string dir = dir_of(path);

  Loaded loaded = load_file(path);
  AccountsFile file;
  // Only a missing file counts as empty; anything else is kept for the user, not overwritten.
  const bool keep_aside = !loaded.file && loaded.read.kind != Kind::Missing;
  // After a failed read `file` stays empty, so the text written below holds just the new account.
  if (loaded.file) file = std::move(*loaded.file);

  if (auto made = private_file::make_private_dir(dir); !made)
    return base::Err("failed to create " + dir + ": " + made.error());

  const std::string key_file = BASE_TRY(key_path());
  auto secret_key = secret::load_or_create_key(key_file);
  if (!secret_key) return base::Err("failed to protect the password: " + secret_key.error());
  auto protect = [&](Account& a) -> base::Status {
    // A protected value stays as it is, also one that no longer decrypts here: it is never sent.
    if (secret::is_protected(a.password)) return {};
    // The password is bound to this url and username. saved_password must pass the same pair to
    // get it back, so changing either in the file by hand makes the stored value useless.
    auto stored = secret::protect(a.password, *secret_key, {a.url, a.username});
    if (!stored) return base::Err("failed to protect the password: " + stored.error());
    a.password = std::move(*stored);
    return {};
  };
  // Done before the loop, because the entry is copied or moved into the list from `account` and
  // must already carry the protected form.
  BASE_TRY(protect(account));

  const std::string key = account_key(account.username, account.url);
  bool replaced = false;
  for (auto& a : file.accounts) {
    // Only the first entry with this key is replaced; a later duplicate stays in the list.
    // find_by_key also takes the first match, so the active key leads to the password just saved.
    if (!replaced && account_key(a.username, a.url) == key) {
      a = account;
      replaced = true;
    } else {
      BASE_TRY(protect(a));
    }
  }
  if (!replaced) file.accounts.push_back(std::move(account));
  file.active = key;

  auto text = write_accounts_text(file);
  if (!text) return base::Err("failed to serialize accounts: " + text.error());
  // Protecting older plain passwords makes them longer, so a file near the limit can outgrow
  // it. Written anyway, the next start could not read it and the next save would set every
  // account aside; refused, the old file stays and the user can make room.
  if (text->size() > kMaxFileBytes) {
    return base::Err("failed to write accounts file: " + path + " would take " + std::to_string(text->size()) +
                     " bytes, over its limit of " + std::to_string(kMaxFileBytes) +
                     "; it is left as it was (remove accounts you no longer use)");
  }

  if (keep_aside) {
    if (auto aside = private_file::keep_aside(path); !aside)
      return base::Err("failed to write accounts file: cannot move the unreadable file aside: " + aside.error());
  }
  if (auto w = private_file::replace_private_file(path, *text); !w)
    return base::Err("failed to write accounts file: " + w.error());
  private_file::sync_dir(dir);
  return {};
}

}  // namespace

base::Result<std::string> accounts_path() { return home_path("/.quarn/accounts.json"); }
base::Result<std::string> key_path() { return home_path("/.quarn/key"); }

std::string account_key(std::string_view username, std::string_view url) {
  return std::string(username) + "@" + std::string(url);
}

base::Result<std::string> normalize_server_url(std::string_view url) {
  std::string_view s = base::trim_white_space(url);
  if (s.empty()) return base::Err("server URL is required");
  if (has_inner_white_space(s)) return base::Err("server URL cannot contain whitespace");
  size_t sep = s.find("://");
  if (sep == std::string_view::npos) return "http://" + strip_trailing_slashes(s);
  std::string_view scheme = s.substr(0, sep);
  if (!iequals_ascii(scheme, "http") && !iequals_ascii(scheme, "https"))
    return base::Err("unsupported URL scheme '" + std::string(scheme) + "'");
  std::string rest = strip_trailing_slashes(s.substr(sep + 3));
  if (rest.empty()) return base::Err("server URL must include a host");
  std::string lower(scheme);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower + "://" + rest;
}

// For "u" and "p" the text "u:p" is encoded, giving "Basic dTpw".
std::string basic_auth_value(std::string_view username, std::string_view password) {
  return "Basic " + base64_encode(std::string(username) + ":" + std::string(password));
}

// Takes the list by value so that the match can be moved out. An empty key finds nothing, since
// every account key holds at least the "@"; an "active" written as "" therefore selects no
// account.
std::optional<Account> find_by_key(std::vector<Account> accounts, std::string_view key) {
  for (auto& a : accounts) {
    if (account_key(a.username, a.url) == key) return std::move(a);
  }
  return std::nullopt;
}

// Every failure, from an unset HOME to a password that does not decrypt, gives the same empty
// result without a reason. The key is only loaded here, never created.
std::optional<Account> load_active_account() {
  auto path = accounts_path();
  if (!path) return std::nullopt;
  auto file = load_file(*path).file;
  if (!file || !file->active) return std::nullopt;
  auto account = find_by_key(std::move(file->accounts), *file->active);
  // A hand-written url with credentials in it would send them along with ours.
  if (!account || url_has_credentials(account->url)) return std::nullopt;
  // This error is a placeholder: saved_password looks at the key only when the password is
  // protected, so a plain one loads even if the key file is gone.
  base::Result<std::string> key = base::Err("no key needed");
  if (secret::is_protected(account->password)) {
    key = key_path().and_then(secret::load_key);
  }
  auto password = saved_password(*account, key);
  if (!password) return std::nullopt;
  account->password = std::move(*password);
  return account;
}

// Builds the connection from the file alone and sends no request, so a password changed on the
// server is not noticed here. The slashes are stripped again because a url edited by hand has not
// been through normalize_server_url.
std::optional<Connection> restore_connection(ResultsSender results) {
  auto account = load_active_account();
  if (!account) return std::nullopt;
  Connection c;
  c.results = std::move(results);
  c.base_url = strip_trailing_slashes(account->url);
  c.authorization = basic_auth_value(account->username, account->password);
  return c;
}

// The credentials are tried against the server first, and the account is saved only after a 2xx
// answer, so a mistyped password never replaces a working one.
base::Status sign_in(std::string_view url, std::string_view username, std::string_view password,
                     const AgentTweaks& tweaks) {
  const std::string normalized = BASE_TRY(normalize_server_url(url));
  // Saved as typed, it would stand in clear text in the file, and curl would send it itself.
  if (url_has_credentials(normalized)) return base::Err("server URL must not contain a user name or password");
  if (username.empty()) return base::Err("username is required");
  if (password.empty()) return base::Err("password is required");

  Target target{normalized, basic_auth_value(username, password), tweaks};
  auto sent = send_request(target, Method::Get, "/healthcheck");
  if (!sent) return base::Err("connection failed: " + sent.error());
  const int status = sent->status();
  if (status == 401) return base::Err("invalid username or password");
  if (status < 200 || status > 299) return base::Err("server returned HTTP " + std::to_string(status));

  return save_account(Account{normalized, std::string(username), std::string(password)});
}

// Writes passwords exactly as they stand in `file`; protecting them is up to the caller, as
// save_account does. One invalid text fails the whole call, and the part already built is dropped.
base::Result<std::string> write_accounts_text(const AccountsFile& file) {
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("accounts");
  w.begin_array();
  for (const auto& a : file.accounts) {
    for (std::string_view text : {std::string_view(a.url), std::string_view(a.username), std::string_view(a.password)}) {
      if (!base::utf8_is_valid(text)) return base::Err("account text is not valid UTF-8");
    }
    w.begin_object();
    w.key("url");
    w.string(a.url);
    w.key("username");
    w.string(a.username);
    w.key("password");
    w.string(a.password);
    w.end_object();
  }
  w.end_array();
  w.key("active");
  w.string(file.active.value_or(""));
  w.end_object();
  return out;
}

base::Result<AccountsFile> read_accounts_text(std::string_view text) {
  return json::from_text<AccountsFile>(text);
}

// `key` may hold an error, which matters only for a protected password: that one then gives
// nothing.
std::optional<std::string> saved_password(const Account& stored, const base::Result<std::string>& key) {
  if (!secret::is_protected(stored.password)) return stored.password;
  if (!key) return std::nullopt;
  auto plain = secret::unprotect(stored.password, *key, {stored.url, stored.username});
  if (!plain) return std::nullopt;
  return std::move(*plain);
}

bool url_has_credentials(std::string_view url) {
  size_t sep = url.find("://");
  std::string_view rest = sep == std::string_view::npos ? url : url.substr(sep + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return authority.find('@') != std::string_view::npos;
}

}  // namespace quarndesk::api::accounts
