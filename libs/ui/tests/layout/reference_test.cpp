// The engine works out widths and heights apart, skips content whose size a fixed rule already
// gives and sizes each element once per layout call, however deep it is nested. This test holds
// it to a plain joint reading of the sizing and arranging rules, written out here step by step,
// which measures every subtree afresh whenever it is asked: on random trees (with NaN, infinite
// and huge values too) both give the same sizes and the same boxes, bit for bit apart from NaN
// payloads and the sign of zero.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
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

// fmax ignores a NaN when the other argument is a number, so mx(NaN, 0) is 0 and each clamp of the
// form mx(x, 0) also removes NaN. std::max would give a result that depends on the argument order.
float mx(float a, float b) { return std::fmax(a, b); }
bool fixed(const SizeSpec& s) { return s.tag == SizeSpec::Tag::Fixed; }
// n children have n - 1 gaps between them: three children with a gap of 2 give 4. The zero case is
// apart because count - 1 is unsigned and would wrap round to a huge number.
float gaps(const Node& n, std::size_t count) { return count == 0 ? 0.0f : n.gap * static_cast<float>(count - 1); }
float hpad(const Node& n) { return n.padding.left + n.padding.right; }
float vpad(const Node& n) { return n.padding.top + n.padding.bottom; }
gfx::FontId font_of(const Node& n) { return n.style->font.value_or(gfx::FontId{0}); }
gfx::FontId resolved(const Node& n) { return font_with_italic(font_with_bold(font_of(n), n.style->bold), n.style->italic); }
float scale_of(const Node& n) { return n.style->text_scale.value_or(1.0f); }

// A fixed size is the outer size and replaces the content size outright, so padding is not added
// to it. Flex and content rules both give content plus padding here, since sharing out free room
// is the parent's work.
Size finish(const Node& n, Size c) {
  return Size{fixed(n.width) ? n.width.value : c.w + hpad(n), fixed(n.height) ? n.height.value : c.h + vpad(n)};
}

// Natural size of a subtree, with no width offered: texts are not wrapped and a Wrap counts as a
// single row. The order of the additions is part of the rule, children first and the gaps last,
// because another order could round differently and the comparison allows no tolerance.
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
    // Rich text is one row whatever its width. A span is bold or italic if either it or the
    // element says so, and the sum is scaled once at the end rather than span by span.
    case KindTag::RichText: {
      float sum = 0.0f;
      for (const element::TextSpan& span : std::get<element::RichTextPayload>(n.kind).spans) {
        sum += measure_width(span.text, font_with_italic(font_with_bold(font_of(n), n.style->bold || span.bold),
                                                         n.style->italic || span.italic));
      }
      c = Size{scale_of(n) * sum, rows_per_line(scale_of(n))};
      break;
    }
    case KindTag::Button:
      // The label is measured in the plain font, without the style's bold or italic, and rounded
      // up before the fixed extra is added: a label 5.2 wide gives 6 + 4 = 10.
      c = Size{std::ceil(measure_width(std::get<element::ButtonPayload>(n.kind).label, font_of(n))) + 4.0f, 1.0f};
      break;
    case KindTag::Toggle:
      c = Size{std::ceil(measure_width(std::get<element::TogglePayload>(n.kind).label, font_of(n))) + 2.5f, 1.0f};
      break;
    case KindTag::TextInput:
      c = Size{20.0f, std::get<element::TextInputPayload>(n.kind).multi_line ? 5.0f : 2.0f};
      break;
    case KindTag::Scroll:
      // Takes child 0 without looking at the count, so a scroll element must have a child;
      // ref_measure and ref_arrange rely on the same.
      c = ref_intrinsic(n.child_node(0));
      break;
    case KindTag::Spacer:
      break;
    case KindTag::Canvas:
      c = Size{20.0f, 10.0f};
      break;
    case KindTag::Image: {
      const gfx::Bitmap& b = std::get<element::ImagePayload>(n.kind).image;
      // Bitmap pixels become layout units at 8 across and 16 down, so an 80 by 48 image is 10 by
      // 3.
      c = Size{static_cast<float>(b.width()) / 8.0f, static_cast<float>(b.height()) / 16.0f};
      break;
    }
    case KindTag::Icon:
      c = Size{4.0f, 2.0f};
      break;
  }
  return finish(n, c);
}

