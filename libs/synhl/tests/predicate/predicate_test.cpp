#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/grammar_fixture.h"
#include "highlight/query_shape.h"
#include "synhl/grammar/build.h"
#include "synhl/grammar/home.h"
#include "synhl/query.h"

namespace synhl {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The JSON grammar built once into a temporary home, and a parsed document.
class Predicates : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_TRUE(test::have_fixture("json")) << "test grammar json missing: run scripts/setup";
    write(home() / "grammars.toml",
          test::manifest_entry("json", "{ path = \"" + test::fixture_dir("json").string() + "\" }"));
    grammar::LoadResult<grammar::LoadedGrammar> g = grammar::load_or_build("json");
    ASSERT_TRUE(g) << g.error().to_string();
    grammar_ = std::move(g).value();
    parser_ = std::move(new_parser(grammar_.language)).value();
    tree_.reset(ts_parser_parse_string(parser_.get(), nullptr, kText.data(), static_cast<uint32_t>(kText.size())));
  }

  // The texts of the @x captures of all matches that pass their predicates.
  std::vector<std::string> matched(const std::string& query_text) {
    base::Result<Query> q = Query::compile(grammar_.language, query_text);
    EXPECT_TRUE(q) << query_text << ": " << (q ? "" : q.error());
    if (!q) return {};
    const uint32_t x = *q->capture_id("x");
    std::vector<std::string> out;
    QueryCursor cursor;
    cursor.exec(*q, ts_tree_root_node(tree_.get()), kText);
    TSQueryMatch m;
    while (cursor.next_match(m)) {
      for (uint16_t i = 0; i < m.capture_count; ++i) {
        if (m.captures[i].index == x) out.emplace_back(node_text(m.captures[i].node, kText));
      }
    }
    return out;
  }

  static constexpr std::string_view kText = R"({"alpha": "alpha", "beta": "b1", "gamma": ["g1", "g22"], "delta": 42})";
  grammar::LoadedGrammar grammar_;
  Parser parser_;
  Tree tree_;
};

