#pragma once
// HTML of Markdown inline content (md_parser/model.h).
//
//   render_inline(node, base)    one node as HTML
//   render_inlines(nodes, base)  the nodes' HTML concatenated
//   image_alt_text(nodes)        the plain text of an image's alt nodes (unescaped)
//   filter_raw_html(html)        raw HTML reduced to an allow-list of tags and attributes
//   render_math(source, display) the formula span, or a "math-error" span
//   render_inline_text(text, base)  Markdown inline text straight to HTML: the bytes of
//                                render_inlines(inline_::parse_text(text), base), written in one
//                                pass without building nodes (append_inline_text appends them)
//
// Nesting is written as elements kMaxHtmlDepth containers deep (emphasis, strong, strike and
// links within one block's content; quotes and lists, a list with its items one level, in a
// document): a container deeper than that is written as its content alone, as the inline
// parser (which nests marks less deep) leaves deeper marks as text. A model of any depth is
// written without recursion.
//
// `base` is the optional image base put before relative image sources. Text is escaped; bare
// http:// and https:// addresses in text become links. Link addresses must start with
// "http://", "https://", "mailto:", "#", "/" or "wiki:" (the host resolves wiki links);
// anything else becomes "#". Raw HTML never carries script: tags and attributes outside the
// allow-list are escaped or dropped wherever they stand (see filter_raw_html). A link's own
// text is never linked again: inside a link, addresses in text stay text and a nested link
// writes only its text. No output holds a character that an XML or HTML document may not
// (invalid UTF-8, controls other than tab, line feed and carriage return, U+FFFE, U+FFFF):
// each becomes U+FFFD. All functions are pure and thread-safe.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "md_parser/model.h"

namespace md_parser::render {

inline constexpr std::size_t kMaxHtmlDepth = 32;

using ImageBase = std::optional<std::string_view>;

std::string render_inline(const MdInline& node, ImageBase base);
std::string render_inlines(std::span<const MdInline> nodes, ImageBase base);

std::string image_alt_text(std::span<const MdInline> nodes);

// Tags outside the allow-list (script, style, iframe, svg, ...) are written as escaped text,
// also after allowed ones; allowed tags are written anew with only allowed attributes: no
// event handlers or styles, and URL attributes (href, src, cite) only when they pass the link
// rule above. Comments are dropped; a "<" or ">" that is not part of a tag is escaped, and so
// is an "&" that starts no character reference (or one naming a character no document holds).
std::string filter_raw_html(std::string_view html);

std::string render_math(std::string_view source, bool display);

// Time and memory are linear in the text; beyond the output the pass keeps a few buffers the
// size of the text at most.
std::string render_inline_text(std::string_view text, ImageBase base);
void append_inline_text(std::string& out, std::string_view text, ImageBase base);

// Whether a link address passes the link rule (leading white space is skipped for the test).
bool is_allowed_link(std::string_view url);

}  // namespace md_parser::render
