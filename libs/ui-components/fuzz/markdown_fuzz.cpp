// Any bytes (up to 4 KB, so each input stays quick) through the Markdown pieces the client
// draws: the first byte picks the span options and a wrapping width, the rest is inline text.
// Its nodes become spans, plain text, images and image-free copies, and the span texts are
// wrapped; the bytes read as column widths (NaN and infinities among them) are fitted into a
// width. Never a crash; wrapped lines hold at most the width in characters and, joined, give the
// runs' text back; every fitted column is at least 1 wide and never NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/utf8.h"
#include "md_parser/inline.h"
#include "md_parser/model.h"
#include "ui_components/markdown.h"

namespace {

namespace md = ui_components::markdown;

constexpr std::size_t kMaxInput = 4096;

std::size_t chars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += base::utf8_next(s, i).length) ++n;
  return n;
}

// A byte as a column width: mostly small numbers, sometimes NaN, an infinity or a negative.
float width_of(std::uint8_t b) {
  switch (b) {
    case 0xFF: return std::numeric_limits<float>::quiet_NaN();
    case 0xFE: return std::numeric_limits<float>::infinity();
    case 0xFD: return -std::numeric_limits<float>::infinity();
    default: return static_cast<float>(b) * 0.75f - 16.0f;
  }
}

void wrap(const std::vector<md::MarkdownSpan>& spans, std::size_t width) {
  std::vector<md::StyledRun> runs;
  std::string all;
  for (const md::MarkdownSpan& s : spans) {
    runs.push_back(md::StyledRun{s.text, std::nullopt, s.style.bold, s.style.italic, s.style.link});
    all += s.text;
  }
  const auto lines = md::split_spans(runs, width);
  if (lines.empty()) base::fatal("split_spans gave no line");
  std::string joined;
  for (const auto& line : lines) {
    std::size_t on_line = 0;
    for (const md::StyledRun& r : line) {
      on_line += chars(r.text);
      joined += r.text;
    }
    if (on_line > (width == 0 ? 1 : width)) base::fatal("a wrapped line is wider than the width");
  }
  if (joined != all) base::fatal("wrapped lines lose or change text");
}

void fit(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t columns = data[0] % 16;
  std::vector<float> preferred, minimum;
  for (std::size_t i = 1; i + 1 < size && preferred.size() < columns; i += 2) {
    preferred.push_back(width_of(data[i]));
    minimum.push_back(width_of(data[i + 1]));
  }
  const float available = width_of(data[size - 1]) * 4.0f;
  for (const float w : md::table_column_widths(preferred, minimum, available)) {
    if (std::isnan(w) || w < 1.0f) base::fatal("a fitted column is NaN or narrower than 1");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<md_parser::MdInline> nodes = md_parser::inline_::parse_text(text);

  md::InlineSpanOptions options;
  options.math_as_text = (mode & 1) != 0;
  options.strip_html = (mode & 2) != 0;
  if ((mode & 4) != 0) options.image_alt = [](std::string_view alt) { return "[" + std::string(alt) + "]"; };
  const auto spans = md::inline_spans(nodes, md::SpanStyle{}, options);
  (void)md::plain_text(nodes, options);
  (void)md::strip_html_tags(text);
  wrap(spans, mode >> 4);

  for (const md::ImageWithLink& found : md::images_with_links(nodes)) {
    if (found.image == nullptr) base::fatal("images_with_links gave no image");
  }
  (void)md::image_refs(nodes);
  (void)md::without_images(nodes);
  namespace b = md_parser::block_kind;
  const std::vector<md_parser::MdBlock> blocks{
      md_parser::MdBlock{b::Heading{2, nodes}},
      md_parser::MdBlock{b::Paragraph{nodes}},
      md_parser::MdBlock{b::Table{{nodes}, {}, {{nodes, nodes}}}},
  };
  (void)md::image_sources(blocks);

  fit(data, size);
  return 0;
}