// Size of a subtree when it is offered a width. It falls back on ref_intrinsic where the offer
// makes no difference, and keeps no results, so the same subtree may be measured many times.
Size ref_measure(const Node& n, float available) {
  // A fixed width overrides the offer. Offered 20 with 5 of horizontal padding, the content gets
  // 15; with a fixed width of 12 it gets 7 whatever was offered. A NaN or negative result becomes
  // 0, so inner is never NaN below.
  const float inner = mx((fixed(n.width) ? n.width.value : available) - hpad(n), 0.0f);
  const std::size_t count = n.child_count();
  Size c;
  switch (n.tag()) {
    case KindTag::Text: {
      const auto& p = std::get<element::TextPayload>(n.kind);
      // ref_intrinsic has already been through finish, so its result is returned as it is; leaving
      // the switch with it would add the padding a second time. The default case returns early for
      // the same reason.
      if (!p.wrap) return ref_intrinsic(n);
      const float scale = scale_of(n);
      c = measure_block(p.text, resolved(n), scale);
      // Text that fits, within a small tolerance, keeps its natural width. The negated comparison
      // also sends a NaN width into the wrapping branch, which a plain greater-than would not.
      if (!(c.w <= inner + 0.001f)) {
        // Wrapping works on unscaled text, so the width is divided by the scale first: at scale 2
        // an inner width of 10 wraps at 5. Wrapped text then takes the full inner width, even if
        // its longest line is shorter.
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
      // The first pass sorts the children by width rule: fixed and content widths use up room
      // along with the gaps, while flex children add only their weight. The content widths are
      // also summed apart because they are the ones that may shrink.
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
      // Left negative on overflow, because the shrink factor needs the shortfall; the flex share
      // clamps it on its own.
      const float remaining = inner - used;
      float shrink = 1.0f;
      // Content children give up the shortfall in proportion. With inner 20, a gap of 1 and
      // contents 15 and 10, used is 26 and remaining -6, so shrink is 19 / 25 = 0.76 and the
      // children get 11.4 and 7.6, which fill the row with the gap.
      if (used > inner && content_total > 0.0f) shrink = mx((content_total + remaining) / content_total, 0.0f);
      float sum = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const Node& ch = n.child_node(i);
        float s = ref_intrinsic(ch).w * shrink;
        if (ch.width.tag == SizeSpec::Tag::Flex) {
          // Flex children split the remaining room by weight: 12 left over with weights 1 and 3
          // gives 3 and 9. Without the test, weights that are all zero would divide zero by zero.
          s = flex_total > 0.0f ? ch.width.value * mx(remaining, 0.0f) / flex_total : 0.0f;
        } else if (fixed(ch.width)) {
          s = ch.width.value;
        }
        sum += s;
        // A child's height is taken at its final share, not at the row's width, since a narrower
        // share can wrap its text into more lines. The width it reports is ignored: the share
        // itself goes into the sum.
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
          // A child wider than the line is measured at the line's width. The break positions still
          // come from the uncapped natural widths.
          const float w = std::fmin(natural[i], inner);
          line_w += w;
          const Node& ch = n.child_node(i);
          // A fixed height is read straight from the rule; measuring the child would give the same
          // number through finish.
          line_h = mx(line_h, fixed(ch.height) ? ch.height.value : ref_measure(ch, w).h);
        }
        // The gap count is unsigned, so this relies on wrap_lines giving lines with at least one
        // child each.
        c.w = mx(c.w, line_w + n.gap * static_cast<float>(line.end - line.first - 1));
        c.h += line_h;
      }
      // The same gap separates lines as separates children: three lines of height 1 with a gap of
      // 2 come to 7. With no lines, size() - 1 would wrap round, hence the test.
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

float mn(float a, float b) { return std::fmin(a, b); }
bool flex(const SizeSpec& s) { return s.tag == SizeSpec::Tag::Flex; }
// Containers and scroll elements are the ones that fill the cross axis under CrossAlign::Stretch.
// Leaves such as text keep their measured size unless their own rule is flex.
bool stretched(const Node& n) { return n.is_container() || n.tag() == KindTag::Scroll; }
// Leading space that centres something in the free room, never negative, so content that is too
// large starts at the origin. Snapping rounds down to a whole unit: free room of 5 gives 2.5, or 2
// when snapped.
float centred(float free, bool snap) {
  const float lead = mx(free * 0.5f, 0.0f);
  return snap ? std::floor(lead) : lead;
}

// A scroll element's offset, as a pure function of what layout hands over.
gfx::Vec2 ref_offset(const Node&, const ScrollArea& area, float w, float h) {
  // The offset depends on the area's width and on the content's width and height, so an engine
  // that handed over a wrong value would tend to show it in the child's position. With content 80
  // wide in a rect 10 wide, x is 20 - 10 = 10.
  return gfx::Vec2{0.25f * w - area.rect.w, h > 30.0f ? 3.0f : 0.0f};
}
const auto offsets = [](const Node& n, const ScrollArea& area, float w, float h) { return ref_offset(n, area, w, h); };

// The reference's own box tree: every box holds its children.
struct RefBox {
  std::vector<RefBox> children;
  Rect rect;
  // Equal to the rect's size except for a scroll element, where it is the size of the content
  // being scrolled.
  Size content_size;
};

// Declared ahead because ref_line and ref_wrap place their children through it, while it hands
// rows, columns and wraps back to them.
RefBox ref_arrange(const Node& n, Rect rect, bool snap);

// Arranges a row or a column with one body: main is the direction the children follow each other
// in, cross the other one. Sizes along the main axis are settled first, then each child gets its
// cross size and position as the cursor passes it.
RefBox ref_line(const Node& n, Rect rect, bool snap, bool is_row) {
  const std::size_t count = n.child_count();
  const float inner_w = mx(rect.w - hpad(n), 0.0f), inner_h = mx(rect.h - vpad(n), 0.0f);
  const float main_size = is_row ? inner_w : inner_h, cross_size = is_row ? inner_h : inner_w;
  const float main_origin = is_row ? rect.x + n.padding.left : rect.y + n.padding.top;
  const float cross_origin = is_row ? rect.y + n.padding.top : rect.x + n.padding.left;
  auto main_rule = [&](const Node& c) { return is_row ? c.width : c.height; };
  auto cross_rule = [&](const Node& c) { return is_row ? c.height : c.width; };
  // Natural extent along the main axis. A column child's height depends on a width, and the
  // column's full inner width is used even if the child ends up narrower after cross alignment.
  auto extent = [&](const Node& c) { return is_row ? ref_intrinsic(c).w : ref_measure(c, inner_w).h; };
  float used = gaps(n, count), content_total = 0.0f, flex_total = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& c = n.child_node(i);
    if (flex(main_rule(c))) {
      flex_total += main_rule(c).value;
    } else if (fixed(main_rule(c))) {
      used += main_rule(c).value;
    } else {
      used += extent(c);
      content_total += extent(c);
    }
  }
  float shrink = 1.0f;
  // Rows squeeze their content children on overflow, while a column lets them run past its end.
  // The sum is grouped as in ref_measure, (inner - used) + content, so both functions get the same
  // factor to the last bit.
  if (is_row && used > inner_w && content_total > 0.0f) shrink = mx((inner_w - used + content_total) / content_total, 0.0f);
  const float remaining = mx(main_size - used, 0.0f);
  float lead = 0.0f;
  // Alignment matters only if no flex child takes the free room. With 20 of room and 15 used,
  // Centre leads by 2.5 (2 when snapped) and End by 5.
  if (!(flex_total > 0.0f) && n.align == element::Align::Centre) lead = centred(remaining, snap);
  if (!(flex_total > 0.0f) && n.align == element::Align::End) lead = remaining;
  RefBox box{{}, rect, Size{rect.w, rect.h}};
  float cursor = main_origin + lead;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& c = n.child_node(i);
    float s = extent(c) * shrink;
    if (flex(main_rule(c))) s = flex_total > 0.0f ? main_rule(c).value * remaining / flex_total : 0.0f;
    if (fixed(main_rule(c))) s = main_rule(c).value;
    float t;
    if (fixed(cross_rule(c))) {
      // On the cross axis a fixed size is capped at the parent's inner size; along the main axis
      // it is not.
      t = mn(cross_rule(c).value, cross_size);
    } else if (flex(cross_rule(c)) || (n.cross_align == element::CrossAlign::Stretch && stretched(c))) {
      t = cross_size;
    } else {
      // A row child's height is measured at its settled width s, so the main size must be known
      // before this point.
      t = mn(is_row ? ref_measure(c, s).h : ref_measure(c, inner_w).w, cross_size);
    }
    // Start and Stretch leave the child at the origin; Centre and End move it by room that is
    // clamped at 0, so an oversized child never moves back past the origin.
    float cross = cross_origin;
    if (n.cross_align == element::CrossAlign::Centre) cross += centred(cross_size - t, snap);
    if (n.cross_align == element::CrossAlign::End) cross += mx(cross_size - t, 0.0f);
    box.children.push_back(ref_arrange(c, is_row ? Rect{cursor, cross, s, t} : Rect{cross, cursor, t, s}, snap));
    // Added one term after the other: cursor + (s + gap) could round differently and shift the
    // later boxes by a bit.
    cursor = cursor + s + n.gap;
  }
  return box;
}