TEST_F(Predicates, TextPredicatesAndTheirNegations) {
  const std::string key = "(pair key: (string (string_content) @x) ";
  struct Case {
    std::string predicate;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"", {"alpha", "beta", "gamma", "delta"}},
      {"(#eq? @x \"beta\")", {"beta"}},
      {"(#not-eq? @x \"beta\")", {"alpha", "gamma", "delta"}},
      {"(#any-of? @x \"gamma\" \"delta\" \"omega\")", {"gamma", "delta"}},
      {"(#not-any-of? @x \"gamma\" \"delta\")", {"alpha", "beta"}},
      {"(#match? @x \"^[ab]\")", {"alpha", "beta"}},
      {"(#match? @x \"ta$\")", {"beta", "delta"}},
      {"(#not-match? @x \"a\")", {}},
      {"(#match? @x \"(?i)ALPHA\")", {"alpha"}},
      {"(#some-other-tool? @x \"q\")", {"alpha", "beta", "gamma", "delta"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(matched(key + c.predicate + ")"), ElementsAreArray(c.keys)) << c.predicate;
  }
  // Capture against capture: a key equal to its value.
  EXPECT_THAT(matched("(pair key: (string (string_content) @x) value: (string (string_content) @v) (#eq? @x @v))"),
              ElementsAreArray({"alpha"}));
  EXPECT_THAT(matched("(pair key: (string (string_content) @x) value: (string (string_content) @v) (#not-eq? @x @v))"),
              ElementsAreArray({"beta"}));
}

TEST_F(Predicates, QuantifiedCapturesUseAllOrAny) {
  // The array's two strings are one capture with two nodes: "g1" and "g22".
  const std::string arr =
      "(pair key: (string (string_content) @x) value: (array (string (string_content) @s) . (string (string_content) @s)) ";
  EXPECT_THAT(matched(arr + "(#match? @s \"^g\"))"), ElementsAreArray({"gamma"}));
  EXPECT_THAT(matched(arr + "(#match? @s \"^g2\"))"), ElementsAreArray<std::string>({}));
  EXPECT_THAT(matched(arr + "(#any-match? @s \"^g2\"))"), ElementsAreArray({"gamma"}));
  EXPECT_THAT(matched(arr + "(#any-eq? @s \"g1\"))"), ElementsAreArray({"gamma"}));
  EXPECT_THAT(matched(arr + "(#any-not-eq? @s \"g1\"))"), ElementsAreArray({"gamma"}));
  EXPECT_THAT(matched(arr + "(#not-eq? @s \"g1\"))"), ElementsAreArray<std::string>({}));
}

TEST_F(Predicates, SetPropertiesAndCaptureFiltering) {
  base::Result<Query> q = Query::compile(grammar_.language,
                                         "((string) @x (#set! injection.language \"yaml\") (#set! injection.combined))\n"
                                         "((number) @n (#eq? @n \"7\"))\n"
                                         "((number) @n2)\n");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->pattern_count(), 3u);
  EXPECT_EQ(q->property(0, "injection.language"), "yaml");
  EXPECT_EQ(q->property(0, "injection.combined"), "");
  EXPECT_EQ(q->property(1, "injection.language"), std::nullopt);
  ASSERT_EQ(q->properties(0).size(), 2u);
  EXPECT_EQ(q->properties(9).size(), 0u);

  // Captures whose match fails its predicates are skipped: 42 is captured as @n2 only.
  QueryCursor cursor;
  cursor.exec(*q, ts_tree_root_node(tree_.get()), kText);
  TSQueryMatch m;
  uint32_t index = 0;
  std::vector<std::string> names;
  while (cursor.next_capture(m, index)) {
    if (node_text(m.captures[index].node, kText) == "42") names.emplace_back(q->capture_name(m.captures[index].index));
  }
  EXPECT_THAT(names, ElementsAreArray({"n2"}));
}

TEST_F(Predicates, CompileErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"(string) @x\n  (nope) @y", "Query error at 2:4. Invalid node type nope"},
      {"(string nofield: (number)) @x", "Query error at 1:9. Invalid field name nofield"},
      {"((string) @x (#match? @x \"a(\"))", "Query error at 1:1. invalid regex \"a(\": missing )"},
      {"((string) @x (#eq? @x))", "Query error at 1:1. #eq? needs a capture and a value"},
      {"((string) @x (#eq? @x \"a\" \"b\"))", "Query error at 1:1. #eq? takes two arguments"},
      {"((string) @x (#set!))", "Query error at 1:1. #set! needs a key"},
      {"(string", "Query error at 1:8. Invalid syntax"},
  };
  for (const Case& c : cases) {
    base::Result<Query> q = Query::compile(grammar_.language, c.text);
    ASSERT_FALSE(q) << c.text;
    EXPECT_THAT(q.error(), StartsWith(c.error)) << c.text;
  }
}

