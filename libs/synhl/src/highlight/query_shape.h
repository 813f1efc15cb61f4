#pragma once
// A look at a query's text before the tree-sitter compiler sees it, for shapes that the
// compiler (Debian's 0.20.7) cannot survive:
//
//   nesting     it recurses once per parenthesis, bracket and field prefix ("key: key: ..."),
//               so 100,000 levels overflow the stack: at most kMaxQueryDepth levels pass
//   repetition  a "*" or "?" on a pattern that can already match nothing ("(x)?*",
//               "((x)*)?", "[(x)? (y)*]*") sends it into an endless loop: refused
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

struct QueryShapeError {
  std::uint32_t offset = 0;  // byte offset of the refused parenthesis, field or quantifier
  std::string what;          // "Nesting deeper than 256 levels", ...
};

std::optional<QueryShapeError> check_query_shape(std::string_view text);

}  // namespace synhl
