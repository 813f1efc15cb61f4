// What the accounts file's reader does with whatever lies at the path, the modes it enforces,
// and the inputs sign-in refuses before anything is sent or saved.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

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

// Protecting plain passwords makes a file longer: a save past what the reader takes is refused
// with the old file left whole, never written for the next start to set aside.
TEST_F(AccountsTest, ASaveNeverWritesAFileLargerThanTheReaderTakes) {
  const std::string url = server->base_url();
  ASSERT_TRUE(sign_in(url, "demo", "demo", direct()));
  const Account mine = read_accounts_text(slurp(file()))->accounts.at(0);  // its password as stored
  const std::string my_key = account_key("demo", url);
  // A file holding "demo" with its password in plain text, and a filler whose stored (already
  // protected, so left as it is) password pads it so that the save of the next sign-in as
  // "demo", which protects that password to the length of `mine`'s, has `size` bytes.
  auto saved_at = [&](size_t size) {
    AccountsFile f{{mine, Account{"http://f", "f", std::string(secret::kPrefix)}}, my_key};
    f.accounts[1].password += std::string(size - write_accounts_text(f)->size(), 'A');
    f.accounts[0].password = "demo";
    return *write_accounts_text(f);
  };
  AccountsFile many;
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    many.accounts.push_back({"http://h" + n, "u" + n, "pw" + n});
  }
  many.active = account_key("u0", "http://h0");

  struct Case {
    const char* name;
    std::string text;
    bool saved;
    std::string active_user;  // at the next start
  };
  const Case cases[] = {
      {"10,000 accounts with plain passwords", *write_accounts_text(many), false, "u0"},
      {"a save that comes out exactly at the limit", saved_at(kMaxFileBytes), true, "demo"},
      {"one byte more", saved_at(kMaxFileBytes + 1), false, "demo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.text.size(), kMaxFileBytes);
    put(file(), c.text);
    ASSERT_TRUE(load_active_account()) << "the file before the sign-in is one the reader takes";
    auto r = sign_in(url, "demo", "demo", direct());
    if (c.saved) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(fs::file_size(file()), kMaxFileBytes);
    } else {
      ASSERT_FALSE(r);
      const std::string head = "failed to write accounts file: " + file().string() + " would take ";
      EXPECT_EQ(r.error().substr(0, head.size()), head);
      EXPECT_NE(r.error().find(" bytes, over its limit of 1048576; it is left as it was"), std::string::npos)
          << r.error();
      EXPECT_EQ(slurp(file()), c.text);
    }
    EXPECT_EQ(entries("accounts.json"), std::vector<std::string>{"accounts.json"}) << "nothing set aside or left over";
    auto active = load_active_account();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->username, c.active_user);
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

// The mode of what lies at the path itself: a symlink's own target, without following it.
bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

// Runs `fn` on a thread of its own without the permission override that root has (capabilities
// belong to a thread), so a folder's modes hold for it as for any user.
std::optional<base::Status> without_override(const std::function<base::Status()>& fn) {
  std::optional<base::Status> out;
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) caps[cap / 32].effective &= ~(1u << (cap % 32));
    if (::syscall(SYS_capset, &header, caps) != 0) return;
    out = fn();
  }).join();
  return out;
}

