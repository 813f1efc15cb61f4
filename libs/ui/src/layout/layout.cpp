// Measuring and arranging columns, rows, stacks, scroll elements and leaves. Wrap containers
// are in wrap.cpp, the memo in memo.cpp.
#include "ui/layout/layout.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

#include "base/floats.h"
#include "layout/engine.h"
#include "ui/layout/line_break.h"
#include "ui/layout/memo.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace detail {
namespace {

using element::CrossAlign;
using element::KindTag;

constexpr float kTolerance = 0.001f;

gfx::FontId resolved_font(const Node& n) {
  return font_with_italic(font_with_bold(n.style.font.value_or(gfx::FontId{0}), n.style.bold), n.style.italic);
}
float text_scale(const Node& n) { return n.style.text_scale.value_or(1.0f); }

// Button and toggle labels: the element's font as given, no bold or italic face.
float label_width(const Node& n, std::string_view label) {
  return std::ceil(measure_width(label, n.style.font.value_or(gfx::FontId{0})));
}

Size rich_text_size(const Node& n, const element::RichTextPayload& p) {
  const gfx::FontId base = n.style.font.value_or(gfx::FontId{0});
  float sum = 0.0f;
  for (const element::TextSpan& span : p.spans) {
    const gfx::FontId f = font_with_italic(font_with_bold(base, n.style.bold || span.bold), n.style.italic || span.italic);
    sum += measure_width(span.text, f);
  }
  const float scale = text_scale(n);
  return Size{scale * sum, rows_per_line(scale)};
}

}  // namespace

std::vector<float>& scratch_stack() {
  thread_local std::vector<float> stack;
  return stack;
}

float Engine::centre(float free) const {
  const float lead = base::max_f(free * 0.5f, 0.0f);
  return snap_ ? std::floor(lead) : lead;
}

Size Engine::intrinsic_content(const Node& n) {
  const std::size_t count = n.child_count();
  switch (n.tag()) {
    case KindTag::Column: {
      float w = 0.0f, h = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = intrinsic(n.child_node(i));
        w = base::max_f(w, s.w);
        h += s.h;
      }
      return Size{w, h + gaps(n, count)};
    }
    case KindTag::Row:
    case KindTag::Wrap: {
      float w = 0.0f, h = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = intrinsic(n.child_node(i));
        w += s.w;
        h = base::max_f(h, s.h);
      }
      return Size{w + gaps(n, count), h};
    }
    case KindTag::Stack: {
      float w = 0.0f, h = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = intrinsic(n.child_node(i));
        w = base::max_f(w, s.w);
        h = base::max_f(h, s.h);
      }
      return Size{w, h};
    }
    case KindTag::Text: {
      const auto& p = std::get<element::TextPayload>(n.kind);
      return measure_block(p.text, resolved_font(n), text_scale(n));
    }
    case KindTag::RichText:
      return rich_text_size(n, std::get<element::RichTextPayload>(n.kind));
    case KindTag::Button:
      return Size{label_width(n, std::get<element::ButtonPayload>(n.kind).label) + 4.0f, 1.0f};
    case KindTag::Toggle:
      return Size{label_width(n, std::get<element::TogglePayload>(n.kind).label) + 2.5f, 1.0f};
    case KindTag::TextInput:
      return Size{20.0f, std::get<element::TextInputPayload>(n.kind).multi_line ? 5.0f : 2.0f};
    case KindTag::Scroll:
      return count > 0 ? intrinsic(n.child_node(0)) : Size{};
    case KindTag::Spacer:
      return Size{};
    case KindTag::Canvas:
      return Size{20.0f, 10.0f};
    case KindTag::Image: {
      const gfx::Bitmap& b = std::get<element::ImagePayload>(n.kind).image;
      return Size{static_cast<float>(b.width()) / 8.0f, static_cast<float>(b.height()) / 16.0f};
    }
    case KindTag::Icon:
      return Size{4.0f, 2.0f};
  }
  return Size{};
}

Size Engine::intrinsic(const Node& n) {
  // Both rules fixed: the content plays no part.
  if (is_fixed(n.width) && is_fixed(n.height)) return Size{n.width.value, n.height.value};
  const Size c = intrinsic_content(n);
  return finish(n, c.w, c.h);
}

