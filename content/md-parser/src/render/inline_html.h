#pragma once
// Appending forms of the inline writer (md_parser/render.h) for the document writer, which
// builds one buffer.

#include <span>
#include <string>
#include <string_view>

#include "md_parser/render.h"

namespace md_parser::render {

void append_inline(std::string& out, const MdInline& node, ImageBase base);
void append_inlines(std::string& out, std::span<const MdInline> nodes, ImageBase base);
void append_math(std::string& out, std::string_view source, bool display);
void append_filtered_html(std::string& out, std::string_view html);

}  // namespace md_parser::render
