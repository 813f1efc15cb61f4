#include <utility>

#include "base/overloaded.h"
#include "base/text.h"
#include "base/utf8.h"
#include "md_parser/math_write.h"
#include "ui_components/markdown.h"

namespace ui_components::markdown {
namespace {

namespace ik = md_parser::inline_kind;

void convert(std::span<const md_parser::MdInline> nodes, SpanStyle style, const InlineSpanOptions& options,
             std::vector<MarkdownSpan>& out);

void push(std::vector<MarkdownSpan>& out, std::string text, SpanStyle style) {
  out.push_back(MarkdownSpan{std::move(text), std::nullopt, style});
}

void convert_one(const md_parser::MdInline& node, SpanStyle style, const InlineSpanOptions& options,
                 std::vector<MarkdownSpan>& out) {
  // The inherited style with the flag `f` also set.
  const auto plus = [&](bool SpanStyle::*f, bool SpanStyle::*g = nullptr) {
    SpanStyle s = style;
    s.*f = true;
    if (g) s.*g = true;
    return s;
  };
  const auto math = [&](const std::string& source) {
    std::string text = source;
    if (options.math_as_text) {
      auto u = md_parser::math::to_unicode_text(source);
      if (u.ok()) text = std::move(*u);
    }
    push(out, std::move(text), plus(&SpanStyle::math));
  };
  std::visit(base::Overloaded{
                 [&](const ik::Text& t) { push(out, t.text, style); },
                 [&](const ik::SoftBreak&) { push(out, " ", style); },
                 [&](const ik::HardBreak&) { push(out, "\n", style); },
                 [&](const ik::Code& c) { push(out, c.text, plus(&SpanStyle::code)); },
                 [&](const ik::Emphasis& e) { convert(e.children, plus(&SpanStyle::italic), options, out); },
                 [&](const ik::Strong& e) { convert(e.children, plus(&SpanStyle::bold), options, out); },
                 [&](const ik::StrongEmphasis& e) {
                   convert(e.children, plus(&SpanStyle::bold, &SpanStyle::italic), options, out);
                 },
                 [&](const ik::Strike& e) { convert(e.children, plus(&SpanStyle::strike), options, out); },
                 [&](const ik::Link& l) {
                   const std::size_t first = out.size();
                   convert(l.children, plus(&SpanStyle::link), options, out);
                   // Applied after the children, so the outermost link's target wins.
                   for (std::size_t i = first; i < out.size(); ++i) out[i].link = l.url;
                 },
                 [&](const ik::Image& img) {
                   const std::string alt = plain_text(img.alt, options);
                   push(out, options.image_alt ? options.image_alt(alt) : alt, plus(&SpanStyle::image));
                 },
                 [&](const ik::Html& h) {
                   std::string text = options.strip_html ? strip_html_tags(h.html) : h.html;
                   if (!text.empty()) push(out, std::move(text), style);
                 },
                 [&](const ik::Math& m) { math(m.source); },
                 [&](const ik::DisplayMath& m) { math(m.source); },
             },
             node.value);
}

void convert(std::span<const md_parser::MdInline> nodes, SpanStyle style, const InlineSpanOptions& options,
             std::vector<MarkdownSpan>& out) {
  for (const md_parser::MdInline& n : nodes) convert_one(n, style, options, out);
}

}  // namespace

std::vector<MarkdownSpan> inline_spans(std::span<const md_parser::MdInline> nodes, SpanStyle inherited,
                                       const InlineSpanOptions& options) {
  std::vector<MarkdownSpan> out;
  convert(nodes, inherited, options, out);
  return out;
}

std::string join_span_texts(std::vector<MarkdownSpan> spans) {
  std::string out;
  for (MarkdownSpan& s : spans) out += s.text;
  return out;
}

std::string plain_text(std::span<const md_parser::MdInline> nodes, const InlineSpanOptions& options) {
  return join_span_texts(inline_spans(nodes, SpanStyle{}, options));
}

std::string strip_html_tags(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (const char c : html) {
    // Byte-wise is exact here: '<' and '>' never occur inside a multi-byte UTF-8 sequence.
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return std::string(base::trim_white_space(out));
}

ui::element::TextSpan span_text_style(ui::element::Arena& arena, const MarkdownSpan& span,
                                      const ui::runtime::Theme& theme, std::optional<gfx::Rgba> base) {
  ui::element::TextSpan t;
  t.text = arena.copy_text(span.text);
  t.bold = span.style.bold;
  t.italic = span.style.italic;
  t.strikethrough = span.style.strike;
  if (span.style.code) {
    t.background = theme.raised;
    t.colour = theme.amber;
  } else if (span.style.math) {
    t.italic = true;
  } else if (span.style.link || span.style.image) {
    t.colour = theme.accent;
    t.underline = true;
  } else if (base) {
    t.colour = *base;
  }
  return t;
}

std::vector<std::vector<StyledRun>> split_spans(std::span<const StyledRun> runs, std::size_t width) {
  const std::size_t w = width == 0 ? 1 : width;
  std::vector<std::vector<StyledRun>> lines(1);
  std::size_t on_line = 0;
  for (const StyledRun& run : runs) {
    std::size_t pos = 0;
    while (pos < run.text.size()) {
      if (on_line == w) {
        lines.emplace_back();
        on_line = 0;
      }
      const std::size_t start = pos;
      while (pos < run.text.size() && on_line < w) {
        pos += base::utf8_next(run.text, pos).length;
        ++on_line;
      }
      StyledRun piece = run;
      piece.text = run.text.substr(start, pos - start);
      lines.back().push_back(std::move(piece));
    }
  }
  return lines;
}

StyledRun to_styled_run(const synhl::highlight::StyledSpan& span) {
  StyledRun r;
  r.text = std::string(span.text);
  if (span.style.fg) {
    const auto& c = *span.style.fg;
    r.colour = gfx::Rgba{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                         static_cast<float>(c.b) / 255.0f, 1.0f};
  }
  r.bold = span.style.bold;
  r.italic = span.style.italic;
  r.underline = span.style.underline;
  return r;
}

}  // namespace ui_components::markdown
