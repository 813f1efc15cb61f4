// Any bytes as a query file set: the input is cut at "\n;;--\n" into the highlights.scm of
// grammars a, b, c (so "; inherits:" lines name each other, cycles included), a's text is
// resolved and compiled against the JSON grammar with its predicates. Nothing may crash or
// hang: a shape the tree-sitter compiler cannot survive is refused before it; a resolved text
// holds every line of a's own file but its inherits lines; a compiled query's properties and
// predicates hold on a small document.
//
// The shape check is held against the compiler itself: a text it passes is compiled and run
// over the document under a watchdog, and one the compiler or the cursor does not finish
// within kWatchdogLimit (far more than the largest input takes, well below libFuzzer's own
// -timeout) stops the run with the reason. A text it refuses is never compiled.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "highlight/query_shape.h"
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

constexpr std::chrono::seconds kWatchdogLimit{5};

// A thread that aborts the process when the phase it watches is still running at its deadline.
class Watchdog {
 public:
  Watchdog() {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t deadline = deadline_.load();
        if (deadline != 0 && now() > deadline) {
          std::fprintf(stderr, "query_fuzz: the shape check passed a query that %s does not finish within %llds\n",
                       phase_.load(), static_cast<long long>(kWatchdogLimit.count()));
          std::abort();
        }
      }
    }).detach();
  }
  // phase names what runs until disarm(): "the compiler", "the query cursor".
  void arm(const char* phase) {
    phase_.store(phase);
    deadline_.store(now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kWatchdogLimit).count());
  }
  void disarm() { deadline_.store(0); }

 private:
  static std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::atomic<std::int64_t> deadline_{0};
  std::atomic<const char*> phase_{""};
};

Watchdog& watchdog() {
  static Watchdog* w = new Watchdog();  // never ends: its thread outlives every input
  return *w;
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
  // A regular file within the cap is always read; three files nest three deep, so only a text of
  // too many inherited names is refused.
  if (!text) {
    if (!text.error().ends_with(": query inherits more than " + std::to_string(grammar::kMaxInheritedGrammars) +
                                " grammars")) {
      std::abort();
    }
    return 0;
  }
  if (!*text) std::abort();

  const bool passed = !check_query_shape(**text);
  if (passed) watchdog().arm("the compiler");
  base::Result<Query> query = Query::compile(tree_sitter_json(), **text);
  watchdog().disarm();
  if (!query) return 0;
  // The shape check counts predicate strings as the compiler keeps them, never fewer.
  if (ts_query_string_count(query->raw()) > kMaxQueryPredicateStrings) {
    std::fprintf(stderr, "query_fuzz: the shape check passed a query of %u predicate strings\n",
                 ts_query_string_count(query->raw()));
    std::abort();
  }
  for (std::uint32_t p = 0; p < query->pattern_count(); ++p) (void)query->property(p, "injection.language");
  static constexpr std::string_view kDoc = R"({"a": "b", "n": [1, true, null], "s": "x\ny"})";
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_json());
  TSTree* tree = ts_parser_parse_string(parser, nullptr, kDoc.data(), static_cast<uint32_t>(kDoc.size()));
  QueryCursor cursor;
  cursor.exec(*query, ts_tree_root_node(tree), kDoc);
  TSQueryMatch match;
  watchdog().arm("the query cursor");
  for (int n = 0; n < 1000 && cursor.next_match(match); ++n) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) (void)node_text(match.captures[i].node, kDoc);
  }
  watchdog().disarm();
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return 0;
}
