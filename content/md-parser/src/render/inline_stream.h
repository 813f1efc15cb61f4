#pragma once
// The inline writer as a sink of the inline parser (inline/pass.h): Markdown text goes to HTML
// in one pass, without nodes in between. Every construct is written as the node writer
// (render/inline_html.cpp) writes the node the tree sink would build for it, byte for byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "inline/pass.h"
#include "md_parser/render.h"

namespace md_parser::render {

class HtmlSink {
 public:
  HtmlSink(std::string& out, ImageBase base) : out_(out), base_(base) {}

  void text(std::string_view text, std::size_t from, std::size_t to);
  void repeated(std::string_view text, std::size_t count, std::size_t from);
  void line_break(bool hard, std::size_t at);
  void code(std::string_view content, std::size_t from, std::size_t to);
  void html(std::string_view inside, std::size_t from, std::size_t to);
  void math(std::string_view source, bool display, std::size_t from, std::size_t to);
  void autolink(std::string_view address, std::size_t from, std::size_t to);
  void wiki_link(std::string_view target, std::string_view shown, std::size_t from,
                 std::size_t to);
  void open(const inline_::Open& open);
  void close(std::size_t from, std::size_t to);

 private:
  struct Opened {
    inline_::Container kind;
    bool wrote;  // false inside an alt text, and for a link inside a link
  };
  void link(std::string_view url_head, std::string_view url, std::string_view shown);

  std::string& out_;
  ImageBase base_;
  int links_ = 0;   // links open: their text is not linked again
  int images_ = 0;  // images open: everything is plain text of the alt attribute
  std::vector<Opened> opened_;
  std::string scratch_;
};

}  // namespace md_parser::render
