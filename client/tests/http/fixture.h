#pragma once
// A fake platform server on loopback for each test, and a Target pointing at it with short
// time limits, so failures that take a minute in the program take milliseconds here.

#include <gtest/gtest.h>

#include <memory>

#include "api/http_request.h"
#include "fake_server/server.h"

namespace quarndesk::api::testing {

inline TimeLimits short_limits() {
  return {Millis{10000}, Millis{5000}, Millis{5000}, Millis{5000}, Millis{0}};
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
    target.tweaks.ordinary = short_limits();
    target.tweaks.proxy = ProxySettings{};  // direct, whatever the test machine's environment says
  }

  std::unique_ptr<fake_server::Server> server;
  Target target;
};

// A text with `n` bytes of ASCII.
inline std::string filler(size_t n) { return std::string(n, 'x'); }

}  // namespace quarndesk::api::testing
