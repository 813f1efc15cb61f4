// The fake platform server as the client sees it: every route answers with credentials and
// refuses without, actions change what later reads show, scripted streams arrive byte for
// byte, and the program prints its port and serves.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "api/http_json.h"
#include "api/records.h"
#include "api/stream_lines.h"
#include "fake_server/streams.h"
#include "fixture.h"

// Drives a running fake server over HTTP through the client's own request functions and compares
// replies, errors and streams with the text they must have. Most tests use the server and Target
// that the fixture makes anew for each test, so a change made by one request is seen by the later
// requests of the same test and by no other test. Streams are read through a raw send and read
// loop, and one of them is then fed to the client's event reader. The last test spawns the server
// program as a child process instead, learns its port through a pipe and ends it with SIGTERM.
extern char** environ;

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

// A request with the kind of reply it must give. `first` also decides how call() sends it: rows
// with '\0' go through the action functions, all other rows through fetch_reply_body.
struct Route {
  Method method;
  const char* path;
  const char* body;   // nullptr: none
  char first;         // first byte of a JSON reply; '\0' for an action's reply text
};

// One row per server operation the client has.
const Route kRoutes[] = {
    {Method::Get, "/healthcheck", nullptr, 'o'},
    {Method::Get, "/api/strats/overview", nullptr, '['},
    {Method::Get, "/api/strats/active", nullptr, '{'},
    {Method::Get, "/api/strats/list", nullptr, '['},
    {Method::Get, "/api/strats/state?strategy=momentum-nifty", nullptr, '{'},
    {Method::Get, "/api/strats/config?strategy=momentum-nifty", nullptr, '{'},
    {Method::Put, "/api/strats/config?strategy=momentum-nifty",
     "{\n  \"status\": \"running\",\n  \"capital\": 100000.0,\n  \"custom_config\": null\n}", '"'},
    {Method::Get, "/api/strats/schema?strategy=momentum-nifty", nullptr, '{'},
    {Method::Get, "/api/strats/tradingsymbols?id=exec-momentum-nifty-1", nullptr, '['},
    {Method::Post, "/api/strats/start?strategy=mean-revert-bank", nullptr, '\0'},
    {Method::Post, "/api/strats/stop?strategy=mean-revert-bank", nullptr, '\0'},
    {Method::Post, "/api/strats/stop?id=exec-momentum-nifty-1", nullptr, '\0'},
    {Method::Post, "/api/strats/stopall", nullptr, '\0'},
    {Method::Post, "/api/strats/backtest/init", "{\n  \"strategy_name\": \"momentum-nifty\",\n  \"date\": \"2025-12-01\"\n}", '{'},
    {Method::Post, "/api/strats/config_cartesian_product", "{\n  \"base_config\": {},\n  \"path_value_options\": []\n}", '['},
    {Method::Get, "/api/symbols/search?q=nifty", nullptr, '['},
    {Method::Get, "/api/kite/daily-samples?symbol=INFY&limit=250", nullptr, '{'},
    {Method::Get, "/api/shoonya/daily-samples?symbol=INFY&limit=250", nullptr, '{'},
    {Method::Get, "/api/nse/daily-samples?symbol=INFY&limit=250", nullptr, '{'},
    {Method::Get, "/api/symbols/minute-samples?symbol=INFY&broker=kite&limit=500", nullptr, '{'},
    {Method::Get, "/api/symbols/livedata?symbol=INFY", nullptr, '{'},
    {Method::Post, "/api/symbols/sync", nullptr, '\0'},
    {Method::Post, "/api/symbols/sync-daily?symbol=INFY", nullptr, '\0'},
    {Method::Post, "/api/symbols/sync-minute", nullptr, '\0'},
    {Method::Get, "/api/strats/executions?strategy=momentum-nifty&limit=50&page=0", nullptr, '{'},
    {Method::Get, "/api/strats/execution?id=exec-momentum-nifty-1", nullptr, '{'},
    {Method::Get, "/api/summaries/get?trading_symbol=INFY", nullptr, '{'},
    {Method::Get, "/api/events?days=7&limit=50&page=0", nullptr, '{'},
    {Method::Get, "/api/events?days=7&limit=50&page=0&symbol=A%26B", nullptr, '{'},
    {Method::Post, "/api/events/sync", nullptr, '\0'},
    {Method::Get, "/api/news?limit=50&page=-1", nullptr, '{'},
    {Method::Get, "/api/models/datasets", nullptr, '['},
    {Method::Post, "/api/models/datasets", "{\n  \"name\": \"d\",\n  \"spec\": {}\n}", '{'},
    {Method::Get, "/api/models/jobs", nullptr, '['},
    {Method::Get, "/api/models/job?id=job-1", nullptr, '{'},
    {Method::Post, "/api/models/jobs", "{\n  \"dataset_id\": \"ds-1\",\n  \"hyperparameters\": {},\n  \"model_name\": \"m\",\n  \"purpose\": \"p\"\n}", '{'},
    {Method::Post, "/api/models/jobs/cancel?id=job-1", nullptr, '\0'},
    {Method::Get, "/api/models", nullptr, '['},
    {Method::Get, "/api/models/catalog", nullptr, '{'},
    {Method::Post, "/api/models/activate?id=mv-1", nullptr, '\0'},
    {Method::Get, "/api/brokers", nullptr, '['},
    {Method::Get, "/api/kite/status", nullptr, '{'},
    {Method::Get, "/api/shoonya/status", nullptr, '{'},
    {Method::Get, "/api/kite/login-url", nullptr, '{'},
    {Method::Get, "/api/shoonya/login-url", nullptr, '{'},
    {Method::Delete, "/api/strats?strategy=pairs%20it%2Finfra", nullptr, '\0'},
};

