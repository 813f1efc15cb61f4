#pragma once
// A look at a query's text before the tree-sitter compiler sees it, for shapes that the
// compiler (Debian's 0.20.7) cannot survive:
//
//   nesting     it recurses once per parenthesis, bracket and field prefix ("key: key: ..."),
//               so 100,000 levels overflow the stack: at most kMaxQueryDepth levels pass
//   repetition  a "*" or "?" on a pattern that can already match nothing ("(x)?*",
//               "((x)*)?", "[(x)? (y)*]*") sends it into an endless loop: refused
//   size        it numbers the steps of all patterns together in 16 bits while it analyses
//               them, so past 65,536 steps it stops on an assertion (or calls a valid pattern
//               impossible): at most kMaxQueryElements elements pass, counted so that there
//               are never fewer elements than steps (each node, wildcard, quoted token,
//               parenthesised group, alternation and alternative, quantifier and top-level
//               pattern is one)
//
// One pass over the text, no allocation beyond a stack of open groups. Strings and comments
// are skipped as the compiler skips them; anything malformed is left for it to report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace synhl {

inline constexpr std::size_t kMaxQueryDepth = 256;
inline constexpr std::size_t kMaxQueryElements = 60'000;

struct QueryShapeError {
  std::uint32_t offset = 0;  // byte offset of the refused parenthesis, field or quantifier
  std::string what;          // "Nesting deeper than 256 levels", ...
};

std::optional<QueryShapeError> check_query_shape(std::string_view text);

}  // namespace synhl
