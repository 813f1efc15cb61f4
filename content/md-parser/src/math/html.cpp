// The span the Markdown renderer embeds for a formula: the trimmed source in data-expression,
// MathML inside a math element, and the (hidden) edit icon.
#include "base/text.h"
#include "encoding/html.h"
#include "md_parser/math_write.h"

namespace md_parser::math {

base::Result<std::string> to_html(std::string_view source, bool display) {
  const std::string_view trimmed = base::trim_white_space(source);
  auto tree = parse(trimmed);
  if (!tree) return base::Err(tree.error());
  std::string out = "<span class=\"math-equation\" data-expression=\"";
  encoding::append_markup_escaped(out, trimmed);
  out += "\" data-editable=\"true\" contenteditable=\"false\"";
  if (display) out += " style=\"display: block;\"";
  out += "><math";
  if (display) out += " display=\"block\"";
  out += '>';
  out += to_mathml(*tree);
  out += "</math><span class=\"math-edit-icon\" style=\"display: none;\">\u270F\uFE0F</span></span>";
  return out;
}

}  // namespace md_parser::math
