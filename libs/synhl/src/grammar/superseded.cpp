// Digests of query texts shipped by earlier versions. A file still holding one of them was
// never edited by its user, so the seed may replace it even when its digest record is gone.

#include <array>
#include <utility>

#include "synhl/grammar/home.h"

namespace synhl::grammar {

namespace {
// The first drafts of these two files: a handful of captures each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kSuperseded{{
    {"ecma/highlights.scm", "ad4cc4ab829169c7"},
    {"css/highlights.scm", "e12b2e39f2bcbd3e"},
}};
}  // namespace

std::optional<std::string_view> superseded_digest(std::string_view path) {
  for (const auto& [p, digest] : kSuperseded) {
    if (p == path) return digest;
  }
  return std::nullopt;
}

}  // namespace synhl::grammar
