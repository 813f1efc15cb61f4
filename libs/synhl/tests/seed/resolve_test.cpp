#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "../common/home_fixture.h"
#include "synhl/grammar/home.h"

namespace synhl::grammar {
namespace {

namespace fs = std::filesystem;
using Resolve = TempHome;

std::optional<std::string> resolve(const fs::path& q, std::string_view g, QueryKind k = QueryKind::Highlights) {
  std::vector<std::string> visited;
  base::Result<std::optional<std::string>> text = resolve_query(q, g, k, visited);
  EXPECT_TRUE(text) << (text ? "" : text.error());
  return text ? *text : std::nullopt;
}

TEST_F(Resolve, JavascriptInheritsEcma) {
  ASSERT_TRUE(seed());
  const fs::path q = home() / "queries";
  const std::string ecma = read(q / "ecma" / "highlights.scm");
  EXPECT_EQ(resolve(q, "javascript"), "; JavaScript highlighting is the shared ECMAScript base.\n" + ecma + "\n");
  EXPECT_EQ(resolve(q, "ecma"), ecma);
  // _javascript and ecma have no text objects: only the comment line is left.
  EXPECT_EQ(resolve(q, "javascript", QueryKind::Textobjects), "; JavaScript text objects come from the shared bases.\n");
  const base::Result<QueryTexts, QueryReadError> sources = query_sources("javascript");
  ASSERT_TRUE(sources);
  const QueryTexts& texts = *sources;
  EXPECT_EQ(texts[0], resolve(q, "javascript"));
  EXPECT_TRUE(texts[2]);   // symbols
  EXPECT_FALSE(texts[5]);  // no indents file
}

TEST_F(Resolve, InheritsLineForms) {
  const fs::path q = home() / "queries";
  write(q / "base" / "highlights.scm", "(b) @b");
  write(q / "x" / "highlights.scm", "a\r\n  ;inherits:base\n;  inherits :base\n; inherits: , base ,\nz");
  // The second inherits names base again: it was visited, so it adds nothing.
  EXPECT_EQ(resolve(q, "x"), "a\n(b) @b\n\n;  inherits :base\nz\n");
}

TEST_F(Resolve, CyclesTerminate) {
  const fs::path q = home() / "queries";
  write(q / "a" / "highlights.scm", "; inherits: b\n(a) @a\n");
  write(q / "b" / "highlights.scm", "; inherits: a\n(b) @b\n");
  EXPECT_EQ(resolve(q, "a"), "(b) @b\n\n(a) @a\n");
  EXPECT_EQ(resolve(q, "b"), "(a) @a\n\n(b) @b\n");
  write(q / "self" / "highlights.scm", "; inherits: self, missing\n(s) @s\n");
  EXPECT_EQ(resolve(q, "self"), "(s) @s\n");
  EXPECT_EQ(resolve(q, "missing"), std::nullopt);
}

TEST_F(Resolve, NamesThatAreNotPlainComponentsAreAbsent) {
  const fs::path q = home() / "queries";
  write(home() / "secret" / "highlights.scm", "secret");
  write(q / "x" / "highlights.scm", "; inherits: ../secret, ..\n(x) @x\n");
  EXPECT_EQ(resolve(q, "x"), "(x) @x\n");
  EXPECT_EQ(resolve(q, "../secret"), std::nullopt);
  EXPECT_EQ(resolve(q, ""), std::nullopt);
  // A name too long for a directory name is no grammar's either: absent, not an error.
  const std::string long_name(300, 'n');
  write(q / "y" / "highlights.scm", "; inherits: " + long_name + "\n(y) @y\n");
  EXPECT_EQ(resolve(q, "y"), "(y) @y\n");
  EXPECT_EQ(resolve(q, long_name), std::nullopt);
}

TEST_F(Resolve, EmptyFileResolvesToEmptyText) {
  const fs::path q = home() / "queries";
  write(q / "e" / "locals.scm", "");
  EXPECT_EQ(resolve(q, "e", QueryKind::Locals), "");
}

// An inherits line of distinct names "{prefix}0", "{prefix}1", ..., short enough that 200,000
// of them fit in one file, then tail; and one query line.
std::string names_line(std::size_t count, char prefix = 'n', std::string_view tail = {}) {
  static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  std::string line = "; inherits: ";
  for (std::size_t i = 0; i < count; ++i) {
    line += prefix;
    for (std::size_t v = i;; v /= kDigits.size()) {
      line += kDigits[v % kDigits.size()];
      if (v < kDigits.size()) break;
    }
    line += ',';
  }
  line += tail;
  return line + "\n(a) @a\n";
}

// The name of the I-th grammar of a chain: "c0", "c1", ...
std::string chain_name(std::size_t i) {
  std::string name = "c";
  name += std::to_string(i);
  return name;
}

// A chain root -> c0 -> c1 -> ... of `files` files, each "(cI) @c" below its inherits line.
void write_chain(const fs::path& q, std::size_t files) {
  TempHome::write(q / "root" / "highlights.scm", "; inherits: c0\n(root) @r\n");
  for (std::size_t i = 0; i + 1 < files; ++i) {
    std::string text = "; inherits: ";
    text += chain_name(i + 1);
    text += "\n(";
    text += chain_name(i);
    text += ") @c\n";
    TempHome::write(q / chain_name(i) / "highlights.scm", text);
  }
}

// What a chain of `files` files resolves to: the deepest file's line first, each file's own
// line after the (blank-line-ended) text it inherits.
std::string chain_text(std::size_t files) {
  std::string text = "(c" + std::to_string(files - 2) + ") @c\n";
  for (std::size_t i = files - 2; i-- > 0;) text += "\n(c" + std::to_string(i) + ") @c\n";
  return text + "\n(root) @r\n";
}

TEST_F(Resolve, InheritsShapes) {
  const fs::path q = home() / "queries";
  const auto file = [&](std::string_view g) { return (q / g / "highlights.scm").string(); };
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string_view grammar;
    std::optional<std::string> text;  // the resolved text, when it resolves
    std::string error;                // the error, when it does not
  };
  const std::vector<Case> cases = {
      {"a chain at the depth limit resolves whole", [&] { write_chain(q, kMaxInheritDepth); }, "root",
       chain_text(kMaxInheritDepth), ""},
      {"one file deeper is refused at the file that inherits it",
       [&] { write_chain(q, kMaxInheritDepth + 1); }, "root", std::nullopt,
       file(chain_name(kMaxInheritDepth - 2)) + ": inherits chain deeper than 64 files"},
      // Were the chain read on past c63, the next file (a directory) would fail as "not a regular
      // file": the refusal comes first, so a chain of any length costs the limit's worth of reads.
      {"a chain of 100,000 files stops at the limit",
       [&] {
         write_chain(q, kMaxInheritDepth + 1);
         fs::create_directories(file(chain_name(kMaxInheritDepth)));
       },
       "root", std::nullopt, file(chain_name(kMaxInheritDepth - 2)) + ": inherits chain deeper than 64 files"},
      {"a cycle includes each file once",
       [&] {
         write(q / "a" / "highlights.scm", "; inherits: b\n(a) @a\n");
         write(q / "b" / "highlights.scm", "; inherits: c\n(b) @b\n");
         write(q / "c" / "highlights.scm", "; inherits: a\n(c) @c\n");
       },
       "a", "(c) @c\n\n(b) @b\n\n(a) @a\n", ""},
      {"a file inheriting itself adds nothing", [&] { write(q / "a" / "highlights.scm", "; inherits: a\n(a) @a\n"); },
       "a", "(a) @a\n", ""},
      {"a diamond includes the shared base once, under the first path to it",
       [&] {
         write(q / "a" / "highlights.scm", "; inherits: b, c\n(a) @a\n");
         write(q / "b" / "highlights.scm", "; inherits: d\n(b) @b\n");
         write(q / "c" / "highlights.scm", "; inherits: d\n(c) @c\n");
         write(q / "d" / "highlights.scm", "(d) @d\n");
       },
       "a", "(d) @d\n\n(b) @b\n\n(c) @c\n\n(a) @a\n", ""},
      {"a missing file adds nothing",
       [&] {
         write(q / "a" / "highlights.scm", "(x) @x\n; inherits: gone, b\n(a) @a\n");
         write(q / "b" / "highlights.scm", "(b) @b");
       },
       "a", "(x) @x\n(b) @b\n\n(a) @a\n", ""},
      {"a missing root is absent", [] {}, "gone", std::nullopt, ""},
      {"256 inherited names resolve",
       [&] {
         write(q / "a" / "highlights.scm", names_line(kMaxInheritedGrammars - 1, 'n', "b"));
         write(q / "b" / "highlights.scm", "(b) @b\n");
       },
       "a", "(b) @b\n\n(a) @a\n", ""},
      {"200,000 names on one line are refused at the 257th",
       [&] { write(q / "a" / "highlights.scm", names_line(200'000)); }, "a", std::nullopt,
       file("a") + ": query inherits more than 256 grammars"},
      {"the names of every inherited file count together",
       [&] {
         write(q / "a" / "highlights.scm", "; inherits: f0, f1, f2\n(a) @a\n");
         for (const char f : {'0', '1', '2'}) write(q / (std::string("f") + f) / "highlights.scm", names_line(100, f));
       },
       "a", std::nullopt, file("f2") + ": query inherits more than 256 grammars"},
      {"200,000 repeats of one name cost one",
       [&] {
         std::string line = "; inherits: ";
         for (int i = 0; i < 200'000; ++i) line += "b, ";
         write(q / "a" / "highlights.scm", line + "\n(a) @a\n");
         write(q / "b" / "highlights.scm", "; inherits: b, a\n(b) @b\n");
       },
       "a", "(b) @b\n\n(a) @a\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(q);
    c.make();
    std::vector<std::string> visited;
    const base::Result<std::optional<std::string>> got = resolve_query(q, c.grammar, QueryKind::Highlights, visited);
    if (!c.error.empty()) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, c.text);
  }
}

TEST_F(Resolve, VisitedListsEachGrammarOnceInOrder) {
  const fs::path q = home() / "queries";
  write(q / "a" / "highlights.scm", "; inherits: b, c, b\n(a) @a\n");
  write(q / "b" / "highlights.scm", "; inherits: d, a\n(b) @b\n");
  write(q / "c" / "highlights.scm", "; inherits: d, x\n(c) @c\n");
  std::vector<std::string> visited;
  ASSERT_TRUE(resolve_query(q, "a", QueryKind::Highlights, visited));
  EXPECT_THAT(visited, ::testing::ElementsAre("a", "b", "d", "c", "x"));
  // A name the caller lists already is skipped, as in a resolution that goes on.
  visited = {"b"};
  const base::Result<std::optional<std::string>> got = resolve_query(q, "a", QueryKind::Highlights, visited);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "(c) @c\n\n(a) @a\n");
}

TEST(Home, HomeVariableAndDirectoryName) {
  setenv("HOME", "/h", 1);
  EXPECT_EQ(scrivo_home(), fs::path("/h/.scrivo"));
  setenv("HOME", "", 1);
  EXPECT_EQ(scrivo_home(), fs::path(".scrivo"));
  unsetenv("HOME");
  EXPECT_EQ(scrivo_home(), fs::path(".scrivo"));
  for (const char* bad : {"", ".", "..", "../x", "/abs", "a/b", "a b"}) {
    EXPECT_FALSE(set_home_dir_name(bad)) << bad;
  }
  setenv("HOME", "/h", 1);
  EXPECT_EQ(scrivo_home(), fs::path("/h/.scrivo"));
  EXPECT_TRUE(set_home_dir_name(".alt-home"));
  EXPECT_FALSE(set_home_dir_name("other"));
  EXPECT_EQ(scrivo_home(), fs::path("/h/.alt-home"));
}

}  // namespace
}  // namespace synhl::grammar
