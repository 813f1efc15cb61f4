// HTML of blocks: headings, paragraphs, quotes, code (with the "math" and "diag" forms),
// lists with task items, tables, raw HTML and formulas.
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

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

void append_cells(std::string& out, InlineHtmlWriter& inlines, std::span<const MdCell> cells,
                  std::string_view open, std::string_view close) {
  for (const MdCell& cell : cells) {
    out += open;
    inlines.write(cell);
    out += close;
  }
}

// A document walked with a stack of its own instead of the call stack. Quotes and lists
// kMaxHtmlDepth deep or deeper are written as their content alone.
class DocumentWriter {
 public:
  DocumentWriter(std::string& out, ImageBase base) : out_(out), inlines_(out, base) {}
  void write(std::span<const MdBlock> blocks);

 private:
  struct Frame {
    std::span<const MdBlock> blocks;    // still to write
    std::span<const MdListItem> items;  // a list's items still to write, before the blocks
    std::string_view close;             // written after them: the end tag, or nothing
    std::size_t depth = 0;              // quotes and lists around the blocks
    bool items_written = false;         // the items are <li> elements (their list is written)
  };
  void item(const MdListItem& item, Frame& inner, bool written);
  void leaf(const MdBlock& block);

  std::string& out_;
  InlineHtmlWriter inlines_;
  std::vector<Frame> stack_;
};

// Opens an item: its element and icon, and a first paragraph's inlines without <p>; the rest
// of its blocks are left in `inner`. An item of a list written as content is its blocks.
void DocumentWriter::item(const MdListItem& item, Frame& inner, bool written) {
  inner.blocks = item.blocks;
  if (!written) return;
  if (item.task == TaskState::None) {
    out_ += "<li>";
  } else {
    out_ += "<li class=\"task-list-item\">";
    out_ += item.task == TaskState::Checked ? kCheckedIcon : kUncheckedIcon;
    out_ += ' ';
  }
  inner.close = "</li>";
  if (!inner.blocks.empty()) {
    if (const auto* p = std::get_if<b::Paragraph>(&inner.blocks.front().value)) {
      inlines_.write(p->inlines);
      inner.blocks = inner.blocks.subspan(1);
    }
  }
}

void DocumentWriter::leaf(const MdBlock& block) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, b::Heading>) {
          const std::string level = std::to_string(x.level);
          out_ += "<h";
          out_ += level;
          out_ += '>';
          inlines_.write(x.inlines);
          out_ += "</h";
          out_ += level;
          out_ += '>';
        } else if constexpr (std::is_same_v<T, b::Paragraph>) {
          out_ += "<p>";
          inlines_.write(x.inlines);
          out_ += "</p>";
        } else if constexpr (std::is_same_v<T, b::CodeBlock>) {
          append_code_block(out_, x);
        } else if constexpr (std::is_same_v<T, b::ThematicBreak>) {
          out_ += "<hr>";
        } else if constexpr (std::is_same_v<T, b::Table>) {
          out_ += "<table><thead><tr>";
          append_cells(out_, inlines_, x.header, "<th>", "</th>");
          out_ += "</tr></thead><tbody>";
          for (const MdRow& row : x.rows) {
            out_ += "<tr>";
            append_cells(out_, inlines_, row, "<td>", "</td>");
            out_ += "</tr>";
          }
          out_ += "</tbody></table>";
        } else if constexpr (std::is_same_v<T, b::HtmlBlock>) {
          append_filtered_html(out_, x.html);
        } else if constexpr (std::is_same_v<T, b::MathBlock>) {
          append_math(out_, x.source, true);
        }
      },
      block.value);
}

void DocumentWriter::write(std::span<const MdBlock> blocks) {
  stack_.clear();
  Frame cur;
  cur.blocks = blocks;
  for (;;) {
    Frame inner;
    inner.depth = cur.depth;
    if (!cur.items.empty()) {
      const MdListItem& next = cur.items.front();
      cur.items = cur.items.subspan(1);
      item(next, inner, cur.items_written);
    } else if (!cur.blocks.empty()) {
      const MdBlock& block = cur.blocks.front();
      cur.blocks = cur.blocks.subspan(1);
      // Deeper than kMaxHtmlDepth a quote or list is its content alone, as the inline parser
      // leaves deeper marks as text.
      const bool written = cur.depth < kMaxHtmlDepth;
      inner.depth = cur.depth + 1;
      if (const auto* q = std::get_if<b::BlockQuote>(&block.value)) {
        inner.blocks = q->blocks;
        if (written) {
          out_ += "<blockquote>";
          inner.close = "</blockquote>";
        }
      } else {
        const auto* bullets = std::get_if<b::BulletList>(&block.value);
        const auto* numbers = std::get_if<b::OrderedList>(&block.value);
        if (!bullets && !numbers) {
          leaf(block);
          continue;
        }
        inner.items = bullets ? std::span<const MdListItem>(bullets->items) : numbers->items;
        inner.items_written = written;
        if (written) {
          bool tasks = false;
          for (const MdListItem& i : inner.items) tasks = tasks || i.task != TaskState::None;
          out_ += bullets ? "<ul" : "<ol";
          if (tasks) out_ += " class=\"task-list\"";
          out_ += '>';
          inner.close = bullets ? "</ul>" : "</ol>";
        }
      }
    } else {
      out_ += cur.close;
      if (stack_.empty()) return;
      cur = stack_.back();
      stack_.pop_back();
      continue;
    }
    // A frame with nothing left to write is not kept: a chain of quotes or lists past the
    // depth takes no memory.
    if (!cur.blocks.empty() || !cur.items.empty() || !cur.close.empty()) stack_.push_back(cur);
    cur = inner;
  }
}

}  // namespace

std::string render_html(std::span<const MdBlock> blocks) { return render_html_with_base(blocks, {}); }

std::string render_html_with_base(std::span<const MdBlock> blocks, ImageBase base) {
  std::string out;
  DocumentWriter(out, base).write(blocks);
  return out;
}

std::string render_math_block(std::string_view code) {
  std::string out;
  append_math_block(out, code);
  return out;
}

}  // namespace md_parser::render
