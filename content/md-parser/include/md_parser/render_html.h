#pragma once
// HTML of a Markdown document (md_parser/model.h) as one compact fragment: elements follow each
// other with nothing between them. Inline content goes through md_parser/render.h, so text is
// escaped and link addresses pass the same rule everywhere.
//
//   render_html(blocks)                 the document without an image base
//   render_html_with_base(blocks, base) `base` goes before relative image sources
//
// Fenced code blocks with the info text "math" become display formulas (one per paragraph of
// the code), those with "diag" become the diagram library's SVG, or a "diag-error" block with
// the escaped message. List items with a task marker draw a checkbox icon (no input element);
// their list carries the class "task-list". All functions are pure and thread-safe.

#include <span>
#include <string>
#include <string_view>

#include "md_parser/model.h"
#include "md_parser/render.h"

namespace md_parser::render {

std::string render_html(std::span<const MdBlock> blocks);
std::string render_html_with_base(std::span<const MdBlock> blocks, ImageBase base);

std::string render_block(const MdBlock& block, ImageBase base);
std::string render_blocks(std::span<const MdBlock> blocks, ImageBase base);

// `name` is "ul" or "ol".
std::string render_list(std::string_view name, std::span<const MdListItem> items, ImageBase base);
std::string render_list_items(std::span<const MdListItem> items, ImageBase base);
// A first paragraph is written without its <p> element; the other blocks follow as blocks.
std::string render_list_item_content(const MdListItem& item, ImageBase base);

std::string render_table_rows(std::span<const MdRow> rows, ImageBase base);
std::string render_header_cells(std::span<const MdCell> cells, ImageBase base);
std::string render_body_cells(std::span<const MdCell> cells, ImageBase base);

// The code cut at each blank line into formulas, each written in display form; blank pieces
// are dropped.
std::string render_math_block(std::string_view code);

// Appending forms for writers that build one buffer.
void append_block(std::string& out, const MdBlock& block, ImageBase base);
void append_blocks(std::string& out, std::span<const MdBlock> blocks, ImageBase base);

}  // namespace md_parser::render