// Breaks the children into lines and treats each line on its own: its free room, flex growth,
// alignment and height do not depend on the other lines. Only top carries over from one line to
// the next.
RefBox ref_wrap(const Node& n, Rect rect, bool snap) {
  const std::size_t count = n.child_count();
  RefBox box{{}, rect, Size{rect.w, rect.h}};
  const float inner_w = mx(rect.w - hpad(n), 0.0f);
  std::vector<float> natural;
  // ref_measure picks fixed widths out by hand, but finish has already put them into the intrinsic
  // width, so both functions feed wrap_lines the same numbers.
  for (std::size_t i = 0; i < count; ++i) natural.push_back(ref_intrinsic(n.child_node(i)).w);
  float top = rect.y + n.padding.top;
  for (const WrapLine& line : wrap_lines(natural, inner_w, n.gap)) {
    float used = 0.0f, flex_sum = 0.0f;
    for (std::size_t i = line.first; i < line.end; ++i) {
      used += natural[i];
      if (flex(n.child_node(i).width)) flex_sum += n.child_node(i).width.value;
    }
    const float free = inner_w - (used + gaps(n, line.end - line.first));
    // Final widths of this line's children, indexed from line.first. They start at the natural
    // widths and are not capped at inner_w as in ref_measure.
    std::vector<float> w(natural.begin() + static_cast<std::ptrdiff_t>(line.first),
                         natural.begin() + static_cast<std::ptrdiff_t>(line.end));
    float lead = 0.0f;
    if (flex_sum > 0.0f) {
      for (std::size_t i = line.first; i < line.end; ++i) {
        const Node& c = n.child_node(i);
        // In a wrap, flex children grow from their natural width instead of sharing from zero as
        // in a row. Natural widths 4 and 6 with a gap of 2 in 20 leave 8 free; weights 1 and 3
        // make them 6 and 12, which fills the line.
        if (flex(c.width)) w[i - line.first] = natural[i] + c.width.value * mx(free, 0.0f) / flex_sum;
      }
    } else if (n.align == element::Align::Centre) {
      lead = centred(free, snap);
    } else if (n.align == element::Align::End) {
      lead = mx(free, 0.0f);
    }
    float line_h = 0.0f;
    // The line's height needs the final widths, so it comes after the flex growth, and needs a
    // pass of its own because stretching and cross alignment below use the finished height.
    for (std::size_t i = line.first; i < line.end; ++i) line_h = mx(line_h, ref_measure(n.child_node(i), w[i - line.first]).h);
    float x = rect.x + n.padding.left + lead;
    for (std::size_t i = line.first; i < line.end; ++i) {
      const Node& c = n.child_node(i);
      float t = ref_measure(c, w[i - line.first]).h;
      if (fixed(c.height)) {
        t = c.height.value;
      } else if (flex(c.height) || (n.cross_align == element::CrossAlign::Stretch && stretched(c))) {
        t = line_h;
      }
      float offset = 0.0f;
      if (n.cross_align == element::CrossAlign::Centre) offset = centred(line_h - t, snap);
      if (n.cross_align == element::CrossAlign::End) offset = mx(line_h - t, 0.0f);
      box.children.push_back(ref_arrange(c, Rect{x, top + offset, w[i - line.first], t}, snap));
      x = x + w[i - line.first] + n.gap;
    }
    top = top + line_h + n.gap;
  }
  return box;
}

