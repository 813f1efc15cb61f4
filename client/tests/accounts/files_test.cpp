// What the accounts file's reader does with whatever lies at the path, the modes it enforces,
// and the inputs sign-in refuses before anything is sent or saved.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "accounts_fixture.h"

namespace quarndesk::api::accounts {
namespace {

mode_t mode_of(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST_F(AccountsTest, HostileThingsAtThePathAreKeptAsideUnread) {
  const std::string good = R"({"accounts":[{"url":"http://h","username":"u","password":"p"}],"active":"u@http://h"})";
  struct Case { const char* name; std::function<void(const fs::path&)> plant; };
  const Case cases[] = {
      // Opened for reading, a FIFO without a writer would block start-up for ever.
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      // Read to its end, it would take memory without bound.
      {"a symlink to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a file over 1 MiB", [&](const fs::path& p) { put(p, good + std::string(1024 * 1024, ' ')); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home / ".quarn");
    fs::create_directories(home / ".quarn");
    c.plant(file());
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(load_active_account());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    EXPECT_EQ(read_back().accounts.size(), 1u);
    auto kept = entries("accounts.json.bad-");
    ASSERT_EQ(kept.size(), 1u);
    const fs::path aside = home / ".quarn" / kept[0];
    const bool small_file = fs::is_regular_file(fs::symlink_status(aside)) && fs::file_size(aside) < 1024;
    EXPECT_FALSE(small_file) << "the planted thing itself was moved, not a copy of it";
  }
}

TEST_F(AccountsTest, AFileOfExactly1MiBIsStillRead) {
  const std::string good = R"({"accounts":[{"url":"http://h","username":"u","password":"p"}],"active":"u@http://h"})";
  put(file(), good + std::string(1024 * 1024 - good.size(), ' '));
  EXPECT_TRUE(load_active_account());
}

TEST_F(AccountsTest, WideModesAreTightenedAtStartUp) {
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  ASSERT_EQ(::chmod((home / ".quarn").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(file().c_str(), 0666), 0);
  ASSERT_EQ(::chmod(key_file().c_str(), 0644), 0);
  ASSERT_TRUE(restore_connection({}));
  EXPECT_EQ(mode_of(home / ".quarn"), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(key_file()), 0600u);

  // And whenever they are written, whatever the umask.
  ASSERT_EQ(::chmod((home / ".quarn").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(key_file().c_str(), 0640), 0);
  mode_t old_mask = ::umask(0);
  auto r = sign_in(server->base_url(), "demo", "demo", direct());
  ::umask(old_mask);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(mode_of(home / ".quarn"), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(key_file()), 0600u);
}

TEST_F(AccountsTest, AFolderOrFileOfAnotherUserIsNotChanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  put(file(), R"({"accounts":[],"active":null})");
  ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
  ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(load_active_account());
  EXPECT_EQ(mode_of(file()), 0644u);
}

TEST_F(AccountsTest, AnEmptyHomeIsNoHome) {
  ::setenv("HOME", "", 1);
  EXPECT_EQ(accounts_path().error(), "HOME is not set");
  EXPECT_EQ(key_path().error(), "HOME is not set");
  EXPECT_EQ(sign_in(server->base_url(), "demo", "demo", direct()).error(), "HOME is not set");
  EXPECT_FALSE(restore_connection({}));
  EXPECT_FALSE(fs::exists("/.quarn"));
}

TEST_F(AccountsTest, CredentialsInTheServerUrlAreRefused) {
  const std::string hostport = server->base_url().substr(std::string_view("http://").size());
  const std::string refused = "server URL must not contain a user name or password";
  struct Case { std::string url; std::string error; };
  const Case cases[] = {
      {"http://demo:secret@" + hostport, refused},
      {"HTTPS://demo@" + hostport + "/base", refused},
      {"demo:secret@" + hostport, refused},  // no scheme: http:// goes in front
      {"http://:@" + hostport, refused},
      {"http://" + hostport + "/path@x", ""},  // an at sign after the host is part of the path
  };
  server->script("GET", "/path@x/healthcheck", Script::reply(200, ""));
  server->script("GET", "/healthcheck", Script::reply(200, ""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    server->clear_log();
    auto r = sign_in(c.url, "demo", "demo", direct());
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error();
    } else {
      EXPECT_EQ(r ? "" : r.error(), c.error);
      EXPECT_TRUE(server->requests().empty());
    }
  }
  // Nothing with the password in clear text was saved.
  EXPECT_EQ(slurp(file()).find("secret"), std::string::npos);

  // A hand-written file whose active url holds credentials gives the login screen.
  put(file(), R"({"accounts":[{"url":"http://u:pw@h","username":"u","password":"p"}],"active":"u@http://u:pw@h"})");
  EXPECT_FALSE(restore_connection({}));
}

}  // namespace
}  // namespace quarndesk::api::accounts