// Sends a row the way the client would. The action functions get no body here, so a row with '\0'
// must have a null `body`, and its method must be Post or Delete: whatever is not Delete goes out
// through post_action.
base::Result<std::string> call(const Target& t, const Route& r) {
  if (r.first == '\0')
    return r.method == Method::Delete ? delete_action(t, r.path) : post_action(t, r.path);
  std::optional<std::string> body;
  // A std::string must not be built from a null pointer, so the optional stays empty for a row
  // without a body.
  if (r.body) body = r.body;
  return fetch_reply_body(t, r.method, r.path, body);
}

class FakeServer : public ServerTest {};

// The rows run in table order against one server, and the actions among them change its state. A
// new row must therefore not depend on something an earlier row stopped or deleted; the delete
// stands last and removes a strategy that no other row names.
TEST_F(FakeServer, EveryRouteAnswersWithCredentialsAndRefusesWithout) {
  // Copying the whole Target keeps address, limits and proxy the same, so only the credentials can
  // explain a refusal.
  Target wrong = target;
  wrong.authorization = "Basic ZGVtbzpub3Bl";  // demo:nope
  for (const auto& r : kRoutes) {
    // Names the row in a failure message, since every row fails at the same source lines. An
    // ASSERT ends the whole test, so the rows after it are not tried.
    SCOPED_TRACE(r.path);
    auto ok = call(target, r);
    ASSERT_TRUE(ok) << ok.error();
    // front() needs a string that is not empty, hence the ASSERT before it. The saved
    // configuration, for example, is answered with a JSON string, so its first byte is a double
    // quote.
    if (r.first != '\0') {
      ASSERT_FALSE(ok->empty());
      EXPECT_EQ(ok->front(), r.first) << *ok;
    }
    // Repeats the request after the accepted one has taken effect. The refusal must be the same
    // 401 whatever state that left behind, even for the strategy the last row has just deleted.
    auto refused = call(wrong, r);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "HTTP 401: unauthorized");
  }
}

