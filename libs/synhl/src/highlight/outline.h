#pragma once
// The pieces of the locals and outline services of SyntaxState.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "synhl/highlight.h"

namespace synhl::highlight {

std::vector<LocalDefinition> collect_local_definitions(const SyntaxState& state);
// The outline from line rules: Rust items, Markdown headings, else generic keyword lines.
std::vector<OutlineSymbol> outline_symbols(lang::LanguageId mode, const std::vector<std::string>& lines,
                                           std::size_t count);
std::optional<OutlineSymbol> rust_symbol_line(std::string_view line, std::size_t index);
std::optional<OutlineSymbol> generic_symbol_line(std::string_view line, std::size_t index);
// The longest prefix of Unicode letters, numbers and "_".
std::string_view leading_identifier(std::string_view text);

}  // namespace synhl::highlight
