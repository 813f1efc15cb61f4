// The registry is process-wide; ctest runs every case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "../common/grammar_fixture.h"
#include "grammar/registry_state.h"
#include "synhl/grammar/registry.h"

namespace synhl::grammar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using lang::LanguageId;
using test::fixture_dir;
using test::write_script;
using Kind = GrammarEvent::Kind;

// Each test gets a temporary home whose manifest builds json from local sources, and may put a
// stub compiler in its way through CC. Inside these tests the bare name Registry means this
// fixture, so the registry's own state is written detail::Registry.
class Registry : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_TRUE(test::have_fixture("json")) << "test grammar json missing: run scripts/setup";
    // A CC inherited from the environment would otherwise pick the compiler; tests that need a
    // stub set it after this.
    unsetenv("CC");
    bin_ = dir_ / "bin";
    fs::create_directories(bin_);
    manifest(test::manifest_entry("json", "{ path = \"" + fixture_dir("json").string() + "\" }"));
  }
  void manifest(const std::string& text) { write(home() / "grammars.toml", text); }
  // A compiler that logs each run, refuses overlapping runs, waits delay seconds and runs cc
  // with the extra arguments.
  void counting_cc(const std::string& delay = "0", const std::string& extra = "") {
    // mkdir works as the lock: it fails while another run's directory exists, and that run logs
    // "overlap". The real compiler's exit code is kept in rc across the rmdir, so a failed compile
    // still fails. A log of exactly "run\n" therefore proves both a single run and no overlap.
    const std::string d = dir_.string();
    write_script(bin_ / "cc", "mkdir '" + d + "/cc.running' 2>/dev/null || echo overlap >> '" + d + "/cc.log'\n"
                              "echo run >> '" + d + "/cc.log'\nsleep " + delay + "\n"
                              "cc " + extra + " \"$@\"; rc=$?\nrmdir '" + d + "/cc.running'\nexit $rc\n");
    setenv("CC", (bin_ / "cc").c_str(), 1);
  }
  // Writes to the same cc.log as counting_cc, one "run" per attempt, and its stderr text comes
  // back in the event's error as "compile failed: boom".
  void failing_cc() {
    write_script(bin_ / "badcc", "echo run >> '" + (dir_ / "cc.log").string() + "'\necho boom >&2\nexit 1\n");
    setenv("CC", (bin_ / "badcc").c_str(), 1);
  }
  std::string cc_log() { return read(dir_ / "cc.log"); }
  // The quiet time starts afresh after each event, so this returns at the first wait that yields
  // nothing, not after a fixed total.
  static std::vector<GrammarEvent> drain(EventReceiver& rx, std::chrono::milliseconds quiet) {
    std::vector<GrammarEvent> out;
    while (std::optional<GrammarEvent> e = rx.recv_for(quiet)) out.push_back(std::move(*e));
    return out;
  }
  // The long limit leaves room for a real compile. On a timeout the test is marked failed and gets
  // a default event, so the caller's checks can go on without reading an empty optional.
  static GrammarEvent next(EventReceiver& rx) {
    std::optional<GrammarEvent> e = rx.recv_for(std::chrono::seconds(90));
    EXPECT_TRUE(e) << "no event";
    return e.value_or(GrammarEvent{});
  }
  fs::path bin_;
};

TEST_F(Registry, NothingLoadsBeforeInit) {
  auto [tx, rx] = make_event_channel();
  request_load(LanguageId::Json);
  // The channel exists but init has not been given its sender yet, so the early request yields
  // neither an event nor a load. The request after init must still go through.
  EXPECT_TRUE(drain(rx, std::chrono::milliseconds(300)).empty());
  EXPECT_FALSE(is_loaded(LanguageId::Json));
  init(std::move(tx));
  request_load(LanguageId::Json);
  const GrammarEvent e = next(rx);
  EXPECT_EQ(e.kind, Kind::Loaded);
  EXPECT_EQ(e.id, LanguageId::Json);
  // Checked straight after the event with no wait, so the grammar has to be stored before Loaded
  // is sent.
  EXPECT_TRUE(is_loaded(LanguageId::Json));
  std::optional<GrammarHandle> g = get(LanguageId::Json);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->queries[0]);  // the seeded highlights
  EXPECT_TRUE(make_parser("json", g->language));
  EXPECT_TRUE(build_phases().empty());
}

