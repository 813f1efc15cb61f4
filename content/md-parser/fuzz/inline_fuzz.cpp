// Any bytes as Markdown inline text, parsed and written as HTML: never a crash; top-level
// ranges are in order and inside the text; every "<" of the HTML opens a tag this library
// wrote (a lower-case name or a closing "/"), so no input smuggles markup through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "md_parser/inline.h"
#include "md_parser/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto positioned = md_parser::inline_::parse_with_positions(text);
  std::size_t last = 0;
  std::vector<md_parser::MdInline> nodes;
  for (const auto& p : positioned) {
    if (p.start < last || p.end < p.start || p.end > text.size()) {
      base::fatal("inline ranges out of order or outside the text");
    }
    last = p.end;
    nodes.push_back(p.node);
  }
  for (const std::string& html : {md_parser::render::render_inlines(nodes, "/b/"),
                                  md_parser::render::filter_raw_html(text)}) {
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
      const char next = at + 1 < html.size() ? html[at + 1] : '\0';
      if (!((next >= 'a' && next <= 'z') || next == '/')) base::fatal("html has a stray '<'");
    }
  }
  return 0;
}