RefBox ref_arrange(const Node& n, Rect rect, bool snap) {
  switch (n.tag()) {
    case KindTag::Column: return ref_line(n, rect, snap, false);
    case KindTag::Row: return ref_line(n, rect, snap, true);
    case KindTag::Wrap: return ref_wrap(n, rect, snap);
    case KindTag::Stack: {
      RefBox box{{}, rect, Size{rect.w, rect.h}};
      // Stack children all get the stack's own rect, padding included, and so lie on top of each
      // other.
      for (std::size_t i = 0; i < n.child_count(); ++i) box.children.push_back(ref_arrange(n.child_node(i), rect, snap));
      return box;
    }
    case KindTag::Scroll: {
      const Node& c = n.child_node(0);
      const bool horizontal = std::get<element::ScrollPayload>(n.kind).horizontal;
      // A vertical scroll lays its child out at the viewport's width. A horizontal one uses the
      // child's natural width, but at least the viewport's: in a rect 80 wide, a child of 100 gets
      // 100 and a child of 50 gets 80, while 50 is still what is reported as content width.
      const float cw = horizontal ? ref_intrinsic(c).w : rect.w;
      const float lw = horizontal ? mx(cw, rect.w) : rect.w;
      const float ch = ref_measure(c, lw).h;
      const gfx::Vec2 o = ref_offset(n, ScrollArea{rect, cw, ch}, cw, ch);
      RefBox box{{}, rect, Size{cw, ch}};
      // The content moves against the offset, and is at least as high as the viewport, so a short
      // child still fills it. The offset needs cw and ch, which is why both are measured before
      // it.
      box.children.push_back(ref_arrange(c, Rect{rect.x - o.x, rect.y - o.y, lw, mx(ch, rect.h)}, snap));
      return box;
    }
    default: return RefBox{{}, rect, Size{rect.w, rect.h}};
  }
}

