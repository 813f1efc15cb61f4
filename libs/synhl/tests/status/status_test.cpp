// The registry is process-wide; ctest runs every case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "../common/grammar_fixture.h"
#include "grammar/registry_state.h"
#include "synhl/grammar/status.h"

namespace synhl::grammar {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using lang::LanguageId;
using test::fixture_dir;
using test::write_script;
using QK = QueryStatus::Kind;

// Gives each test a home whose json and markdown grammars build from local folders, while grammars
// with a git source fail in a predictable way without a network.
class Status : public TempHome {
 protected:
  // The base SetUp has to run first, because dir_ and home() are used below.
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_TRUE(test::have_fixture("json") && test::have_fixture("markdown")) << "run scripts/setup";
    // A compiler chosen in the developer's environment must not affect the builds. The test that
    // needs its own compiler sets CC again.
    unsetenv("CC");
    bin_ = dir_ / "bin";
    fs::create_directories(bin_);
    // Offline: every git source fails to fetch.
    write_script(bin_ / "git", "case \"$*\" in *init*) mkdir -p .git ;; *fetch*) echo offline >&2; exit 1 ;; esac\n");
    // Putting bin_ in front makes the fake git hide the real one, while cc and the shell tools are
    // still found through the old PATH.
    setenv("PATH", (bin_.string() + ":" + std::getenv("PATH")).c_str(), 1);
    std::string md = "\"";
    md += fixture_dir("markdown").string();
    md += '"';
    // Only these three entries are written here. Seeding adds the remaining shipped ones, and
    // markdown and markdown_inline share one folder with different subpaths.
    write(home() / "grammars.toml",
          test::manifest_entry("json", "{ path = \"" + fixture_dir("json").string() + "\" }") +
              test::manifest_entry("markdown", "{ path = " + md + ", subpath = \"tree-sitter-markdown\" }") +
              test::manifest_entry("markdown_inline", "{ path = " + md + ", subpath = \"tree-sitter-markdown-inline\" }"));
  }
  fs::path bin_;
};

// The result refers into all, so it is valid only while that vector is unchanged. An unknown name
// yields a shared empty entry, which then fails the caller's comparisons.
const GrammarStatus& find(const std::vector<GrammarStatus>& all, const std::string& name) {
  for (const GrammarStatus& s : all) {
    if (s.name == name) return s;
  }
  static GrammarStatus none;
  return none;
}

TEST_F(Status, GrammarsOfTheTable) {
  // These are 24 names against 25 in the shipped manifest: typescript is not in the table, and the
  // last two names come in the other order.
  EXPECT_THAT(table_grammars(),
              ElementsAreArray({"rust", "python", "zig", "javascript", "json", "toml", "markdown", "markdown_inline", "css",
                                "html", "xml", "bash", "nu", "c", "lua", "sql", "hcl", "go", "yaml", "dockerfile", "just",
                                "diff", "wyx", "rust_format_args"}));
}

TEST_F(Status, ReportOfBuiltLoadedAndUnbuiltGrammars) {
  std::vector<GrammarStatus> all = status_report();
  ASSERT_EQ(all.size(), 24u);
  const GrammarStatus& json = find(all, "json");
  EXPECT_EQ(json.library, (std::variant<std::uint32_t, std::string>(std::string("not built"))));
  for (const QueryStatus& q : json.queries) EXPECT_EQ(q.kind, QK::Absent);
  EXPECT_TRUE(fs::exists(home() / "queries" / "json" / "highlights.scm"));  // seeded, yet absent above

  // load returns an error when it fails, so false means success.
  ASSERT_FALSE(load("json"));
  // Built but not loaded: the library is opened for the report and closed again.
  ASSERT_FALSE(load("markdown"));
  // Written after the load, so only the report reads it. The node type does not exist in the
  // grammar, which makes this one query invalid and leaves the highlights valid.
  write(home() / "queries" / "markdown" / "symbols.scm", "(no_such_node) @symbol.x\n");
  {
    // The entry goes to retired before it is erased, so its library stays referenced. After the
    // erase, loaded["markdown"] would insert an empty entry instead. The block ends the lock
    // before status_report runs.
    std::lock_guard lock(registry_mutex());
    detail::registry().retired.push_back(detail::registry().loaded["markdown"]);
    detail::registry().loaded.erase("markdown");
  }
  // Assigning to all ends the life of what json refers to, so the entries are looked up again
  // below.
  all = status_report();
  const GrammarStatus& j = find(all, "json");
  EXPECT_EQ(j.library, (std::variant<std::uint32_t, std::string>(14u)));
  const std::optional<GrammarHandle> h = get(LanguageId::Json);
  EXPECT_EQ(j.queries[0].kind, QK::Valid);
  // The expected count comes from compiling the loaded text again, so editing the shipped query
  // does not break the test.
  EXPECT_EQ(j.queries[0].patterns, Query::compile(h->language, *h->queries[0])->pattern_count());
  EXPECT_EQ(j.queries[5].kind, QK::Absent);  // no indents file
  const GrammarStatus& md = find(all, "markdown");
  EXPECT_EQ(md.library, (std::variant<std::uint32_t, std::string>(14u)));
  EXPECT_EQ(md.queries[0].kind, QK::Valid);
  EXPECT_EQ(md.queries[2].kind, QK::Invalid);
  EXPECT_FALSE(is_loaded(LanguageId::Markdown));  // the report changed nothing
  EXPECT_TRUE(build_phases().empty());
}

