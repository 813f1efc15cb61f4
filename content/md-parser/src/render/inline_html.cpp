// HTML of inline nodes: escaped text with bare addresses linked, the link and image address
// rules, alt text and formulas.
#include <array>
#include <optional>
#include <variant>

#include "base/text.h"
#include "base/utf8.h"
#include "encoding/html.h"
#include "math/tree.h"
#include "md_parser/inline.h"
#include "md_parser/math_write.h"
#include "md_parser/render.h"
#include "render/inline_html.h"
#include "render/inline_stream.h"

namespace md_parser::render {
namespace {

namespace k = inline_kind;

bool starts_with_any(std::string_view s, std::span<const std::string_view> prefixes) {
  for (std::string_view p : prefixes) {
    if (s.starts_with(p)) return true;
  }
  return false;
}

// Where a bare address that starts at `from` ends: at white space, a quotation mark, ")", "<",
// "]" or the end of the text.
std::size_t address_end(std::string_view text, std::size_t from) {
  std::size_t j = from;
  while (j < text.size()) {
    const base::Utf8Step step = base::utf8_next(text, j);
    const char32_t c = step.scalar;
    if (base::is_white_space(c) || c == '"' || c == ')' || c == '<' || c == ']') break;
    j += step.length;
  }
  return j;
}

bool starts_address(std::string_view rest) {
  return rest.starts_with("http://") || rest.starts_with("https://");
}

// Escaped text, line feeds as <br>, and bare web addresses linked unless the text already sits
// inside a link. Only line feeds and addresses need a look: the rest is escaped in runs.
void append_text(std::string& out, std::string_view text, bool in_link) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\n' &&
           (in_link || text[j] != 'h' || !starts_address(text.substr(j)))) {
      ++j;
    }
    encoding::append_markup_escaped(out, text.substr(i, j - i));
    if (j == text.size()) break;
    if (text[j] == '\n') {
      out += "<br>";
      i = j + 1;
      continue;
    }
    const std::size_t end = address_end(text, j);
    // Sentence punctuation after an address is not part of it (the scheme's "/" stops this).
    std::size_t cut = end;
    while (cut > j && std::string_view("!),.:;?").find(text[cut - 1]) != std::string_view::npos) {
      --cut;
    }
    const std::string_view address = text.substr(j, cut - j);
    out += "<a href=\"";
    encoding::append_markup_escaped(out, address);
    out += "\">";
    encoding::append_markup_escaped(out, address);
    out += "</a>";
    encoding::append_markup_escaped(out, text.substr(cut, end - cut));
    i = end;
  }
}

// The alt text of nodes at any depth.
void append_alt(std::string& out, std::span<const MdInline> nodes) {
  walk_inlines(nodes, [&](const MdInline& n) {
    return std::visit(
        [&](const auto& x) -> const InlineList* {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, k::Text> || std::is_same_v<T, k::Code>) out += x.text;
          else if constexpr (std::is_same_v<T, k::Html>) out += x.html;
          else if constexpr (std::is_same_v<T, k::Math> || std::is_same_v<T, k::DisplayMath>) {
            out += x.source;
          } else if constexpr (std::is_same_v<T, k::SoftBreak> || std::is_same_v<T, k::HardBreak>) {
            out += '\n';
          } else if constexpr (std::is_same_v<T, k::Image>) {
            return &x.alt;
          } else {
            return &x.children;
          }
          return nullptr;
        },
        n.value);
  });
}

// "<a href=..." up to the link's text: the address only when it passes the link rule.
void open_link(std::string& out, std::string_view url) {
  out += "<a href=\"";
  if (is_allowed_link(url)) encoding::append_markup_escaped(out, url);
  else out += '#';
  out += "\">";
}

// "<img src=..." up to the alt text. The base goes before relative sources only; no scheme is
// refused for images (browsers run no script from an image address).
void open_image(std::string& out, std::string_view src, ImageBase base) {
  static constexpr std::array<std::string_view, 4> kAbsolute{"http://", "https://", "/", "data:"};
  out += "<img src=\"";
  if (base && !starts_with_any(src, kAbsolute)) encoding::append_markup_escaped(out, *base);
  encoding::append_markup_escaped(out, src);
  out += "\" alt=\"";
}

// The child list and tags of a node that holds other nodes (an image's alt is written as an
// attribute instead); no child list for any other node.
struct Wrapping {
  const InlineList* children = nullptr;
  std::string_view open, close;
  const k::Link* link = nullptr;  // a link opens with its address
};

