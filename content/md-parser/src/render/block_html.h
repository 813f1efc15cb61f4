#pragma once
// Pieces of the document writer (md_parser/render_html.h) that its tests reach directly.

#include <string>
#include <string_view>

namespace md_parser::render {

// The code cut at each pair of line feeds into formulas, each written in display form; blank
// pieces are dropped.
std::string render_math_block(std::string_view code);

}  // namespace md_parser::render
