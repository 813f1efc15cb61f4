#pragma once
// Test grammars: sources fetched by scripts/setup.d/grammars.sh into .cache/grammars, local git
// repositories made from them, and stand-in programs (git, cc) that log how they were run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "home_fixture.h"

namespace synhl::test {

namespace fs = std::filesystem;

// The unpacked npm package of a test grammar ("json", "markdown").
inline fs::path fixture_dir(const std::string& name) {
  return fs::path(QUARN_SOURCE_DIR) / ".cache" / "grammars" / name;
}

inline bool have_fixture(const std::string& name) {
  return fs::exists(fixture_dir(name) / (name == "markdown" ? "tree-sitter-markdown/src/parser.c" : "src/parser.c"));
}
#define SYNHL_REQUIRE_FIXTURE(name) \
  ASSERT_TRUE(::synhl::test::have_fixture(name)) << "test grammar " name " missing: run scripts/setup"

// Copies a grammar's src/ (and queries/ when asked) into dest.
inline void copy_grammar(const fs::path& from, const fs::path& dest, bool with_queries = false) {
  fs::create_directories(dest);
  fs::copy(from / "src", dest / "src", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (with_queries) fs::copy(from / "queries", dest / "queries", fs::copy_options::recursive);
}

inline std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A git repository at dir holding a copy of the grammar; returns its commit id.
inline std::string make_git_repo(const fs::path& grammar, const fs::path& dir) {
  copy_grammar(grammar, dir);
  const std::string q = "'" + dir.string() + "'";
  run_capture("cd " + q + " && git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm init");
  return run_capture("git -C " + q + " rev-parse HEAD");
}

inline void write_script(const fs::path& path, const std::string& body) {
  TempHome::write(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

inline std::string manifest_entry(const std::string& name, const std::string& source) {
  return "[[grammar]]\nname = \"" + name + "\"\nsource = " + source + "\n\n";
}

// A manifest of the json, markdown and markdown_inline test grammars.
inline std::string test_grammar_manifest() {
  std::string md = "\"";
  md += fixture_dir("markdown").string();
  md += '"';
  return manifest_entry("json", "{ path = \"" + fixture_dir("json").string() + "\" }") +
         manifest_entry("markdown", "{ path = " + md + ", subpath = \"tree-sitter-markdown\" }") +
         manifest_entry("markdown_inline", "{ path = " + md + ", subpath = \"tree-sitter-markdown-inline\" }");
}

}  // namespace synhl::test