TEST_F(Status, PreloadAllOffline) {
  const PreloadReport report = preload_all();
  EXPECT_THAT(report.loaded, ElementsAreArray({"json", "markdown", "markdown_inline"}));
  // The 24 grammars of the table split into 3 loaded and 21 failed.
  ASSERT_EQ(report.failed.size(), 21u);
  for (const auto& [name, error] : report.failed) {
    // wyx has a local source, so it gets past the fetch and fails at the compile step. The word
    // offline in the other errors is what the fake git prints.
    if (name == "wyx") EXPECT_THAT(error, StartsWith("compile failed: local grammar source has no ")) << name;
    else EXPECT_EQ(error, "git failed: offline") << name;
  }
  EXPECT_EQ(report.failed[0].first, "rust");
}

TEST_F(Status, RebuildAllKeepsEarlierLanguagesUsableAndLoadsNewCode) {
  ASSERT_FALSE(load("json"));
  const TSLanguage* before = get(LanguageId::Json)->language;
  // This parser holds the language from before the rebuild and is used again at the end, which
  // works only if the old library stays mapped.
  std::optional<Parser> parser = make_parser("json", before);
  ASSERT_TRUE(parser);
  write(home() / "grammars" / "stale.so", "");
  // A linked folder outside the home is unlinked, not emptied.
  write(dir_ / "outside" / "keep.txt", "keep");
  fs::create_directory_symlink(dir_ / "outside", home() / "build");

  const PreloadReport report = rebuild_all();
  EXPECT_THAT(report.loaded, ElementsAreArray({"json", "markdown", "markdown_inline"}));
  EXPECT_EQ(read(dir_ / "outside" / "keep.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(home() / "build"));  // checkouts of the offline git sources were made anew
  EXPECT_FALSE(fs::exists(home() / "grammars" / "stale.so"));
  const TSLanguage* after = get(LanguageId::Json)->language;
  EXPECT_NE(after, before);  // really the rebuilt library, not the old one handed back
  // The source text is 8 bytes long.
  Tree tree(ts_parser_parse_string(parser->get(), nullptr, "{\"a\": 1}", 8));
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));
}

TEST_F(Status, RebuildAllWaitsForABuildUnderWay) {
  write_script(bin_ / "slowcc", "sleep 2\nexec cc \"$@\"\n");
  setenv("CC", (bin_ / "slowcc").c_str(), 1);
  auto [tx, rx] = make_event_channel();
  init(std::move(tx));
  request_load(LanguageId::Json);
  // The slow compiler sleeps for 2 seconds, so after half a second the requested build should
  // still be running when rebuild_all starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const PreloadReport report = rebuild_all();
  EXPECT_THAT(report.loaded, ::testing::Contains("json"));
  const std::optional<GrammarEvent> e = rx.recv_for(std::chrono::seconds(60));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, GrammarEvent::Kind::Loaded);
  // A rebuild clears out old libraries, so this checks that the file is there again once both
  // builds are over.
  EXPECT_TRUE(fs::exists(library_path("json")));
  EXPECT_TRUE(is_loaded(LanguageId::Json));
}

TEST_F(Status, EnsureForTest) {
  EXPECT_FALSE(ensure_for_test(LanguageId::Csv));
  EXPECT_FALSE(fs::exists(home() / "queries"));  // no seed for a plain mode
  EXPECT_TRUE(ensure_for_test(LanguageId::Json));
  ::testing::internal::CaptureStderr();
  // Go has a git source, so its load fails offline. The failure must come back as false and also
  // leave a log record on stderr.
  EXPECT_FALSE(ensure_for_test(LanguageId::Go));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\"function\":\"ensure_for_test\",\"message\":\"grammar load failed (test)\",\"payload\":"
                             "{\"error.to_string\":\"git failed: offline\",\"id.grammar_name\":\"go\"}"));
}

}  // namespace
}  // namespace synhl::grammar