Size Engine::measure(const Node& n, float available) {
  if (is_fixed(n.width) && is_fixed(n.height)) return Size{n.width.value, n.height.value};
  // fmax turns a NaN into 0.
  const float inner = base::max_f((is_fixed(n.width) ? n.width.value : available) - hpad(n), 0.0f);
  const std::size_t count = n.child_count();
  Size c;
  switch (n.tag()) {
    case KindTag::Text: {
      const auto& p = std::get<element::TextPayload>(n.kind);
      const gfx::FontId font = resolved_font(n);
      const float scale = text_scale(n);
      c = measure_block(p.text, font, scale);
      if (p.wrap && !(c.w <= inner + kTolerance)) {
        const std::size_t lines = wrap_to_width(p.text, inner / scale, font)->size();
        c = Size{inner, static_cast<float>(lines) * rows_per_line(scale)};
      }
      break;
    }
    case KindTag::Column:
    case KindTag::Stack: {
      // Column: heights add up with the gaps; stack: the tallest child.
      const bool column = n.tag() == KindTag::Column;
      float w = 0.0f, h = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Size s = measure(n.child_node(i), inner);
        w = base::max_f(w, s.w);
        h = column ? h + s.h : base::max_f(h, s.h);
      }
      c = Size{w, column ? h + gaps(n, count) : h};
      break;
    }
    case KindTag::Row:
      c = measure_row(n, inner);
      break;
    case KindTag::Wrap:
      c = measure_wrap(n, inner);
      break;
    case KindTag::Scroll:
      c = count > 0 ? measure(n.child_node(0), inner) : Size{};
      break;
    default:
      return intrinsic(n);
  }
  return finish(n, c.w, c.h);
}

Size Engine::measure_row(const Node& n, float inner) {
  const std::size_t count = n.child_count();
  Scratch widths(scratch_, count);  // intrinsic widths of content children
  float used = gaps(n, count), content_total = 0.0f, flex_total = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = n.child_node(i);
    if (is_flex(child.width)) {
      flex_total += child.width.value;
    } else if (is_fixed(child.width)) {
      used += child.width.value;
    } else {
      const float w = intrinsic(child).w;
      widths[i] = w;
      used += w;
      content_total += w;
    }
  }
  const float remaining = inner - used;
  float shrink = 1.0f;
  if (used > inner && content_total > 0.0f) shrink = base::max_f((content_total + remaining) / content_total, 0.0f);
  float w = gaps(n, count), h = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = n.child_node(i);
    float s;
    if (is_flex(child.width)) {
      s = flex_total > 0.0f ? child.width.value * base::max_f(remaining, 0.0f) / flex_total : 0.0f;
    } else if (is_fixed(child.width)) {
      s = child.width.value;
    } else {
      s = widths[i] * shrink;
    }
    w += s;
    h = base::max_f(h, measure(child, s).h);
  }
  return Size{w, h};
}

LayoutBox Engine::arrange_line(const Node& n, Rect rect, bool is_row) {
  const std::size_t count = n.child_count();
  const float inner_w = base::max_f(rect.w - hpad(n), 0.0f);
  const float inner_h = base::max_f(rect.h - vpad(n), 0.0f);
  const float main_size = is_row ? inner_w : inner_h;
  const float cross_size = is_row ? inner_h : inner_w;
  const float main_origin = is_row ? rect.x + n.padding.left : rect.y + n.padding.top;
  const float cross_origin = is_row ? rect.y + n.padding.top : rect.x + n.padding.left;
  const auto main_rule = [is_row](const Node& c) -> const SizeSpec& { return is_row ? c.width : c.height; };
  const auto cross_rule = [is_row](const Node& c) -> const SizeSpec& { return is_row ? c.height : c.width; };

  // Per child: [2i] the content extent along the main axis; [2i + 1] for a column the width
  // measured at inner_w (NaN until measured).
  Scratch extent(scratch_, 2 * count);
  float used = gaps(n, count), content_total = 0.0f, flex_total = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = n.child_node(i);
    const SizeSpec& rule = main_rule(child);
    extent[2 * i + 1] = std::numeric_limits<float>::quiet_NaN();
    if (is_flex(rule)) {
      flex_total += rule.value;
    } else if (is_fixed(rule)) {
      used += rule.value;
    } else {
      float e;
      if (is_row) {
        e = intrinsic(child).w;
      } else {
        const Size m = measure(child, inner_w);
        e = m.h;
        extent[2 * i + 1] = m.w;
      }
      extent[2 * i] = e;
      used += e;
      content_total += e;
    }
  }
  float shrink = 1.0f;
  if (is_row && used > inner_w && content_total > 0.0f) {
    shrink = base::max_f((inner_w - used + content_total) / content_total, 0.0f);
  }
  const float remaining = base::max_f(main_size - used, 0.0f);
  float lead = 0.0f;
  if (!(flex_total > 0.0f)) {
    switch (n.align) {
      case element::Align::Start:
        break;
      case element::Align::Centre:
        lead = centre(remaining);
        break;
      case element::Align::End:
        lead = remaining;
        break;
    }
  }

  LayoutBox box{{}, rect, Size{rect.w, rect.h}};
  box.children.reserve(count);
  float cursor = main_origin + lead;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = n.child_node(i);
    const SizeSpec& rule = main_rule(child);
    float s;
    if (is_flex(rule)) {
      s = flex_total > 0.0f ? rule.value * remaining / flex_total : 0.0f;
    } else if (is_fixed(rule)) {
      s = rule.value;
    } else {
      s = extent[2 * i] * shrink;
    }
    const SizeSpec& cross = cross_rule(child);
    float t;
    if (is_fixed(cross)) {
      t = base::min_f(cross.value, cross_size);
    } else if (is_flex(cross) || (n.cross_align == CrossAlign::Stretch && stretches(child))) {
      t = cross_size;
    } else {
      float m;
      if (is_row) {
        m = measure(child, s).h;
      } else {
        m = extent[2 * i + 1];
        if (std::isnan(m)) m = measure(child, inner_w).w;
      }
      t = base::min_f(m, cross_size);
    }
    float cross_pos = cross_origin;
    if (n.cross_align == CrossAlign::Centre) {
      cross_pos += centre(cross_size - t);
    } else if (n.cross_align == CrossAlign::End) {
      cross_pos += base::max_f(cross_size - t, 0.0f);
    }
    const Rect r = is_row ? Rect{cursor, cross_pos, s, t} : Rect{cross_pos, cursor, t, s};
    box.children.push_back(arrange_memo(child, r));
    cursor += s + n.gap;
  }
  return box;
}

