// Markdown paragraphs to HTML: ours (inline parse into paragraph blocks, then the document
// renderer)
// beside md4c (md_html) and cmark (cmark_markdown_to_html) on the same documents. The
// documents are paragraphs only, so the peers' block parsing does little beyond finding the
// blank lines that ours splits at. Hostile documents (one long paragraph of unmatched marks)
// show whether the cost stays linear: time per byte should not grow with the size.
#include <benchmark/benchmark.h>
#include <cmark.h>
#include <md4c-html.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "md_parser/inline.h"
#include "md_parser/render_html.h"

namespace {

// About `bytes` of paragraphs with emphasis, strong, code, links, strike, math and bare links.
std::string document(std::size_t bytes) {
  static const char* const kPieces[] = {
      "lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur ", "adipiscing ", "elit. ",
      "*emphasis* ", "**strong text** ", "`inline code` ", "[a link](https://example.org/page \"title\") ",
      "~~struck~~ ", "$x^2 + y^2$ ", "see https://example.org/x. ", "![image](img/p.png) ",
      "a_b ", "snake_case_name ", "2 * 3 ", "<b>raw</b> ", "\n",
  };
  std::mt19937 rng(42);
  std::string doc;
  while (doc.size() < bytes) {
    const int words = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < words; ++i) doc += kPieces[rng() % std::size(kPieces)];
    doc += "\n\n";
  }
  return doc;
}

std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

std::string ours(std::string_view doc) {
  std::vector<md_parser::MdBlock> blocks;
  std::size_t at = 0;
  while (at < doc.size()) {
    std::size_t end = doc.find("\n\n", at);
    if (end == std::string_view::npos) end = doc.size();
    std::string_view para = doc.substr(at, end - at);
    while (!para.empty() && para.back() == '\n') para.remove_suffix(1);
    if (!para.empty()) {
      blocks.push_back(md_parser::MdBlock{md_parser::block_kind::Paragraph{md_parser::inline_::parse_text(para)}});
    }
    at = end + 2;
  }
  return md_parser::render::render_html(blocks);
}

void md4c_sink(const MD_CHAR* text, MD_SIZE size, void* user) {
  static_cast<std::string*>(user)->append(text, size);
}

std::string md4c(std::string_view doc) {
  std::string html;
  md_html(doc.data(), static_cast<MD_SIZE>(doc.size()), md4c_sink, &html,
          MD_FLAG_STRIKETHROUGH | MD_FLAG_LATEXMATHSPANS | MD_FLAG_PERMISSIVEURLAUTOLINKS, 0);
  return html;
}

std::string cmark(std::string_view doc) {
  char* out = cmark_markdown_to_html(doc.data(), doc.size(), CMARK_OPT_DEFAULT);
  std::string html(out);
  std::free(out);
  return html;
}

enum Subject { kOurs, kMd4c, kCmark };
const char* const kSubjects[] = {"ours", "md4c", "cmark"};

const std::string& input(int which, std::size_t bytes) {
  static std::string cache[8][4];
  static const char* const kUnits[] = {nullptr, "[", "`a ", "*a ", "_a ", "$a ", "<", "[a]("};
  const int slot = bytes <= 100000 ? 0 : bytes <= 1000000 ? 1 : 2;
  std::string& s = cache[which][slot];
  if (s.empty()) s = which == 0 ? document(bytes) : repeated(kUnits[which], bytes);
  return s;
}

void run(benchmark::State& state, int which) {
  const auto subject = static_cast<Subject>(state.range(0));
  const std::string& doc = input(which, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    std::string html = subject == kOurs ? ours(doc) : subject == kMd4c ? md4c(doc) : cmark(doc);
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetLabel(kSubjects[state.range(0)]);
}

void BM_Document(benchmark::State& state) { run(state, 0); }
void BM_Brackets(benchmark::State& state) { run(state, 1); }
void BM_Backticks(benchmark::State& state) { run(state, 2); }
void BM_Asterisks(benchmark::State& state) { run(state, 3); }
void BM_Underscores(benchmark::State& state) { run(state, 4); }
void BM_Dollars(benchmark::State& state) { run(state, 5); }
void BM_Angles(benchmark::State& state) { run(state, 6); }
void BM_OpenLinks(benchmark::State& state) { run(state, 7); }

void sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> bytes) {
  for (int64_t n : bytes)
    for (int64_t s = 0; s < 3; ++s) b->Args({s, n});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Document)->Apply([](auto* b) { sizes(b, {1000000}); });
BENCHMARK(BM_Brackets)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_Backticks)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_Asterisks)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_Underscores)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_Dollars)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_Angles)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });
BENCHMARK(BM_OpenLinks)->Apply([](auto* b) { sizes(b, {100000, 1000000}); });

}  // namespace

BENCHMARK_MAIN();