Wrapping wrapping_of(const MdInline& node) {
  return std::visit(
      [](const auto& x) -> Wrapping {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, k::Emphasis>) return {&x.children, "<em>", "</em>"};
        else if constexpr (std::is_same_v<T, k::Strong>) return {&x.children, "<strong>", "</strong>"};
        else if constexpr (std::is_same_v<T, k::StrongEmphasis>) {
          return {&x.children, "<strong><em>", "</em></strong>"};
        } else if constexpr (std::is_same_v<T, k::Strike>) return {&x.children, "<strike>", "</strike>"};
        else if constexpr (std::is_same_v<T, k::Link>) return {&x.children, {}, "</a>", &x};
        else return {};
      },
      node.value);
}

}  // namespace

// ---- Markdown text straight to HTML ----------------------------------------------------------

void HtmlSink::text(std::string_view text, std::size_t, std::size_t) {
  if (images_ > 0) encoding::append_markup_escaped(out_, text);
  else append_text(out_, text, links_ > 0);
}

void HtmlSink::repeated(std::string_view text, std::size_t count, std::size_t) {
  scratch_.clear();
  if (images_ > 0) encoding::append_markup_escaped(scratch_, text);
  else append_text(scratch_, text, links_ > 0);
  // A run of one character (the delimiters this is used for) is written in one go.
  if (!scratch_.empty() && scratch_.find_first_not_of(scratch_.front()) == std::string::npos) {
    out_.append(scratch_.size() * count, scratch_.front());
    return;
  }
  for (std::size_t i = 0; i < count; ++i) out_ += scratch_;
}

void HtmlSink::line_break(bool, std::size_t) {
  if (images_ > 0) out_ += '\n';
  else out_ += "<br>";
}

void HtmlSink::code(std::string_view content, std::size_t, std::size_t) {
  if (images_ > 0) return encoding::append_markup_escaped(out_, content);
  out_ += "<code>";
  encoding::append_markup_escaped(out_, content);
  out_ += "</code>";
}

void HtmlSink::html(std::string_view inside, std::size_t, std::size_t) {
  scratch_.clear();
  scratch_ += '<';
  scratch_ += inside;
  scratch_ += '>';
  if (images_ > 0) encoding::append_markup_escaped(out_, scratch_);
  else append_filtered_html(out_, scratch_);
}

void HtmlSink::math(std::string_view source, bool display, std::size_t, std::size_t) {
  if (images_ > 0) encoding::append_markup_escaped(out_, source);
  else append_math(out_, source, display);
}

// A link whose text is one text: an address written as a link, or a wiki link.
void HtmlSink::link(std::string_view url_head, std::string_view url, std::string_view shown) {
  if (images_ > 0) return encoding::append_markup_escaped(out_, shown);
  if (links_ > 0) return append_text(out_, shown, true);
  scratch_.clear();
  scratch_ += url_head;
  scratch_ += url;
  open_link(out_, scratch_);
  append_text(out_, shown, true);
  out_ += "</a>";
}

void HtmlSink::autolink(std::string_view address, std::size_t, std::size_t) {
  link({}, address, address);
}

void HtmlSink::wiki_link(std::string_view target, std::string_view shown, std::size_t,
                         std::size_t) {
  link("wiki:", target, shown);
}

void HtmlSink::open(const inline_::Open& open) {
  using inline_::Container;
  bool wrote = images_ == 0;
  switch (open.kind) {
    case Container::Emphasis: if (wrote) out_ += "<em>"; break;
    case Container::Strong: if (wrote) out_ += "<strong>"; break;
    case Container::StrongEmphasis: if (wrote) out_ += "<strong><em>"; break;
    case Container::Strike: if (wrote) out_ += "<strike>"; break;
    case Container::Link:
      // A link inside a link shows its text in the outer one.
      wrote = wrote && links_ == 0;
      if (wrote) open_link(out_, open.url);
      ++links_;
      break;
    case Container::Image:
      if (wrote) open_image(out_, open.url, base_);
      ++images_;
      break;
  }
  opened_.push_back({open.kind, wrote});
}

void HtmlSink::close(std::size_t, std::size_t) {
  using inline_::Container;
  const Opened o = opened_.back();
  opened_.pop_back();
  if (o.kind == Container::Link) --links_;
  if (o.kind == Container::Image) --images_;
  if (!o.wrote) return;
  switch (o.kind) {
    case Container::Emphasis: out_ += "</em>"; break;
    case Container::Strong: out_ += "</strong>"; break;
    case Container::StrongEmphasis: out_ += "</em></strong>"; break;
    case Container::Strike: out_ += "</strike>"; break;
    case Container::Link: out_ += "</a>"; break;
    case Container::Image: out_ += "\" />"; break;
  }
}

