// Any bytes as Markdown inline text, parsed and written as HTML (alone and inside blocks, and
// as a code block with the bytes as its info text): never a crash; top-level
// ranges are in order and inside the text; the text written straight to HTML gives the bytes of
// the nodes' HTML; every "<" of the HTML opens a tag this library wrote (a lower-case name or a
// closing "/"), so no input smuggles markup through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "md_parser/inline.h"
#include "md_parser/render.h"
#include "md_parser/render_html.h"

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
  using namespace md_parser;
  const std::vector<MdBlock> blocks{
      MdBlock{block_kind::Heading{static_cast<std::uint8_t>(size), nodes}},
      MdBlock{block_kind::BulletList{{MdListItem{{MdBlock{block_kind::Paragraph{nodes}}}, TaskState::Checked}}}},
      MdBlock{block_kind::Table{{nodes}, {}, {{nodes, nodes}}}},
      MdBlock{block_kind::CodeBlock{std::string(text), "x" + std::string(text)}},
      MdBlock{block_kind::HtmlBlock{std::string(text)}},
  };
  const std::string inline_html = render::render_inlines(nodes, "/b/");
  if (render::render_inline_text(text, "/b/") != inline_html) {
    base::fatal("text straight to html differs from the nodes' html");
  }
  for (const std::string& html : {inline_html, render::filter_raw_html(text),
                                  render::render_html_with_base(blocks, "/b/")}) {
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
      const char next = at + 1 < html.size() ? html[at + 1] : '\0';
      if (!((next >= 'a' && next <= 'z') || next == '/')) base::fatal("html has a stray '<'");
    }
  }
  return 0;
}
