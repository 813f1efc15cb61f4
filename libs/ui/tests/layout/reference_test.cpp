// The engine works out widths and heights apart and skips content whose size a fixed rule
// already gives. This test holds it to a plain joint reading of the sizing rules, written out
// here step by step: on random trees (with NaN, infinite and huge values too) both give the
// same sizes, bit for bit apart from NaN payloads and the sign of zero.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <variant>
#include <vector>

#include "../../fuzz/layout_tree.h"
#include "layout/line_break.h"
#include "layout/wrap.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace {

using element::KindTag;
using element::Node;
using element::SizeSpec;

float mx(float a, float b) { return std::fmax(a, b); }
bool fixed(const SizeSpec& s) { return s.tag == SizeSpec::Tag::Fixed; }
float gaps(const Node& n, std::size_t count) { return count == 0 ? 0.0f : n.gap * static_cast<float>(count - 1); }
float hpad(const Node& n) { return n.padding.left + n.padding.right; }
float vpad(const Node& n) { return n.padding.top + n.padding.bottom; }
gfx::FontId font_of(const Node& n) { return n.style.font.value_or(gfx::FontId{0}); }
gfx::FontId resolved(const Node& n) { return font_with_italic(font_with_bold(font_of(n), n.style.bold), n.style.italic); }
float scale_of(const Node& n) { return n.style.text_scale.value_or(1.0f); }

Size finish(const Node& n, Size c) {
  return Size{fixed(n.width) ? n.width.value : c.w + hpad(n), fixed(n.height) ? n.height.value : c.h + vpad(n)};
}

Size ref_intrinsic(const Node& n) {
  const std::size_t count = n.child_count();
  Size c;
  switch (n.tag()) {
    case KindTag::Column:
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = ref_intrinsic(n.child_node(i));
        c.w = mx(c.w, s.w);
        c.h += s.h;
      }
      c.h = c.h + gaps(n, count);
      break;
    case KindTag::Row:
    case KindTag::Wrap:
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = ref_intrinsic(n.child_node(i));
        c.w += s.w;
        c.h = mx(c.h, s.h);
      }
      c.w = c.w + gaps(n, count);
      break;
    case KindTag::Stack:
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = ref_intrinsic(n.child_node(i));
        c = Size{mx(c.w, s.w), mx(c.h, s.h)};
      }
      break;
    case KindTag::Text:
      c = measure_block(std::get<element::TextPayload>(n.kind).text, resolved(n), scale_of(n));
      break;
    case KindTag::RichText: {
      float sum = 0.0f;
      for (const element::TextSpan& span : std::get<element::RichTextPayload>(n.kind).spans) {
        sum += measure_width(span.text, font_with_italic(font_with_bold(font_of(n), n.style.bold || span.bold),
                                                         n.style.italic || span.italic));
      }
      c = Size{scale_of(n) * sum, rows_per_line(scale_of(n))};
      break;
    }
    case KindTag::Button:
      c = Size{std::ceil(measure_width(std::get<element::ButtonPayload>(n.kind).label, font_of(n))) + 4.0f, 1.0f};
      break;
    case KindTag::Toggle:
      c = Size{std::ceil(measure_width(std::get<element::TogglePayload>(n.kind).label, font_of(n))) + 2.5f, 1.0f};
      break;
    case KindTag::TextInput:
      c = Size{20.0f, std::get<element::TextInputPayload>(n.kind).multi_line ? 5.0f : 2.0f};
      break;
    case KindTag::Scroll:
      c = ref_intrinsic(n.child_node(0));
      break;
    case KindTag::Spacer:
      break;
    case KindTag::Canvas:
      c = Size{20.0f, 10.0f};
      break;
    case KindTag::Image: {
      const gfx::Bitmap& b = std::get<element::ImagePayload>(n.kind).image;
      c = Size{static_cast<float>(b.width()) / 8.0f, static_cast<float>(b.height()) / 16.0f};
      break;
    }
    case KindTag::Icon:
      c = Size{4.0f, 2.0f};
      break;
  }
  return finish(n, c);
}

