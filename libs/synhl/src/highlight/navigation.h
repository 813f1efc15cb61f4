#pragma once
// The pieces of SyntaxState's tree navigation.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "synhl/highlight.h"

namespace synhl::highlight {

bool node_class_matches(std::string_view kind, NodeClass cls);
// The smallest named node covering [start, end), climbing from the node at the range's last byte.
std::optional<TSNode> covering_named_node(const SyntaxState& state, std::size_t start, std::size_t end);
// A node of exactly one byte: its start and character; none for other nodes.
std::optional<std::pair<std::size_t, char32_t>> single_char_token(TSNode node, std::string_view text);
// (first row, last row) of the root's direct children of that kind spanning more than one row.
std::vector<std::pair<std::size_t, std::size_t>> top_level_node_line_ranges(const SyntaxState& state,
                                                                            std::string_view kind);

}  // namespace synhl::highlight
