// Markdown to HTML: ours beside md4c (md_html) and cmark (cmark_markdown_to_html) on the same
// texts in the same run, each input at its own size and copied 10 and 100 times:
//   readme     a README-like document (1.4 KB): headings, paragraphs, a list, inline marks
//   mixed      1 MB of paragraphs of mixed inline content (emphasis, code, links, math, ...)
//   stars      10,000 "*"
//   brackets   100,000 "["
// Our library has no block parser, so our side cuts the text with a minimal line splitter
// (blank lines end blocks, "#" lines are headings, "- " lines list items) and writes each
// block's inline content: "ours" straight from the text into one buffer
// (render::append_inline_text), "ours-tree" through the nodes (inline_::parse_text, then
// render::render_html; skipped above 1 MB, where the nodes alone take gigabytes). Both give the
// same bytes, which the program checks before it measures. The peers parse the blocks
// themselves.
//
// After the console output come tables of min and median of the repetitions and the ratio
// peer / ours (above 1: ours is faster). `md_html_bench --peak` prints instead the peak resident
// memory each subject adds while converting each input once, measured in a fresh process per
// case (the peak is reset after the input is built, then read after the conversion): "cold" as
// the first conversion of the process, "warm" after converting a short sample.
#include <benchmark/benchmark.h>
#include <cmark.h>
#include <md4c-html.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "md_parser/inline.h"
#include "md_parser/render.h"
#include "md_parser/render_html.h"
#include "ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRepetitions = 5;

constexpr std::string_view kReadme =
    "# quarn-cli\n"
    "\n"
    "A small **command-line client** for the *quarn* platform. It signs in, lists your\n"
    "strategies and streams backtest results to the terminal.\n"
    "\n"
    "## Install\n"
    "\n"
    "Build it with `cmake -B build && cmake --build build`, then copy `build/quarn` to a\n"
    "folder on your `PATH`. See [the build notes](https://example.org/docs/build \"Build\")\n"
    "for other systems.\n"
    "\n"
    "## Usage\n"
    "\n"
    "- `quarn login URL` asks for your name and password and keeps the session\n"
    "- `quarn strategies` lists every strategy with its state (_running_ or _stopped_)\n"
    "- `quarn backtest NAME` runs a sweep; press **Ctrl-C** to stop it\n"
    "- `quarn --version` prints the version\n"
    "\n"
    "Results arrive as they are computed. The Sharpe ratio is $S = (R - r_f)/sigma$ and the\n"
    "drawdown is measured from the last peak. Links such as https://example.org/status are\n"
    "shown as they are.\n"
    "\n"
    "## Configuration\n"
    "\n"
    "The client reads `~/.quarn/config.toml`. Every key is optional:\n"
    "\n"
    "- `server` the address to use when none is given (default `http://localhost:8090`)\n"
    "- `color` one of `auto`, `always` or `never`\n"
    "- `timeout` seconds before a request is given up\n"
    "\n"
    "## License\n"
    "\n"
    "MIT. Copyright (c) the ~~original~~ quarn authors. Report problems on the\n"
    "[issue tracker](https://example.org/issues) or write to <team@example.org>.\n";

// About `bytes` of paragraphs with emphasis, strong, code, links, strike, math and bare links.
std::string mixed(std::size_t bytes) {
  static const char* const kPieces[] = {
      "lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur ", "adipiscing ", "elit. ",
      "*emphasis* ", "**strong text** ", "`inline code` ", "[a link](https://example.org/page \"title\") ",
      "~~struck~~ ", "$x^2 + y^2$ ", "see https://example.org/x. ", "![image](img/p.png) ",
      "a_b ", "snake_case_name ", "2 * 3 ", "<b>raw</b> ", "\n",
  };
  std::mt19937 rng(42);
  std::string doc;
  doc.reserve(bytes + 4096);
  while (doc.size() < bytes) {
    const int words = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < words; ++i) doc += kPieces[rng() % std::size(kPieces)];
    doc += "\n\n";
  }
  return doc;
}

// `unit` repeated to `bytes`, or `copies` copies of a document with blank lines between.
std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

std::string copies(std::string_view doc, int n) {
  std::string s;
  s.reserve((doc.size() + 1) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    s += doc;
    s += '\n';
  }
  return s;
}

struct Input {
  const char* name;
  const char* size;
  std::string (*make)();
};