Size ref_measure(const Node& n, float available) {
  const float inner = mx((fixed(n.width) ? n.width.value : available) - hpad(n), 0.0f);
  const std::size_t count = n.child_count();
  Size c;
  switch (n.tag()) {
    case KindTag::Text: {
      const auto& p = std::get<element::TextPayload>(n.kind);
      if (!p.wrap) return ref_intrinsic(n);
      const float scale = scale_of(n);
      c = measure_block(p.text, resolved(n), scale);
      if (!(c.w <= inner + 0.001f)) {
        const std::size_t lines = wrap_to_width(p.text, inner / scale, resolved(n))->size();
        c = Size{inner, static_cast<float>(lines) * rows_per_line(scale)};
      }
      break;
    }
    case KindTag::Column:
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = ref_measure(n.child_node(i), inner);
        c.w = mx(c.w, s.w);
        c.h += s.h;
      }
      c.h = c.h + gaps(n, count);
      break;
    case KindTag::Row: {
      float used = gaps(n, count), content_total = 0.0f, flex_total = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Node& ch = n.child_node(i);
        if (ch.width.tag == SizeSpec::Tag::Flex) {
          flex_total += ch.width.value;
        } else if (fixed(ch.width)) {
          used += ch.width.value;
        } else {
          used += ref_intrinsic(ch).w;
          content_total += ref_intrinsic(ch).w;
        }
      }
      const float remaining = inner - used;
      float shrink = 1.0f;
      if (used > inner && content_total > 0.0f) shrink = mx((content_total + remaining) / content_total, 0.0f);
      float sum = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Node& ch = n.child_node(i);
        float s = ref_intrinsic(ch).w * shrink;
        if (ch.width.tag == SizeSpec::Tag::Flex) {
          s = flex_total > 0.0f ? ch.width.value * mx(remaining, 0.0f) / flex_total : 0.0f;
        } else if (fixed(ch.width)) {
          s = ch.width.value;
        }
        sum += s;
        c.h = mx(c.h, ref_measure(ch, s).h);
      }
      c.w = gaps(n, count) + sum;
      break;
    }
    case KindTag::Wrap: {
      std::vector<float> natural;
      for (std::size_t i = 0; i < count; ++i) {
        const Node& ch = n.child_node(i);
        natural.push_back(fixed(ch.width) ? ch.width.value : ref_intrinsic(ch).w);
      }
      const std::vector<WrapLine> lines = wrap_lines(natural, inner, n.gap);
      for (const WrapLine& line : lines) {
        float line_w = 0.0f, line_h = 0.0f;
        for (std::size_t i = line.first; i < line.end; ++i) {
          const float w = std::fmin(natural[i], inner);
          line_w += w;
          const Node& ch = n.child_node(i);
          line_h = mx(line_h, fixed(ch.height) ? ch.height.value : ref_measure(ch, w).h);
        }
        c.w = mx(c.w, line_w + n.gap * static_cast<float>(line.end - line.first - 1));
        c.h += line_h;
      }
      if (!lines.empty()) c.h = c.h + n.gap * static_cast<float>(lines.size() - 1);
      break;
    }
    case KindTag::Stack:
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = ref_measure(n.child_node(i), inner);
        c = Size{mx(c.w, s.w), mx(c.h, s.h)};
      }
      break;
    case KindTag::Scroll:
      c = ref_measure(n.child_node(0), inner);
      break;
    default:
      return ref_intrinsic(n);
  }
  return finish(n, c);
}

bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Every element of the tree, compared on its own.
void compare_all(const Node& n, float available, std::uint32_t seed) {
  const Size ri = ref_intrinsic(n), gi = intrinsic_size(n);
  ASSERT_TRUE(same(ri.w, gi.w) && same(ri.h, gi.h))
      << "intrinsic, seed " << seed << ": " << ri.w << " x " << ri.h << " vs " << gi.w << " x " << gi.h;
  const Size rm = ref_measure(n, available), gm = measure(n, available);
  ASSERT_TRUE(same(rm.w, gm.w) && same(rm.h, gm.h)) << "measure at " << available << ", seed " << seed << ": "
                                                     << rm.w << " x " << rm.h << " vs " << gm.w << " x " << gm.h;
  for (std::size_t i = 0; i < n.child_count(); ++i) compare_all(n.child_node(i), available, seed);
}

TEST(Reference, SizesMatchAJointReadingOfTheRules) {
  const float widths[] = {0, 3, 7.5f, 25, 60, std::nanf(""), INFINITY, -4};
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> data(500);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    element::Arena arena;
    testing::TreeBytes in{data};
    std::uint64_t key = 1;
    const element::Element<int> tree = testing::random_tree<int>(arena, in, seed % 2 == 1, 5, key);
    for (float w : widths) compare_all(tree, w, seed);
  }
}

}  // namespace
}  // namespace ui::layout