// Equality for the comparison: two NaNs count as equal whatever their payload, and == already
// treats 0 and -0 as equal. There is no tolerance for rounding.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::size_t count_of(const Node& n) {
  std::size_t c = 1;
  for (std::size_t i = 0; i < n.child_count(); ++i) c += count_of(n.child_node(i));
  return c;
}

// The first box (in depth-first order) where the two trees differ, or "" when they agree.
std::string first_difference(const RefBox& a, const Box& b, const std::string& path = "root") {
  const Rect& r = a.rect;
  const Rect& q = b.rect;
  // The content size is compared too, but the message prints just the rects with six decimals. Two
  // rects that look alike in a failure therefore point to the content size or to a smaller
  // difference.
  if (!(same(r.x, q.x) && same(r.y, q.y) && same(r.w, q.w) && same(r.h, q.h) &&
        same(a.content_size.w, b.content_size.w) && same(a.content_size.h, b.content_size.h))) {
    return path + ": (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ") vs (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " +
           std::to_string(q.w) + ", " + std::to_string(q.h) + ")";
  }
  // Checked before the loop, which indexes both child lists by the reference's count.
  if (a.children.size() != b.children.size()) return path + ": child counts differ";
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    std::string d = first_difference(a.children[i], b.children[i], path + "/" + std::to_string(i));
    if (!d.empty()) return d;
  }
  return "";
}