// Each body fails in its own way: text that is no JSON, a status of the wrong type, an array in
// place of an object, missing fields, a number as the base configuration, and a sweep without
// configurations.
TEST_F(FakeServer, BadBodiesAreRefusedWithAReason) {
  struct Case {
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {"/api/strats/config?strategy=momentum-nifty", "not json"},
      {"/api/strats/config?strategy=momentum-nifty", "{\"status\": 1}"},
      {"/api/models/datasets", "[]"},
      {"/api/models/jobs", "{\"dataset_id\": \"ds-1\"}"},
      {"/api/strats/config_cartesian_product", "{\"base_config\": 1, \"path_value_options\": [[\"a\", [1]]]}"},
      {"/api/strats/backtest_cartesian/stream", "{\"date\": \"2025-12-01\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The question mark matters: "config?" is found in the two save requests, which are PUT, but
    // not in "config_cartesian_product", which has to go out as POST.
    const Method m = std::string_view(c.path).find("config?") != std::string_view::npos ? Method::Put : Method::Post;
    auto r = fetch_reply_body(target, m, c.path, std::string(c.body));
    ASSERT_FALSE(r);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The reason
    // after the prefix is left open.
    EXPECT_EQ(r.error().rfind("HTTP 400: ", 0), 0u) << r.error();
  }
}

// Two paths with two values each give 2 * 2 = 4 configurations, and the last path varies fastest:
// 10 with 0.5, 10 with 1.5, then 20 with each. The leading "$." is optional, the missing "exit"
// object is created, and "mode" is carried over untouched. The comparison is of the whole text, so
// it also fixes the key order, with "exit" between "entry" and "mode".
TEST_F(FakeServer, TheCartesianProductCombinesEveryPathValue) {
  auto r = fetch_reply_body(target, Method::Post, "/api/strats/config_cartesian_product",
                            std::string(R"({"base_config": {"entry": {"lookback": 1}, "mode": "paper"},)"
                                        R"( "path_value_options": [["entry.lookback", [10, 20]], ["$.exit.stop", [0.5, 1.5]]]})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r,
            R"([{"entry":{"lookback":10},"exit":{"stop":0.5},"mode":"paper"},)"
            R"({"entry":{"lookback":10},"exit":{"stop":1.5},"mode":"paper"},)"
            R"({"entry":{"lookback":20},"exit":{"stop":0.5},"mode":"paper"},)"
            R"({"entry":{"lookback":20},"exit":{"stop":1.5},"mode":"paper"}])");
}

TEST_F(FakeServer, UnknownThingsAreNotFound) {
  // The first path matches no route at all. The other three are real routes asked for a name or id
  // that does not exist, which must give a 404 and not an empty reply.
  const char* paths[] = {"/api/nothing", "/api/strats/config?strategy=ghost", "/api/strats/execution?id=x",
                         "/api/models/job?id=none"};
  for (const char* p : paths) {
    auto r = fetch_reply_body(target, Method::Get, p);
    ASSERT_FALSE(r) << p;
    EXPECT_EQ(r.error().rfind("HTTP 404: ", 0), 0u) << r.error();
  }
  // The strategy without a schema answers 404, which the client reads as "no schema".
  auto schema = fetch_reply_body(target, Method::Get, "/api/strats/schema?strategy=pairs%20it%2Finfra");
  ASSERT_FALSE(schema);
  // "HTTP 404" is eight characters long, so this compares the status and leaves the reason open.
  EXPECT_EQ(schema.error().substr(0, 8), "HTTP 404");
}

// The steps build on each other and cannot be reordered freely: the strategy is configured,
// stopped, started, stopped with all others and deleted last, because every earlier step needs it
// to exist.
TEST_F(FakeServer, ActionsChangeWhatLaterReadsShow) {
  // Asks the server again on every call, so each check sees the state left by the latest action.
  auto overview = [&] { return fetch_reply_body(target, Method::Get, "/api/strats/overview").value_or("?"); };
  // A saved configuration is what the next read shows.
  const std::string saved = "{\n  \"status\": \"paused\",\n  \"capital\": 5000.5,\n  \"custom_config\": {\n    \"band\": 3\n  }\n}";
  ASSERT_EQ(fetch_reply_body(target, Method::Put, "/api/strats/config?strategy=mean-revert-bank", saved).value_or("?"),
            "\"config saved\"");
  // The indentation that was sent does not come back: the read gives compact JSON with the same
  // key order and values, such as 5000.5 and the nested band of 3.
  EXPECT_EQ(fetch_reply_body(target, Method::Get, "/api/strats/config?strategy=mean-revert-bank").value_or("?"),
            "{\"status\":\"paused\",\"capital\":5000.5,\"custom_config\":{\"band\":3}}");
  // Puts the strategy into a known idle state, so that the count going from 0 to 1 below is the
  // work of the start alone.
  ASSERT_TRUE(post_action(target, "/api/strats/stop?strategy=mean-revert-bank"));

  // Name, type and count are searched as one run of neighbouring fields, so the count of another
  // strategy cannot satisfy the check. Changing the order of these fields in the overview breaks
  // it.
  const std::string bank_stopped = "\"name\":\"mean-revert-bank\",\"type\":\"mean_reversion\",\"active_executions\":0";
  const std::string bank_running = "\"name\":\"mean-revert-bank\",\"type\":\"mean_reversion\",\"active_executions\":1";
  ASSERT_NE(overview().find(bank_stopped), std::string::npos);

  // This reply ends in a line feed, which the reply text keeps (with the quote before it).
  ASSERT_EQ(post_action(target, "/api/strats/start?strategy=mean-revert-bank").value_or("?"), "started\"\n");
  EXPECT_NE(overview().find(bank_running), std::string::npos);
  EXPECT_NE(fetch_reply_body(target, Method::Get, "/api/strats/active")->find("mean-revert-bank"), std::string::npos);

  // The start above left one execution running, so this takes the count from 1 back to 0.
  ASSERT_EQ(post_action(target, "/api/strats/stopall").value_or("?"), "all stopped");
  EXPECT_NE(overview().find(bank_stopped), std::string::npos);

  ASSERT_TRUE(delete_action(target, "/api/strats?strategy=mean-revert-bank"));
  EXPECT_EQ(overview().find("mean-revert-bank"), std::string::npos);

  ASSERT_TRUE(fetch_reply_body(target, Method::Post, "/api/models/datasets",
                               std::string("{\"name\": \"fresh set\", \"spec\": {\"rows\": 5}}")));
  // The spec comes back with its content unchanged but without the spaces: {"rows": 5} is shown as
  // {"rows":5}.
  EXPECT_NE(fetch_reply_body(target, Method::Get, "/api/models/datasets")->find("\"name\":\"fresh set\",\"spec\":{\"rows\":5}"),
            std::string::npos);

  // A cancelled job is not removed: it can still be read by its id and shows the new status.
  ASSERT_TRUE(post_action(target, "/api/models/jobs/cancel?id=job-1"));
  EXPECT_NE(fetch_reply_body(target, Method::Get, "/api/models/job?id=job-1")->find("\"status\":\"cancelled\""),
            std::string::npos);
}

// A sweep request of two configurations, as the client writes it.
const char kSweep[] = R"({
  "date": "2025-12-01",
  "data_source": null,
  "cartesian_configs": [
    {
      "strategy_name": "momentum-nifty",
      "capital": 100000.0,
      "base_custom_config": {"entry": {"lookback": 10}},
      "json_path_values_vec": []
    },
    {
      "strategy_name": "momentum-nifty",
      "capital": 100000.0,
      "base_custom_config": {"entry": {"lookback": 20}},
      "json_path_values_vec": []
    }
  ]
})";

