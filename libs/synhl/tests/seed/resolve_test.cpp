#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
