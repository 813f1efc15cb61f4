// The span the Markdown renderer embeds for a formula: the trimmed source in data-expression,
// MathML inside a math element, and the (hidden) edit icon.
#include "base/text.h"
#include "base/try.h"
#include "encoding/html.h"
#include "math/tree.h"
#include "md_parser/math_write.h"

namespace md_parser::math {

base::Status append_html(std::string& out, std::string_view source, bool display) {
  const std::string_view trimmed = base::trim_white_space(source);
  const MathNode tree = BASE_TRY(parse(trimmed));
  out += "<span class=\"math-equation\" data-expression=\"";
  encoding::append_markup_escaped(out, trimmed);
  out += "\" data-editable=\"true\" contenteditable=\"false\"";
  if (display) out += " style=\"display: block;\"";
  out += "><math";
  if (display) out += " display=\"block\"";
  out += '>';
  append_mathml(out, tree);
  out += "</math><span class=\"math-edit-icon\" style=\"display: none;\">\u270F\uFE0F</span></span>";
  return {};
}

base::Result<std::string> to_html(std::string_view source, bool display) {
  std::string out;
  BASE_TRY(append_html(out, source, display));
  return out;
}

}  // namespace md_parser::math