// Posts `body` and returns the whole reply body. A failure is returned as text too, so the
// caller's comparison fails and prints the reason.
std::string read_stream(const Target& t, std::string_view path, std::string body = kSweep) {
  Request req;
  req.method = Method::Post;
  req.url = t.base_url + std::string(path);
  req.authorization = t.authorization;
  req.body = std::move(body);
  req.content_type = std::string(kJsonContentType);
  req.headers = {{"Accept", "text/event-stream"}};
  // With true the agent takes its time limits from `tweaks.streaming` and not from
  // `tweaks.ordinary`. The fixture sets only the ordinary ones.
  auto sent = send(make_agent(true, t.tweaks), req);
  if (!sent) return "send failed: " + sent.error();
  std::string out;
  char buf[5];  // small reads, so pieces and reads never line up
  for (;;) {
    auto n = sent->read(buf, sizeof buf);
    // The bytes received so far stay in front of the failure mark, which shows how far a broken
    // stream got.
    if (!n) return out + "<read failed: " + n.error() + ">";
    // Zero bytes mean the end of the body, not a pause. The error is checked first because `*n`
    // holds a count only when the read succeeded.
    if (*n == 0) return out;
    out.append(buf, *n);
  }
}

// The bytes a client should receive from a script: all steps joined, then cut behind the first
// blank line, which ends the response head. Joining comes first because the head may be spread
// over several steps. A head of 40 bytes before its "\r\n\r\n" gives a body from offset 44. The
// script must contain that blank line, since npos + 4 wraps round to 3, and its body must not be
// chunked, or the chunk sizes would count as content.
std::string body_of(const Script& s) {
  std::string all;
  for (const auto& step : s.steps()) all += step.bytes;
  return all.substr(all.find("\r\n\r\n") + 4);
}