void append_inline_text(std::string& out, std::string_view text, ImageBase base) {
  // The HTML is about as long as the text: one reservation, then the string's own growth.
  out.reserve(out.size() + text.size() + text.size() / 4 + 16);
  HtmlSink sink(out, base);
  inline_::parse_into(text, sink);
}

std::string render_inline_text(std::string_view text, ImageBase base) {
  std::string out;
  append_inline_text(out, text, base);
  return out;
}

// ---- nodes -------------------------------------------------------------------------------------

bool is_allowed_link(std::string_view url) {
  static constexpr std::array<std::string_view, 6> kAllowed{"http://", "https://", "mailto:",
                                                            "#",       "/",        "wiki:"};
  return starts_with_any(base::trim_white_space_start(url), kAllowed);
}

void InlineHtmlWriter::leaf(const MdInline& node, bool in_link) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, k::Text>) {
          append_text(out_, x.text, in_link);
        } else if constexpr (std::is_same_v<T, k::SoftBreak> || std::is_same_v<T, k::HardBreak>) {
          out_ += "<br>";
        } else if constexpr (std::is_same_v<T, k::Code>) {
          out_ += "<code>";
          encoding::append_markup_escaped(out_, x.text);
          out_ += "</code>";
        } else if constexpr (std::is_same_v<T, k::Image>) {
          open_image(out_, x.src, base_);
          encoding::append_markup_escaped(out_, image_alt_text(x.alt));
          out_ += "\" />";
        } else if constexpr (std::is_same_v<T, k::Html>) {
          append_filtered_html(out_, x.html);
        } else if constexpr (std::is_same_v<T, k::Math>) {
          append_math(out_, x.source, false);
        } else if constexpr (std::is_same_v<T, k::DisplayMath>) {
          append_math(out_, x.source, true);
        }
      },
      node.value);
}

// The parser nests marks no deeper than the writer writes them as elements: a parsed mark is
// never written as its content alone, and the one-pass writer above (HtmlSink), which writes
// every mark it is given, writes the bytes this one writes for the parsed nodes.
static_assert(inline_::kMaxInlineDepth <= kMaxHtmlDepth,
              "the inline parser nests marks deeper than the HTML writer writes them");

void InlineHtmlWriter::write(std::span<const MdInline> nodes) {
  walk_inline_frames(
      Frame{nodes, {}},
      [&](const MdInline& node, const Frame& cur) -> std::optional<Frame> {
        const Wrapping c = wrapping_of(node);
        if (!c.children) {
          leaf(node, cur.in_link);
          return std::nullopt;
        }
        Frame inner{*c.children, c.close, cur.depth + 1, cur.in_link || c.link != nullptr};
        if (cur.depth >= kMaxHtmlDepth) {
          // Deeper than the parser ever nests marks: the container is its content alone, as a
          // deeper mark is text to the parser.
          inner.close = {};
          inner.in_link = cur.in_link;
        } else if (c.link && cur.in_link) {
          // A link inside a link (an autolink in a label) shows its text in the outer one.
          inner.close = {};
        } else if (c.link) {
          open_link(out_, c.link->url);
        } else {
          out_ += c.open;
        }
        return inner;
      },
      [&](const Frame& done, const Frame*) { out_ += done.close; },
      // A frame with nothing left to write is not kept: a chain of containers past the depth
      // takes no memory.
      [](const Frame& f) { return !f.close.empty(); }, stack_);
}

void append_inline(std::string& out, const MdInline& node, ImageBase base) {
  InlineHtmlWriter(out, base).write(std::span(&node, 1));
}

void append_inlines(std::string& out, std::span<const MdInline> nodes, ImageBase base) {
  InlineHtmlWriter(out, base).write(nodes);
}

std::string render_inline(const MdInline& node, ImageBase base) {
  std::string out;
  append_inline(out, node, base);
  return out;
}

std::string render_inlines(std::span<const MdInline> nodes, ImageBase base) {
  std::string out;
  append_inlines(out, nodes, base);
  return out;
}

std::string image_alt_text(std::span<const MdInline> nodes) {
  std::string out;
  append_alt(out, nodes);
  return out;
}

void append_math(std::string& out, std::string_view source, bool display) {
  const auto written = math::append_html(out, source, display);
  if (written) return;
  out += "<span class=\"math-error\" data-expression=\"";
  encoding::append_markup_escaped(out, base::trim_white_space(source));
  out += "\">Error: ";
  encoding::append_markup_escaped(out, written.error());
  out += "</span>";
}

std::string render_math(std::string_view source, bool display) {
  std::string out;
  append_math(out, source, display);
  return out;
}

}  // namespace md_parser::render
