#pragma once
// libdiag::parse: the diagram text to its model.
//
//   auto d = libdiag::parse::parse_diagram(text);
//   if (!d) show(d.error());   // "expected {}, found {} at byte {}"
//
// The first error ends the parse; there is no recovery. Limits that keep hostile text harmless:
// - groups and sequence frames nest at most kMaxNesting deep (deeper text fails instead of
//   exhausting the stack of the recursive readers, renderers and destructors);
// - a line that is not valid UTF-8 fails "expected utf-8 text, found invalid bytes at byte {}",
//   so no later stage ever decodes broken text.
// The work is linear in the text: every line is read once, plus at most one look-ahead line.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "libdiag/diagram.h"

namespace libdiag::parse {

inline constexpr size_t kMaxNesting = 256;

// The model, or the display text of the first parse error.
base::Result<Diagram> parse_diagram(std::string_view text);

}  // namespace libdiag::parse