TEST_F(Registry, OneGrammarTwoLanguagesOneThread) {
  // The json sources built as "javascript": one grammar serves JavaScript and TypeScript.
  manifest(test::manifest_entry("javascript", "{ path = \"" + fixture_dir("json").string() + "\" }"));
  // The macro renames the parser's entry function while compiling, so the library built from the
  // json sources exports the name that belongs to "javascript".
  counting_cc("0", "-Dtree_sitter_json=tree_sitter_javascript");
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  // Queries written for JavaScript name nodes the JSON grammar lacks. These use only (string),
  // which it has, and are written after init's seeding and before the first request.
  for (const char* kind : {"highlights", "textobjects", "symbols", "locals", "injections"}) {
    write(home() / "queries" / "javascript" / (std::string(kind) + ".scm"), "(string) @string\n");
  }
  request_load(LanguageId::JavaScript);
  request_load(LanguageId::TypeScript);
  // Declarators are initialised left to right, so a is the first event received and b the second,
  // matching the order of the requests.
  const GrammarEvent a = next(rx), b = next(rx);
  EXPECT_EQ(a.kind, Kind::Loaded);
  EXPECT_EQ(a.id, LanguageId::JavaScript);
  EXPECT_EQ(b.id, LanguageId::TypeScript);
  EXPECT_TRUE(drain(rx, std::chrono::milliseconds(200)).empty());
  EXPECT_EQ(cc_log(), "run\n");
}

TEST_F(Registry, FailedBuildIsReportedOnceAndNotRetriedEveryRequest) {
  failing_cc();
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  ::testing::internal::CaptureStderr();
  request_load(LanguageId::Json);
  const GrammarEvent e = next(rx);
  EXPECT_EQ(e.kind, Kind::Failed);
  EXPECT_EQ(e.grammar, "json");
  EXPECT_EQ(e.error, "compile failed: boom");
  // Asked again every frame: no new thread, no new compiler run, no new event.
  for (int i = 0; i < 50; ++i) request_load(LanguageId::Json);
  EXPECT_TRUE(drain(rx, std::chrono::milliseconds(300)).empty());
  EXPECT_EQ(cc_log(), "run\n");

  // A changed manifest lifts the hold; the same failure is not logged again.
  set_retry_backoff(std::chrono::milliseconds(1));
  // The contents stay the same and only the modification time moves, by whole seconds so that a
  // coarse file clock shows it too.
  fs::last_write_time(home() / "grammars.toml", fs::last_write_time(home() / "grammars.toml") + std::chrono::seconds(2));
  request_load(LanguageId::Json);
  EXPECT_EQ(next(rx).kind, Kind::Failed);
  // So does the end of the backoff (here 2 ms after the second failure).
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  request_load(LanguageId::Json);
  EXPECT_EQ(next(rx).kind, Kind::Failed);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // One run each for the first request, the changed manifest and the ended backoff; the 50
  // repeated requests added none.
  EXPECT_EQ(cc_log(), "run\nrun\nrun\n");
  std::size_t records = 0;
  for (std::size_t p = err.find("grammar load failed"); p != std::string::npos; p = err.find("grammar load failed", p + 1)) {
    ++records;
  }
  // Three failures with the same error leave one log record, though each sent its own event.
  EXPECT_EQ(records, 1u);
  EXPECT_THAT(err, HasSubstr("\"function\":\"{{closure}}\",\"message\":\"grammar load failed\",\"payload\":"
                             "{\"error\":\"compile failed: boom\",\"grammar\":\"json\"}"));

  // Pending was cleared: a blocking load makes its own attempt and succeeds with a compiler.
  unsetenv("CC");
  EXPECT_TRUE(finish_blocking_load(LanguageId::Json));
  EXPECT_EQ(next(rx).id, LanguageId::Json);
}

TEST_F(Registry, PlainModesHaveNothingToDo) {
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  // These languages have no grammar to load, so a request sends no event at all, not even Failed,
  // and a blocking load returns false.
  request_load(LanguageId::Plain);
  request_load(LanguageId::Csv);
  EXPECT_FALSE(is_loaded(LanguageId::Log));
  EXPECT_FALSE(get(LanguageId::Plain));
  EXPECT_FALSE(finish_blocking_load(LanguageId::Csv));
  EXPECT_TRUE(drain(rx, std::chrono::milliseconds(200)).empty());
}

TEST_F(Registry, BlockingLoadWaitsForTheLoaderAndReusesIt) {
  // The one-second compile keeps the background build running when the blocking load begins. A
  // second build would show as another line in the log, and a second report as another event.
  counting_cc("1");
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  request_load(LanguageId::Json);
  EXPECT_TRUE(finish_blocking_load(LanguageId::Json));
  EXPECT_TRUE(is_loaded(LanguageId::Json));
  const std::vector<GrammarEvent> events = drain(rx, std::chrono::milliseconds(500));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, LanguageId::Json);
  EXPECT_EQ(cc_log(), "run\n");
}

TEST_F(Registry, ConcurrentLoadAndRequestBuildOnce) {
  counting_cc("1");
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  BuildStatus direct;
  std::thread t([&] { direct = load("json"); });
  // Gives the thread time to start its build, which lasts at least a second, so the request
  // arrives in the middle of it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  request_load(LanguageId::Json);
  t.join();
  // An empty status means success; a filled one holds the error. It is read only after the join,
  // since the thread writes it.
  EXPECT_FALSE(direct) << direct->to_string();
  EXPECT_EQ(next(rx).id, LanguageId::Json);
  EXPECT_EQ(cc_log(), "run\n");  // no overlap, and the second load used the first build
}

