// HTML of blocks: headings, paragraphs, quotes, code (with the "math" and "diag" forms),
// lists with task items, tables, raw HTML and formulas.
#include <variant>

#include "base/text.h"
#include "encoding/html.h"
#include "libdiag/libdiag.h"
#include "md_parser/render_html.h"
#include "render/block_html.h"
#include "render/inline_html.h"

namespace md_parser::render {
namespace {

namespace b = block_kind;

constexpr std::string_view kUncheckedIcon =
    "<svg class=\"icon-checkbox\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" aria-hidden=\"true\"><rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" "
    "rx=\"3\"></rect></svg>";
constexpr std::string_view kCheckedIcon =
    "<svg class=\"icon-checkbox\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" aria-hidden=\"true\"><rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" "
    "rx=\"3\"></rect><path d=\"M8 12l3 3 5-6\"></path></svg>";

void append_blocks(std::string& out, std::span<const MdBlock> blocks, ImageBase base);
void append_list_item_content(std::string& out, const MdListItem& item, ImageBase base);

bool is_blank(std::string_view s) { return base::trim_white_space(s).empty(); }

void append_diag_error(std::string& out, std::string_view message) {
  out += "<pre class=\"diag-error\">";
  encoding::append_markup_escaped(out, message);
  out += "</pre>";
}

void append_math_block(std::string& out, std::string_view code) {
  std::size_t from = 0;
  while (from <= code.size()) {
    const std::size_t cut = code.find("\n\n", from);
    const std::string_view piece =
        code.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from);
    if (!is_blank(piece)) append_math(out, piece, true);
    if (cut == std::string_view::npos) break;
    from = cut + 2;
  }
}

// The diagram as an element of the HTML: the document's XML declaration belongs only at the
// start of a file, and in the middle of HTML or XML it would be a markup error.
std::string_view svg_element(std::string_view svg) {
  if (!svg.starts_with("<?xml")) return svg;
  const std::size_t end = svg.find("?>");
  if (end == std::string_view::npos) return svg;
  svg.remove_prefix(end + 2);
  if (svg.starts_with('\n')) svg.remove_prefix(1);
  return svg;
}

void append_code_block(std::string& out, const b::CodeBlock& c) {
  if (c.info && *c.info == "math") {
    append_math_block(out, c.code);
    return;
  }
  if (c.info && *c.info == "diag") {
    auto svg = libdiag::render_diagram_svg(c.code);
    if (!svg) append_diag_error(out, svg.error());
    else if (is_blank(*svg)) append_diag_error(out, "Diagram rendered empty");
    else out += svg_element(*svg);  // our own SVG writer escapes every text it embeds
    return;
  }
  out += "<pre><code class=\"language-";
  if (c.info) encoding::append_markup_escaped(out, *c.info);
  out += "\">";
  encoding::append_markup_escaped(out, c.code);
  out += "</code></pre>";
}

void append_list(std::string& out, std::string_view name, std::span<const MdListItem> items,
                 ImageBase base) {
  bool tasks = false;
  for (const MdListItem& item : items) tasks = tasks || item.task != TaskState::None;
  out += '<';
  out += name;
  if (tasks) out += " class=\"task-list\"";
  out += '>';
  for (const MdListItem& item : items) {
    if (item.task == TaskState::None) {
      out += "<li>";
    } else {
      out += "<li class=\"task-list-item\">";
      out += item.task == TaskState::Checked ? kCheckedIcon : kUncheckedIcon;
      out += ' ';
    }
    append_list_item_content(out, item, base);
    out += "</li>";
  }
  out += "</";
  out += name;
  out += '>';
}

void append_cells(std::string& out, std::span<const MdCell> cells, std::string_view open,
                  std::string_view close, ImageBase base) {
  for (const MdCell& cell : cells) {
    out += open;
    append_inlines(out, cell, base);
    out += close;
  }
}

struct BlockWriter {
  std::string& out;
  ImageBase base;

  void operator()(const b::Heading& h) {
    const std::string level = std::to_string(h.level);
    out += "<h";
    out += level;
    out += '>';
    append_inlines(out, h.inlines, base);
    out += "</h";
    out += level;
    out += '>';
  }
  void operator()(const b::Paragraph& p) {
    out += "<p>";
    append_inlines(out, p.inlines, base);
    out += "</p>";
  }
  void operator()(const b::BlockQuote& q) {
    out += "<blockquote>";
    append_blocks(out, q.blocks, base);
    out += "</blockquote>";
  }
  void operator()(const b::CodeBlock& c) { append_code_block(out, c); }
  void operator()(const b::BulletList& l) { append_list(out, "ul", l.items, base); }
  void operator()(const b::OrderedList& l) { append_list(out, "ol", l.items, base); }
  void operator()(const b::ThematicBreak&) { out += "<hr>"; }
  void operator()(const b::Table& t) {
    out += "<table><thead><tr>";
    append_cells(out, t.header, "<th>", "</th>", base);
    out += "</tr></thead><tbody>";
    for (const MdRow& row : t.rows) {
      out += "<tr>";
      append_cells(out, row, "<td>", "</td>", base);
      out += "</tr>";
    }
    out += "</tbody></table>";
  }
  void operator()(const b::HtmlBlock& h) { append_filtered_html(out, h.html); }
  void operator()(const b::MathBlock& m) { append_math(out, m.source, true); }
};

void append_blocks(std::string& out, std::span<const MdBlock> blocks, ImageBase base) {
  for (const MdBlock& block : blocks) std::visit(BlockWriter{out, base}, block.value);
}

// A first paragraph is written without its <p> element; the other blocks follow as blocks.
void append_list_item_content(std::string& out, const MdListItem& item, ImageBase base) {
  std::span<const MdBlock> rest = item.blocks;
  if (!rest.empty()) {
    if (const auto* p = std::get_if<b::Paragraph>(&rest.front().value)) {
      append_inlines(out, p->inlines, base);
      rest = rest.subspan(1);
    }
  }
  append_blocks(out, rest, base);
}

}  // namespace

std::string render_html(std::span<const MdBlock> blocks) { return render_html_with_base(blocks, {}); }

std::string render_html_with_base(std::span<const MdBlock> blocks, ImageBase base) {
  std::string out;
  append_blocks(out, blocks, base);
  return out;
}

std::string render_math_block(std::string_view code) {
  std::string out;
  append_math_block(out, code);
  return out;
}

}  // namespace md_parser::render