LayoutBox Engine::arrange_scroll(const Node& n, Rect rect) {
  if (memo_) memo_->mark_scroll();
  LayoutBox box{{}, rect, Size{rect.w, rect.h}};
  if (n.child_count() == 0) return box;
  const Node& child = n.child_node(0);
  const bool horizontal = std::get<element::ScrollPayload>(n.kind).horizontal;
  float cw = rect.w, lw = rect.w;
  if (horizontal) {
    cw = intrinsic(child).w;
    lw = base::max_f(cw, rect.w);
  }
  const float ch = measure(child, lw).h;
  const gfx::Vec2 offset = offsets_(n, ScrollArea{rect, cw, ch}, cw, ch);
  box.children.reserve(1);
  box.children.push_back(arrange_memo(child, Rect{rect.x - offset.x, rect.y - offset.y, lw, base::max_f(ch, rect.h)}));
  box.content_size = Size{cw, ch};
  return box;
}

LayoutBox Engine::arrange(const Node& n, Rect rect) {
  switch (n.tag()) {
    case KindTag::Column:
      return arrange_line(n, rect, false);
    case KindTag::Row:
      return arrange_line(n, rect, true);
    case KindTag::Wrap:
      return arrange_wrap(n, rect);
    case KindTag::Stack: {
      LayoutBox box{{}, rect, Size{rect.w, rect.h}};
      const std::size_t count = n.child_count();
      box.children.reserve(count);
      for (std::size_t i = 0; i < count; ++i) box.children.push_back(arrange_memo(n.child_node(i), rect));
      return box;
    }
    case KindTag::Scroll:
      return arrange_scroll(n, rect);
    default:
      return LayoutBox{{}, rect, Size{rect.w, rect.h}};
  }
}

LayoutBox Engine::arrange_memo(const Node& n, Rect rect) {
  if (memo_ == nullptr || !n.memo_key) return arrange(n, rect);
  const std::uint64_t key = *n.memo_key;
  const std::uint64_t shape = shape_fingerprint(n);
  if (std::optional<LayoutBox> hit = memo_->lookup(key, rect, snap_, shape)) return std::move(*hit);
  // The mark is popped even when arranging throws, so the stack stays balanced.
  struct Mark {
    LayoutMemo& memo;
    bool popped = false;
    bool pop() {
      popped = true;
      return memo.pop_mark();
    }
    ~Mark() {
      if (!popped) memo.pop_mark();
    }
  } mark{*memo_};
  memo_->push_mark();
  LayoutBox box = arrange(n, rect);
  const bool holds_scroll = mark.pop();
  memo_->insert(key, rect, snap_, box, holds_scroll, shape);
  return box;
}

}  // namespace detail

Size intrinsic_size(const element::Node& node) {
  return detail::Engine(ScrollOffsetFn::none(), false, nullptr).intrinsic(node);
}

Size measure(const element::Node& node, float available_width) {
  return detail::Engine(ScrollOffsetFn::none(), false, nullptr).measure(node, available_width);
}

LayoutBox arrange(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap, LayoutMemo* memo) {
  return detail::Engine(offsets, snap, memo).arrange(node, rect);
}

LayoutBox arrange_memo(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap, LayoutMemo* memo) {
  return detail::Engine(offsets, snap, memo).arrange_memo(node, rect);
}

}  // namespace ui::layout