// The expected text is taken from the same script the server plays, so the test is about
// transport: neither line ends nor the way the bytes are split into steps may change what arrives.
TEST_F(FakeServer, ScriptedStreamsArriveByteForByte) {
  namespace st = fake_server::streams;
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"crlf", st::crlf()},
      {"split_lines", st::split_lines(Millis{2})},
      {"without_done", st::without_done()},
      {"plain_events", st::events({st::result_frame(1, 2), st::orders_frame(1), st::done_frame(2, 2)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases script the same method and path, so the previous script is dropped first. A script
    // goes before the server's own answer for this route, which the next test reads.
    server->clear_scripts();
    server->script("POST", "/api/strats/backtest_cartesian/stream", c.script);
    EXPECT_EQ(read_stream(target, "/api/strats/backtest_cartesian/stream"), body_of(c.script));
  }
}

// No script is set here, so the server answers the two configurations of kSweep by itself.
TEST_F(FakeServer, TheDemoStreamRunsEachConfigurationAndEndsWithDone) {
  std::string body = read_stream(target, "/api/strats/backtest_cartesian/stream");
  // The shapes a real server may use are all there.
  for (const char* shape : {"\r\n", "event: result\n", "data:{", "\"event_type\":\"orders\"",
                            "\"event_type\":\"order_updates\""}) {
    EXPECT_NE(body.find(shape), std::string::npos) << shape;
  }
  // And the client's reader makes of them one event per result frame, orders, updates and done.
  std::vector<std::string> events;
  size_t at = 0;
  // Replays the stored body in chunks of at most three bytes, so that line ends and field names
  // are cut in the middle. With 7 bytes left it gives 3, 3, 1 and then an empty chunk. `at` is
  // captured by reference and keeps the position between calls.
  ByteSource source = [&](char* buf, size_t size) -> base::Result<Chunk> {
    size_t n = std::min<size_t>({size, 3, body.size() - at});
    std::copy_n(body.data() + at, n, buf);
    at += n;
    return Chunk{n, false};
  };
  // Each event is copied into a string of its own, because the callback only borrows the view.
  auto end = read_events(source, {}, [] { return false; }, [&](std::string_view e) { events.emplace_back(e); });
  ASSERT_TRUE(end) << end.error();
  // Three events for each of the two configurations and one closing done make 2 * 3 + 1 = 7. It is
  // an ASSERT because the checks below index up to events[6].
  ASSERT_EQ(events.size(), 7u) << ::testing::PrintToString(events);
  // Events 0 to 2 belong to the first configuration, so event 3 is the result of the second one.
  // The lookback of 20 shows that it carries the configuration sent in the request.
  EXPECT_EQ(events[3].rfind("{\"event_type\":\"result\",\"execution_id\":\"bt-2\",\"strategy_name\":\"momentum-nifty\","
                            "\"config\":{\"entry\":{\"lookback\":20}}", 0),
            0u)
      << events[3];
  EXPECT_EQ(events[6], "{\"event_type\":\"done\",\"completed\":2,\"total\":2}");
}

TEST_F(FakeServer, PagesCountFromOne) {
  auto page = [&](std::string path) { return fetch_reply_body(target, Method::Get, path).value_or("?"); };
  struct Case { const char* name; std::string first, same_as; };
  const Case cases[] = {
      {"executions: 0 reads as 1", "/api/strats/executions?strategy=&limit=50&page=0",
       "/api/strats/executions?strategy=&limit=50&page=1"},
      {"executions: below 0 too", "/api/strats/executions?strategy=&limit=50&page=-3",
       "/api/strats/executions?strategy=&limit=50&page=1"},
      {"news: 0 reads as 1", "/api/news?limit=50&page=0", "/api/news?limit=50&page=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page(c.first), page(c.same_as));
  }
  // With a limit of 50, page 2 holding rows and page 3 holding none means that each demo list has
  // 51 to 100 rows. Demo data outside that range breaks this test. A page past the end is an
  // ordinary reply with an empty "data", not an error.
  for (std::string list : {"/api/strats/executions?strategy=&limit=50&page=", "/api/news?limit=50&page="}) {
    SCOPED_TRACE(list);
    const std::string one = page(list + "1"), two = page(list + "2"), three = page(list + "3");
    EXPECT_NE(one, two) << "the second page holds other rows";
    EXPECT_NE(two.find("\"data\":[{"), std::string::npos) << two;
    EXPECT_NE(three.find("\"data\":[]"), std::string::npos) << three;
  }
}

// The server takes a body of at most the client's reply cap (what loaded within it saves within
// it) and refuses a longer one before reading it, with a reply the client reads whole while
// it is still sending.
TEST_F(FakeServer, ABodyOverTheReplyCapIsRefusedWithItsReason) {
  // This answer is reached only by an accepted body; one over the cap gets its 413 even though a
  // script matches the path.
  server->script("PUT", "/api/body", Script::reply(200, "\"taken\""));
  // The cap itself is still allowed and one byte more is not. In the last case 1,048,576 bytes too
  // many are on their way when the refusal comes, and the client has to report the 413 rather than
  // a failed write.
  const struct {
    const char* name;
    size_t bytes;
    const char* expected;
  } cases[] = {
      {"at the cap", kMaxReplyBytes, "\"taken\""},
      {"a byte over", kMaxReplyBytes + 1, "HTTP 413: request body too large"},
      {"a megabyte over", kMaxReplyBytes + (1u << 20), "HTTP 413: request body too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves only this case's request in the log, so the counts below do not depend on the cases
    // before.
    server->clear_log();
    auto r = fetch_reply_body(target, Method::Put, "/api/body", filler(c.bytes));
    // `expected` holds a reply body or an error text, and this folds both outcomes into one string
    // to compare.
    EXPECT_EQ(r ? *r : std::string(r.error()), c.expected);
    const auto log = server->requests();
    if (c.bytes <= kMaxReplyBytes) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].body.size(), c.bytes);
    } else {
      EXPECT_TRUE(log.empty()) << "a refused body is not kept";
    }
  }
}

