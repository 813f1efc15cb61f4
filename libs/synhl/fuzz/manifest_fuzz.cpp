// Any bytes as grammars.toml: reading a grammar's source from it never crashes, and a source
// it yields either passes the checks made before any fetch or is refused by them; a git source
// that passes has a 40-digit revision and a subpath without ".." that is not absolute. The
// merge of the shipped entries keeps the text as its prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "synhl/grammar/build.h"
#include "synhl/grammar/home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace synhl::grammar;
  if (size > 64 * 1024) return 0;  // the cap is larger; parsing stays linear, and small inputs explore more
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"json", "x", ""}) {
    LoadResult<GrammarSource> source = manifest_source(text, name);
    if (!source) {
      (void)source.error().to_string();
      continue;
    }
    if (check_source(*source)) continue;
    if (const auto* g = std::get_if<GitSource>(&*source)) {
      if (!g->rev || !is_pinned_revision(*g->rev) || g->git.empty() || g->git.front() == '-') std::abort();
      if (g->subpath) {
        const std::filesystem::path p(*g->subpath);
        if (p.is_absolute()) std::abort();
        for (const auto& c : p) {
          if (c == "..") std::abort();
        }
      }
    }
  }
  const std::vector<std::string> names{"json"};
  if (std::optional<std::string> merged = merged_manifest(text, names, seed_manifest())) {
    if (!std::string_view(*merged).starts_with(text)) std::abort();
  }
  return 0;
}
