// Agent profiles and proxy selection from the environment.

#include <gtest/gtest.h>

#include <map>

#include "api/http.h"
#include "api/http_request.h"

namespace quarndesk::api {
namespace {

TEST(Agent, ProfilesCarryTheOrdinaryAndStreamingLimits) {
  AgentTweaks direct;
  // The proxy settings are named here, though empty, so the agents take them from the tweaks, as
  // the next test shows with "p:1".
  direct.proxy = ProxySettings{};
  Agent ordinary = make_agent(false, direct);
  EXPECT_EQ(ordinary.limits.whole_call, Millis{120'000});
  EXPECT_EQ(ordinary.limits.connect, Millis{10'000});
  EXPECT_EQ(ordinary.limits.request_head, Millis{10'000});
  EXPECT_EQ(ordinary.limits.response_head, Millis{60'000});
  EXPECT_EQ(ordinary.limits.body, Millis{0});
  EXPECT_EQ(ordinary.max_redirects, 10);

  // The profiles differ in two limits only. Ordinary calls bound the whole call at 120 seconds and
  // have zero for the body, while streaming has zero for the whole call and 1,800,000 ms, or 30
  // minutes, for the body.
  Agent streaming = make_agent(true, direct);
  EXPECT_EQ(streaming.limits.whole_call, Millis{0});
  EXPECT_EQ(streaming.limits.connect, Millis{10'000});
  EXPECT_EQ(streaming.limits.request_head, Millis{10'000});
  EXPECT_EQ(streaming.limits.response_head, Millis{60'000});
  EXPECT_EQ(streaming.limits.body, Millis{1'800'000});
}

TEST(Agent, TweaksReplaceOnlyWhatTheyName) {
  AgentTweaks t;
  // The values are given by position and all differ, so reading 8 back as response_head also
  // proves that it is the fourth member.
  t.ordinary = TimeLimits{Millis{5}, Millis{6}, Millis{7}, Millis{8}, Millis{9}};
  t.proxy = ProxySettings{"p:1", "", ""};
  EXPECT_EQ(make_agent(false, t).limits.response_head, Millis{8});
  EXPECT_EQ(make_agent(true, t).limits.body, Millis{1'800'000});  // streaming profile untouched
  EXPECT_EQ(make_agent(true, t).proxy.http, "p:1");
}

struct ProxyCase {
  const char* name;
  std::map<std::string, std::string> env;
  ProxySettings expected;
};

// Expected settings are in the order http, https, no-proxy. A variable for the scheme beats the
// one for all schemes, which fills only what is still empty: ALL_PROXY a:4 with HTTPS_PROXY s:2
// gives a:4 and s:2. An empty http_proxy does not hide HTTP_PROXY. The no-proxy list is passed on
// as written.
const ProxyCase kProxyCases[] = {
    {"nothing_set", {}, {"", "", ""}},
    {"upper_case_http_proxy_is_honoured", {{"HTTP_PROXY", "up:1"}}, {"up:1", "", ""}},
    {"lower_case_http_proxy", {{"http_proxy", "low:1"}}, {"low:1", "", ""}},
    {"lower_case_wins_over_upper", {{"http_proxy", "low:1"}, {"HTTP_PROXY", "up:1"}}, {"low:1", "", ""}},
    {"https_proxy_upper", {{"HTTPS_PROXY", "s:2"}}, {"", "s:2", ""}},
    {"https_proxy_lower", {{"https_proxy", "s:3"}}, {"", "s:3", ""}},
    {"all_proxy_fills_both", {{"ALL_PROXY", "a:4"}}, {"a:4", "a:4", ""}},
    {"all_proxy_lower", {{"all_proxy", "a:5"}}, {"a:5", "a:5", ""}},
    {"scheme_variable_wins_over_all", {{"ALL_PROXY", "a:4"}, {"HTTPS_PROXY", "s:2"}}, {"a:4", "s:2", ""}},
    {"no_proxy_upper", {{"HTTP_PROXY", "up:1"}, {"NO_PROXY", "127.0.0.1,.corp"}}, {"up:1", "", "127.0.0.1,.corp"}},
    {"no_proxy_lower", {{"no_proxy", "*"}}, {"", "", "*"}},
    {"empty_value_counts_as_unset", {{"http_proxy", ""}, {"HTTP_PROXY", "up:1"}}, {"up:1", "", ""}},
};

TEST(Agent, ProxiesComeFromTheEnvironmentInEitherCase) {
  for (const auto& c : kProxyCases) {
    SCOPED_TRACE(c.name);
    // Stands in for the process environment, so the cases neither depend on nor change the real
    // one. Null means unset, and the returned pointers stay valid because the case's map outlives
    // the call.
    auto get = [&](const char* n) -> const char* {
      auto it = c.env.find(n);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(proxy_from_env(get), c.expected);
  }
}

struct QuoteCase {
  const char* body;
  const char* text;
};

// The whole run of quotes at an end goes, not just one pair, so three in front of started and two
// behind it all disappear.
TEST(ReplyText, StripsOnlyDoubleQuotesAtBothEnds) {
  const QuoteCase cases[] = {
      {"\"ok\"", "ok"},
      {" \"ok\"", " \"ok"},          // each end on its own: the blank shields only the first quote
      {" \"ok\" ", " \"ok\" "},
      {"\"\"\"started\"\"", "started"},
      {"\"a\\\"b\"", "a\\\"b"},       // escapes are not undone
      {"\"\"\"", ""},                 // quotes only
      {"", ""},
      {"plain words", "plain words"},
      {"\" spaced \"", " spaced "},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_quotes(c.body), c.text) << c.body;
}

}  // namespace
}  // namespace quarndesk::api
