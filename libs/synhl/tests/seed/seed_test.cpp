/*
 * Exercises seeding of a home directory: the shipped grammar entries are merged into
 * grammars.toml, then the shipped query files are written beside a digest record for each. A test
 * sets up the home's files, calls seed() and reads the disk back, so the files are the only state
 * carried from one seed() to the next. The digest decides what a later run may overwrite: text
 * that matches its record or a superseded digest counts as unedited, other text is kept. A
 * manifest that cannot be parsed or extended stops the run before the json queries appear.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../common/home_fixture.h"
#include "synhl/grammar/home.h"

namespace synhl::grammar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Seed = TempHome;

// Every regular file under dir with its content, by relative path.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // An ordered map keyed by relative path makes two snapshots comparable whatever order the
  // directory iteration takes. Directories and modification times are not recorded.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = TempHome::read(e.path());
  }
  return out;
}

// Takes the text between the quotes after name = ", whose length is the 8 added to q. For a line
// starting at q = 0 with name = "rust", the closing quote is at 12 and the length is 12 - 8 - 0 =
// 4. Each block must spell the key with exactly these spaces.
std::vector<std::string> entry_names(std::string_view manifest) {
  std::vector<std::string> names;
  for (const std::string& block : split_seed_blocks(manifest)) {
    const auto q = block.find("name = \"");
    names.push_back(block.substr(q + 8, block.find('"', q + 8) - q - 8));
  }
  return names;
}

TEST_F(Seed, FreshHomeGetsManifestQueriesAndDigests) {
  ASSERT_TRUE(seed());
  EXPECT_TRUE(fs::is_directory(home() / "grammars"));
  EXPECT_EQ(read(home() / "grammars.toml"), seed_manifest());
  ASSERT_EQ(seed_files().size(), 57u);
  std::size_t digests = 0;
  for (const SeedFile& f : seed_files()) {
    EXPECT_EQ(read(home() / "queries" / f.path), f.text) << f.path;
    const std::string digest = read(seed_hash_path(home() / "queries", f.path));
    // A 64-bit digest in hex is 16 digits, so a dropped leading zero or an added line feed would
    // show here.
    EXPECT_EQ(digest.size(), 16u);
    EXPECT_EQ(digest, seed_digest(f.text));
    ++digests;
  }
  EXPECT_EQ(digests, 57u);
  const auto files = snapshot(home());
  // One manifest, 57 query files and 57 records make 115. The grammars directory adds nothing,
  // because only regular files are counted.
  EXPECT_EQ(files.size(), 1u + 57u + 57u);  // no temporary files left behind
}

TEST_F(Seed, ShippedManifestHas25EntriesInOrder) {
  const std::vector<std::string> expected = {
      "rust", "python", "zig", "javascript", "typescript", "json", "toml", "markdown", "markdown_inline",
      "css", "html", "xml", "bash", "nu", "c", "lua", "sql", "hcl", "go", "yaml", "dockerfile", "just",
      "diff", "rust_format_args", "wyx"};
  EXPECT_EQ(entry_names(seed_manifest()), expected);
  for (const std::string& block : split_seed_blocks(seed_manifest())) {
    // Blocks carry no final line feed, so three lines contain two.
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 2) << block;  // exactly three lines
  }
}

TEST_F(Seed, SecondSeedChangesNothing) {
  ASSERT_TRUE(seed());
  const auto before = snapshot(home());
  ASSERT_TRUE(seed());
  EXPECT_EQ(snapshot(home()), before);
}

TEST_F(Seed, UserEntryKeptAndMissingEntriesAppended) {
  const std::string user =
      "# mine\n[[grammar]]\nname = \"rust\"\nsource = { git = \"/srv/rust\", rev = \"" + std::string(40, 'a') +
      "\" }\n";
  // The user's rust entry has another source than the shipped one. Entries are matched by name, so
  // rust is not added again and the other 24 bring the total to 25.
  write(home() / "grammars.toml", user);
  ASSERT_TRUE(seed());
  const std::string merged = read(home() / "grammars.toml");
  // The user text already ends in a line feed, so one more is enough to leave a blank line before
  // the first added entry.
  ASSERT_THAT(merged, StartsWith(user + "\n[[grammar]]\nname = \"python\""));
  EXPECT_NE(merged.back(), '\n');
  const std::vector<std::string> names = entry_names(merged);
  EXPECT_EQ(names.size(), 25u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 25u);
  // A second seed finds nothing missing.
  ASSERT_TRUE(seed());
  EXPECT_EQ(read(home() / "grammars.toml"), merged);
}

TEST_F(Seed, SeparatorDependsOnTheFinalLineFeed) {
  const std::string user = "[[grammar]]\nname = \"rust\"\nsource = { path = \"/x\" }";
  write(home() / "grammars.toml", user);
  ASSERT_TRUE(seed());
  EXPECT_THAT(read(home() / "grammars.toml"), StartsWith(user + "\n\n[[grammar]]\nname = \"python\""));

  // An empty manifest has no final line feed either, so it also gets two. The lambda joins the
  // shipped blocks with blank lines, as the merge does.
  EXPECT_EQ(*merged_manifest("", {}, seed_manifest()), "\n\n" + [] {
    std::string all;
    for (const std::string& b : split_seed_blocks(seed_manifest())) all += (all.empty() ? "" : "\n\n") + b;
    return all;
  }());
}

TEST_F(Seed, CommentedOutEntryIsAppendedAgain) {
  write(home() / "grammars.toml", "# [[grammar]]\n# name = \"json\"\n");
  ASSERT_TRUE(seed());
  // If the commented lines counted as an entry, json would not be appended and only 24 shipped
  // entries would follow.
  const std::vector<std::string> names = entry_names(read(home() / "grammars.toml"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "json"), 1);
  EXPECT_EQ(names.size(), 25u);
}

TEST_F(Seed, MergeThatWouldBreakTheManifestLeavesItUntouched) {
  // Both texts are valid TOML, but they define grammar as an inline array and as a plain table.
  // TOML allows neither to be extended by a later [[grammar]] header, so appending would make the
  // file unparsable.
  const char* texts[] = {
      "grammar = [ { name = \"rust\", source = { path = \"/x\" } } ]\n",
      "[grammar]\nname = \"rust\"\n",
  };
  for (const char* text : texts) {
    write(home() / "grammars.toml", text);
    base::Status s = seed();
    ASSERT_FALSE(s) << text;
    EXPECT_THAT(s.error(), HasSubstr("cannot add the shipped grammar entries to"));
    EXPECT_EQ(read(home() / "grammars.toml"), text);
    EXPECT_FALSE(fs::exists(home() / "queries" / "json" / "highlights.scm"));
  }
}

TEST_F(Seed, UnparsableManifestStopsBeforeQueries) {
  write(home() / "grammars.toml", "[[grammar]\nname = \n");
  base::Status s = seed();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error(), HasSubstr("line"));
  EXPECT_FALSE(fs::exists(home() / "queries" / "json"));
  EXPECT_EQ(read(home() / "grammars.toml"), "[[grammar]\nname = \n");
}

TEST_F(Seed, OnlyAMissingFileCountsAsAbsent) {
  fs::create_directories(home());
  // The relative target is resolved from the link's own directory, so the link points to itself.
  fs::create_symlink("grammars.toml", home() / "grammars.toml");  // a loop: stat fails with ELOOP
  base::Status s = seed();
  ASSERT_FALSE(s);
  // is_symlink looks at the link without following it, which shows that seeding did not replace it
  // with a new file.
  EXPECT_TRUE(fs::is_symlink(home() / "grammars.toml"));

  // The same for a query file.
  fs::remove(home() / "grammars.toml");
  fs::create_directories(home() / "queries" / "json");
  fs::create_symlink("highlights.scm", home() / "queries" / "json" / "highlights.scm");
  ASSERT_FALSE(seed());
  EXPECT_TRUE(fs::is_symlink(home() / "queries" / "json" / "highlights.scm"));
}

TEST_F(Seed, EditedQueryFilesSurviveAndDeletedOnesReturn) {
  ASSERT_TRUE(seed());
  const fs::path json = home() / "queries" / "json" / "highlights.scm";
  write(json, "(string) @string\n");
  ASSERT_TRUE(seed());
  EXPECT_EQ(read(json), "(string) @string\n");
  // Also when the record no longer matches the shipped text (a newer shipped version).
  write(seed_hash_path(home() / "queries", "json/highlights.scm"), "0123456789abcdef");
  ASSERT_TRUE(seed());
  EXPECT_EQ(read(json), "(string) @string\n");
  EXPECT_EQ(read(seed_hash_path(home() / "queries", "json/highlights.scm")), "0123456789abcdef");

  // The made-up record from above is still on disk, and it must not keep the missing file from
  // coming back.
  fs::remove(json);
  ASSERT_TRUE(seed());
  const SeedFile* f = nullptr;
  for (const SeedFile& s : seed_files()) {
    if (s.path == "json/highlights.scm") f = &s;
  }
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read(json), f->text);
}

TEST_F(Seed, EarlierShippedTextIsReplaced) {
  ASSERT_TRUE(seed());
  // An earlier shipped text with its record, as an older version left it.
  const std::string earlier = "(comment) @comment\n";
  const fs::path go = home() / "queries" / "go" / "highlights.scm";
  write(go, earlier);
  // The record matches the file's text, so the file counts as unedited although it differs from
  // the shipped text, and it may be replaced.
  write(seed_hash_path(home() / "queries", "go/highlights.scm"), seed_digest(earlier));
  ASSERT_TRUE(seed());
  EXPECT_NE(read(go), earlier);
  EXPECT_THAT(read(go), HasSubstr("function_declaration"));
}

TEST_F(Seed, SupersededDigestsCountAsUnedited) {
  // The first drafts of the two files whose digests the library carries.
  const std::pair<const char*, std::string> drafts[] = {
      {"ecma/highlights.scm",
       "; Shared base of the JavaScript highlights.\n(comment) @comment\n(string) @string\n(number) @number\n"
       "(identifier) @variable\n"},
      {"css/highlights.scm", "; Highlights of CSS.\n(comment) @comment\n(tag_name) @tag\n(property_name) @property\n"},
  };
  ASSERT_TRUE(seed());
  for (const auto& [path, text] : drafts) {
    // Ties the drafts above to the digests in the library: changing one byte of a draft fails here
    // and not in the later comparison.
    ASSERT_EQ(superseded_digest(path), seed_digest(text)) << path;
    write(home() / "queries" / path, text);
    // With the record gone, the superseded digest is the only sign that the draft was not edited.
    fs::remove(seed_hash_path(home() / "queries", path));  // no record at all
  }
  ASSERT_TRUE(seed());
  for (const SeedFile& f : seed_files()) {
    EXPECT_EQ(read(home() / "queries" / f.path), f.text) << f.path;
  }
  EXPECT_EQ(superseded_digest("json/highlights.scm"), std::nullopt);
}

TEST(SeedDigest, Fnv1a64) {
  // With no bytes to mix in, FNV-1a returns its starting value. The digests are stored on disk, so
  // another algorithm would no longer match the records already there.
  EXPECT_EQ(seed_digest(""), "cbf29ce484222325");
  EXPECT_EQ(seed_digest("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(seed_digest("foobar"), "85944171f73967e8");
}

TEST(SplitSeedBlocks, CommentsAfterAnEntryAreCut) {
  const std::string manifest =
      "# head\n[[grammar]]\nname = \"a\"\nsource = { path = \"x\" }\n\n# about b\n[[grammar]]\n  name=\"b\n"
      "source = {}\n";
  const std::vector<std::string> blocks = split_seed_blocks(manifest);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "[[grammar]]\nname = \"a\"\nsource = { path = \"x\" }");
  // The indentation before name is trimmed, and the comment and blank line between the entries
  // belong to neither block.
  EXPECT_EQ(blocks[1], "[[grammar]]\nname=\"b\nsource = {}");
  // A name without a closing quote runs to the end of its line.
  const std::vector<std::string> existing = {"a"};
  const std::optional<std::string> merged = merged_manifest("x = 1\n", existing, manifest);
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, "x = 1\n\n[[grammar]]\nname=\"b\nsource = {}");
  const std::vector<std::string> both = {"a", "b"};
  // With nothing to add the result is nullopt, not a copy of the text, so a caller can tell that
  // no write is needed.
  EXPECT_EQ(merged_manifest("x = 1\n", both, manifest), std::nullopt);
}

}  // namespace
}  // namespace synhl::grammar