const Input kInputs[] = {
    {"readme", "1x", [] { return std::string(kReadme); }},
    {"readme", "10x", [] { return copies(kReadme, 10); }},
    {"readme", "100x", [] { return copies(kReadme, 100); }},
    {"mixed", "1MB", [] { return mixed(1000000); }},
    {"mixed", "10MB", [] { return mixed(10000000); }},
    {"mixed", "100MB", [] { return mixed(100000000); }},
    {"stars", "10k", [] { return repeated("*", 10000); }},
    {"stars", "100k", [] { return repeated("*", 100000); }},
    {"stars", "1M", [] { return repeated("*", 1000000); }},
    {"brackets", "100k", [] { return repeated("[", 100000); }},
    {"brackets", "1M", [] { return repeated("[", 1000000); }},
    {"brackets", "10M", [] { return repeated("[", 10000000); }},
};

constexpr std::size_t kTreeLimit = 1100000;  // "ours-tree" only up to the 1 MB inputs

// ---- our side: the minimal line splitter ------------------------------------------------------

struct Block {
  enum Kind { Paragraph, Heading, Item } kind;
  int level = 0;
  std::string_view text;  // the inline content
};

std::string_view trim_line_feeds(std::string_view s) {
  while (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

// Blank lines end blocks; a "#" line is a heading, a "- " line a list item; other lines go into
// the paragraph they stand in, line feeds kept.
template <class Fn>
void for_each_block(std::string_view doc, Fn&& fn) {
  std::size_t at = 0;
  std::size_t para = std::string_view::npos;
  auto end_paragraph = [&](std::size_t end) {
    if (para != std::string_view::npos) {
      const std::string_view text = trim_line_feeds(doc.substr(para, end - para));
      if (!text.empty()) fn(Block{Block::Paragraph, 0, text});
    }
    para = std::string_view::npos;
  };
  while (at < doc.size()) {
    const std::size_t lf = doc.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? doc.size() : lf;
    const std::string_view line = doc.substr(at, end - at);
    if (line.empty()) {
      end_paragraph(at);
    } else if (para == std::string_view::npos && line.front() == '#') {
      int level = 0;
      while (level < static_cast<int>(line.size()) && line[level] == '#') ++level;
      fn(Block{Block::Heading, level, line.substr(std::min(line.size(), std::size_t(level) + 1))});
    } else if (para == std::string_view::npos && line.starts_with("- ")) {
      fn(Block{Block::Item, 0, line.substr(2)});
    } else if (para == std::string_view::npos) {
      para = at;
    }
    at = end + 1;
  }
  end_paragraph(doc.size());
}

std::string ours(std::string_view doc) {
  namespace render = md_parser::render;
  std::string html;
  html.reserve(doc.size() + doc.size() / 4);
  bool in_list = false;
  for_each_block(doc, [&](const Block& b) {
    if (in_list && b.kind != Block::Item) html += "</ul>";
    in_list = in_list && b.kind == Block::Item;
    switch (b.kind) {
      case Block::Paragraph:
        html += "<p>";
        render::append_inline_text(html, b.text, {});
        html += "</p>";
        break;
      case Block::Heading:
        html += "<h";
        html += std::to_string(b.level);
        html += '>';
        render::append_inline_text(html, b.text, {});
        html += "</h";
        html += std::to_string(b.level);
        html += '>';
        break;
      case Block::Item:
        if (!in_list) html += "<ul>";
        in_list = true;
        html += "<li>";
        render::append_inline_text(html, b.text, {});
        html += "</li>";
        break;
    }
  });
  if (in_list) html += "</ul>";
  return html;
}

std::string ours_tree(std::string_view doc) {
  using namespace md_parser;
  std::vector<MdBlock> blocks;
  for_each_block(doc, [&](const Block& b) {
    std::vector<MdInline> inlines = inline_::parse_text(b.text);
    if (b.kind == Block::Paragraph) {
      blocks.push_back(MdBlock{block_kind::Paragraph{std::move(inlines)}});
    } else if (b.kind == Block::Heading) {
      blocks.push_back(MdBlock{block_kind::Heading{static_cast<std::uint8_t>(b.level), std::move(inlines)}});
    } else {
      if (blocks.empty() || blocks.back().tag() != MdBlock::Tag::BulletList) {
        blocks.push_back(MdBlock{block_kind::BulletList{}});
      }
      std::vector<MdBlock> item;
      item.push_back(MdBlock{block_kind::Paragraph{std::move(inlines)}});
      std::get<block_kind::BulletList>(blocks.back().value).items.push_back(MdListItem{std::move(item)});
    }
  });
  return render::render_html(blocks);
}

// ---- the peers --------------------------------------------------------------------------------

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

struct Subject {
  const char* name;
  std::string (*convert)(std::string_view);
};
const Subject kSubjects[] = {{"ours", ours}, {"ours-tree", ours_tree}, {"md4c", md4c}, {"cmark", cmark}};

bool measured(const Subject& s, const std::string& input) {
  return std::string_view(s.name) != "ours-tree" || input.size() <= kTreeLimit;
}

// ---- peak memory ------------------------------------------------------------------------------

long status_kb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::atol(line.c_str() + std::strlen(key));
  }
  return 0;
}

