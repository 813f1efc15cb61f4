// The bound on request URLs below the endpoint operations: how a path with values is built and
// refused, and that every way out to the network (the request operations, a plain send, the
// sign-in) refuses a URL over the bound before any connection.

#include <gtest/gtest.h>

#include "api/accounts.h"
#include "api/http_path.h"
#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

const std::string kTooLong = "URL longer than 8000 bytes, not sent";

TEST(RequestPath, ValuesAreEncodedAndAPathOverTheBoundHoldsNothing) {
  const std::string nine_mb_cjk = [] {
    std::string s;
    while (s.size() < (size_t{9} << 20)) s += "\xE6\xBC\xA2";
    return s;
  }();
  struct Case {
    const char* name;
    RequestPath path;
    std::string expected;  // "" when refused
  };
  const Case cases[] = {
      {"fixed", RequestPath("/api/strats/list"), "/api/strats/list"},
      {"value and number", RequestPath("/api/x?s=").value("a b/é").text("&page=").number(-3),
       "/api/x?s=a%20b%2F%C3%A9&page=-3"},
      {"empty value", RequestPath("/api/x?s=").value(""), "/api/x?s="},
      {"exactly the bound", RequestPath("/").value(std::string(kMaxUrlBytes - 1, 'v')), "/" + std::string(7999, 'v')},
      {"a value one byte over", RequestPath("/").value(std::string(kMaxUrlBytes, 'v')), ""},
      {"an encoded byte across the bound", RequestPath("/").value(std::string(7997, 'v') + "/"), ""},
      {"a fixed text over", RequestPath(std::string(kMaxUrlBytes + 1, '/')), ""},
      {"refused stays refused", RequestPath("/").value(nine_mb_cjk).text("&a=").value("b"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path.refused(), c.expected.empty());
    EXPECT_EQ(c.path.str(), c.expected);
    if (c.path.refused()) {
      EXPECT_LT(c.path.str().capacity(), 64u) << "a refused path keeps no memory";
      EXPECT_EQ(c.path.url("").error(), kTooLong);
    } else {
      EXPECT_EQ(c.path.url("").value(), c.expected);
    }
  }
  // The base URL counts: a path that fits alone does not after a base that fills the bound.
  EXPECT_EQ(RequestPath("/x").url(std::string(kMaxUrlBytes - 2, 'h')).value().size(), kMaxUrlBytes);
  EXPECT_EQ(RequestPath("/x").url(std::string(kMaxUrlBytes - 1, 'h')).error(), kTooLong);
}

class UrlBound : public ServerTest {};

TEST_F(UrlBound, EveryWayOutRefusesALongUrlBeforeConnecting) {
  server->script("", "/api/x", Script::reply(200, "\"ok\""));
  const std::string over = "/api/x?v=" + std::string(kMaxUrlBytes, 'v');
  EXPECT_EQ(fetch_reply_body(target, Method::Get, over).error(), "request failed: " + kTooLong);
  EXPECT_EQ(post_action(target, over).error(), "request failed: " + kTooLong);
  EXPECT_EQ(delete_action(target, over).error(), "request failed: " + kTooLong);

  Request req;
  req.url = target.base_url + over;
  EXPECT_EQ(send(make_agent(true, target.tweaks), req).error(), kTooLong);

  const std::string long_server = target.base_url + "/" + std::string(kMaxUrlBytes, 's');
  EXPECT_EQ(accounts::sign_in(long_server, "demo", "demo", target.tweaks).error(), "connection failed: " + kTooLong);
  EXPECT_EQ(server->connections(), 0u);

  // At the bound the same request goes out.
  const std::string at = "/api/x?v=" + std::string(kMaxUrlBytes - target.base_url.size() - 9, 'v');
  EXPECT_EQ(post_action(target, at).value_or("refused"), "ok");
  EXPECT_EQ(server->connections(), 1u);
}

}  // namespace
}  // namespace quarndesk::api::testing
