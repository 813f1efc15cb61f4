#pragma once
// Appending forms of the inline writer (md_parser/render.h) for the document writer, which
// builds one buffer.

#include <span>
#include <string>

#include "md_parser/render.h"

namespace md_parser::render {

void append_inline(std::string& out, const MdInline& node, ImageBase base);
void append_inlines(std::string& out, std::span<const MdInline> nodes, ImageBase base);

}  // namespace md_parser::render
