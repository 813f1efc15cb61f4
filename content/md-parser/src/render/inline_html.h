#pragma once
// Appending forms of the inline writer (md_parser/render.h) for the document writer, which
// builds one buffer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "md_parser/render.h"

namespace md_parser::render {

void append_inline(std::string& out, const MdInline& node, ImageBase base);
void append_inlines(std::string& out, std::span<const MdInline> nodes, ImageBase base);
void append_math(std::string& out, std::string_view source, bool display);
void append_filtered_html(std::string& out, std::string_view html);

// Inline nodes into one buffer, walked with a stack of its own (kept between calls) instead of
// the call stack. Marks kMaxHtmlDepth or more containers deep are written as their content.
class InlineHtmlWriter {
 public:
  InlineHtmlWriter(std::string& out, ImageBase base) : out_(out), base_(base) {}
  void write(std::span<const MdInline> nodes);

 private:
  struct Frame {
    std::span<const MdInline> nodes;  // still to write
    std::string_view close;           // written after them: the container's end tag, or nothing
    std::size_t depth = 0;            // containers around the nodes
    bool in_link = false;             // a link's text: never linked a second time
  };
  void leaf(const MdInline& node, bool in_link);

  std::string& out_;
  ImageBase base_;
  std::vector<Frame> stack_;
};

}  // namespace md_parser::render
