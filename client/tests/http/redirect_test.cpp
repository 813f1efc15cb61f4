// Redirects are followed by hand: at most ten, to http or https only, never from https down to
// http, and the Authorization header never goes along, not even to the same host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

class Redirects : public ServerTest {};

// Each case makes two requests, the original and the follow-up, and the server's log shows what
// the client sent in each.
TEST_F(Redirects, FollowUpsCarryNoAuthorizationAndTheRightMethod) {
  struct Case {
    const char* name;
    int status;
    Method method;
    // A path without a leading slash replaces the last segment of the requested one: "target" seen
    // from "/api/from" means "/api/target", while "/target" starts at the root. That is why both
    // are scripted below.
    const char* location;  // relative or absolute ("{base}" replaced)
    const char* follow_method;
    bool keeps_body;
  };
  const Case cases[] = {
      {"found_get", 302, Method::Get, "/target", "GET", false},
      {"moved_get_absolute", 301, Method::Get, "{base}/target", "GET", false},
      {"see_other_post_becomes_get", 303, Method::Post, "/target", "GET", false},
      {"found_post_becomes_get", 302, Method::Post, "target", "GET", false},
      {"temporary_keeps_post_and_body", 307, Method::Post, "/target", "POST", true},
      {"permanent_keeps_put_and_body", 308, Method::Put, "/target?x=1", "PUT", true},
      {"see_other_delete_becomes_get", 303, Method::Delete, "/target", "GET", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->clear_log();
    std::string location = c.location;
    // The port is known only at run time, so the table holds a placeholder of six characters for
    // the server's address.
    if (auto at = location.find("{base}"); at != std::string::npos)
      location.replace(at, 6, server->base_url());
    // An empty method lets the script answer any method, so the log and not a failed match tells
    // which one the client used.
    server->script("", "/api/from", Script::redirect(c.status, location));
    server->script("", "/api/target", Script::reply(200, "\"arrived\""));
    server->script("", "/target", Script::reply(200, "\"arrived\""));
    std::optional<std::string> body;
    if (c.method == Method::Post || c.method == Method::Put) body = "{\"k\": 1}";
    auto r = fetch_reply_body(target, c.method, "/api/from", body);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "\"arrived\"");
    auto log = server->requests();
    ASSERT_EQ(log.size(), 2u);
    // Shows that the first request did carry credentials, so their absence in the second is due to
    // the redirect.
    EXPECT_EQ(log[0].header("Authorization"), server->authorization());
    EXPECT_FALSE(log[1].header("Authorization")) << "credentials followed the redirect";
    EXPECT_EQ(log[1].method, c.follow_method);
    // `*body` is read only for rows that keep the body, and those are POST or PUT, for which it
    // was set above.
    EXPECT_EQ(log[1].body, c.keeps_body ? *body : "");
  }
}

// The follow-up reaches a real route without credentials. Its 401 is the final answer: the client
// does not try again with them.
TEST_F(Redirects, ARedirectToAProtectedRouteIsAnsweredUnauthorized) {
  server->script("GET", "/api/old", Script::redirect(302, "/api/strats/list"));
  auto r = fetch_reply_body(target, Method::Get, "/api/old");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "HTTP 401: unauthorized");
}

TEST_F(Redirects, TenAreFollowedTheEleventhFails) {
  // Chains /r0 to /r1 and so on up to /r9 to /r10, which makes ten redirects and eleven requests.
  for (int i = 0; i < 10; ++i)
    server->script("GET", "/r" + std::to_string(i), Script::redirect(302, "/r" + std::to_string(i + 1)));
  server->script("GET", "/r10", Script::reply(200, "\"ten\""));  // reached after ten redirects
  auto ten = fetch_reply_body(target, Method::Get, "/r0");
  ASSERT_TRUE(ten) << ten.error();

  // Only the scripts are dropped. The log goes on, and the count at the end covers both halves.
  server->clear_scripts();
  server->script("GET", "/loop", Script::redirect(302, "/loop"));
  auto r = fetch_reply_body(target, Method::Get, "/loop");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "request failed: too many redirects (more than 10)");
  // The loop also takes eleven requests, the first and ten follow-ups; the eleventh redirect is
  // received but not followed.
  EXPECT_EQ(server->requests().size(), 11u + 11u);
}

