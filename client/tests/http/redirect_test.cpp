// Redirects are followed by hand: at most ten, to http or https only, and the Authorization
// header never goes along, not even to the same host.

#include <gtest/gtest.h>

#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

class Redirects : public ServerTest {};

TEST_F(Redirects, FollowUpsCarryNoAuthorizationAndTheRightMethod) {
  struct Case {
    const char* name;
    int status;
    Method method;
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
    if (auto at = location.find("{base}"); at != std::string::npos)
      location.replace(at, 6, server->base_url());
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
    EXPECT_EQ(log[0].header("Authorization"), server->authorization());
    EXPECT_FALSE(log[1].header("Authorization")) << "credentials followed the redirect";
    EXPECT_EQ(log[1].method, c.follow_method);
    EXPECT_EQ(log[1].body, c.keeps_body ? *body : "");
  }
}

TEST_F(Redirects, ARedirectToAProtectedRouteIsAnsweredUnauthorized) {
  server->script("GET", "/api/old", Script::redirect(302, "/api/strats/list"));
  auto r = fetch_reply_body(target, Method::Get, "/api/old");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "HTTP 401: unauthorized");
}

TEST_F(Redirects, TenAreFollowedTheEleventhFails) {
  for (int i = 0; i < 10; ++i)
    server->script("GET", "/r" + std::to_string(i), Script::redirect(302, "/r" + std::to_string(i + 1)));
  server->script("GET", "/r10", Script::reply(200, "\"ten\""));  // reached after ten redirects
  auto ten = fetch_reply_body(target, Method::Get, "/r0");
  ASSERT_TRUE(ten) << ten.error();

  server->clear_scripts();
  server->script("GET", "/loop", Script::redirect(302, "/loop"));
  auto r = fetch_reply_body(target, Method::Get, "/loop");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "request failed: too many redirects (more than 10)");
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

}  // namespace
}  // namespace quarndesk::api::testing
