/*
 * Tests highlight_code with a loaded JSON grammar, and the cache behind it on its own. Each
 * CodeBlock test gets a temporary home holding a grammar manifest, and has to call load_json
 * before it can expect lines, since the first request for a language returns nothing. From there
 * the tests cover line splitting, theme colours, reuse of cached results, concurrent calls and the
 * cache's limit. The CodeCache tests need no grammar: they pass keys and results in by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../../synhl/tests/common/grammar_fixture.h"
#include "markdown/highlight/code_cache.h"
#include "synhl/grammar/home.h"
#include "synhl/grammar/registry.h"
#include "synhl/style.h"
#include "ui_components/markdown.h"

namespace {

namespace md = ui_components::markdown;
using synhl::lang::LanguageId;

// Joins the runs of each line, so that tests can compare text without depending on where the
// highlighter splits it.
std::vector<std::string> line_texts(const md::CodeLines& lines) {
  std::vector<std::string> out;
  for (const auto& runs : lines) {
    out.emplace_back();
    for (const auto& r : runs) out.back() += r.text;
  }
  return out;
}

// The colour of the run holding `text` on line 0.
std::optional<gfx::Rgba> colour_of(const md::CodeLines& lines, std::string_view text) {
  // The match is on a run's whole text, and the first one wins. A run without a colour also gives
  // nullopt, but only a missing run is recorded as a failure.
  for (const auto& r : lines.at(0))
    if (r.text == text) return r.colour;
  ADD_FAILURE() << "no run " << text;
  return std::nullopt;
}

class CodeBlock : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    SYNHL_REQUIRE_FIXTURE("json");
    // This must stay the only entry in the home directory, because one test counts the entries to
    // tell whether the registry was started.
    write(home() / "grammars.toml", synhl::test::test_grammar_manifest());
  }
  // The first call asks for the grammar and gets nothing; once it is loaded, lines.
  void load_json() {
    EXPECT_EQ(md::highlight_code("{}", "json", false), nullptr);
    // A failed ASSERT here returns from load_json only; the calling test carries on.
    ASSERT_TRUE(synhl::grammar::finish_blocking_load(LanguageId::Json));
    ASSERT_TRUE(synhl::grammar::is_loaded(LanguageId::Json));
  }
};

TEST_F(CodeBlock, LabelsWithoutALanguageGiveNothingAndLeaveTheRegistryAlone) {
  EXPECT_EQ(md::highlight_code("x", "", false), nullptr);
  EXPECT_EQ(md::highlight_code("x", "no-such-language", true), nullptr);
  // Starting the registry would seed the grammar home beside our manifest.
  const auto entries = std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator());
  // The one entry is the grammars.toml that SetUp wrote.
  EXPECT_EQ(entries, 1) << "the registry was started";
}

TEST_F(CodeBlock, NothingUntilLoadedThenOneRunListPerLine) {
  load_json();
  // The newline at the end closes the second line and does not open a third.
  const std::string code = "{\"key\": \"value\",\n \"n\": [1, true]}\n";
  const md::SharedCodeLines lines = md::highlight_code(code, "json", false);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(line_texts(*lines), (std::vector<std::string>{"{\"key\": \"value\",", " \"n\": [1, true]}"}));
  EXPECT_TRUE(colour_of(*lines, "\"value\""));
  // Compares pointers, not contents: the repeat must return the very same object.
  EXPECT_EQ(md::highlight_code(code, "json", false), lines) << "a repeat is served from the cache";

  // Empty code gives a result with no lines, which is different from nullptr, the answer while the
  // grammar is not loaded.
  const md::SharedCodeLines empty = md::highlight_code("", "json", false);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(md::highlight_code("1\n2", "json", false)->size(), 2u);
}

TEST_F(CodeBlock, EachThemeHasItsOwnEntryAndColours) {
  load_json();
  const std::string code = "[\"s\", 1]";
  const md::SharedCodeLines dark = md::highlight_code(code, "json", false);
  const md::SharedCodeLines light = md::highlight_code(code, "json", true);
  ASSERT_TRUE(dark && light);
  EXPECT_NE(dark, light);
  // One entry per theme. The null result inside load_json left none behind.
  EXPECT_EQ(md::highlight_cache().size(), 2u);
  EXPECT_EQ(line_texts(*dark), line_texts(*light));
  EXPECT_NE(colour_of(*dark, "\"s\""), colour_of(*light, "\"s\""));
  // Asked again once both are stored, to show that neither theme's entry replaced the other.
  EXPECT_EQ(md::highlight_code(code, "json", false), dark);
  EXPECT_EQ(md::highlight_code(code, "json", true), light);
}

// Two threads highlight fresh code in opposite themes at once; every result must carry its own
// theme's colours even though each call also flips the process-wide default.
TEST_F(CodeBlock, ConcurrentCallsForTheOtherThemeNeverMixColours) {
  load_json();
  // The reference colours are taken before the threads start. They must differ, or a mix-up would
  // go unnoticed.
  const auto want_dark = colour_of(*md::highlight_code("[\"ref\"]", "json", false), "\"ref\"");
  const auto want_light = colour_of(*md::highlight_code("[\"ref\"]", "json", true), "\"ref\"");
  ASSERT_NE(want_dark, want_light);
  // The words d0, d1 and so on in one thread and l0, l1 in the other make each call a cache miss
  // that has to highlight. Together they are 300 blocks, more than the cache holds, so it is also
  // emptied while both threads run. Each thread counts into its own int, read only after the
  // joins.
  auto worker = [&](bool light, int& wrong) {
    for (int i = 0; i < 150; ++i) {
      std::string word = "\"";
      word += light ? 'l' : 'd';
      word += std::to_string(i);
      word += '"';
      const md::SharedCodeLines lines = md::highlight_code("[" + word + "]", "json", light);
      if (!lines || colour_of(*lines, word) != (light ? want_light : want_dark)) ++wrong;
    }
  };
  int wrong_dark = 0, wrong_light = 0;
  // std::thread copies its arguments, so the counter has to go through std::ref to reach the int&
  // parameter.
  std::thread a(worker, false, std::ref(wrong_dark));
  std::thread b(worker, true, std::ref(wrong_light));
  a.join();
  b.join();
  EXPECT_EQ(wrong_dark, 0);
  EXPECT_EQ(wrong_light, 0);
}

TEST_F(CodeBlock, TheHundredTwentyNinthEntryEmptiesTheCache) {
  load_json();
  // Each number is a different block, so 128 calls leave 128 entries.
  for (int i = 0; i < 128; ++i) ASSERT_NE(md::highlight_code(std::to_string(i), "json", false), nullptr);
  EXPECT_EQ(md::highlight_cache().size(), 128u);
  const md::SharedCodeLines kept = md::highlight_code("0", "json", false);
  EXPECT_EQ(md::highlight_cache().size(), 128u) << "a hit inserts nothing";
  // The next new block clears the full cache and is then stored itself, which leaves a size of 1.
  ASSERT_NE(md::highlight_code("128", "json", false), nullptr);
  EXPECT_EQ(md::highlight_cache().size(), 1u);
  // kept shares ownership of its lines, so they outlive the entry that was cleared.
  EXPECT_EQ(line_texts(*kept), (std::vector<std::string>{"0"})) << "results handed out stay valid";
}

// A result of one line with a single unstyled run, enough to tell the cached blocks apart.
md::SharedCodeLines lines_of(const std::string& text) {
  auto l = std::make_shared<md::CodeLines>();
  l->push_back({md::StyledRun{text, std::nullopt, false, false, false}});
  return l;
}

// Uses one key for different blocks to imitate a hash collision. find must therefore compare the
// code, the label and the theme, and not rely on the key.
TEST(CodeCache, ACollidingKeyNeverServesAnotherBlock) {
  md::CodeCache cache;
  const std::uint64_t key = md::code_key("a", "json", false);
  cache.insert(key, "a", "json", false, lines_of("a"));
  EXPECT_EQ(cache.find(key, "secret", "json", false), nullptr);
  EXPECT_EQ(cache.find(key, "a", "js", false), nullptr);
  EXPECT_EQ(cache.find(key, "a", "json", true), nullptr);
  ASSERT_NE(cache.find(key, "a", "json", false), nullptr);
  // The other block's result replaces the entry; the first is then a miss, never a wrong hit.
  cache.insert(key, "secret", "json", false, lines_of("secret"));
  EXPECT_EQ(cache.find(key, "a", "json", false), nullptr);
  // Both inserts used the same key, so the second replaced the first and did not add an entry.
  EXPECT_EQ(cache.size(), 1u);
}

// "ab" with "c" and "a" with "bc" join to the same letters, so the key has to mark where the code
// ends and the label begins.
TEST(CodeCache, KeyCoversCodeLabelAndTheme) {
  EXPECT_NE(md::code_key("ab", "c", false), md::code_key("a", "bc", false));
  EXPECT_NE(md::code_key("a", "b", false), md::code_key("a", "b", true));
  EXPECT_EQ(md::code_key("a", "b", true), md::code_key("a", "b", true));
}

}  // namespace