TEST_F(Redirects, OnlyHttpAndHttpsTargetsAreFollowed) {
  const char* targets[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"};
  for (const char* loc : targets) {
    server->clear_scripts();
    server->script("GET", "/bad", Script::redirect(301, loc));
    auto r = fetch_reply_body(target, Method::Get, "/bad");
    ASSERT_FALSE(r) << loc;
    EXPECT_EQ(r.error().rfind("request failed: redirect rejected: ", 0), 0u) << r.error();
  }
}

// An https server (its certificate, made for the test, trusted by the client) beside the http
// one of ServerTest.
class TlsRedirects : public ServerTest {
 protected:
  // The order matters: the base fixture fills `target`, the certificate file is added to its
  // tweaks, and only then is it copied to `secure`, so that both Targets trust the https server.
  void SetUp() override {
    ServerTest::SetUp();
    auto cert = fake_server::make_self_signed();
    ASSERT_TRUE(cert) << cert.error();
    fake_server::Options o;
    o.tls = *cert;
    auto s = fake_server::Server::start(std::move(o));
    ASSERT_TRUE(s) << s.error();
    tls = std::move(*s);
    // The port belongs to one running server at a time, so having it in the name keeps tests
    // running side by side from sharing a file.
    ca = std::filesystem::temp_directory_path() / ("quarn-redirect-ca-" + std::to_string(tls->port()) + ".pem");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a client reads it.
    std::ofstream(ca) << cert->cert_pem;
    target.tweaks.ca_file = ca.string();
    secure = target;
    secure.base_url = tls->base_url();
    secure.authorization = tls->authorization();
  }
  // Both servers answer "/target"; `from` redirects "/api/from" to `location`, which nothing
  // else does. The logs start empty.
  void redirect(fake_server::Server& from, int status, const std::string& location) {
    for (fake_server::Server* s : {server.get(), tls.get()}) {
      s->clear_scripts();
      s->clear_log();
      s->script("", "/target", Script::reply(200, "\"arrived\""));
    }
    from.script("", "/api/from", Script::redirect(status, location));
  }
  void TearDown() override {
    // The path is still empty when SetUp failed before choosing it, and then there is nothing to
    // remove.
    if (!ca.empty()) std::filesystem::remove(ca);
  }

  std::unique_ptr<fake_server::Server> tls;
  std::filesystem::path ca;
  Target secure;  // the https server
};

// A redirect from https to http is refused, whatever the status and the method: the http server
// never hears of the request, its body or its credentials.
TEST_F(TlsRedirects, FromHttpsToHttpIsRefusedAndNothingIsSentInClear) {
  // Makes sure of the premise: without an https start, the refusals below would prove nothing.
  ASSERT_EQ(secure.base_url.rfind("https://", 0), 0u);
  const std::string clear_target = server->base_url() + "/target";
  const Method methods[] = {Method::Get, Method::Post, Method::Put, Method::Delete};
  // Five statuses with four methods give 20 combinations, each set up afresh by redirect().
  for (const int status : {301, 302, 303, 307, 308}) {
    for (const Method method : methods) {
      SCOPED_TRACE(std::to_string(status) + " after method " + std::to_string(static_cast<int>(method)));
      redirect(*tls, status, clear_target);
      std::optional<std::string> body;
      if (method == Method::Post || method == Method::Put) body = R"({"password":"hunter2"})";
      auto r = fetch_reply_body(secure, method, "/api/from", body);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "request failed: redirect from https to http refused");
      // Connections are counted and not requests, so even opening one without sending anything
      // would fail.
      EXPECT_EQ(server->connections(), 0u) << "a request went out in clear";
      ASSERT_EQ(tls->requests().size(), 1u);
      // The first request did go out in full, but only to the https server.
      EXPECT_EQ(tls->requests()[0].body, body.value_or(""));
    }
  }
  // The actions and a scheme written in capitals alike.
  redirect(*tls, 308, "HTTP://127.0.0.1:" + std::to_string(server->port()) + "/target");
  auto posted = post_action(secure, "/api/from");
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error(), "request failed: redirect from https to http refused");
  auto deleted = delete_action(secure, "/api/from");
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), "request failed: redirect from https to http refused");
  EXPECT_EQ(server->connections(), 0u);
}

// https to https and http to https are followed as any redirect: the method and body kept on a
// 307 or 308, the Authorization header left behind.
TEST_F(TlsRedirects, ToHttpsTheyAreFollowed) {
  const struct {
    const char* name;
    bool from_tls;
    int status;
    Method method;
    const char* follow_method;
    bool keeps_body;
  } cases[] = {
      {"https to https, relative", true, 302, Method::Get, "GET", false},
      {"https to https, keeping the body", true, 307, Method::Post, "POST", true},
      {"http to https", false, 301, Method::Get, "GET", false},
      {"http to https, keeping the body", false, 308, Method::Put, "PUT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From the http server the location has to be absolute, since a relative one would stay on
    // http.
    redirect(c.from_tls ? *tls : *server, c.status, c.from_tls ? "/target" : tls->base_url() + "/target");
    std::optional<std::string> body;
    if (c.method == Method::Post || c.method == Method::Put) body = R"({"k":1})";
    auto r = fetch_reply_body(c.from_tls ? secure : target, c.method, "/api/from", body);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "\"arrived\"");
    const auto log = tls->requests();
    // Starting on https, this log holds both requests; starting on http, it holds the follow-up
    // alone, because the first went to the other server. The last entry is the follow-up either
    // way.
    ASSERT_EQ(log.size(), c.from_tls ? 2u : 1u);
    const auto& followed = log.back();
    EXPECT_TRUE(followed.tls);
    EXPECT_EQ(followed.path, "/target");
    EXPECT_EQ(followed.method, c.follow_method);
    EXPECT_EQ(followed.body, c.keeps_body ? *body : "");
    EXPECT_FALSE(followed.header("Authorization")) << "credentials followed the redirect";
  }
}

}  // namespace
}  // namespace quarndesk::api::testing
