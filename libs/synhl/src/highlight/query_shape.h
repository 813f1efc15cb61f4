#pragma once
// A look at a query's text before the tree-sitter compiler sees it, for shapes that the
// compiler (Debian's 0.20.7) cannot survive:
//
//   nesting     it recurses once per parenthesis, bracket and field prefix ("key: key: ..."),
//               so 100,000 levels overflow the stack: at most kMaxQueryDepth levels pass
//   repetition  a "*" or "?" on a pattern that can already match nothing ("(x)?*",
//               "((x)*)?", "[(x) (y)?]*", "((#eq? @a b))*") sends it into an endless loop,
//               and a "+" on one inside another pattern ("(x (y)?+)") sends the query cursor
//               round for ever: refused. "Can match nothing" is the compiler's own judgement:
//               a pattern of no steps (a group holding only predicates) can, a group can when
//               each of its patterns can, an alternation when its last alternative can or an
//               earlier one has no steps (the compiler links the alternatives through their
//               first steps)
//   no steps    a pattern without a step of its own (a predicate, a group holding only
//               predicates) given a capture, a field or a closing anchor makes the compiler
//               write past the end of its step list: refused
//   size        it numbers the steps of all patterns together in 16 bits while it analyses
//               them, so past 65,536 steps it stops on an assertion (or calls a valid pattern
//               impossible): at most kMaxQueryElements elements pass, counted so that there
//               are never fewer elements than steps (each node, wildcard, quoted token,
//               parenthesised group, alternation and alternative, quantifier and top-level
//               pattern is one)
//   captures    it looks each capture name up in a plain list, so tens of thousands of distinct
//               names take seconds and at 65,536 (numbered in 16 bits) it never returns: at
//               most kMaxQueryCaptureNames distinct names pass, far more than any highlighter
//               needs (the largest shipped highlights.scm uses 23)
//   strings     it keeps the predicates' names and their quoted and bare-word arguments in
//               another plain list (capture names apart), at the same cost and with 16-bit ids
//               that wrap past 65,536, so the predicates would read the wrong strings: at most
//               kMaxQueryPredicateStrings distinct strings pass, compiled in 25 ms (75 ms when
//               they fill 1 MiB at one length and share all but their ends, the worst case for
//               its comparisons); the largest shipped query file uses 14
//
// One pass over the text; besides a stack of open groups it keeps only the distinct capture
// names and predicate strings (views of the text, or of an unescaped copy). Comments, and
// strings outside predicates, are skipped as the compiler skips them, and what it reads as a
// predicate ("(#x", "(.x", "(x?", "(x!") is one here too; anything malformed is left for it
// to report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace synhl {

inline constexpr std::size_t kMaxQueryDepth = 256;
inline constexpr std::size_t kMaxQueryElements = 60'000;
inline constexpr std::size_t kMaxQueryCaptureNames = 1024;
inline constexpr std::size_t kMaxQueryPredicateStrings = 4096;

struct QueryShapeError {
  std::uint32_t offset = 0;  // byte offset of the refused parenthesis, field or quantifier
  std::string what;          // "Nesting deeper than 256 levels", ...
};

std::optional<QueryShapeError> check_query_shape(std::string_view text);

}  // namespace synhl
