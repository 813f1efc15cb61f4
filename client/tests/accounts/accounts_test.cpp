// Sign-in and the saved accounts file, in a temporary HOME, against the fake server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "accounts_fixture.h"

namespace quarndesk::api::accounts {
namespace {

TEST(Url, Normalisation) {
  // Each case sets either `out` or `error` and leaves the other null; a non-null `out` is what
  // marks the input as accepted.
  struct Case { const char* in; const char* out; const char* error; };
  const Case cases[] = {
      {"  host:8090/ ", "http://host:8090", nullptr},
      {"HTTPS://Host//", "https://Host", nullptr},
      {"http://host/base/", "http://host/base", nullptr},
      {"HtTp://h:1/p?q=A", "http://h:1/p?q=A", nullptr},
      {"\u3000\thttp://h\u00a0", "http://h", nullptr},
      {"///", "http://", nullptr},
      {"ftp://host", nullptr, "unsupported URL scheme 'ftp'"},
      {"FTP://host", nullptr, "unsupported URL scheme 'FTP'"},
      {"://host", nullptr, "unsupported URL scheme ''"},
      {"http://", nullptr, "server URL must include a host"},
      {"http:////", nullptr, "server URL must include a host"},
      {" \t\n", nullptr, "server URL is required"},
      {"", nullptr, "server URL is required"},
      {"http://a b", nullptr, "server URL cannot contain whitespace"},
      {"http://a\u2003b", nullptr, "server URL cannot contain whitespace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto r = normalize_server_url(c.in);
    if (c.out) {
      // A failed ASSERT leaves the whole test, so the cases after it do not run; the trace names
      // the input that stopped it.
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.out);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

// The value is "Basic " and the base64 of user, colon, password. Empty credentials still encode
// the lone colon, as "Og==". A colon in the user name is not escaped: "a:b" with "c" encodes
// "a:b:c", the same bytes as user "a" with password "b:c".
TEST(Auth, BasicValueAndKey) {
  EXPECT_EQ(basic_auth_value("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(basic_auth_value("a:b", "c"), "Basic YTpiOmM=");
  EXPECT_EQ(basic_auth_value("", ""), "Basic Og==");
  EXPECT_EQ(account_key("u", "http://h"), "u@http://h");
}

// The entry for "U" is passed over because case counts, and the entry with password "3" is hidden
// by the earlier one with the same key. A trailing slash in the key is enough to match nothing, so
// keys must be built from the url exactly as stored.
TEST(Auth, FindByKeyTakesTheFirstMatchByteForByte) {
  std::vector<Account> list = {{"http://h", "U", "1"}, {"http://h", "u", "2"}, {"http://h", "u", "3"}};
  EXPECT_EQ(find_by_key(list, "u@http://h")->password, "2");
  EXPECT_FALSE(find_by_key(list, "u@http://h/"));
  EXPECT_FALSE(find_by_key({}, "u@http://h"));
}

TEST_F(AccountsTest, PathNeedsHome) {
  // HOME is read at each call, not remembered from the first: the answers below change as the
  // variable does. TearDown puts the real one back.
  EXPECT_EQ(accounts_path().value(), home.string() + "/.quarn/accounts.json");
  ::unsetenv("HOME");
  EXPECT_EQ(accounts_path().error(), "HOME is not set");
  EXPECT_EQ(sign_in(server->base_url(), "demo", "demo", direct()).error(), "HOME is not set");
  EXPECT_FALSE(restore_connection({}));
  ::setenv("HOME", "/tmp/\xff", 1);
  // The byte 0xff never occurs in valid UTF-8, and such a HOME is reported just like an unset one.
  EXPECT_EQ(accounts_path().error(), "HOME is not set");
}

TEST_F(AccountsTest, SignInOutcomes) {
  // Without a `health` script the fake server answers by itself and checks the credentials; with
  // one, its status decides. An empty `error` means the sign-in must succeed.
  struct Case { const char* name; std::optional<Script> health; std::string url, user, pass; std::string error; };
  const std::string url = server->base_url();
  const Case cases[] = {
      {"demo_credentials", std::nullopt, url, "demo", "demo", ""},
      {"wrong_password_is_401", std::nullopt, url, "demo", "nope", "invalid username or password"},
      {"403", Script::reply(403, "no"), url, "demo", "demo", "server returned HTTP 403"},
      {"500", Script::reply(500, "no"), url, "demo", "demo", "server returned HTTP 500"},
      {"204_without_body", Script::reply(204, ""), url, "demo", "demo", ""},
      {"empty_user", std::nullopt, url, "", "demo", "username is required"},
      {"empty_password", std::nullopt, url, "demo", "", "password is required"},
      {"url_checked_before_user", std::nullopt, "ftp://x", "", "", "unsupported URL scheme 'ftp'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A script left from the case before, such as the 403, would otherwise answer for a case that
    // wants the server's own check.
    server->clear_scripts();
    if (c.health) server->script("GET", "/healthcheck", *c.health);
    auto r = sign_in(c.url, c.user, c.pass, direct());
    if (c.error.empty()) EXPECT_TRUE(r) << r.error();
    else EXPECT_EQ(r ? "" : r.error(), c.error);
  }
}

TEST_F(AccountsTest, NoResponseIsConnectionFailedAndWritesNothing) {
  // The address is taken while the server still runs; stopping it then leaves a well-formed url
  // where nobody answers.
  std::string url = server->base_url();
  server->stop();
  auto r = sign_in(url, "demo", "demo", direct());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("connection failed: ", 0), 0u) << r.error();
  EXPECT_FALSE(fs::exists(file()));
  auto slashes = sign_in("///", "demo", "demo", direct());
  ASSERT_FALSE(slashes);
  // Only the start of the message is compared, since the rest depends on how the connection
  // failed.
  EXPECT_EQ(slashes.error().rfind("connection failed: ", 0), 0u) << slashes.error();
}

TEST_F(AccountsTest, TheHealthCheckCarriesTheCredentialsToThePathUnderTheUrl) {
  accept_anyone();
  // The blanks and the last slash must go before "/healthcheck" is appended, or the target would
  // hold a double slash. The saved url is the cleaned one too.
  std::string typed = "  " + server->base_url() + "/base/  ";
  ASSERT_TRUE(sign_in(typed, "us er", "p:w", direct()));
  auto log = server->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/base/healthcheck");
  EXPECT_EQ(log[0].header("Authorization"), basic_auth_value("us er", "p:w"));
  EXPECT_EQ(read_back().accounts.at(0).url, server->base_url() + "/base");
}

TEST_F(AccountsTest, TheFileIsByteExactWithTheProtectedPasswordAndTightModes) {
  ASSERT_TRUE(sign_in(server->base_url() + "/", "demo", "demo", direct()));
  std::string text = slurp(file());
  const std::string marker = "\"password\": \"";
  size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos);
  size_t end = text.find('"', at + marker.size());
  std::string stored = text.substr(at + marker.size(), end - at - marker.size());
  EXPECT_TRUE(secret::is_protected(stored)) << stored;
  // The protected password is cut out and replaced by "P", so the rest of the file can be compared
  // byte for byte without fixing what the protected text looks like.
  std::string shown = text.substr(0, at + marker.size()) + "P" + text.substr(end);
  const std::string url = server->base_url();
  EXPECT_EQ(shown, "{\n"
                   "  \"accounts\": [\n"
                   "    {\n"
                   "      \"url\": \"" + url + "\",\n"
                   "      \"username\": \"demo\",\n"
                   "      \"password\": \"P\"\n"
                   "    }\n"
                   "  ],\n"
                   "  \"active\": \"demo@" + url + "\"\n"
                   "}");
  EXPECT_EQ(read_back().accounts.at(0).password, "demo");

  struct stat st{};
  ASSERT_EQ(::stat((home / ".quarn").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: 0700 for the folder,
  // 0600 for the files in it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((home / ".quarn" / "key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AccountsTest, NoFileEverHoldsThePasswordInClear) {
  accept_anyone();
  const std::string secret_pw = "Sup3r-Secret-Pw";
  ASSERT_TRUE(sign_in(server->base_url(), "a", secret_pw, direct()));
  ASSERT_TRUE(sign_in(server->base_url(), "b", secret_pw, direct()));
  // The walk covers the whole temporary HOME, so the key and anything left over from the two saves
  // are searched as well as accounts.json.
  for (auto& e : fs::recursive_directory_iterator(home)) {
    if (!e.is_regular_file()) continue;
    std::string content = slurp(e.path());
    EXPECT_EQ(content.find(secret_pw), std::string::npos) << e.path();
    // Skipping the 6 characters of "Basic " leaves the base64 of the credentials, which anyone can
    // decode and so counts as clear text.
    EXPECT_EQ(content.find(basic_auth_value("a", secret_pw).substr(6)), std::string::npos) << e.path();
  }
}

// Replacing keeps an account's position: after "a", "b" and "a" again, "a" is still first, now
// with password "3", and it is active. Another path on the same server makes another key, so that
// sign-in is added at the end.
TEST_F(AccountsTest, SameKeyReplacesInPlaceOtherKeysAppend) {
  accept_anyone();
  const std::string u = server->base_url();
  ASSERT_TRUE(sign_in(u, "a", "1", direct()));
  ASSERT_TRUE(sign_in(u, "b", "2", direct()));
  ASSERT_TRUE(sign_in(u + "//", "a", "3", direct()));  // same key once the slashes go
  AccountsFile f = read_back();
  ASSERT_EQ(f.accounts.size(), 2u);
  EXPECT_EQ(f.accounts[0], (Account{u, "a", "3"}));
  EXPECT_EQ(f.accounts[1], (Account{u, "b", "2"}));
  EXPECT_EQ(f.active, "a@" + u);

  ASSERT_TRUE(sign_in(u + "/other", "a", "4", direct()));
  f = read_back();
  ASSERT_EQ(f.accounts.size(), 3u);
  EXPECT_EQ(f.accounts[2], (Account{u + "/other", "a", "4"}));
  EXPECT_EQ(f.active, "a@" + u + "/other");
}

TEST_F(AccountsTest, APlainPasswordIsReadAndProtectedAtTheNextSave) {
  accept_anyone();
  const std::string u = server->base_url();
  put(file(), R"({"accounts":[{"url":"http://old//","username":"o","password":"plain-pw"}],"active":"o@http://old//"})");
  auto c = restore_connection({});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->base_url, "http://old");  // the key selects the url as stored; the connection drops the slashes
  EXPECT_EQ(c->authorization, basic_auth_value("o", "plain-pw"));

  // Signing in as someone else rewrites the whole file, which is what protects the old entry's
  // password. Its url keeps both slashes, because changing it would also change its key.
  ASSERT_TRUE(sign_in(u, "n", "x", direct()));
  EXPECT_EQ(slurp(file()).find("plain-pw"), std::string::npos);
  AccountsFile f = read_back();
  ASSERT_EQ(f.accounts.size(), 2u);
  EXPECT_EQ(f.accounts[0], (Account{"http://old//", "o", "plain-pw"}));
}

TEST_F(AccountsTest, ActiveAccountChoices) {
  // No `user` means that no account may be loaded. A damaged protected password belongs there too:
  // the account is withheld, not returned with an empty password.
  struct Case { const char* name; const char* text; std::optional<std::string> user; };
  const Case cases[] = {
      {"object", R"({"accounts":[{"url":"http://h","username":"u","password":"p"}],"active":"u@http://h"})", "u"},
      {"array_form", R"([[["http://h","u","p"]],"u@http://h"])", "u"},
      {"unknown_keys_skipped", R"({"x":1,"accounts":[{"url":"http://h","username":"u","password":"p","y":[]}],"active":"u@http://h"})", "u"},
      {"first_of_two_with_the_key", R"({"accounts":[{"url":"http://h","username":"u","password":"1"},{"url":"http://h","username":"u","password":"2"}],"active":"u@http://h"})", "u"},
      {"active_matches_nothing", R"({"accounts":[{"url":"http://h","username":"u","password":"p"}],"active":"v@http://h"})", std::nullopt},
      {"active_missing", R"({"accounts":[{"url":"http://h","username":"u","password":"p"}]})", std::nullopt},
      {"active_null", R"({"accounts":[],"active":null})", std::nullopt},
      {"accounts_missing", R"({"active":"u@http://h"})", std::nullopt},
      {"repeated_key", R"({"accounts":[],"accounts":[],"active":"u@http://h"})", std::nullopt},
      {"account_lacks_password", R"({"accounts":[{"url":"http://h","username":"u"}],"active":"u@http://h"})", std::nullopt},
      {"not_json", "hello", std::nullopt},
      {"damaged_protected_password", R"({"accounts":[{"url":"http://h","username":"u","password":"prot1:AAAA"}],"active":"u@http://h"})", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(file(), c.text);
    auto a = load_active_account();
    EXPECT_EQ(a ? std::optional<std::string>(a->username) : std::nullopt, c.user);
    // Both entries share the user name, so only the password tells which one was picked.
    if (std::string_view(c.name) == "first_of_two_with_the_key") {
      EXPECT_EQ(a->password, "1");
    }
  }
}

// The entry lacks its password, which makes the whole file unreadable. The sign-in then starts
// from an empty list, so "u" is not carried over, and the old bytes survive under a new name.
TEST_F(AccountsTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
  const std::string bad = R"({"accounts":[{"url":"http://h","username":"u"}],"active":"u@http://h"})";
  put(file(), bad);
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  AccountsFile f = read_back();
  ASSERT_EQ(f.accounts.size(), 1u);
  EXPECT_EQ(f.accounts[0].username, "demo");
  int kept = 0;
  for (auto& e : fs::directory_iterator(home / ".quarn")) {
    // The name is matched by its start because what follows "bad-" is not fixed.
    if (e.path().filename().string().rfind("accounts.json.bad-", 0) == 0) {
      ++kept;
      EXPECT_EQ(slurp(e.path()), bad);
    }
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(AccountsTest, AMissingFileIsEmptyAndNothingIsSetAside) {
  ASSERT_TRUE(sign_in(server->base_url(), "demo", "demo", direct()));
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(home / ".quarn")) {
    (void)e;
    ++entries;
  }
  // A file set aside would make this 3.
  EXPECT_EQ(entries, 2u);  // accounts.json and key, no temporary left behind
}

TEST_F(AccountsTest, DirectoryThatCannotBeCreated) {
  put(home / "file", "x");
  ::setenv("HOME", (home / "file").c_str(), 1);
  auto r = sign_in(server->base_url(), "demo", "demo", direct());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("failed to create " + (home / "file").string() + "/.quarn: ", 0), 0u) << r.error();
}

TEST_F(AccountsTest, SignInWorkerPostsItsOutcomeAndRestoreFollowsTheFile) {
  auto [tx, rx] = make_results_channel();
  spawn_sign_in(tx, server->base_url(), "demo", "bad", direct());
  spawn_sign_in(tx, server->base_url(), "demo", "demo", direct());
  std::vector<std::string> outcomes;
  while (outcomes.size() < 2) {
    if (auto m = rx.try_receive()) {
      auto& s = std::get<ApiMsg::SignedIn>(m->v).result;
      outcomes.push_back(s ? "ok" : s.error());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The two workers may finish in either order, so the outcomes are sorted before they are
  // compared.
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"invalid username or password", "ok"}));
  // The refused sign-in must leave no trace: whichever worker ended last, the file names the
  // account that was accepted.
  auto c = restore_connection(tx);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->base_url, server->base_url());
  EXPECT_EQ(c->authorization, server->authorization());
}

}  // namespace
}  // namespace quarndesk::api::accounts
