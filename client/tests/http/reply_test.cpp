// The reply road of one request against the fake server: status check, body reading limits,
// UTF-8, the action reply text, and which of the error texts wins.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fixture.h"
#include "support/allocations.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

struct ReplyCase {
  const char* name;
  Script script;
  bool ok;
  std::string expected;  // the reply text, or the whole error, or its start when `prefix`
  bool prefix = false;
};

std::vector<ReplyCase> reply_cases() {
  return {
      {"action_text_loses_its_quotes", Script::reply(200, "\"ok\""), true, "ok"},
      {"blanks_around_keep_both_quotes", Script::reply(200, " \"ok\" "), true, " \"ok\" "},
      {"no_content_gives_empty_text", Script::reply(204, ""), true, ""},
      {"any_2xx_counts", Script::reply(202, "\"queued\""), true, "queued"},
      {"not_found_with_newline_is_trimmed", Script::reply(404, "no such strategy\n", "text/plain"), false,
       "HTTP 404: no such strategy"},
      {"server_error_with_empty_body", Script::reply(500, "", "text/plain"), false, "HTTP 500: "},
      {"unicode_white_space_trimmed", Script::reply(503, "\xe3\x80\x80 busy \xc2\xa0\t", "text/plain"), false,
       "HTTP 503: busy"},
      {"unauthorized_is_just_a_status", Script::reply(401, "unauthorized"), false, "HTTP 401: unauthorized"},
      {"redirect_without_location_is_a_status", Script::head(302, {{"Content-Length", "5"}}).send("\r\nmoved"),
       false, "HTTP 302: moved"},
      {"invalid_utf8_body", Script::reply(200, "\"ok\xff\""), false, "failed to read response: ", true},
      // An error reply names its status whatever its body: the text before the first bad byte.
      {"invalid_utf8_error_body_keeps_its_status", Script::reply(500, "bad \xc3", "text/plain"), false,
       "HTTP 500: [not valid UTF-8 from byte 4 of 5] bad"},
      {"invalid_utf8_not_found_without_text", Script::reply(404, "\xff", "text/plain"), false,
       "HTTP 404: [not valid UTF-8 from byte 0 of 1]"},
      {"invalid_utf8_bad_request", Script::reply(400, "missing \"strategy\"\n\xfe", "text/plain"), false,
       "HTTP 400: [not valid UTF-8 from byte 19 of 20] missing \"strategy\""},
      {"body_broken_off",
       Script::head(200, {{"Content-Length", "100"}, {"Connection", "close"}}).send("\r\nonly a part"), false,
       "failed to read response: ", true},
      {"closed_without_reply", Script().send(""), false, "request failed: ", true},
      {"garbage_instead_of_http", Script().send("hello there\r\n\r\n"), false, "request failed: ", true},
  };
}

class Replies : public ServerTest {};

TEST_F(Replies, ActionRepliesFollowTheFirstFailureRule) {
  for (auto& c : reply_cases()) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("POST", "/api/act", c.script);
    auto r = post_action(target, "/api/act");
    ASSERT_EQ(r.ok(), c.ok) << (r ? *r : std::string(r.error()));
    const std::string got = r ? *r : std::string(r.error());
    if (c.prefix)
      EXPECT_EQ(got.rfind(c.expected, 0), 0u) << got;
    else
      EXPECT_EQ(got, c.expected);
  }
}

