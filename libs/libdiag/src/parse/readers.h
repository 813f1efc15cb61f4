#pragma once
// The statement readers of the four kinds. Each runs after the kind line, reads whole lines
// through the ParseInput and returns its part of the model or the first ParseError.
// Groups and frames nest by recursion; `depth` counts the open ones and stops at kMaxNesting.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libdiag/diagram.h"
#include "libdiag/parse.h"
#include "parse/input.h"
#include "parse/parse_error.h"

namespace libdiag::parse {

// The whole text, with the structured error (parse_diagram shows only its message).
Parsed<Diagram> parse_diagram_detailed(std::string_view text);

// ---- graph and tree ----
Parsed<Direction> parse_direction(ParseInput& in);  // the optional first "dir:" line
Parsed<std::vector<GraphStatement>> parse_graph_body(ParseInput& in, bool inside_group, size_t depth = 0);
Parsed<TreeDiagram> parse_tree(ParseInput& in);

// ---- sequence ----
Parsed<SeqDiagram> parse_seq(ParseInput& in);
Parsed<std::vector<SeqStatement>> parse_seq_body(ParseInput& in, bool inside_frame, bool top_level,
                                                 std::optional<std::vector<std::string>>& actors, size_t depth = 0);

// ---- entity-relationship ----
Parsed<ErdDiagram> parse_erd(ParseInput& in);
Parsed<std::pair<std::string, std::string>> split_table_field(std::string_view dotted, size_t line_start);

// The error of a group or frame opened one level too deep.
ParseError nesting_error(std::string_view what, std::string_view statement, size_t line_start);

}  // namespace libdiag::parse
