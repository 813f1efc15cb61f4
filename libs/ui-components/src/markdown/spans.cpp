#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/overloaded.h"
#include "base/text.h"
#include "base/utf8.h"
#include "md_parser/math_write.h"
#include "md_parser/render.h"
#include "ui_components/markdown.h"

namespace ui_components::markdown {
namespace {

namespace ik = md_parser::inline_kind;
using md_parser::MdInline;
using md_parser::render::kMaxHtmlDepth;

// What a node holds: a mark's children and the flags it adds (a link also its target), or an
// image's alt; nothing for a leaf.
struct Nesting {
  const md_parser::InlineList* children = nullptr;
  bool SpanStyle::*flag = nullptr;
  bool SpanStyle::*flag2 = nullptr;
  const std::string* url = nullptr;
  bool alt = false;
};

Nesting nesting_of(const MdInline& node) {
  return std::visit(base::Overloaded{
                        [](const ik::Emphasis& e) { return Nesting{&e.children, &SpanStyle::italic}; },
                        [](const ik::Strong& e) { return Nesting{&e.children, &SpanStyle::bold}; },
                        [](const ik::StrongEmphasis& e) {
                          return Nesting{&e.children, &SpanStyle::bold, &SpanStyle::italic};
                        },
                        [](const ik::Strike& e) { return Nesting{&e.children, &SpanStyle::strike}; },
                        [](const ik::Link& l) { return Nesting{&l.children, &SpanStyle::link, nullptr, &l.url}; },
                        [](const ik::Image& i) { return Nesting{&i.alt, nullptr, nullptr, nullptr, true}; },
                        [](const auto&) { return Nesting{}; },
                    },
                    node.value);
}

// The nodes' spans, walked with a stack of frames instead of the call stack: a model built
// through the API may nest far deeper than recursion reaches. Marks add their flags (a link its
// target) kMaxHtmlDepth deep, as the HTML writes them as elements; a deeper mark is its content
// alone. An image's alt is gathered as plain text (its own images as they show) at the end of
// one buffer, then shown as one span; without `image_alt` nested alts stay in place, so a
// chain of images is gathered in linear time.
class SpanWriter {
 public:
  SpanWriter(const InlineSpanOptions& options, std::vector<MarkdownSpan>& out) : options_(options), out_(out) {}

  void write(std::span<const MdInline> nodes, SpanStyle style) {
    md_parser::walk_inline_frames(
        Frame{nodes, style},
        [&](const MdInline& node, const Frame& cur) -> std::optional<Frame> {
          const Nesting n = nesting_of(node);
          if (!n.children) {
            leaf(node, cur);
            return std::nullopt;
          }
          Frame inner{*n.children, cur.style, cur.link, cur.depth + 1};
          if (n.alt) {
            // Plain text: its marks count from the image.
            inner = Frame{*n.children, SpanStyle{}};
            inner.alt = true;
            inner.alt_start = alt_.size();
            inner.image_style = cur.style;
            inner.image_style.image = true;
            inner.image_link = cur.link;
            ++open_alts_;
          } else if (cur.depth < kMaxHtmlDepth) {
            inner.style.*n.flag = true;
            if (n.flag2) inner.style.*n.flag2 = true;
            if (!inner.link) inner.link = n.url;  // the outermost link's target wins
          }
          return inner;
        },
        [&](const Frame& done, const Frame*) {
          if (done.alt) finish_alt(done);
        },
        // A frame with nothing left to do is not kept: a chain of marks takes no memory.
        [](const Frame& f) { return f.alt; });
  }

 private:
  struct Frame {
    std::span<const MdInline> nodes;    // still to write
    SpanStyle style;                    // of their spans
    const std::string* link = nullptr;  // the target of the outermost link around them
    std::size_t depth = 0;              // marks around them
    bool alt = false;                   // an image's alt, gathered in alt_ from alt_start
    std::size_t alt_start = 0;
    SpanStyle image_style{};            // then the image's span
    const std::string* image_link = nullptr;
  };

  // The text in the alt being gathered, else a span.
  void emit(std::string text, SpanStyle style, const std::string* link) {
    if (open_alts_ > 0) {
      alt_ += text;
      return;
    }
    std::optional<std::string> target;
    if (link) target = *link;
    out_.push_back(MarkdownSpan{std::move(text), std::move(target), style});
  }

  // The image's alt, at the end of alt_, replaced with what it shows.
  void finish_alt(const Frame& f) {
    --open_alts_;
    if (options_.image_alt) {
      std::string shown = options_.image_alt(std::string_view(alt_).substr(f.alt_start));
      alt_.resize(f.alt_start);
      alt_ += shown;
    }
    if (open_alts_ > 0) return;  // the text stays in the enclosing alt
    std::string shown = std::move(alt_);  // the outermost image's alt starts the buffer
    alt_.clear();
    emit(std::move(shown), f.image_style, f.image_link);
  }

  void leaf(const MdInline& node, const Frame& at) {
    // The frame's style with the flag `f` also set.
    const auto plus = [&](bool SpanStyle::*f) {
      SpanStyle s = at.style;
      s.*f = true;
      return s;
    };
    const auto math = [&](const std::string& source) {
      std::string text = source;
      if (options_.math_as_text) {
        auto u = md_parser::math::to_unicode_text(source);
        if (u.ok()) text = std::move(*u);
      }
      emit(std::move(text), plus(&SpanStyle::math), at.link);
    };
    std::visit(base::Overloaded{
                   [&](const ik::Text& t) { emit(t.text, at.style, at.link); },
                   [&](const ik::SoftBreak&) { emit(" ", at.style, at.link); },
                   [&](const ik::HardBreak&) { emit("\n", at.style, at.link); },
                   [&](const ik::Code& c) { emit(c.text, plus(&SpanStyle::code), at.link); },
                   [&](const ik::Html& h) {
                     std::string text = options_.strip_html ? strip_html_tags(h.html) : h.html;
                     if (!text.empty()) emit(std::move(text), at.style, at.link);
                   },
                   [&](const ik::Math& m) { math(m.source); },
                   [&](const ik::DisplayMath& m) { math(m.source); },
                   [](const auto&) {},  // nodes that nest are walked by write
               },
               node.value);
  }

  const InlineSpanOptions& options_;
  std::vector<MarkdownSpan>& out_;
  std::string alt_;             // the alt texts being gathered, innermost last
  std::size_t open_alts_ = 0;  // images whose alt is being gathered
};

}  // namespace

std::vector<MarkdownSpan> inline_spans(std::span<const md_parser::MdInline> nodes, SpanStyle inherited,
                                       const InlineSpanOptions& options) {
  std::vector<MarkdownSpan> out;
  SpanWriter(options, out).write(nodes, inherited);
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
