// Whole sweeps against the fake server on loopback: scripted streams byte for byte, failures,
// the end without "done", cancelling, and what the request looks like.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/stream.h"
#include "api/workers.h"
#include "fake_server/server.h"
#include "fake_server/streams.h"
#include "endpoints/fixture.h"
#include "json/decode.h"

namespace quarndesk::api {
namespace {

using fake_server::Script;
namespace streams = fake_server::streams;
using Clock = std::chrono::steady_clock;

// Generous: they only keep a broken test from hanging. Tests of the body limit set their own.
TimeLimits stream_test_limits() { return {Millis{0}, Millis{30000}, Millis{30000}, Millis{30000}, Millis{60000}}; }

// Runs real workers against the fake server. A worker posts its messages to results, and drain
// does not wait for them, so a test starts the sweep, waits with wait_idle and only then drains.
// The generation 7 given to each sweep is the one drain expects back in every frame.
class Sweep : public testing::WorkerTest {
 protected:
  // The base class sets up first, so the limits written here are the ones that stay in ctx.
  void SetUp() override {
    WorkerTest::SetUp();
    ctx.tweaks.streaming = stream_test_limits();
    ctx.tweaks.ordinary = stream_test_limits();
  }
  // The server stops before the base class cleans up, since a script may still be in a pause as
  // long as the 60 seconds in CancelWhileTheServerIsSilent.
  void TearDown() override {
    if (server) server->stop();  // wakes hanging scripts
    WorkerTest::TearDown();
  }