TEST_F(FakeServer, ListensOnLoopbackOnly) {
  EXPECT_EQ(server->base_url(), "http://127.0.0.1:" + std::to_string(server->port()));
  fake_server::Options same;
  // Asks for the port that the fixture's server is already listening on, so this start has to
  // fail, with an error naming the address.
  same.port = server->port();
  auto taken = fake_server::Server::start(same);
  ASSERT_FALSE(taken) << "a second server may not share the port";
  EXPECT_NE(taken.error().find("127.0.0.1"), std::string::npos) << taken.error();
}

// Runs the program with --port 0 and reads the port it prints.
TEST(FakeServerProgram, PrintsItsPortAndServesTheDemo) {
  // QUARN_BINARY_DIR is set by the build, and the server program must have been built below it
  // before this test runs.
  const std::string exe = std::string(QUARN_BINARY_DIR) + "/tools/fake-server/quarn-fake-server";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The actions run in the child, in the order added: its standard output becomes the write end of
  // the pipe, then it closes its copy of the read end.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  // The list must end with a null pointer, and `exe` must outlive it because only its characters
  // are borrowed. Port 0 lets the system pick a free port, so parallel runs do not collide.
  const char* argv[] = {exe.c_str(), "--port", "0", "--stream-pause-ms", "0", nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, with 0 for success. The child gets this process's
  // own environment.
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char**>(argv), environ), 0) << exe;
  posix_spawn_file_actions_destroy(&fa);
  // If the parent kept its write end open, fgets would never see the end of the output when the
  // child dies before printing a port, and the test would hang.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256];
  int port = 0;
  std::string printed;
  // Reads until a line starts with "port" and a number, or the output ends. A line that does not
  // match leaves `port` at 0. The child writes to a pipe, where standard output is normally held
  // back in a buffer, so the program has to flush what it prints.
  while (port == 0 && std::fgets(line, sizeof line, f)) {
    printed += line;
    std::sscanf(line, "port %d", &port);
  }
  ASSERT_GT(port, 0) << printed;
  // Reading stopped at the port line, so the address and the login must have been printed by then.
  // If the program printed them later, these checks would fail.
  EXPECT_NE(printed.find("http://127.0.0.1:" + std::to_string(port)), std::string::npos) << printed;
  EXPECT_NE(printed.find("user demo, password demo"), std::string::npos) << printed;

  // There is no fixture here, so the Target is filled in by hand with the same direct connection
  // and generous limits.
  Target t;
  t.base_url = "http://127.0.0.1:" + std::to_string(port);
  t.authorization = "Basic ZGVtbzpkZW1v";  // demo:demo
  t.tweaks.proxy = ProxySettings{};
  t.tweaks.ordinary = test_limits();
  auto r = get_json<std::vector<StrategyOverview>>(t, "/api/strats/overview");
  // The child is stopped and reaped before the reply is judged, since a failed ASSERT on the reply
  // returns at once and would leave the server running.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Also closes the read end of the pipe. The child has ended by now, so it cannot write into a
  // pipe without a reader.
  std::fclose(f);
  ASSERT_TRUE(r) << r.error();
  ASSERT_FALSE(r->empty());
  EXPECT_EQ(r->front().name, "momentum-nifty");
  // The program has to catch SIGTERM and exit with 0. Death by the signal itself would make
  // WIFEXITED false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace quarndesk::api::testing
