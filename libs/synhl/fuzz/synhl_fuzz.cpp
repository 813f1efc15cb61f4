// Any bytes as a path, a user's manifest and capture pieces: from_path never yields a language
// without a record except the plain modes, a manifest merge keeps the user's text as its
// prefix, flattened runs tile their line exactly and slices of them are the slices of the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "highlight/layers.h"
#include "highlight/pieces.h"
#include "synhl/grammar/home.h"
#include "synhl/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace synhl;

  if (std::optional<lang::LanguageId> id = lang::from_path(text)) {
    if (!lang::is_plain(*id) && lang::spec(*id).id != *id) std::abort();
    if (*id == lang::LanguageId::Wit) std::abort();
  }
  (void)lang::from_name(text);

  const std::vector<std::string> names = {"rust", std::string(text.substr(0, 8))};
  if (std::optional<std::string> merged = grammar::merged_manifest(text, names, grammar::seed_manifest())) {
    if (!std::string_view(*merged).starts_with(text)) std::abort();
  }
  for (const std::string& block : grammar::split_seed_blocks(text)) {
    if (!block.starts_with("[[grammar]]\n")) std::abort();
  }

  // Pieces from the bytes, flattened over the first line of the text.
  const std::string_view line = text.substr(0, std::min<std::size_t>(text.find('\n'), 64));
  std::vector<highlight::CaptureSpan> spans;
  for (std::size_t i = 0; i + 2 < size && spans.size() < 16; i += 3) {
    spans.push_back(highlight::CaptureSpan{data[i] % 70u, data[i + 1] % 70u, data[i + 2], {}});
  }
  const std::vector<highlight::StyledSpan> runs = highlight::flatten_line(line, spans);
  std::string joined;
  for (const highlight::StyledSpan& s : runs) joined += s.text;
  if (joined != line) std::abort();

  // A slice of the runs is exactly that part of the line.
  const std::size_t from = size > 0 ? data[0] % 70u : 0, to = size > 1 ? data[1] % 70u : 0;
  std::string sliced;
  for (const highlight::StyledSpan& s : highlight::slice_spans(runs, from, to)) sliced += s.text;
  const std::size_t a = std::min(from, line.size()), b = std::min(to, line.size());
  if (sliced != (a < b ? line.substr(a, b - a) : std::string_view())) std::abort();
  (void)highlight::fence_language(text);
  return 0;
}
