#pragma once
// Element trees drawn from a stream of bytes, for the layout fuzz target and the layout memo's
// property test: every kind, size rule, padding, gap and alignment, nested to a bounded depth.
//
//   TreeBytes            the byte stream (zeros once it runs out)
//   random_tree(...)     one tree; `odd` adds NaN, infinite, negative and huge values
//   same_boxes(a, b)     equal shapes and rects within a tolerance (NaN equals NaN)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "ui/element/element.h"
#include "ui/layout/layout.h"

namespace ui::layout::testing {

struct TreeBytes {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  std::uint8_t next() { return pos < data.size() ? data[pos++] : 0; }
};

inline float tree_value(TreeBytes& in, bool odd) {
  static constexpr float kPlain[] = {0, 0.5f, 1, 1.5f, 2, 3, 4, 5, 7, 8, 10, 12, 16, 20, 30, 2.5f};
  static constexpr float kOdd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(), -3, 3.4e38f, 1e-30f, -0.0f, 1e7f};
  const std::uint8_t b = in.next();
  if (odd && b >= 0xF0) return kOdd[b & 7];
  return kPlain[b & 15];
}

inline element::SizeSpec tree_rule(TreeBytes& in, bool odd) {
  const std::uint8_t b = in.next() % 4;
  if (b == 1) return element::SizeSpec::fixed(tree_value(in, odd));
  if (b == 2) return element::SizeSpec::flex(tree_value(in, odd));
  return element::SizeSpec::content();
}

// Memo keys are handed out in order from `next_key` when a byte asks for one.
template <class Msg>
element::Element<Msg> random_tree(element::Arena& a, TreeBytes& in, bool odd, int depth, std::uint64_t& next_key) {
  using namespace element;
  static const char* const kTexts[] = {"", "ok", "hello world", "a\nbc\n", "one two three four five six",
                                       "\xE4\xB8\x80\xE4\xBA\x8C wide", "   indented line", "x"};
  const std::uint8_t kind = in.next() % (depth > 0 ? 14 : 10);
  const char* t = kTexts[in.next() % 8];
  Element<Msg> e = [&]() -> Element<Msg> {
    switch (kind) {
      case 0: return text<Msg>(a, t);
      case 1: return text_wrapped<Msg>(a, t);
      case 2: return rich_text<Msg>(a, {TextSpan{.text = t, .bold = true}, TextSpan{.text = "z"}});
      case 3: return button<Msg>(a, t, Msg{});
      case 4: return toggle<Msg>(a, t, true, Msg{});
      case 5: return text_input<Msg>(a, t, [](std::string) { return Msg{}; }).multi_line(in.next() & 1);
      case 6: return spacer<Msg>(a);
      case 7: return canvas<Msg>(a, [](gfx::Scene&, float, float, float) {});
      case 8: return icon<Msg>(a, "M0 0L4 2", 1);
      case 9: return text<Msg>(a, t).text_scale(tree_value(in, odd));
      case 10: return column<Msg>(a);
      case 11: return row<Msg>(a);
      case 12: return wrap<Msg>(a);
      default: {
        if (in.next() & 1) return stack<Msg>(a);
        Element<Msg> child = random_tree<Msg>(a, in, odd, depth - 1, next_key);
        return scroll<Msg>(a, std::move(child)).horizontal(in.next() & 1);
      }
    }
  }();
  if (e.is_container()) {
    const int n = in.next() % 5;
    for (int i = 0; i < n; ++i) e = std::move(e).child(random_tree<Msg>(a, in, odd, depth - 1, next_key));
  }
  const std::uint8_t flags = in.next();
  if (flags & 1) e = std::move(e).width(tree_rule(in, odd));
  if (flags & 2) e = std::move(e).height(tree_rule(in, odd));
  if (flags & 4) {
    e = std::move(e).padding(Padding{tree_value(in, odd), tree_value(in, odd), tree_value(in, odd), tree_value(in, odd)});
  }
  if (flags & 8) e = std::move(e).gap(tree_value(in, odd));
  if (flags & 16) e = std::move(e).align(static_cast<Align>(in.next() % 3));
  if (flags & 32) e = std::move(e).cross_align(static_cast<CrossAlign>(in.next() % 3));
  if (flags & 64) e = std::move(e).memo_key(next_key++);
  return e;
}

inline bool same_value(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-3f * std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
}

inline bool same_boxes(const Box& a, const Box& b) {
  if (a.children.size() != b.children.size()) return false;
  if (!same_value(a.rect.x, b.rect.x) || !same_value(a.rect.y, b.rect.y) || !same_value(a.rect.w, b.rect.w) ||
      !same_value(a.rect.h, b.rect.h) || !same_value(a.content_size.w, b.content_size.w) ||
      !same_value(a.content_size.h, b.content_size.h)) {
    return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!same_boxes(a.children[i], b.children[i])) return false;
  }
  return true;
}

// One box per element, one child box per child element.
inline bool same_shape(const element::Node& n, const Box& b) {
  if (n.child_count() != b.children.size()) return false;
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    if (!same_shape(n.child_node(i), b.children[i])) return false;
  }
  return true;
}

}  // namespace ui::layout::testing
