// SyntaxState::highlight_lines on a 1 MB JSON text (60-line windows at the start, middle and
// end, and the whole file) beside the same highlights query run through tree-sitter's C API
// alone: a query cursor over the same byte range whose captures are collected into a list
// (bytes, row and capture id each; reserved from the window's size, as a careful caller of the
// C API would), which is what a highlighter needs at least. The difference is the cost of our
// layers: predicates, cutting captures per line, flattening by priority and styles.
//
// The first call is timed on its own: a fresh state (a fresh cursor for the C API) and one
// timed iteration per run, as an editor pays when it opens a file; these run first, before the
// steady-state cases have warmed the heap. Then Query::compile beside ts_query_new alone on a
// query of 16,000 patterns (a tenth of them with predicates; at 32,000 Debian's tree-sitter 0.20.7
// stops on an assertion in its pattern analysis).
//
// The JSON grammar is built from .cache/grammars/json (scripts/setup) into a temporary home.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synhl/grammar/registry.h"
#include "synhl/highlight.h"
#include "synhl/query.h"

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

// 16,000 patterns of the JSON grammar, every tenth with a predicate.
std::string many_patterns() {
  static const char* const kPlain[] = {"(pair key: (string) @property)\n", "(number) @number\n",
                                       "[(true) (false)] @boolean\n", "(array (string) @string)\n",
                                       "[\"{\" \"}\"] @punctuation.bracket\n"};
  std::string out;
  for (int i = 0; i < 16'000; ++i) {
    if (i % 10 == 9) out += "((string) @s (#eq? @s \"v" + std::to_string(i) + "\"))\n";
    else out += kPlain[i % 5];
  }
  return out;
}

// Lines [first, end) and their bytes [s, e): 0, 1, 2 are 60-line windows at the start, the
// middle and the end, 3 the whole file.
struct Window {
  std::size_t first = 0, end = 0;
  uint32_t s = 0, e = 0;
};
Window window(const Fixture& f, std::int64_t which) {
  const std::size_t lines = f.state.line_count();
  Window w;
  w.first = which == 3 || which == 0 ? 0 : which == 1 ? lines / 2 : lines - 60;
  w.end = which == 3 ? lines : w.first + 60;
  const auto& starts = f.state.line_starts();
  w.s = static_cast<uint32_t>(starts[w.first]);
  w.e = static_cast<uint32_t>(w.end < starts.size() ? starts[w.end] : f.text.size());
  return w;
}

// The C API's part: the captures of the query over the window, collected.
struct Capture {
  uint32_t start, end, row, id;
};
std::vector<Capture> collect_captures(TSQueryCursor* cursor, const TSQuery* query, const TSTree* tree,
                                      const Window& w) {
  std::vector<Capture> out;
  out.reserve((w.e - w.s) / 4 + 16);
  ts_query_cursor_set_byte_range(cursor, w.s, w.e);
  ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
  TSQueryMatch m;
  while (ts_query_cursor_next_match(cursor, &m)) {
    for (uint16_t i = 0; i < m.capture_count; ++i) {
      const TSNode node = m.captures[i].node;
      out.push_back(Capture{ts_node_start_byte(node), ts_node_end_byte(node), ts_node_start_point(node).row,
                            m.captures[i].index});
    }
  }
  return out;
}

std::unique_ptr<SyntaxState> parsed_state(const Fixture& f) {
  auto state = std::make_unique<SyntaxState>(synhl::lang::LanguageId::Json);
  state->set_text(f.text);
  return state;
}

void BM_Ours(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const Window w = window(f, st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(f.state.highlight_lines(w.first, w.end - w.first));
}

void BM_CApi(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const Window w = window(f, st.range(0));
  TSQueryCursor* cursor = ts_query_cursor_new();
  for (auto _ : st) benchmark::DoNotOptimize(collect_captures(cursor, f.raw, f.state.tree(), w));
  ts_query_cursor_delete(cursor);
}

// The first call, on a freshly parsed state (its parse untimed).
void BM_OursFirstCall(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const Window w = window(f, st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    std::unique_ptr<SyntaxState> fresh = parsed_state(f);
    st.ResumeTiming();
    benchmark::DoNotOptimize(fresh->highlight_lines(w.first, w.end - w.first));
    st.PauseTiming();
    fresh.reset();
    st.ResumeTiming();
  }
}

// The same with a new cursor over a freshly parsed tree.
void BM_CApiFirstCall(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const Window w = window(f, st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    std::unique_ptr<SyntaxState> fresh = parsed_state(f);
    st.ResumeTiming();
    TSQueryCursor* cursor = ts_query_cursor_new();
    benchmark::DoNotOptimize(collect_captures(cursor, f.raw, fresh->tree(), w));
    ts_query_cursor_delete(cursor);
    st.PauseTiming();
    fresh.reset();
    st.ResumeTiming();
  }
}

void BM_QueryCompile(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const TSLanguage* language = synhl::grammar::get(synhl::lang::LanguageId::Json)->language;
  const std::string text = many_patterns();
  for (auto _ : st) {
    base::Result<synhl::Query> q = synhl::Query::compile(language, text);
    if (!q) return st.SkipWithError(q.error().c_str());
    benchmark::DoNotOptimize(q);
  }
}

void BM_TsQueryNew(benchmark::State& st) {
  Fixture& f = fixture();
  if (!f.ok) return st.SkipWithError("json grammar unavailable: run scripts/setup");
  const TSLanguage* language = synhl::grammar::get(synhl::lang::LanguageId::Json)->language;
  const std::string text = many_patterns();
  for (auto _ : st) {
    uint32_t offset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* q = ts_query_new(language, text.data(), static_cast<uint32_t>(text.size()), &offset, &error);
    if (!q) return st.SkipWithError("ts_query_new failed");
    ts_query_delete(q);
  }
}

// Registered first so that they run first.
BENCHMARK(BM_OursFirstCall)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CApiFirstCall)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CApi)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryCompile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TsQueryNew)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
