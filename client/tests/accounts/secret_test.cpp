// Password protection: each value bound to its account, and the key file checked, tightened
// and replaced when it is damaged.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "accounts_fixture.h"

namespace quarndesk::api::accounts {
namespace {

TEST(Secret, RoundTripAndTampering) {
  std::string key(32, 'k');
  const secret::Binding mine{"http://h", "u"};
  auto p = secret::protect("pä ss", key, mine);
  ASSERT_TRUE(p);
  EXPECT_TRUE(secret::is_protected(*p));
  EXPECT_TRUE(p->starts_with("prot2:"));
  EXPECT_EQ(secret::unprotect(*p, key, mine).value(), "pä ss");
  EXPECT_NE(*secret::protect("pä ss", key, mine), *p) << "a fresh nonce each time";
  EXPECT_FALSE(secret::unprotect(*p, std::string(32, 'j'), mine));
  std::string flipped = *p;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(secret::unprotect(flipped, key, mine));
  for (const char* damaged : {"plain", "prot2:", "prot2:!!", "prot1:AAAA"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(secret::unprotect(damaged, key, mine));
  }
}

TEST(Secret, AValueDecryptsOnlyForItsOwnAccount) {
  std::string key(32, 'k');
  auto p = secret::protect("pw", key, {"http://h", "u"});
  ASSERT_TRUE(p);
  struct Case { const char* name; secret::Binding account; };
  const Case others[] = {
      {"another server", {"http://evil", "u"}},
      {"another user", {"http://h", "v"}},
      {"the same bytes split elsewhere", {"http://hu", ""}},
      {"a trailing slash", {"http://h/", "u"}},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(secret::unprotect(*p, key, c.account));
  }
}

// The attack: whoever can write accounts.json (a synced folder) but not read the key pastes a
// saved value into an entry of their own server and makes it active.
TEST_F(AccountsTest, AMovedPasswordIsNeverSentToAnotherServer) {
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  const std::string victim_value = stored_password();
  ASSERT_TRUE(victim_value.starts_with("prot2:")) << victim_value;

  auto logger = fake_server::Server::start({});
  ASSERT_TRUE(logger) << logger.error();
  auto& evil = **logger;
  evil.script("", "/healthcheck", Script::reply(200, ""));
  evil.script("", "/api/strats/list", Script::reply(200, "[]"));
  struct Case { const char* name; std::string url, user, value; };
  const Case cases[] = {
      {"another server", evil.base_url(), "attacker-chosen", victim_value},
      {"another server, the same user name", evil.base_url(), "demo", victim_value},
      {"the same server, another user", server->base_url(), "attacker-chosen", victim_value},
      {"an unbound value of the older form", evil.base_url(), "demo", "prot1:" + victim_value.substr(6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(file(), R"({"accounts":[{"url":")" + c.url + R"(","username":")" + c.user + R"(","password":")" + c.value +
                    R"("}],"active":")" + c.user + "@" + c.url + R"("})");
    EXPECT_FALSE(load_active_account());
    EXPECT_FALSE(restore_connection({})) << "no saved password: the login screen";
  }
  EXPECT_TRUE(evil.requests().empty());

  // The pasted entry survives the next sign-in as it was (it is the user's file), and still
  // decrypts nowhere.
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  AccountsFile f = read_back();
  ASSERT_EQ(f.accounts.size(), 2u);
  EXPECT_EQ(f.accounts[0].password, "");
  EXPECT_EQ(f.accounts[1], (Account{server->base_url(), "demo", "demo"}));
}

TEST_F(AccountsTest, ADamagedKeyIsKeptAsideAndReplaced) {
  accept_anyone();
  ASSERT_TRUE(sign_in(server->base_url(), "a", "pw-a", direct()));
  struct Case { const char* name; std::function<void(const fs::path&)> damage; };
  const Case cases[] = {
      {"too short", [](const fs::path& k) { put(k, "short"); }},
      {"too long", [](const fs::path& k) { put(k, std::string(33, 'k')); }},
      {"empty", [](const fs::path& k) { put(k, ""); }},
      {"a folder", [](const fs::path& k) { fs::remove(k); fs::create_directory(k); }},
      {"a FIFO", [](const fs::path& k) { fs::remove(k); ASSERT_EQ(::mkfifo(k.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : entries("key.bad-")) fs::remove_all(home / ".quarn" / e);
    c.damage(key_file());
    // Start-up with the damaged key: the saved password counts as absent.
    EXPECT_FALSE(restore_connection({}));
    ASSERT_TRUE(sign_in(server->base_url(), "b", "pw-b", direct()));
    EXPECT_EQ(entries("key.bad-").size(), 1u);
    EXPECT_EQ(fs::file_size(key_file()), 32u);
    auto c2 = restore_connection({});
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->authorization, basic_auth_value("b", "pw-b"));
    // "a" was saved with the old key: kept in the file, but no password any more.
    AccountsFile f = read_back();
    ASSERT_EQ(f.accounts.size(), 2u);
    EXPECT_EQ(f.accounts[0].username, "a");
    EXPECT_EQ(f.accounts[0].password, "");
    ASSERT_TRUE(sign_in(server->base_url(), "a", "pw-a", direct()));  // signing in again mends it
    EXPECT_EQ(read_back().accounts[0].password, "pw-a");
  }
}

TEST_F(AccountsTest, AKeyFileOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  ASSERT_EQ(::chown(key_file().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(restore_connection({}));
  auto r = sign_in(server->base_url(), "demo", "demo", direct());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("owned by another user"), std::string::npos) << r.error();
  EXPECT_TRUE(entries("key.bad-").empty());
}

}  // namespace
}  // namespace quarndesk::api::accounts
