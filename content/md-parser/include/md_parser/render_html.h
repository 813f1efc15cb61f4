#pragma once
// HTML of a Markdown document (md_parser/model.h) as one compact fragment: elements follow each
// other with nothing between them. Inline content goes through md_parser/render.h, so text is
// escaped and link addresses pass the same rule everywhere.
//
//   render_html(blocks)                 the document without an image base
//   render_html_with_base(blocks, base) `base` goes before relative image sources
//
// Fenced code blocks with the info text "math" become display formulas (one per paragraph of
// the code), those with "diag" become the diagram library's SVG element (its document without
// the XML declaration), or a "diag-error" block with the escaped message. List items with a task marker draw a checkbox icon (no input element);
// their list carries the class "task-list". A first paragraph of a list item is written without
// its <p> element. Tables always write their head and body, with no alignment attributes.
// Quotes and lists nest as elements kMaxHtmlDepth (32) deep (md_parser/render.h); a deeper one
// is written as its blocks (a list as its items' blocks, first paragraphs in <p>). All
// functions are pure and thread-safe.

#include <span>
#include <string>

#include "md_parser/model.h"
#include "md_parser/render.h"

namespace md_parser::render {

std::string render_html(std::span<const MdBlock> blocks);
std::string render_html_with_base(std::span<const MdBlock> blocks, ImageBase base);

}  // namespace md_parser::render
