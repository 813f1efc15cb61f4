#pragma once
// Writers of a parsed formula (md_parser/math.h): MathML for the HTML output, linear Unicode
// text for places that show plain text, and the HTML span the Markdown renderer embeds.
//
//   to_mathml          tree -> MathML fragment (no enclosing math element)
//   to_text            tree -> linear text: x^2 -> x², a*b -> a · b, sqrt(x+1) -> √(x + 1)
//   to_html            source, display flag -> the "math-equation" span, or the parse error
//   to_unicode_text    source -> to_text of its tree, or the parse error
//   operator_display   how a binary operator is shown: "<=" -> ≤, "in" -> ∈, "+" -> +
//   split_primes       "f''" -> ("f", 2); none for names without trailing apostrophes
//
// The writers never fail on a parsed tree; the two source entries pass the parser's message
// through unchanged. Text placed in MathML elements and attributes is HTML-escaped. All
// functions are pure and thread-safe; they recurse over the tree, whose depth the parser bounds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "md_parser/math.h"

namespace md_parser::math {

std::string to_mathml(const MathNode& node);
std::string to_text(const MathNode& node);
base::Result<std::string> to_html(std::string_view source, bool display);
base::Result<std::string> to_unicode_text(std::string_view source);

// The display of a binary operator shared by the writers and the typesetter: "==" ≡, "!=" ≠,
// "->" →, "<=" ≤, ">=" ≥, "&&"/"and" ∧, "||"/"or" ∨, other all-letter words through
// symbol_for_name, anything else as written. ("*" and ":=" are each writer's own choice.)
std::string_view operator_display(std::string_view op);

// A name with trailing apostrophes whose base is an ASCII letter followed by letters, digits
// and "_": the base and the number of apostrophes. None otherwise (also for "'" alone).
std::optional<std::pair<std::string_view, std::size_t>> split_primes(std::string_view name);

}  // namespace md_parser::math