// Every element of the tree, compared on its own.
void compare_all(const Node& n, float available, std::uint32_t seed) {
  const Size ri = ref_intrinsic(n), gi = intrinsic_size(n);
  // ASSERT_TRUE returns from this call alone: the failing element's own children are skipped, but
  // its siblings are still compared.
  ASSERT_TRUE(same(ri.w, gi.w) && same(ri.h, gi.h))
      << "intrinsic, seed " << seed << ": " << ri.w << " x " << ri.h << " vs " << gi.w << " x " << gi.h;
  const Size rm = ref_measure(n, available), gm = measure(n, available);
  ASSERT_TRUE(same(rm.w, gm.w) && same(rm.h, gm.h)) << "measure at " << available << ", seed " << seed << ": "
                                                     << rm.w << " x " << rm.h << " vs " << gm.w << " x " << gm.h;
  // Each child is offered the same width as the root, not its share of the parent, so it is tested
  // as if it were a root itself.
  for (std::size_t i = 0; i < n.child_count(); ++i) compare_all(n.child_node(i), available, seed);
}

// A random tree of up to five levels from the seed's bytes; odd seeds add NaN, infinite,
// negative and huge values.
element::Element<int> seeded_tree(element::Arena& arena, std::uint32_t seed) {
  // The standard fixes the output of mt19937, so the seed in a failure message is enough to build
  // the same tree again.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> data(500);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  testing::TreeBytes in{data};
  std::uint64_t key = 1;
  return testing::random_tree<int>(arena, in, seed % 2 == 1, 5, key);
}

// Every call works in the same scratch: each seed's tree lives in a new arena, which tends to
// reuse the last one's memory, so sizes kept for an element in an earlier call must never be
// taken for another element at the same address.
TEST(Reference, BoxesMatchAJointReadingOfTheRules) {
  // An ordinary rect, a fractional one, an empty one, one with a negative origin, and infinite and
  // NaN widths. With both snap settings and 400 seeds this makes 4800 arrangements.
  const Rect rects[] = {{0, 0, 80, 24}, {2.5f, 1, 7.5f, 3}, {0, 0, 0, 0}, {-3, 4, 200, 60}, {0, 0, INFINITY, 10},
                        {1, 1, std::nanf(""), 5}};
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    element::Arena arena;
    const element::Element<int> tree = seeded_tree(arena, seed);
    for (const Rect& rect : rects) {
      for (bool snap : {false, true}) {
        const LayoutBox got = arrange(tree, rect, offsets, snap);
        // Comparing with "" makes the failure print the path of the first differing box, such as
        // root/1/0.
        ASSERT_EQ(first_difference(ref_arrange(tree, rect, snap), got), "")
            << "seed " << seed << ", rect " << rect.x << " " << rect.y << " " << rect.w << " " << rect.h
            << ", snap " << snap;
      }
    }
  }
}