std::string repeated(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Nested n levels deep: n times open, the inner pattern, n times close.
std::string nested(std::string_view open, std::string_view inner, std::string_view close, std::size_t n) {
  return repeated(open, n) + std::string(inner) + repeated(close, n);
}

TEST_F(Predicates, ShapesTheCompilerCannotSurviveAreRefusedBeforeIt) {
  // Each of these overflows the compiler's stack or never returns from it.
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const std::string deep = "Nesting deeper than 256 levels";
  const Case cases[] = {
      {"parentheses", nested("(", "document", ")", 100'000), "Query error at 1:257. " + deep},
      {"brackets", nested("[", "(string)", "]", 100'000), "Query error at 1:257. " + deep},
      {"field prefixes", "(pair " + repeated("key: ", 100'000) + "(string))", "Query error at 1:" + std::to_string(6 + 255 * 5 + 1) + ". " + deep},
      {"predicate arguments", "((string) @c " + nested("(", "#eq? @c \"x\"", ")", 100'000) + ")",
       "Query error at 1:269. " + deep},
      {"nodes and fields", "; a comment\n" + nested("(array (object (pair value: ", "(number)", ")))", 100),
       "Query error at 2:" + std::to_string(64 * 28 + 1) + ". " + deep},  // 4 levels a step
      {"star on star", "(string)**", "Query error at 1:10. Quantifier * on a pattern that can match nothing"},
      {"star on optional", "(string)?*", "Query error at 1:10. Quantifier * on a pattern that can match nothing"},
      {"optional on optional", "(string)??", "Query error at 1:10. Quantifier ? on a pattern that can match nothing"},
      {"after a capture", "(string) @a ? *", "Query error at 1:15. Quantifier * on a pattern that can match nothing"},
      {"group of optional patterns", "(array ((string)* (number)?)*)",
       "Query error at 1:29. Quantifier * on a pattern that can match nothing"},
      {"groups within groups", "((((string)?)))?", "Query error at 1:16. Quantifier ? on a pattern that can match nothing"},
      {"alternation of optional patterns", "(array [(string)? (number)*]*)",
       "Query error at 1:29. Quantifier * on a pattern that can match nothing"},
  };
  for (const Case& c : cases) {
    base::Result<Query> q = Query::compile(grammar_.language, c.text);
    ASSERT_FALSE(q) << c.name;
    EXPECT_EQ(q.error(), c.error) << c.name;
  }
  // The same shapes within the limits, and quantifiers on patterns that cannot match nothing.
  const std::string fine[] = {
      nested("(array ", "(number)", ")", 255),
      nested("(array (object (pair value: ", "(number)", ")))", 63),
      "(pair " + repeated("key: ", 200) + "(string))",
      "(string)+*",
      "(string)*+",
      "((string)? (number))*",
      "(array (string)? @a (number)* @b)",
      "(array [(string)* (number)]*)",
      "((string) @s (#eq? @s \"((((**??\"))  ; (((( ?* in a comment\n",
  };
  for (const std::string& text : fine) {
    base::Result<Query> q = Query::compile(grammar_.language, text);
    EXPECT_TRUE(q) << text.substr(0, 80) << ": " << (q ? "" : q.error());
  }
}

// What the compiler counts as a pattern that can match nothing, or as one of no steps at all,
// is what the check counts: a group holding only predicates has no steps, and an alternation
// can match nothing when its last alternative can or an earlier one has no steps. Each refused
// shape here sends the compiler (or, for "+" inside a pattern, the query cursor) into an
// endless loop, or makes it write past its step list.
TEST_F(Predicates, PatternsOfNoStepsAreJudgedAsTheCompilerJudgesThem) {
  const std::string star = "Quantifier * on a pattern that can match nothing";
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a group holding only a predicate", "((#eq? x))*", "Query error at 1:11. " + star},
      {"made optional", "((#eq? x))?", "Query error at 1:11. Quantifier ? on a pattern that can match nothing"},
      {"an old-style predicate", "((eq? @a x))*", "Query error at 1:13. " + star},
      {"a predicate opened by a dot", "((.eq? x))*", "Query error at 1:11. " + star},
      {"a form feed before the predicate", "((\f#eq? x))*", "Query error at 1:12. " + star},
      {"two predicates", "((#eq? x) (#set! a b))*", "Query error at 1:23. " + star},
      {"inside a node", "(array ((#eq? x))*)", "Query error at 1:18. " + star},
      {"an alternative of no steps first", "[((#eq? x)) (string)]*", "Query error at 1:22. " + star},
      {"an alternative of no steps last", "[(string) ((#eq? x))]*", "Query error at 1:22. " + star},
      {"the last alternative optional", "[(string) (number)?]*", "Query error at 1:21. " + star},
      {"a wildcard made optional twice", "_??", "Query error at 1:3. Quantifier ? on a pattern that can match nothing"},
      {"a wildcard child", "(array _?*)", "Query error at 1:10. " + star},
      {"plus inside a node", "(array (string)?+)", "Query error at 1:17. Quantifier + on a pattern that can match nothing"},
      {"plus on no steps inside a node", "(array ((#eq? x))+)",
       "Query error at 1:18. Quantifier + on a pattern that can match nothing"},
      {"plus inside a group", "((number) (string)*+)",
       "Query error at 1:20. Quantifier + on a pattern that can match nothing"},
      {"a capture", "((#eq? x)) @c", "Query error at 1:12. Capture @c on a pattern that holds no node"},
      {"a capture after a quantifier", "(array (number) ((#eq? x)) @c)",
       "Query error at 1:28. Capture @c on a pattern that holds no node"},
      {"a field", "(pair key: ((#eq? x)))", "Query error at 1:7. Field on a pattern that holds no node"},
      {"a field on a predicate, blank before the colon", "(pair key : (#set! a b))",
       "Query error at 1:7. Field on a pattern that holds no node"},
      {"an anchor after a predicate", "(array (string) (#set! a b) .)",
       "Query error at 1:29. Anchor after a pattern that holds no node"},
      {"an anchor after a group of predicates", "(array (string) ((#eq? x)) .)",
       "Query error at 1:28. Anchor after a pattern that holds no node"},
  };
  for (const Case& c : cases) {
    base::Result<Query> q = Query::compile(grammar_.language, c.text);
    ASSERT_FALSE(q) << c.name;
    EXPECT_EQ(q.error(), c.error) << c.name;
  }
  // The compiler takes these, and the cursor runs them to the end over a document.
  const std::string fine[] = {
      "((#is? x))",
      "((#is? x))+",
      "(#set! a b)",
      "(string)?+ @c",
      "[(string)? (number)]*",
      "[((#is? x)) (string)] @c",
      "((string) ((#is? x)))*",
      "(((#is? x)) (string))*",
      "(array ((#is? x)))*",
      "(array . ((#is? x)) (string))",
      "(array (string) . ((#is? x)))",
      "(array (string) .)",
      "(pair key : (string) @k)",
      "(array _? @a . _+)",
  };
  for (const std::string& text : fine) {
    base::Result<Query> q = Query::compile(grammar_.language, text);
    ASSERT_TRUE(q) << text << ": " << q.error();
    QueryCursor cursor;
    cursor.exec(*q, ts_tree_root_node(tree_.get()), kText);
    TSQueryMatch m;
    int matches = 0;
    while (cursor.next_match(m)) ++matches;
    EXPECT_GT(matches, 0) << text;
  }
}

// The compiler looks each new capture name up in a plain list: 10,000 distinct names take up
// to a second and 65,536 never return. More than a highlighter could use is refused.
TEST_F(Predicates, DistinctCaptureNamesAreLimited) {
  const auto names = [](std::size_t n, std::string_view prefix) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "(string) @" + std::string(prefix) + std::to_string(i) + "\n";
    return out;
  };
  const std::string too_many = "More than 1024 capture names in one query";
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      // The 1,025th name stands on line 1,025 after "(string) ".
      {"one past the limit", names(1025, "c"), "Query error at 1025:10. " + too_many},
      {"as many as the compiler numbers", names(65'536, "c"), "Query error at 1025:10. " + too_many},
      {"two names in one word", names(1023, "c") + "(string) @a@b\n", "Query error at 1024:12. " + too_many},
  };
  for (const Case& c : cases) {
    base::Result<Query> q = Query::compile(grammar_.language, c.text);
    ASSERT_FALSE(q) << c.name;
    EXPECT_EQ(q.error(), c.error) << c.name;
  }
  // At the limit; and only distinct names count (repeats, and the names predicates refer to).
  std::string repeats = names(1024, "c");
  for (int i = 0; i < 5'000; ++i) repeats += "((string) @c7 (#eq? @c7 \"x\"))\n";
  for (const std::string& text : {names(1024, "c"), repeats}) {
    base::Result<Query> q = Query::compile(grammar_.language, text);
    ASSERT_TRUE(q) << q.error();
    EXPECT_EQ(q->capture_count(), 1024u);
  }

  // A user's highlights.scm with that many fails the grammar's load, naming the file.
  write(home() / "queries" / "json" / "highlights.scm", names(2'000, "n"));
  grammar::LoadResult<grammar::LoadedGrammar> g = grammar::load_or_build("json");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().to_string(), "invalid highlights.scm: Query error at 1025:10. " + too_many);
}

// "line:column" of a byte offset, as query errors give it.
std::string position(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t line_start = before.rfind('\n') + 1;  // npos + 1 is 0
  return std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ":" +
         std::to_string(offset - line_start + 1);
}

// The compiler keeps the predicates' names and their quoted and bare-word arguments in one more
// plain list: thousands of distinct ones take seconds, and past 65,536 their ids wrap.
TEST_F(Predicates, DistinctPredicateStringsAreLimited) {
  const std::string too_many = "More than 4096 predicate strings in one query";
  // One predicate of n strings that no fragment below holds.
  const auto filler = [](std::size_t n) {
    std::string out = "((string) @f (#any-of? @f";
    for (std::size_t i = 0; i < n; ++i) out += " \"zz" + std::to_string(i) + "\"";
    return out + "))\n";
  };
  const auto string_count = [&](const std::string& text) {
    base::Result<Query> q = Query::compile(grammar_.language, text);
    EXPECT_TRUE(q) << text.substr(0, 200) << ": " << (q ? "" : q.error());
    return q ? ts_query_string_count(q->raw()) : 0u;
  };
  // Each fragment is filled up to the limit exactly, as the compiler counts (its own string
  // count is the judge), and then one string past it.
  struct Case {
    std::string name;
    std::string fragment;
  };
  const Case cases[] = {
      {"quoted strings only", ""},
      {"repeats, quoted or bare",
       repeated("((string) @a (#eq? @a \"r\") (#eq? @a r) (#any-of? @a r \"r\" \"eq?\"))\n", 300)},
      {"escapes as the compiler reads them",
       R"(((string) @a (#eq? @a "\q") (#eq? @a q) (#eq? @a "a\"b") (#eq? @a "\n") (#eq? @a "\\n") (#eq? @a "\t")))"
       "\n"},
      {"bare words and old-style predicates",
       "((string) @a (#set! injection.language json) (eq? @a x-y_z.w?) (match? @a \"^x\") (set! priority 105))\n"},
      {"comments, node tokens and captures are not predicate strings",
       "; (#eq? @a \"c1\") c2 \"c3\"\n[\"{\" \"}\" \"[\"] @p\n((string) @cap (#eq? @cap @cap)) ; \"c4\" c5\n"},
  };
  for (const Case& c : cases) {
    const std::size_t own = string_count(c.fragment + filler(1)) - 1;
    const std::string at_limit = c.fragment + filler(kMaxQueryPredicateStrings - own);
    EXPECT_EQ(string_count(at_limit), kMaxQueryPredicateStrings) << c.name;

    const std::string over = c.fragment + filler(kMaxQueryPredicateStrings - own + 1);
    base::Result<Query> q = Query::compile(grammar_.language, over);
    ASSERT_FALSE(q) << c.name;
    const std::string last = "\"zz" + std::to_string(kMaxQueryPredicateStrings - own) + "\"";
    EXPECT_EQ(q.error(), "Query error at " + position(over, over.rfind(last)) + ". " + too_many) << c.name;
  }

  // Past 65,536 the ids would wrap; a user's highlights.scm that large fails the grammar's load.
  const std::string wraps = filler(65'537);
  const std::string refused_at = position(wraps, wraps.find("\"zz4095\""));
  base::Result<Query> q = Query::compile(grammar_.language, wraps);
  ASSERT_FALSE(q);
  EXPECT_EQ(q.error(), "Query error at " + refused_at + ". " + too_many);
  write(home() / "queries" / "json" / "highlights.scm", wraps);
  grammar::LoadResult<grammar::LoadedGrammar> g = grammar::load_or_build("json");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().to_string(), "invalid highlights.scm: Query error at " + refused_at + ". " + too_many);
}

// n patterns of the JSON grammar, one a line, every tenth with an #eq? predicate.
std::string pattern_mix(int n) {
  static const char* const kPlain[] = {"(pair key: (string) @property)\n", "(number) @number\n",
                                       "[(true) (false)] @boolean\n", "(array (string) @string)\n",
                                       "[\"{\" \"}\"] @punctuation.bracket\n"};
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 9) out += "((string) @s (#eq? @s \"v" + std::to_string(i) + "\"))\n";
    else out += kPlain[i % 5];
  }
  return out;
}

// The compiler numbers all steps of a query in 16 bits while it analyses the patterns: past
// 65,536 of them it stops the program on an assertion, or calls a valid pattern impossible.
TEST_F(Predicates, QueriesTooLargeForTheCompilerAreRefusedBeforeIt) {
  const std::string too_many = "More than 60000 pattern elements in one query";
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      // Each ten lines hold 37 elements: 16,210 lines hold 59,977, and the first node of line
      // 16,217 is one too many.
      {"32,000 patterns, every tenth with a predicate", pattern_mix(32'000),
       "Query error at 16217:1. " + too_many},
      {"one pattern of 70,000 children",
       "(array " + repeated("(string) (number) (object (pair)) [(true) (false)] ", 10'000) + ")",
       // 9 elements in each 51 bytes: the array and 6,666 of them make 59,995, and the (true)
       // of the next is the 60,001st
       "Query error at 1:" + std::to_string(8 + 6'666 * 51 + 35) + ". " + too_many},
      {"wildcards", "(array " + repeated("_ ", 70'000) + ")",
       "Query error at 1:" + std::to_string(8 + 59'999 * 2) + ". " + too_many},
      {"quantifiers", "(array " + repeated("(string)+ ", 40'000) + ")",
       "Query error at 1:" + std::to_string(8 + 29'999 * 10 + 8) + ". " + too_many},
  };
  for (const Case& c : cases) {
    base::Result<Query> q = Query::compile(grammar_.language, c.text);
    ASSERT_FALSE(q) << c.name;
    EXPECT_EQ(q.error(), c.error) << c.name;
  }
  // Just within the limit, and a file as large as a real grammar's largest.
  const std::string fine[] = {
      pattern_mix(16'000),
      "(array " + repeated("_ ", 59'998) + ")",
  };
  for (const std::string& text : fine) {
    base::Result<Query> q = Query::compile(grammar_.language, text);
    EXPECT_TRUE(q) << text.substr(0, 80) << ": " << (q ? "" : q.error());
  }

  // A user's highlights.scm that large fails the grammar's load, naming the file.
  write(home() / "queries" / "json" / "highlights.scm", pattern_mix(32'000));
  grammar::LoadResult<grammar::LoadedGrammar> g = grammar::load_or_build("json");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().to_string(), "invalid highlights.scm: Query error at 16217:1. " + too_many);
}

TEST(QueryShape, EveryShippedQueryPasses) {
  for (const grammar::SeedFile& f : grammar::seed_files()) {
    const std::optional<QueryShapeError> refused = check_query_shape(f.text);
    EXPECT_FALSE(refused) << f.path << ": " << (refused ? refused->what : "");
  }
}

}  // namespace
}  // namespace synhl
