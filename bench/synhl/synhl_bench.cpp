// SyntaxState::highlight_lines on a 1 MB JSON text (60-line windows at the start, middle and
// end, and the whole file) beside the same highlights query run through tree-sitter's C API
// alone: a query cursor over the same byte range whose captures are only counted. The
// difference is the cost of our layers: predicates, cutting captures per line, flattening by
// priority and styles.
//
// The JSON grammar is built from .cache/grammars/json (scripts/setup) into a temporary home.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "synhl/grammar/registry.h"
#include "synhl/highlight.h"

namespace {

namespace fs = std::filesystem;
using synhl::highlight::SyntaxState;

std::string make_json(std::size_t min_bytes) {
  std::string out = "[\n";
  for (int i = 0; out.size() < min_bytes; ++i) {
    if (i) out += ",\n";
    out += "  {\n    \"id\": " + std::to_string(i) + ",\n    \"name\": \"item-" + std::to_string(i) +
           "\",\n    \"price\": " + std::to_string(i * 1.25) + ",\n    \"tags\": [\"a\", \"b\\n\", null, true],\n" +
           "    \"nested\": {\"x\": false, \"y\": [1, 2, 3]}\n  }";
  }
  return out + "\n]\n";
}

struct Fixture {
  std::string text;
  SyntaxState state;
  TSQuery* raw = nullptr;
  bool ok = false;

  Fixture() : text(make_json(1 << 20)), state(synhl::lang::LanguageId::Plain) {
    std::string tmpl = (fs::temp_directory_path() / "synhl-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    setenv("HOME", tmpl.c_str(), 1);
    fs::create_directories(fs::path(tmpl) / ".scrivo");
    std::ofstream(fs::path(tmpl) / ".scrivo" / "grammars.toml")
        << "[[grammar]]\nname = \"json\"\nsource = { path = \"" << QUARN_SOURCE_DIR << "/.cache/grammars/json\" }\n";
    if (!synhl::grammar::seed() || !synhl::grammar::finish_blocking_load(synhl::lang::LanguageId::Json)) return;
    state = SyntaxState(synhl::lang::LanguageId::Json);
    state.set_text(text);
    const std::optional<synhl::grammar::GrammarHandle> g = synhl::grammar::get(synhl::lang::LanguageId::Json);
    const std::string& q = *g->queries[0];
    uint32_t offset = 0;
    TSQueryError error = TSQueryErrorNone;
    raw = ts_query_new(g->language, q.data(), static_cast<uint32_t>(q.size()), &offset, &error);
    ok = raw && state.tree();
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture();
  return *f;
}

std::size_t first_line(const Fixture& f, int where) {
  const std::size_t lines = f.state.line_count();
  return where == 0 ? 0 : where == 1 ? lines / 2 : lines - 60;
}

void BM_Ours(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const bool whole = st.range(0) == 3;
  const std::size_t first = whole ? 0 : first_line(f, static_cast<int>(st.range(0)));
  const std::size_t count = whole ? f.state.line_count() : 60;
  for (auto _ : st) benchmark::DoNotOptimize(f.state.highlight_lines(first, count));
}

void BM_CApi(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const bool whole = st.range(0) == 3;
  const std::size_t first = whole ? 0 : first_line(f, static_cast<int>(st.range(0)));
  const std::size_t end = whole ? f.state.line_count() : first + 60;
  const auto& starts = f.state.line_starts();
  const uint32_t s = static_cast<uint32_t>(starts[first]);
  const uint32_t e = static_cast<uint32_t>(end < starts.size() ? starts[end] : f.text.size());
  TSQueryCursor* cursor = ts_query_cursor_new();
  for (auto _ : st) {
    ts_query_cursor_set_byte_range(cursor, s, e);
    ts_query_cursor_exec(cursor, f.raw, ts_tree_root_node(f.state.tree()));
    TSQueryMatch m;
    std::size_t captures = 0;
    while (ts_query_cursor_next_match(cursor, &m)) captures += m.capture_count;
    benchmark::DoNotOptimize(captures);
  }
  ts_query_cursor_delete(cursor);
}

// 0: start, 1: middle, 2: end (60-line windows); 3: the whole file.
BENCHMARK(BM_Ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CApi)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