// One case in this process: the memory the conversion adds above what the input holds; `warm`
// converts a short sample first.
constexpr std::string_view kWarmUp = "# t\n\n*a* **b** `c` [d](/e) ![f](g.png) <b>h</b> $x^2$ ~~i~~\n\n- j\n";
int peak_one(const char* input, const char* size, const char* subject, bool warm) {
  for (const Input& in : kInputs) {
    if (std::strcmp(in.name, input) != 0 || std::strcmp(in.size, size) != 0) continue;
    const std::string doc = in.make();
    for (const Subject& s : kSubjects) {
      if (std::strcmp(s.name, subject) != 0) continue;
      // A first conversion of a short sample maps the code and builds the tables each subject
      // keeps for the process, so that the peak counts what the conversion of the input adds.
      if (warm) (void)s.convert(kWarmUp);
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak restarts at the current size
      const long base = status_kb("VmRSS:");
      const std::string html = s.convert(doc);
      const long peak = status_kb("VmHWM:");
      std::printf("%ld %zu\n", peak - base, html.size());
      return 0;
    }
  }
  return 1;
}

// The kB one case adds, measured in a fresh process (-1 when it fails).
long spawn_peak(const char* self, const Input& in, const Subject& s, bool warm) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const char* args[] = {self, warm ? "--peak-one-warm" : "--peak-one", in.name, in.size, s.name, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, const_cast<char**>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char reply[128] = {};
  const ssize_t got = spawned == 0 ? read(fds[0], reply, sizeof reply - 1) : -1;
  close(fds[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  return got > 0 ? std::atol(reply) : -1;
}

// Per case: the peak added by a first conversion in the process ("cold", code and process-wide
// tables included) and by a conversion after a short warm-up ("warm").
int peak_table(const char* self) {
  std::printf("%-10s %-6s %12s  %-10s %10s %10s %10s %10s\n", "input", "size", "input bytes", "subject",
              "cold kB", "x input", "warm kB", "x input");
  for (const Input& in : kInputs) {
    const std::string doc = in.make();
    for (const Subject& s : kSubjects) {
      if (!measured(s, doc)) continue;
      const long cold = spawn_peak(self, in, s, false);
      const long warm = spawn_peak(self, in, s, true);
      const double bytes = static_cast<double>(doc.size());
      std::printf("%-10s %-6s %12zu  %-10s %10ld %10.2f %10ld %10.2f\n", in.name, in.size, doc.size(), s.name,
                  cold, cold * 1024.0 / bytes, warm, warm * 1024.0 / bytes);
      std::fflush(stdout);
    }
  }
  return 0;
}

// ---- timing -----------------------------------------------------------------------------------

const std::string& input_text(const Input& in) {
  static std::vector<std::string> cache(std::size(kInputs));
  std::string& s = cache[static_cast<std::size_t>(&in - kInputs)];
  if (s.empty()) s = in.make();
  return s;
}

void run(benchmark::State& state, const Input* in, const Subject* subject) {
  const std::string& doc = input_text(*in);
  for (auto _ : state) {
    std::string html = subject->convert(doc);
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void register_all() {
  for (const Input& in : kInputs) {
    const std::string& doc = input_text(in);
    if (doc.size() <= kTreeLimit && ours(doc) != ours_tree(doc)) {
      std::fprintf(stderr, "md_html_bench: the two ways of ours differ on %s/%s\n", in.name, in.size);
      std::exit(1);
    }
    for (const Subject& s : kSubjects) {
      if (!measured(s, doc)) continue;
      const std::string name = std::string(in.name) + "/" + in.size + "/" + s.name;
      benchmark::RegisterBenchmark(name.c_str(), run, &in, &s)
          ->Unit(doc.size() < 100000 ? benchmark::kMicrosecond : benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(kRepetitions)
          ->ComputeStatistics("min", min_of);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peak-one") == 0) return peak_one(argv[2], argv[3], argv[4], false);
  if (argc == 5 && std::strcmp(argv[1], "--peak-one-warm") == 0) return peak_one(argv[2], argv[3], argv[4], true);
  if (argc == 2 && std::strcmp(argv[1], "--peak") == 0) return peak_table("/proc/self/exe");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  bench::RatioReporter reporter("ours", {"md4c", "cmark", "ours-tree"}, "input");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