  // Polls the count of running workers every millisecond. Running out of time is returned as false
  // and not reported here, so the caller decides whether the test goes on.
  static bool wait_idle() {
    auto until = Clock::now() + std::chrono::seconds(60);
    while (testing::running_workers() > 0) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // One line per message: "R bt-1 1/2" for a run, "D 2/2" for done, "F {error}" for a failure.
  std::vector<std::string> drain(uint64_t generation = 7) {
    std::vector<std::string> out;
    while (auto m = results->try_receive()) {
      auto* f = std::get_if<ApiMsg::BacktestFrame>(&m->v);
      // A message of another kind becomes a line of its own, so it breaks the comparison in the
      // test and is not dropped unseen.
      if (!f) {
        out.push_back("not a frame");
        continue;
      }
      EXPECT_EQ(f->generation, generation);
      out.push_back(describe(f->event));
    }
    return out;
  }

  // Only an error without a strategy name counts as a failure of the stream, which is the shape
  // failure_event makes. A run that ended with status "error" but has a name is still an "R" line,
  // and a missing execution id shows as "-".
  static std::string describe(const BacktestEvent& e) {
    if (auto* d = std::get_if<BacktestEvent::Done>(&e.v))
      return "D " + std::to_string(d->completed) + "/" + std::to_string(d->total);
    const auto& r = std::get<BacktestEvent::Result>(e.v);
    if (r.status == "error" && r.strategy_name.empty()) return "F " + r.error.value_or("(none)");
    return "R " + r.execution_id.value_or("-") + " " + std::to_string(r.completed) + "/" + std::to_string(r.total);
  }

  // Starts a sweep of one configuration against `script` and waits for its worker to end.
  std::vector<std::string> sweep(Script script, CancelFlag flag = make_cancel_flag()) {
    // The script has to be in place before the worker starts, as the request may arrive at once.
    server->script("POST", std::string(kStreamPath), std::move(script));
    run_backtest_stream(ctx, "2024-01-01", std::nullopt, {{"momentum", 100000.0, std::nullopt, {}}}, flag, 7);
    // This is an EXPECT because the function returns a value, and the fatal ASSERT macros work
    // only in functions that return void.
    EXPECT_TRUE(wait_idle());
    return drain();
  }
};

using Lines = std::vector<std::string>;

TEST_F(Sweep, ScriptedStreams) {
  // An expected line ending in "..." only fixes the start of the line.
  struct Case { const char* name; Script script; Lines expected; };
  // For the cut at 16384 bytes, "refused:" takes 8 and the x's 16384 - 9 = 16375, which makes
  // 16383. The next character would cross the cut and is left out whole. A reply body that is not
  // UTF-8 gives an empty message after the status, and orders frames give no line at all.
  const Case cases[] = {
      {"plain events", streams::events({streams::result_frame(1, 2), streams::orders_frame(1),
                                        streams::result_frame(2, 2), streams::done_frame(2, 2)}),
       {"R bt-1 1/2", "R bt-2 2/2", "D 2/2"}},
      {"CR LF line ends", streams::crlf(), {"R bt-1 1/2", "R bt-2 2/2", "D 2/2"}},
      {"a chunked keep-alive body in a real server's varied shapes",
       streams::varied({streams::result_frame(1, 4), streams::result_frame(2, 4), streams::result_frame(3, 4),
                        streams::result_frame(4, 4)},
                       streams::done_frame(4, 4), Millis{1}),
       {"R bt-1 1/4", "R bt-2 2/4", "R bt-3 3/4", "R bt-4 4/4", "D 4/4"}},
      {"data lines split across pieces", streams::split_lines(Millis{2}), {"D 1/1"}},
      {"comments, orders frames and undecodable frames", streams::noisy(), {"R bt-1 1/2", "D 2/2"}},
      {"the body ends without done", streams::without_done(), {"R bt-1 1/3", "R bt-2 2/3", "F stream ended before done"}},
      {"a 2xx reply with an empty body", streams::events({}), {"F stream ended before done"}},
      {"done, then the body ends without a blank line",
       streams::head().send("data: " + streams::done_frame(0, 0)), {"D 0/0"}},
      {"a line that is not UTF-8", streams::invalid_utf8(),
       {"R bt-1 1/2", "F stream read failed: stream did not contain valid UTF-8"}},
      {"500 with a long padded body", streams::error_status(500, 20000), {"F HTTP 500: overloaded"}},
      {"401", Script::reply(401, "\n unauthorized \n", "text/plain"), {"F HTTP 401: unauthorized"}},
      {"a character across the 16 KiB cut", streams::error_status_split_char(503, 16384),
       {"F HTTP 503: refused:" + std::string(16384 - 9, 'x')}},
      {"a body that is not UTF-8", Script::reply(500, "bad \xFF byte", "text/plain"), {"F HTTP 500: "}},
      {"a connection closed inside the head", Script().send("HTTP/1.1 200 OK\r\n"), {"F request failed: ..."}},
      {"a connection closed inside an event", streams::head().send("data: {\"event_type\":\"do"),
       {"F stream ended before done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing scripted for one case may answer the request of the next.
    server->clear_scripts();
    Lines got = sweep(c.script);
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), c.expected.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) {
      const std::string& want = c.expected[i];
      // "F request failed: ..." is cut to "F request failed: ", and rfind from position 0 finds
      // that text only at the very start. The words after it may differ.
      if (want.size() > 3 && want.ends_with("..."))
        EXPECT_EQ(got[i].rfind(want.substr(0, want.size() - 3), 0), 0u) << got[i];
      else
        EXPECT_EQ(got[i], want);
    }
  }
}

TEST_F(Sweep, TheRequest) {
  const json::RawValue base = json::RawValue::from_text(R"({"lookback":5})").value();
  run_backtest_stream(ctx, "", std::string("nse"),
                      {{"alpha", 50000.0, base, {}}, {"alpha", 50000.0, std::nullopt, {{"lookback", {1, 2}}}}},
                      make_cancel_flag(), 7);
  ASSERT_TRUE(wait_idle());
  // The demo route runs every configuration and ends with done.
  EXPECT_EQ(drain(), (Lines{"R bt-1 1/2", "R bt-2 2/2", "D 2/2"}));
  auto log = server->requests();
  // The entry is read below, so the test must end here if no request was logged.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, std::string(kStreamPath));
  EXPECT_EQ(log[0].header("Accept"), "text/event-stream");
  EXPECT_EQ(log[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(log[0].header("Authorization"), server->authorization());
  // The expected body comes from the same writer the worker uses, so this shows that its text
  // arrives unchanged. The text itself is pinned by the StreamBody tests.
  auto sent = stream_body({"", std::string("nse"),
                           {{"alpha", 50000.0, base, {}}, {"alpha", 50000.0, std::nullopt, {{"lookback", {1, 2}}}}}});
  EXPECT_EQ(log[0].body, *sent);
}

TEST_F(Sweep, RunRowsCarryWhatThePageShows) {
  server->script("POST", std::string(kStreamPath), streams::events({streams::result_frame(3, 4)}));
  // The list of configurations is empty because the script decides the reply, whatever the request
  // holds.
  run_backtest_stream(ctx, "d", std::nullopt, {}, make_cancel_flag(), 7);
  // Takes the first message off the queue, so the drain at the end sees only what followed it.
  ApiMsg msg = next();
  const auto& r = std::get<BacktestEvent::Result>(std::get<ApiMsg::BacktestFrame>(msg.v).event.v);
  EXPECT_EQ(r.execution_id, "bt-3");
  EXPECT_EQ(r.strategy_name, "momentum-nifty");
  EXPECT_EQ(r.config.to_value(), *json::parse(R"({"entry":{"lookback":30}})"));
  EXPECT_EQ(r.status, "completed");
  EXPECT_EQ(r.pnl, 300.5);
  EXPECT_EQ(r.orders_count, 3u);
  EXPECT_EQ(r.order_updates_count, 6u);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.completed, 3u);
  EXPECT_EQ(r.total, 4u);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(drain(), Lines{"F stream ended before done"});
}

TEST_F(Sweep, NoRequestWithoutAServer) {
  // The address is taken while the server runs and used after it has stopped, so the request goes
  // to a port where the server no longer listens.
  const std::string url = server->base_url();
  server->stop();
  ctx.base_url = url;
  Lines got = sweep(Script());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("F request failed: ", 0), 0u) << got[0];
}

// The body cannot be written, so the worker reports that error as its only frame and the server's
// log stays empty.
TEST_F(Sweep, ANonFiniteCapitalIsRefusedBeforeAnyRequest) {
  run_backtest_stream(ctx, "d", std::nullopt, {{"s", NAN, std::nullopt, {}}}, make_cancel_flag(), 7);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(drain(), Lines{"F capital must be a number"});
  EXPECT_TRUE(server->requests().empty());
}

// 10485760 is 10 * 1024 * 1024, and the script is asked for one byte more. The run sent before the
// long line is still delivered.
TEST_F(Sweep, LinesAboveTenMebibytesFailTheStream) {
  Lines got = sweep(streams::long_line(kMaxStreamBytes + 1));
  EXPECT_EQ(got, (Lines{"R bt-1 1/2", "F stream read failed: line longer than 10485760 bytes"}));
}

TEST_F(Sweep, EventsAboveTheirCapFailTheStream) {
  // Many short data lines of one event: each line is fine, the event is not.
  Script s = streams::head();
  s.send("data: " + streams::result_frame(1, 2) + "\n\n");
  // Each line adds 19 bytes of data to the event. Thirteen lines make 247 and still fit in 256,
  // the fourteenth makes 266 and breaks the cap, and no line comes near 1024.
  for (int i = 0; i < 40; ++i) s.send("data: [1,2,3,4,5,6,7,8,9]\n");
  server->script("POST", std::string(kStreamPath), s);
  StreamLimits limits;
  limits.caps = {1024, 256};
  // Called directly on the test's own thread, so the error comes back as the return value. No "F"
  // line is expected in the queue, and there is no worker to wait for.
  auto end = read_event_stream(ctx, {"d", std::nullopt, {}}, make_cancel_flag(), 7, limits);
  ASSERT_FALSE(end.ok());
  EXPECT_EQ(end.error(), "stream read failed: event longer than 256 bytes");
  EXPECT_EQ(drain(), Lines{"R bt-1 1/2"});
}

TEST_F(Sweep, TheBodyTimeLimitFailsTheStream) {
  // SetUp has already filled the streaming limits, so they can be changed in place. One second
  // keeps the test short while the script hangs.
  ctx.tweaks.streaming->body = Millis{1000};
  Lines got = sweep(streams::hang_after_first());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "R bt-1 1/5");
  EXPECT_EQ(got[1].rfind("F stream read failed: ", 0), 0u) << got[1];
}

TEST_F(Sweep, CancelWhileTheServerIsSilent) {
  // One result, a long silence, then more that must never be read: the stop at the end of the
  // test cuts the silence short.
  Script s = streams::head();
  s.send("data: " + streams::result_frame(1, 5) + "\n\n").pause(Millis{60000});
  s.send("data: " + streams::result_frame(2, 5) + "\n\ndata: " + streams::done_frame(2, 2) + "\n\n");
  server->script("POST", std::string(kStreamPath), s);
  CancelFlag flag = make_cancel_flag();
  run_backtest_stream(ctx, "d", std::nullopt, {}, flag, 7);
  // Having this message proves that the worker has read the first event, so the cancel below falls
  // into the silence.
  ApiMsg first = next();
  auto* frame = std::get_if<ApiMsg::BacktestFrame>(&first.v);
  ASSERT_TRUE(frame);
  EXPECT_EQ(describe(frame->event), "R bt-1 1/5");
  EXPECT_EQ(flag.use_count(), 2);  // the worker still holds its share
  request_cancel(flag);
  // The worker notices the flag while waiting, ends quietly and lets go of its share.
  ASSERT_TRUE(wait_idle());
  // A cancel is not a failure: no "F" line may follow.
  EXPECT_EQ(drain(), Lines{});
  EXPECT_EQ(flag.use_count(), 1);
}

// The flag stays set, so the same one serves both sweeps. Even a scripted 500 gives no line,
// because the worker never gets as far as asking.
TEST_F(Sweep, CancelledBeforeSendingSendsNothing) {
  CancelFlag flag = make_cancel_flag();
  request_cancel(flag);
  EXPECT_EQ(sweep(streams::events({streams::result_frame(1, 1), streams::done_frame(1, 1)}), flag), Lines{});
  EXPECT_EQ(sweep(streams::error_status(500, 100), flag), Lines{});
  EXPECT_TRUE(server->requests().empty());
}

// A listener whose queue is full: the kernel drops further connection attempts, so a connect
// to it stays pending (as to a host that does not answer) until our own limit.
struct SilentListener {
  // Stays -1 until a socket exists, and the destructor closes it only when it is 0 or more.
  int fd = -1;
  std::vector<int> fillers;
  // Remains 0 when any step of the set-up fails; the test checks this before it uses the address.
  uint16_t port = 0;

  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address was zeroed, so its port is 0 and the kernel picks a free one, which getsockname
    // then reads back. The order matters, and the first step that fails skips the rest.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 0) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port = ntohs(a.sin_port);
    // Fill the accept queue (never accepted) with non-blocking connects.
    for (int i = 0; i < 4; ++i) {
      // Non-blocking, because a connect that finds the queue full would otherwise hold up the
      // constructor itself. Its result is ignored, as a connect still in progress is expected.
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      // The sockets are kept open until the destructor, so that their places in the queue stay
      // taken.
      fillers.push_back(c);
    }
    // Gives the kernel time to finish the connects that still fit, so the queue is full before the
    // test makes its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~SilentListener() {
    for (int c : fillers) ::close(c);
    if (fd >= 0) ::close(fd);
  }
};

// The cancel acts within a fraction of a second in every phase before the first line, not
// only once the reply has begun (up to the 60 s head limit, or the 10 s connect limit).
TEST_F(Sweep, CancelActsWhileConnectingAndBeforeTheHead) {
  SilentListener silent;
  ASSERT_NE(silent.port, 0);
  struct Case { const char* name; std::string base_url; };
  const Case cases[] = {
      {"a connect that is never answered", "http://127.0.0.1:" + std::to_string(silent.port)},
      {"a server that reads the request and never answers", server->base_url()},
  };
  // Only the second case reaches this script, since the first one connects to the silent listener.
  server->script("POST", std::string(kStreamPath), Script::silence());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.base_url = c.base_url;
    CancelFlag flag = make_cancel_flag();
    run_backtest_stream(ctx, "d", std::nullopt, {}, flag, 7);
    // The pause lets the worker get into its wait. The check after it shows that the worker has
    // not ended by itself, so it is the cancel that ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(testing::running_workers(), 1) << "still waiting before the cancel";
    auto cancelled_at = Clock::now();
    request_cancel(flag);
    ASSERT_TRUE(wait_idle());
    // Two seconds leave room for a slow machine and are still far below both the connect limit and
    // the head limit.
    EXPECT_LT(Clock::now() - cancelled_at, std::chrono::seconds(2));
    EXPECT_EQ(drain(), Lines{});
  }
  // One request for two cases: the first never got a connection, and the second was read by the
  // server but not answered.
  EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(Sweep, AGoneReceiverEndsTheWorkerQuietly) {
  server->script("POST", std::string(kStreamPath),
                 streams::events({streams::result_frame(1, 2), streams::result_frame(2, 2), streams::done_frame(2, 2)}));
  // The receiving end goes away before the worker starts, so its messages have nowhere to go. With
  // no queue left to drain, the test can only check that the worker ends.
  results.reset();
  run_backtest_stream(ctx, "d", std::nullopt, {}, make_cancel_flag(), 7);
  EXPECT_TRUE(wait_idle());
}

TEST_F(Sweep, AThreadThatCannotStartReportsTheFailure) {
  testing::fail_next_spawns(1);
  run_backtest_stream(ctx, "d", std::nullopt, {}, make_cancel_flag(), 7);
  // Drained without a wait, because no worker ever ran: the failure has to be in the queue by the
  // time the call returns.
  EXPECT_EQ(drain(), Lines{"F failed to spawn thread"});
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace quarndesk::api