TEST_F(Replies, BodyCapIsTenMebibytesWhateverTheStatus) {
  struct Case {
    const char* name;
    int status;
    size_t size;
    bool ok;
  };
  const Case cases[] = {
      {"exactly_the_cap", 200, kMaxReplyBytes, true},
      {"one_byte_over", 200, kMaxReplyBytes + 1, false},
      {"over_with_error_status", 500, kMaxReplyBytes + 4096, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("GET", "/big", Script::reply(c.status, filler(c.size), "text/plain"));
    auto r = fetch_reply_body(target, Method::Get, "/big");
    ASSERT_EQ(r.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(r->size(), c.size);
    } else {
      EXPECT_EQ(r.error(), "failed to read response: response body is larger than 10485760 bytes");
    }
  }
}

// A body of megabytes is received into one block of the size its head announces and handed on
// as it is: what the read holds is the body once, and the server's copy of its script (the fake
// server runs in this process). A body grown by doubling holds its old block and a new one of
// twice its size at once, and one copied on the way out twice its size: either is well over.
// A body without a length (the connection's end ends it) is read whole as well.
TEST_F(Replies, ALongBodyIsHeldOnceWhileItIsRead) {
  const std::string body = filler(9'000'000);
  struct Case {
    const char* name;
    Script script;
  };
  Case cases[] = {
      {"with_its_length", Script::reply(200, body, "text/plain")},
      {"without_a_length", Script::head(200, {{"Connection", "close"}}).send("\r\n" + body)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("GET", "/api/long", std::move(c.script));
    std::optional<Reply<std::string>> r;
    ::quarndesk::testing::allocations::Span span;
    span.allocated([&] { r.emplace(fetch_reply_body(target, Method::Get, "/api/long")); });
    ASSERT_TRUE(*r) << r->error();
    EXPECT_TRUE(**r == body);
    if (std::string_view(c.name) == "with_its_length" && ::quarndesk::testing::allocations::kCounts) {
      EXPECT_LT(span.peak(), static_cast<std::int64_t>(body.size()) * 11 / 5) << span.peak();
    }
  }
}

TEST(CutText, KeepsAtMostTheLimitAndMarksACut) {
  const std::string e_acute = "\xc3\xa9";
  struct Case {
    const char* name;
    std::string text;
    size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"short_text_unchanged", "no such strategy", 16, "no such strategy"},
      {"exactly_the_limit_unchanged", filler(16), 16, filler(16)},
      {"one_byte_over_is_cut_and_marked", filler(17), 16, filler(16) + "\u2026 [cut from 17 bytes]"},
      {"never_inside_a_character", filler(15) + e_acute + "x", 16, filler(15) + "\u2026 [cut from 18 bytes]"},
      {"white_space_at_the_cut_goes", "abc   def", 5, "abc\u2026 [cut from 9 bytes]"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_text(c.text, c.max), c.expected) << c.name;
}

// An error body or a reader's description of a body is shown whole on the page: a server that
// sends megabytes gets its first 16 KiB shown, marked as cut.
TEST_F(Replies, ErrorTextsKeepTheStartOfALongBody) {
  const std::string body = "oops " + filler(kMaxReplyBytes - 100);
  const std::string cut = "\u2026 [cut from " + std::to_string(body.size()) + " bytes]";
  server->script("GET", "/api/err", Script::reply(500, body, "text/plain"));
  auto r = fetch_reply_body(target, Method::Get, "/api/err");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "HTTP 500: " + body.substr(0, kMaxErrorTextBytes) + cut);

  // Text before a bad byte is cut the same way, its mark naming the whole body.
  const std::string bad = body.substr(0, 20'005) + "\xff" + filler(100);
  server->script("GET", "/api/bad", Script::reply(502, bad, "text/plain"));
  auto b = fetch_reply_body(target, Method::Get, "/api/bad");
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "HTTP 502: [not valid UTF-8 from byte 20005 of 20106] " + body.substr(0, kMaxErrorTextBytes) +
                           "\u2026 [cut from 20106 bytes]");

  const std::string quoted = std::string(kMaxErrorTextBytes * 4, 'q');
  EXPECT_EQ(unexpected_shape(quoted), "unexpected response shape: " + quoted.substr(0, kMaxErrorTextBytes) +
                                          "\u2026 [cut from " + std::to_string(quoted.size()) + " bytes]");
  EXPECT_EQ(unexpected_shape("invalid type: map"), "unexpected response shape: invalid type: map");
}

// A huge head is a read failure of its own, not curl's "Out of memory", and costs no more than
// the cap; one within the cap is read as usual.
TEST_F(Replies, TheResponseHeadIsCapped) {
  auto head_with = [](std::vector<std::pair<std::string, std::string>> extra) {
    extra.emplace_back("Content-Length", "4");
    return Script::head(200, std::move(extra)).send("\r\n\"ok\"");
  };
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 3000; ++i) many.emplace_back("X-Filler-" + std::to_string(i), std::string(90, 'v'));
  const std::string too_large = "response head is larger than 65536 bytes";
  struct Case { const char* name; Script script; std::string expected; };
  const Case cases[] = {
      {"one header line of 300 KB", head_with({{"X-Big", std::string(300 * 1024, 'v')}}),
       "failed to read response: " + too_large},
      {"3000 header lines, 300 KB in all", head_with(many), "failed to read response: " + too_large},
      {"a status line of 300 KB", Script().send("HTTP/1.1 200 " + std::string(300 * 1024, 'K') + "\r\n\r\n"),
       "request failed: " + too_large},
      {"a head just within the cap", head_with({{"X-Big", std::string(60 * 1024, 'v')}}), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script("POST", "/api/act", c.script);
    auto r = post_action(target, "/api/act");
    EXPECT_EQ(r ? *r : std::string(r.error()), c.expected);
  }
}

TEST_F(Replies, RequestsCarryAuthorizationAndTheRightBodies) {
  server->script("", "/api/x", Script::reply(200, "\"done\""));
  ASSERT_TRUE(post_action(target, "/api/x?id=a%20b"));
  ASSERT_TRUE(delete_action(target, "/api/x?strategy=s"));
  ASSERT_TRUE(fetch_reply_body(target, Method::Put, "/api/x", std::string("{\n  \"a\": 1\n}")));
  ASSERT_TRUE(fetch_reply_body(target, Method::Get, "/api/x"));

  auto log = server->requests();
  ASSERT_EQ(log.size(), 4u);
  for (const auto& req : log) EXPECT_EQ(req.header("Authorization"), server->authorization()) << req.method;

  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, "/api/x?id=a%20b");
  EXPECT_EQ(log[0].header("Content-Length"), "0");
  EXPECT_FALSE(log[0].header("Content-Type")) << "an empty action body is not labelled as a form";

  EXPECT_EQ(log[1].method, "DELETE");
  EXPECT_EQ(log[1].body, "");
  EXPECT_FALSE(log[1].header("Content-Type"));

  EXPECT_EQ(log[2].method, "PUT");
  EXPECT_EQ(log[2].body, "{\n  \"a\": 1\n}");
  EXPECT_EQ(log[2].header("Content-Type"), "application/json; charset=utf-8");

  EXPECT_EQ(log[3].method, "GET");
  EXPECT_FALSE(log[3].header("Content-Type"));
}

