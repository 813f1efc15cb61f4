#pragma once
// The Markdown inline parser: the text of one paragraph, heading, table cell or label into
// MdInline nodes (md_parser/model.h).
//
//   parse_with_positions(text)   top-level nodes with their byte ranges in text
//   parse_text(text)             the same nodes without ranges
//   parse_table_cells(cells)     each cell text through parse_text
//
// One left-to-right pass over the characters: at each special character one construct is tried
// (code span, emphasis, strike, math, image, autolink or raw HTML, wiki link, link) and, when it
// does not match, the character is literal text. Content of emphasis, strike and labels is
// parsed again by a nested pass of its own. The parser never fails.
//
// Hostile input stays linear: a search for a closing mark that failed is remembered, so the
// same search is never run twice over the same text, and brackets are matched once per pass.
// Nested passes go at most kMaxInlineDepth levels deep; deeper marks are literal text.
// Invalid UTF-8 reads as U+FFFD (ranges still count bytes of the given text).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "md_parser/model.h"

namespace md_parser {

// ("inline" itself is a keyword.)
namespace inline_ {

inline constexpr std::size_t kMaxInlineDepth = 32;

// A top-level node and its source range [start, end) in bytes of the parsed text.
struct PositionedInline {
  MdInline node;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const PositionedInline&, const PositionedInline&) = default;
};

std::vector<PositionedInline> parse_with_positions(std::string_view text);
std::vector<MdInline> parse_text(std::string_view text);

}  // namespace inline_

// Each cell text through inline_::parse_text, in order.
std::vector<MdCell> parse_table_cells(std::vector<std::string> cells);

}  // namespace md_parser
