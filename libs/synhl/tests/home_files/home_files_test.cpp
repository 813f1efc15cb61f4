// Files of the grammar home that are not what they seem: a FIFO (which would block a plain read
// for ever), a symlink to /dev/zero (endless), a folder, a file over the cap. Every reader of the
// home refuses them at once with the path and the reason; a symlink to a regular file is read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "../common/grammar_fixture.h"
#include "grammar/files.h"
#include "synhl/grammar/build.h"
#include "synhl/grammar/home.h"

namespace synhl::grammar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

enum class Odd { Fifo, DevZero, Folder, Oversized };

struct OddCase {
  const char* name;
  Odd odd;
  // Text expected right after "path: " in the error. The oversized case stops before the number
  // because the cap differs from reader to reader.
  const char* reason;
};
constexpr OddCase kOdd[] = {
    {"fifo", Odd::Fifo, "not a regular file"},
    {"symlink to /dev/zero", Odd::DevZero, "not a regular file"},
    {"folder", Odd::Folder, "not a regular file"},
    {"oversized", Odd::Oversized, "larger than "},
};

// The members are public because the reader table takes &HomeFiles::edit_json_highlights; were it
// protected, a test body, being a derived class, could not form that pointer through the base's
// name.
class HomeFiles : public TempHome {
 public:
  // Puts the odd thing at path; oversized means one byte over cap.
  static void place(Odd odd, const fs::path& path, std::size_t cap) {
    fs::create_directories(path.parent_path());
    std::error_code ec;
    // Clears whatever an earlier case left, since mkfifo and create_symlink fail on an existing
    // path. A symlink is removed itself, not its target.
    fs::remove_all(path, ec);
    switch (odd) {
      case Odd::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
      case Odd::DevZero: fs::create_symlink("/dev/zero", path); break;
      case Odd::Folder: fs::create_directories(path); break;
      case Odd::Oversized:
        // resize_file needs an existing file, so an empty one is made first and then grown. With a
        // cap of 10 the result has 11 bytes, the smallest size that must be refused.
        write(path, "");
        fs::resize_file(path, cap + 1);
        break;
    }
  }
  // A query file the user changed, so that seeding consults its digest record.
  void edit_json_highlights() { write(home() / "queries" / "json" / "highlights.scm", "(string) @mine\n"); }
};

