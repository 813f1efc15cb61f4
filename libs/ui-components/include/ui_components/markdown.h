#pragma once
// Native Markdown pieces: the inline model (md_parser/model.h) as styled spans and rich-text
// runs, wrapped code runs, table column fitting, and a document's images.
//
//   inline_spans(nodes, style, options)   inlines -> MarkdownSpan list (flags inherited down)
//   plain_text(nodes, options)            the span texts joined (join_span_texts)
//   strip_html_tags(html)                 tags removed, trimmed
//   span_text_style(arena, span, theme, base)   one rich-text run in the frame arena: code in
//                                         amber on the raised surface, math italic, links and
//                                         images in the accent and underlined, else `base`
//   split_spans(runs, width)              greedy wrapping by character count, no word breaks
//   table_column_widths(preferred, minimum, available)   column_minimums, shrink_columns when
//                                         even the minimums do not fit, else one cell at a time
//                                         off the widest column above its minimum
//   image_sources(blocks)                 every image url in document order
//   images_with_links / image_refs / without_images   a paragraph's images apart from its text
//   code_run(span) == to_styled_run(span) one highlighted span as a drawable run
//   highlight_code(code, label, light)    a fenced block's lines as runs, shared from a process
//                                         cache; null while the grammar loads in the background
//
// Everything is a pure function of its arguments (span_text_style allocates in the arena). A
// model of any depth is walked (and copied) without recursion.
// Texts are UTF-8; widths count Unicode scalar values; white space is the Unicode set.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/geom.h"
#include "md_parser/model.h"
#include "synhl/highlight.h"
#include "ui/element/arena.h"
#include "ui/element/style.h"
#include "ui/runtime/theme.h"

namespace ui_components::markdown {

struct SpanStyle {
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strike = false;
  bool link = false;
  bool math = false;
  bool image = false;
  friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

struct MarkdownSpan {
  std::string text;
  std::optional<std::string> link;  // the target of the enclosing link
  SpanStyle style;
  friend bool operator==(const MarkdownSpan&, const MarkdownSpan&) = default;
};

struct InlineSpanOptions {
  // An image's alt text to the text shown for it; unset shows the alt text itself.
  std::function<std::string(std::string_view alt)> image_alt;
  bool math_as_text = false;  // formulas as linear Unicode text
  bool strip_html = false;    // raw HTML without its tags
};

// A run of highlighted code: owned text, optional colour and three flags.
struct StyledRun {
  std::string text;
  std::optional<gfx::Rgba> colour;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};
using CodeRun = StyledRun;

// Each span has the flags of the marks around it (a code span, formula or image adds its own)
// and the target of the outermost link. Marks add their flags md_parser::render::kMaxHtmlDepth
// (32) deep, as Markdown HTML writes them as elements: a deeper mark adds nothing (a deeper
// link no target), its content stays. An image shows as one span: the plain text of its alt
// (its images as they show), passed through `image_alt`.
std::vector<MarkdownSpan> inline_spans(std::span<const md_parser::MdInline> nodes, SpanStyle inherited,
                                       const InlineSpanOptions& options);
std::string plain_text(std::span<const md_parser::MdInline> nodes, const InlineSpanOptions& options);
std::string join_span_texts(std::vector<MarkdownSpan> spans);
std::string strip_html_tags(std::string_view html);

ui::element::TextSpan span_text_style(ui::element::Arena& arena, const MarkdownSpan& span,
                                      const ui::runtime::Theme& theme,
                                      std::optional<gfx::Rgba> base);

// Lines of at most `width` characters (0 counts as 1); at least one line, never an empty one
// after a full one. Line feeds are ordinary characters here.
std::vector<std::vector<StyledRun>> split_spans(std::span<const StyledRun> runs, std::size_t width);

std::vector<float> table_column_widths(std::span<const float> preferred, std::span<const float> minimum,
                                       float available);
// Each width at least 4 (NaN gives 4).
std::vector<float> column_minimums(std::span<const float> widths);
// Each width floor((w / total) * available) in 32-bit floats, at least 1 (NaN gives 1).
std::vector<float> shrink_columns(std::span<const float> widths, float total, float available);

// An image found among inlines, with the url of the link that holds it (when one does).
using ImageRef = const md_parser::inline_kind::Image*;
struct ImageWithLink {
  ImageRef image = nullptr;
  const std::string* link = nullptr;  // null outside a link
};

// Depth first through headings, paragraphs, quotes, list items and table cells (header before
// body), and into emphasis, strong, strike and links; not into an image's alt text, code,
// raw HTML or math.
std::vector<std::string> image_sources(std::span<const md_parser::MdBlock> blocks);
// Top-level images, and images that are direct children of a top-level link.
std::vector<ImageWithLink> images_with_links(std::span<const md_parser::MdInline> nodes);
// Top-level images only.
std::vector<ImageRef> image_refs(std::span<const md_parser::MdInline> nodes);
// Deep copies without exactly the images images_with_links reports; a link left without
// children is left out.
std::vector<md_parser::MdInline> without_images(std::span<const md_parser::MdInline> nodes);

// Text copied, the foreground as (r, g, b) / 255 with alpha 1, the flags copied; the
// background is dropped.
StyledRun to_styled_run(const synhl::highlight::StyledSpan& span);
inline CodeRun code_run(const synhl::highlight::StyledSpan& span) { return to_styled_run(span); }

using CodeLines = std::vector<std::vector<StyledRun>>;
using SharedCodeLines = std::shared_ptr<const CodeLines>;

// The code highlighted in the language the label names (a language name such as "javascript"
// or a file extension such as "js"), one list of runs per line (a final line feed ends the
// last line; empty code has none), in the light or dark palette. Null for an empty or unknown
// label, and while the grammar is not loaded: that call asks for the load, and a later call
// gets the lines. Results are shared from a cache of at most 128 entries keyed by code, label
// and theme; any thread may call.
SharedCodeLines highlight_code(std::string_view code, std::string_view label, bool light);

}  // namespace ui_components::markdown