// Deep nesting of every container kind, each level aligned differently across its axis, so the
// same container is offered several widths in one call: the boxes still match the plain reading.
TEST(Reference, DeepNestingMatchesThePlainReading) {
  for (const KindTag kind : {KindTag::Column, KindTag::Row, KindTag::Wrap, KindTag::Stack}) {
    element::Arena arena;
    // Wrapping text at the core makes the height depend on the width that reaches it, so a size
    // kept for the wrong width would change the boxes further out.
    element::Element<int> tree = element::text_wrapped<int>(arena, "one two three four");
    for (int depth = 0; depth < 40; ++depth) {
      element::Element<int> box = kind == KindTag::Column ? element::column<int>(arena)
                                  : kind == KindTag::Row  ? element::row<int>(arena)
                                  : kind == KindTag::Wrap ? element::wrap<int>(arena)
                                                          : element::stack<int>(arena);
      box = std::move(box)
                .padding(element::Padding{0, 0, 0, 0.5f})
                .cross_align(static_cast<element::CrossAlign>(depth % 3))
                .child(element::text<int>(arena, "x"))
                .child(std::move(tree));
      // The tree grows from the inside out: the box just built becomes the second child of the
      // next level's box.
      tree = std::move(box);
    }
    const LayoutBox got = arrange(tree, Rect{0, 0, 60, 20}, offsets, true);
    EXPECT_EQ(first_difference(ref_arrange(tree, Rect{0, 0, 60, 20}, true), got), "") << "kind " << static_cast<int>(kind);
  }
}

// A spine of `depth` containers of random kinds, rules, paddings and gaps, each holding the next
// among random small siblings, some levels a wide fan of leaves, around a random subtree.
element::Element<int> deep_spine(element::Arena& arena, std::uint32_t seed, int depth) {
  using namespace element;
  std::mt19937 rng(seed);
  // The byte supply grows with the depth: 24500 bytes for 60 levels, 120500 for 300.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(depth) * 400 + 500);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  testing::TreeBytes in{data};
  const bool odd = seed % 2 == 1;
  std::uint64_t key = 1;
  Element<int> inner = testing::random_tree<int>(arena, in, odd, 2, key);
  for (int level = 0; level < depth; ++level) {
    const std::uint8_t kind = in.next() % 5;
    if (kind == 4) {
      inner = scroll<int>(arena, std::move(inner)).horizontal(in.next() & 1);
    } else {
      Element<int> box = kind == 0 ? column<int>(arena) : kind == 1 ? row<int>(arena) : kind == 2 ? wrap<int>(arena) : stack<int>(arena);
      // Levels 7, 32, 57 and so on get 30 siblings ahead of the spine, unless the level is a
      // scroll element, which takes a single child.
      const int before = level % 25 == 7 ? 30 : in.next() % 3, after = in.next() % 3;
      for (int i = 0; i < before; ++i) box = std::move(box).child(testing::random_tree<int>(arena, in, odd, i % 2, key));
      box = std::move(box).child(std::move(inner));
      for (int i = 0; i < after; ++i) box = std::move(box).child(testing::random_tree<int>(arena, in, odd, 1, key));
      inner = std::move(box);
    }
    // Fixed heights are rare, so most levels' heights are measured through the whole spine.
    const std::uint8_t flags = in.next();
    if (flags & 1) inner = std::move(inner).width(testing::tree_rule(in, odd));
    // Both bits of the mask must be set, which holds for one flag value in four, against one in
    // two for the width.
    if ((flags & 6) == 6) inner = std::move(inner).height(testing::tree_rule(in, odd));
    if (flags & 8) {
      // Braces evaluate their values from left to right, so the bytes go to the same fields with
      // each compiler. Arguments in parentheses would not promise that.
      inner = std::move(inner).padding(element::Padding{testing::tree_value(in, odd), testing::tree_value(in, odd),
                                                        testing::tree_value(in, odd), testing::tree_value(in, odd)});
    }
    if (flags & 16) inner = std::move(inner).gap(testing::tree_value(in, odd));
    if (flags & 32) inner = std::move(inner).cross_align(static_cast<element::CrossAlign>(in.next() % 3));
  }
  return inner;
}