TEST_F(Registry, ReplacedLibrariesRetireAndTheRebuildIsReallyLoaded) {
  const fs::path src = dir_ / "g";
  // A copy, because the test edits parser.c and the shared fixture must stay as it is.
  test::copy_grammar(fixture_dir("json"), src);
  manifest(test::manifest_entry("json", "{ path = \"" + src.string() + "\" }"));
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  ASSERT_FALSE(load("json"));
  const TSLanguage* first = get(LanguageId::Json)->language;
  write(src / "src" / "parser.c", read(src / "src" / "parser.c") + "\nint scrivo_generation(void) { return 2; }\n");
  // Sets the source five seconds past the built library, so it counts as newer even if both were
  // written within one clock tick.
  fs::last_write_time(src / "src" / "parser.c", fs::last_write_time(library_path("json")) + std::chrono::seconds(5));
  {
    std::lock_guard lock(registry_mutex());
    // As a full rebuild does: the library moves to the retired list and leaves the loaded map.
    detail::Registry& r = detail::registry();
    // The copy must come before the erase: afterwards, loaded["json"] would insert an empty entry
    // and that would be retired instead.
    r.retired.push_back(r.loaded["json"]);
    r.loaded.erase("json");
  }
  ASSERT_FALSE(load("json"));
  const TSLanguage* second = get(LanguageId::Json)->language;
  // The retired library is still open, so the two addresses can differ only if the rebuilt file
  // was really loaded, not the open one handed back.
  EXPECT_NE(first, second);
  // A language handed out earlier stays usable.
  std::optional<Parser> parser = make_parser("json", first);
  ASSERT_TRUE(parser);
  Tree tree(ts_parser_parse_string(parser->get(), nullptr, "[1]", 3));
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
  // Storing over a loaded grammar retires the old library rather than closing it.
  {
    std::lock_guard lock(registry_mutex());
    detail::Registry& r = detail::registry();
    const std::size_t before = r.retired.size();
    // Stores the same library again with no queries; the entry it replaces must still land on the
    // retired list.
    detail::store_loaded(r, "json", LoadedGrammar{r.loaded["json"].library, second, {}});
    EXPECT_EQ(r.retired.size(), before + 1);
  }
}

TEST_F(Registry, ParserAndQueryFailuresAreLogged) {
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  ASSERT_TRUE(finish_blocking_load(LanguageId::Json));
  const TSLanguage* json = get(LanguageId::Json)->language;
  // Stands in for a TSLanguage, whose first field is the version. 15 is above the maximum of 14,
  // so the parser refuses it; the zeroed rest is padding behind that field.
  struct {
    std::uint32_t version;
    char rest[512];
  } static fake = {15, {}};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(make_parser("fake", reinterpret_cast<const TSLanguage*>(&fake)));
  EXPECT_FALSE(compile_query("json", json, "(nope) @x"));
  EXPECT_TRUE(compile_query("json", json, "(string) @x"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\"function\":\"make_parser\",\"message\":\"failed to initialize tree-sitter parser\","
                             "\"payload\":{\"error.to_string\":\"Incompatible language version 15. Expected minimum 13, "
                             "maximum 14\",\"name\":\"fake\"}"));
  EXPECT_THAT(err, HasSubstr("\"function\":\"compile_query\",\"message\":\"invalid syntax query\",\"payload\":"
                             "{\"error.to_string\":\"Query error at 1:2. Invalid node type nope\",\"name\":\"json\"}"));
}

TEST_F(Registry, SeedFailureIsLoggedAndTheRegistryStillWorks) {
  // The header lacks its second closing bracket, so it is not valid TOML. It is written before
  // init so that seeding meets it.
  manifest("[[grammar]\n");
  auto [tx, rx] = make_event_channel();
  ::testing::internal::CaptureStderr();
  init(std::move(tx));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\"function\":\"init\",\"message\":\"failed to seed ~/.scrivo\",\"payload\":\""));
  // init kept the sender despite the seeding error, so the request is answered with Failed rather
  // than silence.
  request_load(LanguageId::Json);
  const GrammarEvent e = next(rx);
  EXPECT_EQ(e.kind, Kind::Failed);
  // Only the prefix is compared, as the rest is the detail of the parse error.
  EXPECT_THAT(e.error, ::testing::StartsWith("bad manifest: "));
}

TEST(EventChannel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = make_event_channel();
  EXPECT_TRUE(tx.send(GrammarEvent{}));
  EXPECT_TRUE(rx.try_recv());
  // The single event was taken by the call above, so an empty queue gives nothing back.
  EXPECT_FALSE(rx.try_recv());
  { EventReceiver gone = std::move(rx); }
  // The receiver was moved into the block and destroyed at its end; the moved-from rx, though
  // still in scope, does not keep the channel open.
  EXPECT_FALSE(tx.send(GrammarEvent{}));
}

}  // namespace
}  // namespace synhl::grammar
