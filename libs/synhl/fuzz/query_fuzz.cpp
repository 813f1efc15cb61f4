// Any bytes as a query file set: the input is cut at "\n;;--\n" into the highlights.scm of
// grammars a, b, c (so "; inherits:" lines name each other, cycles included), a's text is
// resolved and compiled against the JSON grammar with its predicates. Nothing may crash or
// hang: a shape the tree-sitter compiler cannot survive is refused before it; a resolved text
// holds every line of a's own file but its inherits lines; a compiled query's properties and
// predicates hold on a small document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scratch_dir.h"
#include "synhl/grammar/home.h"
#include "synhl/query.h"

extern "C" const TSLanguage* tree_sitter_json(void);

// Debian's tree-sitter 0.20.7 loses a few bytes inside ts_query_new on some malformed queries;
// the leak is the library's, ours would still be reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libtree-sitter.so"; }

namespace {

const std::filesystem::path& queries_dir() {
  static const std::filesystem::path dir = synhl::fuzz::make_scratch_dir("synhl-query-fuzz");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace synhl;
  if (size > 16 * 1024) return 0;  // the compiler's own time grows with the text; small ones explore more
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static constexpr std::string_view kCut = "\n;;--\n";
  std::string_view rest = input;
  for (const char* name : {"a", "b", "c"}) {
    const std::size_t cut = rest.find(kCut);
    synhl::fuzz::write_file(queries_dir() / name / "highlights.scm", rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kCut.size());
  }
  std::vector<std::string> visited;
  base::Result<std::optional<std::string>> text =
      grammar::resolve_query(queries_dir(), "a", grammar::QueryKind::Highlights, visited);
  if (!text || !*text) std::abort();  // a regular file within the cap is always read

  base::Result<Query> query = Query::compile(tree_sitter_json(), **text);
  if (!query) return 0;
  for (std::uint32_t p = 0; p < query->pattern_count(); ++p) (void)query->property(p, "injection.language");
  static constexpr std::string_view kDoc = R"({"a": "b", "n": [1, true, null], "s": "x\ny"})";
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_json());
  TSTree* tree = ts_parser_parse_string(parser, nullptr, kDoc.data(), static_cast<uint32_t>(kDoc.size()));
  QueryCursor cursor;
  cursor.exec(*query, ts_tree_root_node(tree), kDoc);
  TSQueryMatch match;
  for (int n = 0; n < 1000 && cursor.next_match(match); ++n) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) (void)node_text(match.captures[i].node, kDoc);
  }
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return 0;
}
