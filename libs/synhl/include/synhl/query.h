#pragma once
// tree-sitter objects with owners, and queries whose text predicates are evaluated.
//
// The C runtime only parses "#eq?", "#match?", "#any-of?" and "#set!"; it does not apply
// them. Query::compile reads every pattern's predicates once (regular expressions are compiled
// then, and a bad one is a compile error), and QueryCursor hands out only the matches and
// captures whose predicates hold on the source text:
//
//   #eq? @a "x" / #eq? @a @b      every node of @a has that text   (any-eq?: some node)
//   #not-eq? ...                  none has                          (any-not-eq?: some lacks)
//   #match? @a "re"               RE2 search in the node text; not-, any-, any-not- alike
//   #any-of? @a "x" "y"           the text is one of the strings; not-any-of? its negation
//   #set! key ["value"]           a property of the pattern (injection.language, ...)
//
// A predicate whose capture has no node in a match holds. Unknown predicates are ignored.

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace synhl {

struct ParserDeleter {
  void operator()(TSParser* p) const { ts_parser_delete(p); }
};
struct TreeDeleter {
  void operator()(TSTree* t) const { ts_tree_delete(t); }
};
using Parser = std::unique_ptr<TSParser, ParserDeleter>;
using Tree = std::unique_ptr<TSTree, TreeDeleter>;

// A new parser set to language, or the reason the runtime refused it
// ("Incompatible language version 15. Expected minimum 13, maximum 14").
base::Result<Parser> new_parser(const TSLanguage* language);

struct QueryProperty {
  std::string key;
  std::optional<std::string> value;
};

class Query {
 public:
  // Error: "Query error at {row}:{column}. {what}" (row and column from 1).
  static base::Result<Query> compile(const TSLanguage* language, std::string_view text);

  const TSQuery* raw() const { return query_.get(); }
  std::uint32_t pattern_count() const;
  std::uint32_t capture_count() const;
  std::string_view capture_name(std::uint32_t id) const;
  std::optional<std::uint32_t> capture_id(std::string_view name) const;
  // The "#set!" properties of a pattern, in source order.
  const std::vector<QueryProperty>& properties(std::uint32_t pattern) const;
  std::optional<std::string_view> property(std::uint32_t pattern, std::string_view key) const;
  // Whether the predicates of the match's pattern hold on source.
  bool satisfies(const TSQueryMatch& match, std::string_view source) const;

  struct Predicate;
  struct Pattern;

 private:
  std::shared_ptr<TSQuery> query_;
  std::shared_ptr<const std::vector<Pattern>> patterns_;
};

class QueryCursor {
 public:
  QueryCursor();
  void set_byte_range(std::uint32_t start, std::uint32_t end);
  // Runs query over node; query and source must outlive the iteration.
  void exec(const Query& query, TSNode node, std::string_view source);
  bool next_match(TSQueryMatch& match);
  // The next capture in document order; capture is match.captures[index].
  bool next_capture(TSQueryMatch& match, std::uint32_t& index);

 private:
  struct Deleter {
    void operator()(TSQueryCursor* c) const { ts_query_cursor_delete(c); }
  };
  std::unique_ptr<TSQueryCursor, Deleter> cursor_;
  const Query* query_ = nullptr;
  std::string_view source_;
};

// The source text of a node, clamped to the source.
std::string_view node_text(TSNode node, std::string_view source);

}  // namespace synhl