// Measuring walks a container's subtree with a stack of its own, which grows with the depth and
// the size table under it: on fresh threads (everything grows from empty during the walk) deep
// spines of every kind with wide levels measure as the plain reading does, at the root and all
// the way down, and arrange to the same boxes.
TEST(Reference, DeepAndWideTreesMatchThePlainReadingOnAFreshThread) {
  const float widths[] = {7.5f, 60, std::nanf(""), INFINITY};
  for (std::uint32_t seed = 0; seed < 16; ++seed) {
    element::Arena arena;
    // Seeds 0 and 8 build spines of 300 levels, the others 60.
    const int depth = seed % 8 == 0 ? 300 : 60;
    const element::Element<int> tree = deep_spine(arena, seed, depth);
    // The thread reports through this string. It is read after join, so it needs no lock, and join
    // also keeps the tree and arena alive while the thread uses them by reference.
    std::string failure;
    std::thread([&] {
      // The plain reading is slow on the whole of a deep spine: the first levels are compared,
      // then each 50th.
      const Node* n = &static_cast<const Node&>(tree);
      for (int level = 0; failure.empty() && n != nullptr; ++level) {
        if (level < 2 || level % 50 == 0) {
          for (float w : widths) {
            const Size ri = ref_intrinsic(*n), gi = intrinsic_size(*n);
            const Size rm = ref_measure(*n, w), gm = measure(*n, w);
            if (!(same(ri.w, gi.w) && same(ri.h, gi.h) && same(rm.w, gm.w) && same(rm.h, gm.h))) {
              failure = "level " + std::to_string(level) + ", width " + std::to_string(w) + ": intrinsic " +
                        std::to_string(ri.w) + " x " + std::to_string(ri.h) + " vs " + std::to_string(gi.w) + " x " +
                        std::to_string(gi.h) + ", measured " + std::to_string(rm.w) + " x " + std::to_string(rm.h) +
                        " vs " + std::to_string(gm.w) + " x " + std::to_string(gm.h);
              // Leaves the loop over widths; the outer loop then stops because failure is no
              // longer empty.
              break;
            }
          }
        }
        // Down the spine: the container child with the most elements below it.
        const Node* next = nullptr;
        for (std::size_t i = 0; i < n->child_count(); ++i) {
          const Node& c = n->child_node(i);
          // Children without children of their own are passed over, so the walk ends at the last
          // container. On a tie the earlier child is kept.
          if (c.child_count() > 0 && (next == nullptr || count_of(c) > count_of(*next))) next = &c;
        }
        n = next;
      }
      // The reference arranges by measuring subtrees again at each level, so the 300-level spines
      // are left out here.
      if (failure.empty() && depth <= 60) {
        for (const Rect& rect : {Rect{0, 0, 80, 24}, Rect{1, 2, 300, 40}}) {
          failure = first_difference(ref_arrange(tree, rect, true), arrange(tree, rect, offsets, true));
          if (!failure.empty()) break;
        }
      }
    }).join();
    EXPECT_EQ(failure, "") << "seed " << seed;
  }
}

TEST(Reference, SizesMatchAJointReadingOfTheRules) {
  const float widths[] = {0, 3, 7.5f, 25, 60, std::nanf(""), INFINITY, -4};
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    element::Arena arena;
    const element::Element<int> tree = seeded_tree(arena, seed);
    // A fatal failure inside compare_all does not end this test, so the remaining widths and seeds
    // still run.
    for (float w : widths) compare_all(tree, w, seed);
  }
}

}  // namespace
}  // namespace ui::layout
