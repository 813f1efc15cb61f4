#pragma once
// A fake platform server on loopback for each test, and a Target pointing at it.

#include <gtest/gtest.h>

#include <memory>

#include "api/http_request.h"
#include "fake_server/server.h"

namespace quarndesk::api::testing {

// Generous on purpose: a loaded test machine must not trip them. Tests of a time limit set
// their own short limit for the phase they test.
inline TimeLimits test_limits() {
  return {Millis{60000}, Millis{30000}, Millis{30000}, Millis{30000}, Millis{0}};
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(fake_server::Options options) {
    auto s = fake_server::Server::start(std::move(options));
    ASSERT_TRUE(s) << s.error();
    server = std::move(*s);
    target.base_url = server->base_url();
    target.authorization = server->authorization();
    target.tweaks.ordinary = test_limits();
    target.tweaks.proxy = ProxySettings{};  // direct, whatever the test machine's environment says
  }

  std::unique_ptr<fake_server::Server> server;
  Target target;
};

// A text with `n` bytes of ASCII.
inline std::string filler(size_t n) { return std::string(n, 'x'); }

}  // namespace quarndesk::api::testing
