// Wrap containers: line breaking, measuring and arranging.
#include "layout/wrap.h"

#include <cmath>
#include <span>

#include "base/fatal.h"
#include "layout/engine.h"
#include "ui/layout/geometry.h"

namespace ui::layout {

// Takes the first child untested, so the result is always greater than `first` and the loops that
// step from line to line end. With widths 4, 4, 4, gap 1 and 10 available, the line grows 4, 9,
// and the third child would make it 14, so the result is first + 2.
std::size_t wrap_line_end(std::span<const float> widths, std::size_t first, float available, float gap) {
  float line = widths[first];
  std::size_t i = first + 1;
  for (; i < widths.size(); ++i) {
    if (line + gap + widths[i] > available + kFitTolerance) break;
    line += gap + widths[i];
  }
  return i;
}

std::vector<WrapLine> wrap_lines(std::span<const float> widths, float available, float gap) {
  std::vector<WrapLine> lines;
  for (std::size_t first = 0; first < widths.size();) {
    const std::size_t end = wrap_line_end(widths, first, available, gap);
    lines.push_back(WrapLine{first, end});
    first = end;
  }
  return lines;
}

namespace detail {
namespace {

// A child's natural width: its fixed width, else its intrinsic width (which is the fixed width
// when there is one).
void natural_widths(Engine& e, const Children& kids, Scratch& out) {
  for (std::size_t i = 0; i < kids.size(); ++i) out[i] = e.intrinsic_w(kids[i]);
}

// `count` is passed separately because arrange_wrap's scratch is three times as long and only its
// first third holds natural widths. Taking &widths[0] needs at least one child, which the callers
// ensure by returning early on zero.
std::size_t line_end(Scratch& widths, std::size_t count, std::size_t first, float available, float gap) {
  return wrap_line_end(std::span<const float>(&widths[0], count), first, available, gap);
}

}  // namespace

// Measuring limits every child to the inner width.
float Engine::measure_wrap_w(const Node& n, float inner) {
  const Children kids = children(n);
  const std::size_t count = kids.size();
  if (count == 0) return 0.0f;
  Scratch natural(floats(), count);
  natural_widths(*this, kids, natural);
  float widest = 0.0f;
  for (std::size_t first = 0; first < count;) {
    // Lines are broken on unlimited natural widths, and only then is each child cut to `inner` for
    // the sum. A child 30 wide in an inner width of 20 therefore stands alone and counts as 20.
    const std::size_t end = line_end(natural, count, first, inner, n.gap);
    float line_w = 0.0f;
    for (std::size_t i = first; i < end; ++i) line_w += min_f(natural[i], inner);
    widest = max_f(widest, line_w + gaps(n, end - first));
    first = end;
  }
  return widest;
}

// Breaks lines exactly as measure_wrap_w does, then adds up the tallest child of each line.
float Engine::measure_wrap_h(const Node& n, float inner) {
  const Children kids = children(n);
  const std::size_t count = kids.size();
  if (count == 0) return 0.0f;
  Scratch natural(floats(), count);
  natural_widths(*this, kids, natural);
  float height = 0.0f;
  std::size_t lines = 0;
  for (std::size_t first = 0; first < count; ++lines) {
    const std::size_t end = line_end(natural, count, first, inner, n.gap);
    float line_h = 0.0f;
    for (std::size_t i = first; i < end; ++i) {
      // Height is asked at the limited width, since a child such as wrapped text can grow taller
      // when it is narrower.
      line_h = max_f(line_h, measure_h(kids[i], min_f(natural[i], inner)));
    }
    height += line_h;
    first = end;
  }
  // There is at least one child and so at least one line, which keeps the unsigned `lines - 1`
  // from wrapping round. The same gap separates lines and children.
  return height + n.gap * static_cast<float>(lines - 1);
}

// Works line by line: find the line's end, share out its free width, measure heights at the final
// widths, then place the children. The order matters, because heights depend on placed widths and
// the line height on all heights.
void Engine::arrange_wrap(const Node& n, const Rect& rect, std::size_t slot) {
  const Children kids = children(n);
  const std::size_t count = kids.size();
  if (count == 0) return boxes_.set(slot, Box{{}, rect, Size{rect.w, rect.h}});
  const std::size_t block = boxes_.block(count);
  Later noted = later(block, count);
  std::size_t placed = 0;
  // Padding wider than the rectangle leaves an inner width of 0, and each child then starts from a
  // line that has no room.
  const float inner_w = max_f(rect.w - hpad(n), 0.0f);
  const float left = rect.x + n.padding.left;
  float top = rect.y + n.padding.top;
  // [i]: natural width; [count + i]: placed width; [2 count + i]: height.
  Scratch s(floats(), 3 * count);
  natural_widths(*this, kids, s);
  for (std::size_t first = 0; first < count;) {
    const std::size_t end = line_end(s, count, first, inner_w, n.gap);
    float used = 0.0f, flex_sum = 0.0f;
    for (std::size_t i = first; i < end; ++i) {
      used += s[i];
      const Node& child = kids[i];
      if (is_flex(child.width)) flex_sum += child.width.value;
    }
    // Negative when a single child is wider than the line; the uses below clamp it or pass it to
    // centre().
    const float free = inner_w - (used + gaps(n, end - first));
    float lead = 0.0f;
    if (flex_sum > 0.0f) {
      for (std::size_t i = first; i < end; ++i) {
        const Node& child = kids[i];
        // Flex children grow from their natural width by their share of the free space: with 6
        // free and weights 1 and 2 they gain 2 and 4. Without free space they keep their natural
        // width.
        s[count + i] = s[i] + (is_flex(child.width) ? child.width.value * max_f(free, 0.0f) / flex_sum : 0.0f);
      }
    } else {
      // Alignment applies only to lines without flex weight, since flex children already take up
      // the free space.
      for (std::size_t i = first; i < end; ++i) s[count + i] = s[i];
      if (n.align == element::Align::Centre) lead = centre(free);
      if (n.align == element::Align::End) lead = max_f(free, 0.0f);
    }
    float line_h = 0.0f;
    for (std::size_t i = first; i < end; ++i) {
      const Node& child = kids[i];
      const float h = measure_h(child, s[count + i]);  // the fixed height when there is one
      s[2 * count + i] = h;
      line_h = max_f(line_h, h);
    }
    float x = left + lead;
    for (std::size_t i = first; i < end; ++i) {
      const Node& child = kids[i];
      float t = s[2 * count + i];
      // A fixed height wins, then flex or stretch fills the line height; otherwise the measured
      // height stands. A flex height thus fills its line and takes no share of the container's
      // height.
      if (is_fixed(child.height)) {
        t = child.height.value;
      } else if (is_flex(child.height) || (n.cross_align == element::CrossAlign::Stretch && stretches(child))) {
        t = line_h;
      }
      float offset = 0.0f;
      // `t` may be less than the line height, and the offset moves the child down within its line:
      // for line height 5 and t 2, End gives 3.
      if (n.cross_align == element::CrossAlign::Centre) offset = centre(line_h - t);
      if (n.cross_align == element::CrossAlign::End) offset = max_f(line_h - t, 0.0f);
      const float w = s[count + i];
      noted.note(placed++, child, Rect{x, top + offset, w, t});
      x = x + w + n.gap;
    }
    top = top + line_h + n.gap;
    first = end;
  }
  // The lines must cover each child exactly once; the container's box is set only after that
  // holds.
  if (placed != count) base::fatal("every child arranged");
  boxes_.set(slot, Box{boxes_.list(block, count), rect, Size{rect.w, rect.h}});
}

}  // namespace detail
}  // namespace ui::layout