TEST_F(AccountsTest, ModesAreRepairedOnlyOnWhatIsReallyThere) {
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  const std::string accounts_text = slurp(file());
  const std::string key_bytes = slurp(key_file());
  const fs::path dot = home / ".quarn";

  // Each case lays out the folder afresh; `modes` are what start-up must leave behind.
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::vector<std::pair<fs::path, mode_t>> modes;
    bool signed_in;
    std::vector<fs::path> links;  // still symlinks afterwards
  };
  auto plant_at = [&](const fs::path& where, mode_t file_mode, mode_t key_mode) {
    put(where / "accounts.json", accounts_text);
    put(where / "key", key_bytes);
    ASSERT_EQ(::chmod((where / "accounts.json").c_str(), file_mode), 0);
    ASSERT_EQ(::chmod((where / "key").c_str(), key_mode), 0);
  };
  const Case cases[] = {
      {"regular files the group and others may open",
       [&] { plant_at(dot, 0666, 0644); ASSERT_EQ(::chmod(dot.c_str(), 0777), 0); },
       {{dot, 0700}, {dot / "accounts.json", 0600}, {dot / "key", 0600}}, true, {}},
      // Only the group's and others' bits go: nothing is made writable that the user locked.
      {"read-only ones",
       [&] { plant_at(dot, 0444, 0440); ASSERT_EQ(::chmod(dot.c_str(), 0555), 0); },
       {{dot, 0500}, {dot / "accounts.json", 0400}, {dot / "key", 0400}}, true, {}},
      {"accounts.json linking to a copy elsewhere",
       [&] {
         plant_at(dot, 0644, 0644);
         fs::rename(dot / "accounts.json", home / "elsewhere.json");
         fs::create_symlink(home / "elsewhere.json", dot / "accounts.json");
       },
       {{home / "elsewhere.json", 0644}, {dot / "key", 0600}}, true, {dot / "accounts.json"}},
      {"accounts.json linking to another file of the user's",
       [&] {
         plant_at(dot, 0644, 0644);
         put(home / "notes.txt", "not an accounts file");
         ASSERT_EQ(::chmod((home / "notes.txt").c_str(), 0664), 0);
         fs::remove(dot / "accounts.json");
         fs::create_symlink(home / "notes.txt", dot / "accounts.json");
       },
       {{home / "notes.txt", 0664}}, false, {dot / "accounts.json"}},
      {"the key linking to a file elsewhere",
       [&] {
         plant_at(dot, 0600, 0644);
         fs::rename(dot / "key", home / "my-key");
         fs::create_symlink("../my-key", dot / "key");
       },
       {{home / "my-key", 0644}, {dot / "accounts.json", 0600}}, true, {dot / "key"}},
      // The folder linked to is not ours to close; the files in it are the accounts file and
      // key themselves.
      {"~/.quarn linking to a shared folder",
       [&] {
         plant_at(home / "shared", 0644, 0644);
         ASSERT_EQ(::chmod((home / "shared").c_str(), 0775), 0);
         fs::create_directory_symlink(home / "shared", dot);
       },
       {{home / "shared", 0775}, {home / "shared" / "accounts.json", 0600}, {home / "shared" / "key", 0600}}, true,
       {dot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {".quarn", "shared", "elsewhere.json", "notes.txt", "my-key"}) {
      if (fs::exists(fs::symlink_status(home / name)) && !is_link(home / name)) ::chmod((home / name).c_str(), 0700);
      fs::remove_all(home / name);
    }
    c.plant();
    EXPECT_EQ(restore_connection({}).has_value(), c.signed_in);
    for (const auto& [path, mode] : c.modes) EXPECT_EQ(mode_of(path), mode) << path;
    for (const auto& link : c.links) EXPECT_TRUE(is_link(link)) << link;
  }
}

TEST_F(AccountsTest, AReadOnlyFolderStaysSoAndTheSignInCannotSave) {
  struct Case { const char* name; bool key_there; std::string error; };
  const Case cases[] = {
      {"with its key", true, "failed to write accounts file: Permission denied"},
      {"before a key was made", false,
       "failed to protect the password: failed to create key " + key_file().string() + ": Permission denied"},
  };
  accept_anyone();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod((home / ".quarn").c_str(), 0700);
    fs::remove_all(home / ".quarn");
    ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
    if (!c.key_there) fs::remove(key_file());
    const std::string before = slurp(file());
    ASSERT_EQ(::chmod((home / ".quarn").c_str(), 0500), 0);

    auto r = without_override([&] { return sign_in(server->base_url(), "other", "pw", direct()); });
    ASSERT_TRUE(r) << "the thread could not give up the override";
    EXPECT_EQ(*r ? "" : r->error(), c.error);
    EXPECT_EQ(mode_of(home / ".quarn"), 0500u);
    EXPECT_EQ(slurp(file()), before);
    EXPECT_EQ(restore_connection({}).has_value(), c.key_there) << "the saved account still starts the client";
  }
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
