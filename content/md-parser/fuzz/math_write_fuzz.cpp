// Any bytes (up to 4 KB, so each input stays quick and the fuzzer explores) as a math source
// through every writer: MathML, linear text, the formula span and the Markdown formula HTML.
// Never a crash; every text written is valid UTF-8 holding only characters an XML document may
// hold; every "<" of the markup opens a tag this library wrote (a lower-case name or a closing
// "/"); a parse error reaches the formula HTML as a "math-error" span, a tree as a
// "math-equation" span.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "base/utf8.h"
#include "md_parser/math.h"
#include "md_parser/math_write.h"
#include "md_parser/render.h"

namespace {

namespace m = md_parser::math;

constexpr std::size_t kMaxInput = 4096;

bool is_document_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void check_text(std::string_view text, const char* what) {
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    if (!step.valid || !is_document_char(step.scalar)) base::fatal(what);
    i += step.length;
  }
}

void check_markup(std::string_view html, const char* what) {
  check_text(html, what);
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const char next = at + 1 < html.size() ? html[at + 1] : '\0';
    if (!((next >= 'a' && next <= 'z') || next == '/')) base::fatal(what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const auto tree = m::parse(source);
  for (const bool display : {false, true}) {
    const std::string html = md_parser::render::render_math(source, display);
    check_markup(html, "formula html holds a character or tag it may not");
    const std::string_view expected = tree ? "<span class=\"math-equation\"" : "<span class=\"math-error\"";
    if (html.rfind(expected, 0) != 0) base::fatal("formula html is not the span the parse calls for");
  }
  if (!tree) {
    check_text(tree.error(), "math error holds a character a document may not");
    return 0;
  }
  check_markup(m::to_mathml(*tree), "mathml holds a character or tag it may not");
  check_text(m::to_text(*tree), "linear text holds a character a document may not");
  const auto span = m::to_html(source, false);
  if (!span) base::fatal("to_html fails on a source that parses");
  check_markup(*span, "formula span holds a character or tag it may not");
  const auto text = m::to_unicode_text(source);
  if (!text || *text != m::to_text(*tree)) base::fatal("to_unicode_text differs from to_text of the tree");
  return 0;
}