TEST_F(HomeFiles, EveryReaderRefusesWhatIsNotARegularFileWithinItsCap) {
  const fs::path manifest = home() / "grammars.toml";
  const fs::path query = home() / "queries" / "json" / "highlights.scm";
  // Reached by asking for javascript's queries, not ecma's, so an error naming this path shows
  // that the inherited file was read under the same checks.
  const fs::path inherited = home() / "queries" / "ecma" / "locals.scm";
  const fs::path record = home() / "queries" / ".seed-hashes" / "json" / "highlights.scm.hash";
  struct Reader {
    const char* name;
    fs::path path;
    std::size_t cap;
    std::function<void(HomeFiles&)> before;  // after seeding, before the odd file is placed
    std::function<std::string()> read;       // the error text
  };
  // Success becomes a fixed text, so a reader that wrongly accepts the odd file fails the
  // substring match with a readable message instead of asking a successful result for its error.
  const auto seed_error = [] {
    const base::Status s = seed();
    return s ? std::string("no error") : s.error();
  };
  const Reader readers[] = {
      {"seed reads the manifest", manifest, files::kMaxManifestBytes, nullptr, seed_error},
      {"read_manifest", manifest, files::kMaxManifestBytes, nullptr,
       [] {
         LoadResult<GrammarSource> r = read_manifest("json");
         return r ? std::string("no error") : r.error().to_string();
       }},
      {"seed reads a query file", query, files::kMaxQueryBytes, nullptr, seed_error},
      {"seed reads a digest record", record, files::kMaxRecordBytes, &HomeFiles::edit_json_highlights, seed_error},
      {"query_sources", query, files::kMaxQueryBytes, nullptr,
       [] {
         base::Result<QueryTexts, QueryReadError> r = query_sources("json");
         if (r) return std::string("no error");
         // The error carries the query kind besides the text; checking it ties the refusal to the
         // file that was replaced.
         EXPECT_EQ(r.error().kind, QueryKind::Highlights);
         return r.error().text;
       }},
      {"query_sources follows inherits", inherited, files::kMaxQueryBytes, nullptr,
       [] {
         base::Result<QueryTexts, QueryReadError> r = query_sources("javascript");
         if (r) return std::string("no error");
         EXPECT_EQ(r.error().kind, QueryKind::Locals);
         return r.error().text;
       }},
  };
  ASSERT_TRUE(seed());
  // The snapshot lies beside home(), not inside it, so wiping home() between cases leaves it
  // intact.
  const fs::path seeded = dir_ / "seeded";
  fs::copy(home(), seeded, fs::copy_options::recursive);
  for (const Reader& reader : readers) {
    for (const OddCase& c : kOdd) {
      SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
      // Each of the 24 pairs (6 readers, 4 odd files) starts from the same seeded home. The wipe
      // is also needed because the copy has no overwrite option and would throw on files already
      // there.
      fs::remove_all(home());
      fs::copy(seeded, home(), fs::copy_options::recursive);
      if (reader.before) reader.before(*this);
      place(c.odd, reader.path, reader.cap);
      // A reader that opened the FIFO in the ordinary way would hang here, as nothing ever writes
      // to it; the test would then stall rather than fail.
      const std::string error = reader.read();
      EXPECT_THAT(error, HasSubstr(reader.path.string() + ": " + c.reason));
    }
  }
}

TEST_F(HomeFiles, ASymlinkToARegularFileIsFollowedAndAFileAtTheCapIsRead) {
  ASSERT_TRUE(seed());
  const fs::path real = dir_ / "elsewhere" / "grammars.toml";
  write(real, test::manifest_entry("json", "{ path = \"/src/json\" }"));
  // create_symlink does not replace an existing file, so the seeded manifest has to go first.
  fs::remove(home() / "grammars.toml");
  fs::create_symlink(real, home() / "grammars.toml");
  LoadResult<GrammarSource> source = read_manifest("json");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ(std::get<PathSource>(*source).path, "/src/json");

  // Exactly at the cap: read whole (a comment padding the query file out).
  const fs::path query = home() / "queries" / "json" / "highlights.scm";
  std::string text = "(string) @string\n;";
  // The cap is inclusive: kMaxQueryBytes bytes are accepted here, while the oversized case above,
  // one byte longer, is refused.
  text.resize(files::kMaxQueryBytes, 'x');
  write(query, text);
  base::Result<std::optional<std::string>> read = files::read_if_present(query, files::kMaxQueryBytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value_or(""), text);
  // A missing file is a successful read with no value, which callers can tell apart from a
  // refusal.
  EXPECT_EQ(files::read_if_present(home() / "nothing", 10).value(), std::nullopt);
}

TEST_F(HomeFiles, ALibraryRecordThatIsNotAFileIsRefusedAndRewrittenByTheRebuild) {
  SYNHL_REQUIRE_FIXTURE("json");
  write(home() / "grammars.toml", test::manifest_entry("json", "{ path = \"" + test::fixture_dir("json").string() + "\" }"));
  ASSERT_EQ(build("json"), std::nullopt);
  const fs::path lib = library_path("json");
  // The suffix is appended to the library's whole file name, extension included, rather than
  // replacing the extension.
  const fs::path record = lib.string() + ".sha256";
  for (const OddCase& c : kOdd) {
    SCOPED_TRACE(c.name);
    place(c.odd, record, files::kMaxRecordBytes);
    // load_library only reports the bad record and leaves it in place; the build made above stays
    // usable for the next case, and place swaps in the next odd file.
    LoadResult<LoadedLibrary> loaded = load_library("json", lib);
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error().to_string(), HasSubstr(record.string() + ": " + c.reason));
  }
  // load_or_build rebuilds once after a load error, which writes a new record in its place.
  place(Odd::Fifo, record, files::kMaxRecordBytes);
  LoadResult<LoadedGrammar> g = load_or_build("json");
  ASSERT_TRUE(g) << g.error().to_string();
  // symlink_status does not follow links, so the record itself must be a regular file; a link to
  // one would not pass.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));
}

