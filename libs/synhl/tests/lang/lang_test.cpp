/*
 * Pins down the language table and the lookups built on it. One test walks the records for unique
 * keys and stable order, two resolve a path or a name to an id, and two more ask an id for its
 * names, comment markers and grammar. The last shows the contract for ids without a record: some
 * lookups end the process instead of returning an empty result.
 */
#include <gtest/gtest.h>

#include <set>

#include "synhl/lang.h"

namespace synhl::lang {
namespace {

using L = LanguageId;

// Extensions and file names go into one set, so a key may not serve both roles or two languages.
// Ids must rise strictly from record to record, though gaps are allowed. Comparing addresses shows
// that spec() hands back the table's own entry and not a copy.
TEST(LangTable, RecordsAreUniqueAndInTableOrder) {
  std::set<std::string_view> names, keys;
  int last = -1;
  for (const LanguageSpec& s : all_specs()) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    for (auto e : s.extensions) EXPECT_TRUE(keys.insert(e).second) << e;
    for (auto f : s.file_names) EXPECT_TRUE(keys.insert(f).second) << f;
    EXPECT_GT(static_cast<int>(s.id), last) << s.name;
    last = static_cast<int>(s.id);
    EXPECT_EQ(&spec(s.id), &s);
  }
  // Adding or removing a record means changing this count. Ids without a record, such as Csv, are
  // not part of it.
  EXPECT_EQ(all_specs().size(), 25u);
}

struct PathCase {
  const char* path;
  std::optional<L> expected;
};

// Matching is case-sensitive for extensions ("README.MD" finds nothing), and a file name must be
// the whole final component, so "a.Dockerfile" fails. A trailing "/" or "/." is dropped first,
// which makes "lib.rs/." count as "lib.rs". The result may be an id without a record: "data.csv"
// gives Csv, on which spec() dies.
TEST(LangFromPath, FileNamesThenExtensions) {
  const PathCase cases[] = {
      {"Justfile", L::Just},
      {"src/.justfile", L::Just},
      {"dir/.Justfile", L::Just},
      {"Dockerfile", L::Dockerfile},
      {"a/dockerfile", L::Dockerfile},
      {"x.jsonl", L::JsonLines},
      {"x.ndjson", L::JsonLines},
      {"icon.svg", L::Xml},
      {"a.h", L::C},
      {"fix.patch", L::Diff},
      {"x.wyx", L::Wyx},
      {"run.bash", L::Shell},
      {"main.rs", L::Rust},
      {"a.b.ts", L::TypeScript},
      {"data.csv", L::Csv},
      {"data.tsv", L::Tsv},
      {"app.log", L::Log},
      {"README.markdown", L::Markdown},
      {"dir/", std::nullopt},  // the final component is "dir", which has no extension
      {"README.MD", std::nullopt},
      {"x.", std::nullopt},
      {"Makefile", std::nullopt},
      {"a.Dockerfile", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"src/..", std::nullopt},
      {".bashrc", std::nullopt},
      {"x.RS", std::nullopt},
      {"x.\xff", std::nullopt},
      {"lib.rs/", L::Rust},
      {"lib.rs/.", L::Rust},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(from_path(c.path), c.expected) << c.path;
  }
}

// Not the inverse of name(): JsonLines is named "jsonl", yet "jsonl" resolves to nothing here.
// Aliases, extensions and grammar names such as "bash" are refused too.
TEST(LangFromName, ExactRecordNamesOnly) {
  const std::pair<const char*, std::optional<L>> cases[] = {
      {"shell", L::Shell},     {"bash", std::nullopt},  {"Rust", std::nullopt},
      {"rust", L::Rust},       {"markdown_inline", L::MarkdownInline},
      {"jsonl", std::nullopt}, {"nu", std::nullopt},    {"rs", std::nullopt},
      {"", std::nullopt},      {"plain", std::nullopt}, {"rust_format_args", L::RustFormatArgs},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(from_name(text), expected) << text;
}

TEST(LangLookups, NamesGrammarsAndComments) {
  EXPECT_EQ(grammar_name(L::Shell), "bash");
  EXPECT_EQ(grammar_name(L::Nushell), "nu");
  EXPECT_EQ(grammar_name(L::TypeScript), "javascript");
  EXPECT_EQ(name(L::Log), "log");
  EXPECT_EQ(name(L::Plain), "plain");
  EXPECT_EQ(name(L::JsonLines), "jsonl");
  EXPECT_EQ(name(L::Shell), "shell");
  EXPECT_EQ(line_comment(L::Csv), std::nullopt);
  EXPECT_EQ(block_comment(L::Plain), std::nullopt);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(block_comment(L::Lua), (CommentPair{"--[[", "]]"}));
  EXPECT_EQ(line_comment(L::Sql), "--");
  EXPECT_EQ(line_comment(L::Json), std::nullopt);
  EXPECT_EQ(debug_name(L::MarkdownInline), "MarkdownInline");
}

// Equal ids are not enough: Plain does not share a grammar even with itself, because it has none.
// The path form resolves the path first, so "web/app.ts" becomes TypeScript and matches
// JavaScript, while a path with no language gives false.
TEST(LangLookups, SharedGrammars) {
  EXPECT_FALSE(shares_grammar(L::Markdown, L::MarkdownInline));
  EXPECT_FALSE(shares_grammar(L::Plain, L::Plain));
  EXPECT_TRUE(shares_grammar(L::JavaScript, L::TypeScript));
  EXPECT_TRUE(shares_grammar(L::Go, L::Go));
  EXPECT_TRUE(path_shares_grammar("web/app.ts", L::JavaScript));
  EXPECT_FALSE(path_shares_grammar("t.csv", L::Csv));
  EXPECT_FALSE(path_shares_grammar("x.rs", L::Plain));
  EXPECT_FALSE(path_shares_grammar("noext", L::Rust));
}

TEST(LangContract, RecordlessValuesAreFatal) {
  // The threadsafe style runs each death test in a freshly started copy of the test program, which
  // avoids trouble from forking while other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(spec(L::Plain), "plain text has no language spec");
  EXPECT_DEATH(spec(L::Csv), "all language ids must have specs");
  EXPECT_DEATH(spec(L::Wit), "all language ids must have specs");
  EXPECT_DEATH(name(L::Wit), "all language ids must have specs");
  EXPECT_DEATH(grammar_name(L::Csv), "csv has no tree-sitter grammar");
  EXPECT_DEATH(grammar_name(L::Plain), "plain has no tree-sitter grammar");
  EXPECT_DEATH(shares_grammar(L::Wit, L::Rust), "all language ids must have specs");
}

}  // namespace
}  // namespace synhl::lang
