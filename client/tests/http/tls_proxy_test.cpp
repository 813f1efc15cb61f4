// Certificates are verified, and proxies are taken from the settings or the environment.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

class Tls : public ServerTest {
 protected:
  void SetUp() override {
    auto cert = fake_server::make_self_signed();
    ASSERT_TRUE(cert) << cert.error();
    pem = cert->cert_pem;
    fake_server::Options o;
    o.tls = *cert;
    start(o);
  }
  std::string pem;
};

TEST_F(Tls, ASelfSignedCertificateIsRejected) {
  ASSERT_EQ(target.base_url.rfind("https://", 0), 0u);
  auto r = fetch_reply_body(target, Method::Get, "/healthcheck");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("request failed: ", 0), 0u) << r.error();
  EXPECT_NE(r.error().find("certificate"), std::string::npos) << r.error();
  EXPECT_TRUE(server->requests().empty()) << "nothing may be sent over an unverified connection";
}

TEST_F(Tls, TheSameServerIsReachedWhenItsCertificateIsTrusted) {
  // Proves the rejection above comes from verification, not from a broken TLS listener.
  auto path = std::filesystem::temp_directory_path() / ("quarn-ca-" + std::to_string(server->port()) + ".pem");
  std::ofstream(path) << pem;
  target.tweaks.ca_file = path.string();
  auto r = fetch_reply_body(target, Method::Get, "/api/strats/list");
  std::filesystem::remove(path);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->front(), '[');
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_TRUE(server->requests()[0].tls);
}

class Proxy : public ServerTest {};

TEST_F(Proxy, AnHttpProxyReceivesTheAbsoluteUrl) {
  target.tweaks.proxy = ProxySettings{"http://127.0.0.1:" + std::to_string(server->port()), "", ""};
  target.base_url = "http://platform.quarn.test:8090";  // never resolved: the proxy is asked
  auto r = fetch_reply_body(target, Method::Get, "/api/strats/list");
  ASSERT_TRUE(r) << r.error();
  auto log = server->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "http://platform.quarn.test:8090/api/strats/list");
  EXPECT_EQ(log[0].header("Authorization"), server->authorization());
}

TEST_F(Proxy, NoProxyHostsGoDirect) {
  // The proxy named here does not exist; the request only succeeds if it bypasses it.
  target.tweaks.proxy = ProxySettings{"http://127.0.0.1:1", "http://127.0.0.1:1", "127.0.0.1"};
  auto r = fetch_reply_body(target, Method::Get, "/api/strats/list");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(server->requests().at(0).target, "/api/strats/list");
}

TEST_F(Proxy, UpperCaseHttpProxyFromTheEnvironmentIsHonoured) {
  ::unsetenv("http_proxy");
  ::unsetenv("all_proxy");
  ::unsetenv("ALL_PROXY");
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  ::setenv("HTTP_PROXY", ("127.0.0.1:" + std::to_string(server->port())).c_str(), 1);
  target.tweaks.proxy.reset();  // read the environment, as the program does
  target.base_url = "http://env.quarn.test";
  auto r = fetch_reply_body(target, Method::Get, "/api/strats/list");
  ::unsetenv("HTTP_PROXY");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(server->requests().at(0).target, "http://env.quarn.test/api/strats/list");
}

}  // namespace
}  // namespace quarndesk::api::testing
