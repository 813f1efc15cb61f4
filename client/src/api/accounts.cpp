// Sign-in and the saved accounts file.

#include "api/accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "api/base64.h"
#include "api/http_request.h"
#include "api/secret.h"
#include "base/text.h"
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
  static constexpr auto fields = std::tuple(required("accounts", &T::accounts), optional("active", &T::active));
};

namespace quarndesk::api::accounts {

namespace {

using Mapper = std::function<base::Result<std::string>(std::string_view)>;

std::string sys_error(int err) { return std::strerror(err); }

std::string strip_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

bool has_inner_white_space(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    base::Utf8Step step = base::utf8_next(s, pos);
    if (step.valid && base::is_white_space(step.scalar)) return true;
    pos += step.length;
  }
  return false;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string home_dir_file(std::string_view tail) {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + std::string(tail);
}

base::Result<std::string> home_path(std::string_view tail) {
  const char* home = std::getenv("HOME");
  if (!home || !base::utf8_is_valid(home)) return base::Err("HOME is not set");
  return home_dir_file(tail);
}

// What reading the file found.
struct FileRead {
  enum class Kind { Missing, Text, Unreadable } kind = Kind::Missing;
  std::string text;    // Text
  std::string reason;  // Unreadable
};

FileRead read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return {FileRead::Kind::Unreadable, "", sys_error(errno)};
  }
  FileRead out{FileRead::Kind::Text, "", ""};
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out = {FileRead::Kind::Unreadable, "", sys_error(errno)};
      break;
    }
    if (n == 0) break;
    out.text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// Stored passwords back to plain text, loading the key only when a protected one appears.
Mapper unprotector(std::string key_file) {
  auto key = std::make_shared<std::optional<base::Result<std::string>>>();
  return [key, key_file = std::move(key_file)](std::string_view stored) -> base::Result<std::string> {
    if (!secret::is_protected(stored)) return std::string(stored);
    if (!*key) *key = secret::load_key(key_file);
    if (!**key) return base::Err((**key).error());
    return secret::unprotect(stored, ***key);
  };
}

base::Result<AccountsFile> load_file(const std::string& path) {
  FileRead r = read_file(path);
  if (r.kind == FileRead::Kind::Missing) return base::Err("missing");
  if (r.kind == FileRead::Kind::Unreadable) return base::Err(r.reason);
  auto key_file = key_path();
  return read_accounts_text(r.text, unprotector(key_file ? *key_file : std::string()));
}

// Writes the whole text to a new file beside `path` and renames it over `path`.
base::Status replace_file(const std::string& path, std::string_view text) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return base::Err(sys_error(errno));
  size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return base::Err(sys_error(err));
  }
  return {};
}

void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

long long unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

base::Status save_account(Account account) {
  auto path = accounts_path();
  if (!path) return base::Err(path.error());
  const std::string dir = path->substr(0, path->size() - std::string_view("/accounts.json").size());

  AccountsFile file;
  bool keep_aside = false;
  if (auto loaded = load_file(*path)) {
    file = std::move(*loaded);
  } else {
    // Only a missing file counts as empty; anything else is kept for the user, not overwritten.
    keep_aside = read_file(*path).kind != FileRead::Kind::Missing;
  }

  const std::string key = account_key(account.username, account.url);
  bool replaced = false;
  for (auto& a : file.accounts) {
    if (account_key(a.username, a.url) == key) {
      a = account;
      replaced = true;
      break;
    }
  }
  if (!replaced) file.accounts.push_back(std::move(account));
  file.active = key;

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return base::Err("failed to create " + dir + ": " + ec.message());
  if (::chmod(dir.c_str(), 0700) != 0) return base::Err("failed to create " + dir + ": " + sys_error(errno));

  auto key_file = key_path();
  if (!key_file) return base::Err(key_file.error());
  auto secret_key = secret::load_or_create_key(*key_file);
  if (!secret_key) return base::Err("failed to protect the password: " + secret_key.error());
  auto text = write_accounts_text(file, [&](std::string_view plain) { return secret::protect(plain, *secret_key); });
  if (!text) return base::Err("failed to serialize accounts: " + text.error());

  if (keep_aside) {
    std::string aside = *path + ".bad-" + std::to_string(unix_ms());
    if (::rename(path->c_str(), aside.c_str()) != 0)
      return base::Err("failed to write accounts file: cannot move the unreadable file aside: " + sys_error(errno));
  }
  if (auto w = replace_file(*path, *text); !w) return base::Err("failed to write accounts file: " + w.error());
  sync_dir(dir);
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

std::string basic_auth_value(std::string_view username, std::string_view password) {
  return "Basic " + base64_encode(std::string(username) + ":" + std::string(password));
}

std::optional<Account> find_by_key(std::vector<Account> accounts, std::string_view key) {
  for (auto& a : accounts) {
    if (account_key(a.username, a.url) == key) return std::move(a);
  }
  return std::nullopt;
}

std::optional<Account> load_active_account() {
  auto path = accounts_path();
  if (!path) return std::nullopt;
  auto file = load_file(*path);
  if (!file || !file->active) return std::nullopt;
  return find_by_key(std::move(file->accounts), *file->active);
}

std::optional<Connection> restore_connection(ResultsSender results) {
  auto account = load_active_account();
  if (!account) return std::nullopt;
  Connection c;
  c.results = std::move(results);
  c.base_url = strip_trailing_slashes(account->url);
  c.authorization = basic_auth_value(account->username, account->password);
  return c;
}

base::Status sign_in(std::string_view url, std::string_view username, std::string_view password,
                     const AgentTweaks& tweaks) {
  auto normalized = normalize_server_url(url);
  if (!normalized) return base::Err(normalized.error());
  if (username.empty()) return base::Err("username is required");
  if (password.empty()) return base::Err("password is required");

  Target target{*normalized, basic_auth_value(username, password), tweaks};
  auto sent = send_request(target, Method::Get, "/healthcheck");
  if (!sent) return base::Err("connection failed: " + sent.error());
  const int status = sent->status();
  if (status == 401) return base::Err("invalid username or password");
  if (status < 200 || status > 299) return base::Err("server returned HTTP " + std::to_string(status));

  return save_account(Account{*normalized, std::string(username), std::string(password)});
}

base::Result<std::string> write_accounts_text(const AccountsFile& file, const Mapper& protect) {
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("accounts");
  w.begin_array();
  for (const auto& a : file.accounts) {
    for (std::string_view text : {std::string_view(a.url), std::string_view(a.username), std::string_view(a.password)}) {
      if (!base::utf8_is_valid(text)) return base::Err("account text is not valid UTF-8");
    }
    auto stored = protect(a.password);
    if (!stored) return base::Err(stored.error());
    w.begin_object();
    w.key("url");
    w.string(a.url);
    w.key("username");
    w.string(a.username);
    w.key("password");
    w.string(*stored);
    w.end_object();
  }
  w.end_array();
  w.key("active");
  w.string(file.active.value_or(""));
  w.end_object();
  return out;
}

base::Result<AccountsFile> read_accounts_text(std::string_view text, const Mapper& unprotect) {
  auto file = json::from_text<AccountsFile>(text);
  if (!file) return base::Err(file.error());
  for (auto& a : file->accounts) {
    auto plain = unprotect(a.password);
    if (!plain) return base::Err(plain.error());
    a.password = std::move(*plain);
  }
  return file;
}

}  // namespace quarndesk::api::accounts
