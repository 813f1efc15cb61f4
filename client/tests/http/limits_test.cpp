// Time limits by phase, with the limits shortened to milliseconds. Which text a timeout gives
// depends on whether the response head had arrived.

#include <gtest/gtest.h>

#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

// The head at once, then the body a byte at a time.
Script slow_body(std::string_view body, Millis gap) {
  // Script::head leaves the head open, and the "\r\n" sent next is the blank line that ends it.
  // The body takes about its size times `gap`: the 8 bytes of "steady" with its quotes at 5 ms
  // need some 40 ms.
  return Script::head(200, {{"Content-Length", std::to_string(body.size())}, {"Connection", "close"}})
      .send("\r\n")
      .drip(body, 1, gap);
}

// Replaces three limits and keeps the generous values for the rest, so only the phase under test
// can run out. A limit of zero is switched off.
TimeLimits with(Millis whole_call, Millis response_head, Millis body) {
  TimeLimits t = test_limits();
  t.whole_call = whole_call;
  t.response_head = response_head;
  t.body = body;
  return t;
}

class Limits : public ServerTest {};

TEST_F(Limits, ASilentServerFailsAtTheResponseHeadLimit) {
  // The head limit is far below the whole-call limit, so it is the one that must fire and be
  // named.
  target.tweaks.ordinary = with(Millis{60000}, Millis{150}, Millis{0});
  server->script("GET", "/silent", Script::silence());
  auto r = fetch_reply_body(target, Method::Get, "/silent");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "request failed: timed out after 150 ms waiting for the response head");
}

TEST_F(Limits, ASlowBodyFailsAtTheWholeCallLimitAsAReadFailure) {
  // The head arrives at once, so the failure counts as one of reading. The bytes received within
  // 1500 ms are not returned.
  target.tweaks.ordinary = with(Millis{1500}, Millis{60000}, Millis{0});
  server->script("GET", "/drip", slow_body(std::string(1000, 'x'), Millis{50}));  // 50 s in all
  auto r = fetch_reply_body(target, Method::Get, "/drip");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "failed to read response: timed out after 1500 ms (whole call)");
}

TEST_F(Limits, TheWholeCallLimitAlsoCoversAHeadThatNeverComes) {
  // The two limits are now the other way round, 120 ms against 60 s. No head arrived, so the text
  // begins with "request failed".
  target.tweaks.ordinary = with(Millis{120}, Millis{60000}, Millis{0});
  server->script("GET", "/silent", Script::silence());
  auto r = fetch_reply_body(target, Method::Get, "/silent");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "request failed: timed out after 120 ms (whole call)");
}

TEST_F(Limits, ASlowButSteadyBodyWithinTheLimitsIsRead) {
  server->script("GET", "/drip", slow_body("\"steady\"", Millis{5}));
  auto r = post_action(target, "/drip");  // wrong method: the script is GET only
  EXPECT_FALSE(r);
  auto g = fetch_reply_body(target, Method::Get, "/drip");
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(*g, "\"steady\"");
}

TEST_F(Limits, TheStreamingBodyLimitEndsAPieceByPieceRead) {
  AgentTweaks tw = target.tweaks;
  // The whole-call limit is off, which leaves the body limit alone to end the stream.
  tw.streaming = with(Millis{0}, Millis{60000}, Millis{250});
  // Sends one event and then keeps the connection open in silence, so the second read can end only
  // through the limit.
  server->script("POST", "/stream",
                 Script::head(200, {{"Content-Type", "text/event-stream"}, {"Connection", "close"}})
                     .send("\r\ndata: 1\n\n")
                     .hang());
  Request req;
  req.method = Method::Post;
  req.url = server->base_url() + "/stream";
  req.body = "{}";
  req.content_type = "application/json; charset=utf-8";
  req.headers = {{"Accept", "text/event-stream"}};
  auto sent = send(make_agent(true, tw), req);
  ASSERT_TRUE(sent) << sent.error();
  char buf[64];
  auto first = sent->read(buf, sizeof buf);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(std::string(buf, *first), "data: 1\n\n");
  auto second = sent->read(buf, sizeof buf);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "timed out after 250 ms reading the body");
  EXPECT_EQ(server->requests().at(0).header("Accept"), "text/event-stream");
}

TEST_F(Limits, PieceByPieceReadingKeepsEveryByteInOrder) {
  // Larger than the read-ahead, so the transfer pauses and resumes while we read.
  std::string body;
  // Every event carries its own number, so a lost, doubled or swapped piece changes the text.
  for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) body += "data: {\"n\":" + std::to_string(i) + "}\n\n";
  // There is no Content-Length, so closing the connection marks the end of the body.
  server->script("GET", "/many", Script::head(200, {{"Connection", "close"}}).send("\r\n" + body));
  Request req;
  req.url = server->base_url() + "/many";
  auto sent = send(make_agent(true, target.tweaks), req);
  ASSERT_TRUE(sent) << sent.error();
  std::string got;
  char buf[8192];
  for (;;) {
    auto n = sent->read(buf, sizeof buf);
    ASSERT_TRUE(n) << n.error();
    if (*n == 0) break;
    got.append(buf, *n);
  }
  EXPECT_EQ(got.size(), body.size());
  // EXPECT_TRUE keeps a failure from printing two texts of 3 MB each.
  EXPECT_TRUE(got == body);
}

}  // namespace
}  // namespace quarndesk::api::testing
