#pragma once
// A temporary HOME and a fake server for each test of the saved accounts, with readers of what
// the program left in ~/.quarn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/accounts.h"
#include "api/secret.h"
#include "fake_server/server.h"

namespace quarndesk::api::accounts {

namespace fs = std::filesystem;
using fake_server::Script;

inline AgentTweaks direct() {
  AgentTweaks t;
  t.ordinary = TimeLimits{Millis{60000}, Millis{30000}, Millis{30000}, Millis{30000}, Millis{0}};
  t.proxy = ProxySettings{};
  return t;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void put(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quarndesk-home-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home = tmpl;
    const char* old = std::getenv("HOME");
    old_home = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("HOME", home.c_str(), 1);
    auto s = fake_server::Server::start({});
    ASSERT_TRUE(s) << s.error();
    server = std::move(*s);
  }
  void TearDown() override {
    server.reset();
    if (old_home) ::setenv("HOME", old_home->c_str(), 1);
    else ::unsetenv("HOME");
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  fs::path file() const { return home / ".quarn" / "accounts.json"; }

  // The file's accounts with the passwords as the program sees them ("" when none decrypts).
  AccountsFile read_back() {
    auto key = secret::load_key(key_file().string());
    auto f = read_accounts_text(slurp(file()));
    EXPECT_TRUE(f) << f.error();
    if (!f) return {};
    for (auto& a : f->accounts) a.password = saved_password(a, key).value_or("");
    return *f;
  }

  fs::path key_file() const { return home / ".quarn" / "key"; }

  // The stored (protected) password of the file's first entry.
  std::string stored_password() {
    auto f = read_accounts_text(slurp(file()));
    return f && !f->accounts.empty() ? f->accounts[0].password : "";
  }

  // The names in ~/.quarn that start with `prefix`.
  std::vector<std::string> entries(std::string_view prefix) const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(home / ".quarn"))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().filename().string());
    return out;
  }

  // Every health check (also under the paths the tests use) answered 200, whatever the credentials.
  void accept_anyone() {
    for (const char* p : {"/healthcheck", "/base/healthcheck", "/other/healthcheck"})
      server->script("GET", p, Script::reply(200, ""));
  }

  fs::path home;
  std::optional<std::string> old_home;
  std::unique_ptr<fake_server::Server> server;
};

}  // namespace quarndesk::api::accounts