TEST_F(HomeFiles, AQueryFileThatCannotBeReadFailsTheLoadWithoutARebuild) {
  SYNHL_REQUIRE_FIXTURE("json");
  write(home() / "grammars.toml", test::manifest_entry("json", "{ path = \"" + test::fixture_dir("json").string() + "\" }"));
  ASSERT_EQ(build("json"), std::nullopt);
  const auto built = fs::last_write_time(library_path("json"));
  const fs::path query = home() / "queries" / "json" / "indents.scm";
  // The cap of 0 plays no part for a FIFO; place uses it only for the oversized case.
  place(Odd::Fifo, query, 0);
  LoadResult<LoadedGrammar> g = load_or_build("json");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().to_string(), "invalid indents.scm: " + query.string() + ": not a regular file");
  // An unchanged write time is the evidence that the library was not built again.
  EXPECT_EQ(fs::last_write_time(library_path("json")), built);
}

// A manifest that cannot be read or parsed is named as such, whatever source the grammar has;
// "git failed" is kept for what git itself did.
TEST_F(HomeFiles, AManifestErrorNamesTheManifestAndAGitErrorNamesGit) {
  const fs::path manifest = home() / "grammars.toml";
  const std::string local = test::manifest_entry("json", "{ path = \"" + (dir_ / "json-src").string() + "\" }");
  // The repository path lies in the temporary directory and is never created, so the fetch fails
  // locally without a network. The revision is 40 hex digits, the length of a full SHA-1 commit
  // id.
  const std::string fetched = test::manifest_entry(
      "json", "{ git = \"" + (dir_ / "no-such-repo").string() + "\", rev = \"" + std::string(40, 'a') + "\" }");
  struct Case {
    const char* name;
    std::function<void()> plant;
    // Only the start of the message is compared, so the system's own wording after the last colon
    // may vary.
    std::string starts;
  };
  const Case cases[] = {
      {"no manifest", [] {}, "cannot read manifest: " + manifest.string() + ": "},
      {"a folder in its place", [&] { fs::create_directories(manifest); },
       "cannot read manifest: " + manifest.string() + ": not a regular file"},
      {"a local source's manifest unreadable",
       [&] {
         write(manifest, local);
         // Growing a valid manifest by padding keeps its entry intact at the front, so the error
         // has to come from the size check and not from a missing grammar.
         fs::resize_file(manifest, files::kMaxManifestBytes + 1);
       },
       "cannot read manifest: " + manifest.string() + ": larger than "},
      {"not TOML", [&] { write(manifest, "[[grammar]\n"); }, "bad manifest: "},
      {"a git source that cannot be fetched", [&] { write(manifest, fetched); }, "git failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    // The folder is recreated empty, so the first case really has no manifest and the others have
    // only what they plant.
    fs::create_directories(home());
    c.plant();
    const BuildStatus e = build("json");
    // A BuildStatus holds a value when the build failed, the reverse of a LoadResult, which is
    // true on success.
    ASSERT_TRUE(e);
    EXPECT_THAT(e->to_string(), ::testing::StartsWith(c.starts));
    if (!c.starts.starts_with("git")) {
      EXPECT_THAT(e->to_string(), ::testing::Not(HasSubstr("git failed")));
    }
  }
}

}  // namespace
}  // namespace synhl::grammar