TEST_F(Replies, UnusableAddressesFailBeforeAnyResponse) {
  const uint16_t port = server->port();
  server->stop();  // nothing listens there any more
  const std::string host = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* name;
    std::string base_url;
  };
  const Case cases[] = {
      {"connection_refused", "http://" + host},
      {"no_scheme", host},
      {"bare_host_and_path", "localhost"},
      {"unsupported_scheme", "ftp://" + host},
      {"empty", ""},
      {"blank_inside", "http://exa mple"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target t = target;
    t.base_url = c.base_url;
    auto r = fetch_reply_body(t, Method::Get, "/api/strats/list");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("request failed: ", 0), 0u) << r.error();
    EXPECT_GT(r.error().size(), std::string("request failed: ").size());
  }
}

TEST_F(Replies, ErrorTextsNeverShowCredentials) {
  const uint16_t port = server->port();
  server->stop();
  Target t = target;
  t.authorization = "Basic c2VjcmV0Omh1bnRlcjI=";
  const std::string urls[] = {
      "http://alice:hunter2@127.0.0.1:" + std::to_string(port),
      "http://alice:hunter2@[::1",
      "ftp://alice:hunter2@127.0.0.1",
  };
  for (const auto& url : urls) {
    t.base_url = url;
    auto r = post_action(t, "/api/strats/start?strategy=x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().find("hunter2"), std::string::npos) << r.error();
    EXPECT_EQ(r.error().find("c2VjcmV0"), std::string::npos) << r.error();
  }
}

TEST_F(Replies, HeaderValuesWithLineBreaksAreRefusedNotSent) {
  Target t = target;
  t.authorization = "Basic abc\r\nX-Injected: 1";
  auto r = post_action(t, "/api/strats/stopall");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("request failed: ", 0), 0u);
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace quarndesk::api::testing
