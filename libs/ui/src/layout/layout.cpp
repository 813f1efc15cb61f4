// Measuring and arranging columns, rows, stacks, scroll elements and leaves. Wrap containers
// are in wrap.cpp, the memo in memo.cpp.
#include "ui/layout/layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "layout/engine.h"
#include "layout/line_break.h"
#include "ui/layout/geometry.h"
#include "ui/layout/memo.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace detail {
namespace {

using element::CrossAlign;
using element::KindTag;

// An element without a font of its own uses FontId{0}; bold is applied first, then italic to the
// face that gives.
gfx::FontId resolved_font(const Node& n) {
  return font_with_italic(font_with_bold(n.style->font.value_or(gfx::FontId{0}), n.style->bold), n.style->italic);
}
float text_scale(const Node& n) { return n.style->text_scale.value_or(1.0f); }

// Button and toggle labels: the element's font as given, no bold or italic face.
float label_width(const Node& n, std::string_view label) {
  return std::ceil(measure_width(label, n.style->font.value_or(gfx::FontId{0})));
}

float rich_text_width(const Node& n, const element::RichTextPayload& p) {
  const gfx::FontId base = n.style->font.value_or(gfx::FontId{0});
  float sum = 0.0f;
  for (const element::TextSpan& span : p.spans) {
    // A span is bold or italic when either it or the element says so, so each span is measured in
    // its own face. The scale is applied once, to the sum.
    const gfx::FontId f = font_with_italic(font_with_bold(base, n.style->bold || span.bold), n.style->italic || span.italic);
    sum += measure_width(span.text, f);
  }
  return text_scale(n) * sum;
}

// The height measure_block gives, without measuring widths: lines split at line feeds.
float block_height(std::string_view text, float scale) {
  // The count starts at one, so an empty text still has a line and a trailing line feed adds one:
  // "a\nb\n" has 3 lines, which at scale 1.5 take 2 rows each, 6 in all.
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return static_cast<float>(lines) * (scale > 1.0f ? std::ceil(scale) : 1.0f);  // rows_per_line
}

}  // namespace

// Being thread_local, the scratch needs no lock, and its memory lives until the thread ends.
LayoutScratch& thread_scratch() {
  thread_local LayoutScratch scratch;
  return scratch;
}

void Boxes::grow(std::size_t n) {
  // The lists point into the old array until they are moved along here.
  std::vector<Box> bigger(std::max({2 * all_.size(), used_ + n, expected_, std::size_t{16}}));
  const Box* old = all_.data();
  // A list keeps its distance from the start of the array: one that began at old box 5 begins at
  // box 5 of the new array.
  const auto moved = [&](const BoxList& l) {
    return l.empty() ? BoxList() : BoxList(bigger.data() + (l.begin() - old), l.size());
  };
  for (std::size_t i = 0; i < used_; ++i) {
    const Box& b = all_[i];
    bigger[i] = Box(moved(b.children), b.rect, b.content_size);
  }
  // The root's box lies outside the array but its children lie inside, so its list has to be moved
  // too.
  root_.children = moved(root_.children);
  // The old array is freed on return, so a list or reference into it that was not moved above
  // would dangle.
  all_.swap(bigger);
}

Box Boxes::copy(const Box& from, float dx, float dy) {
  Box out{{}, Rect{from.rect.x + dx, from.rect.y + dy, from.rect.w, from.rect.h}, from.content_size};
  const std::size_t n = from.children.size();
  if (n == 0) return out;
  // The block for all the children is taken before any of them is copied, which keeps siblings
  // side by side; their own children land in later blocks. The list is made last because those
  // deeper copies may grow the array.
  const std::size_t first = block(n);
  for (std::size_t i = 0; i < n; ++i) set(first + i, copy(from.children[i], dx, dy));
  out.children = list(first, n);
  return out;
}

Engine::Engine(ScrollOffsetFn offsets, bool snap, LayoutMemo* memo, LayoutScratch& scratch)
    : offsets_(offsets), snap_(snap), memo_(memo), scratch_(scratch), boxes_(scratch.boxes) {
  // A new call number frees every slot of the calls before; when it wraps, the slots are
  // freed one by one.
  if (++scratch_.call == 0) {
    // Without this, a slot left over from an early call would look current once the numbers come
    // round again. Zero is skipped because it marks a free slot.
    for (Sizes& s : scratch_.sizes) s.call = 0;
    scratch_.call = 1;
  }
  scratch_.sizes_used = 0;
}

namespace {
std::size_t slot_of(const Node& n, std::size_t mask) {
  // Node addresses are aligned, so their lowest bits hardly differ; the multiplication spreads the
  // differences upwards and the shift takes the result from there. The mask works as a modulo only
  // because the table's length is a power of two.
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(&n) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}
}  // namespace

// At most half the slots are taken, so a probe always ends at a free one. The index is valid
// until the table grows or a new call starts.
std::size_t Engine::keep(const Node& n) {
  // Checked before probing, so an empty table gets its first 64 slots before the mask is worked
  // out. With 64 slots, the table grows when 32 are taken and another may be needed.
  if (2 * (scratch_.sizes_used + 1) > scratch_.sizes.size()) grow();
  std::vector<Sizes>& table = scratch_.sizes;
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = slot_of(n, mask);; i = (i + 1) & mask) {
    Sizes& s = table[i];
    // Nothing is removed during a call, so the first free slot on the probe path proves that n has
    // no answers yet.
    if (s.call != scratch_.call) {
      s = Sizes{};
      s.node = &n;
      s.call = scratch_.call;
      ++scratch_.sizes_used;
      return i;
    }
    if (s.node == &n) return i;
  }
}

void Engine::grow() {
  std::vector<Sizes> old = std::move(scratch_.sizes);
  scratch_.sizes.assign(old.empty() ? 64 : 2 * old.size(), Sizes{});
  const std::size_t mask = scratch_.sizes.size() - 1;
  for (const Sizes& s : old) {
    // Slots of earlier calls are left behind. Those of this call are all carried over, so
    // sizes_used stays right, but their indexes change: a slot number held across this has to be
    // checked, as kept does.
    if (s.call != scratch_.call) continue;
    std::size_t i = slot_of(*s.node, mask);
    while (scratch_.sizes[i].call == scratch_.call) i = (i + 1) & mask;
    scratch_.sizes[i] = s;
  }
}

float Engine::centre(float free) const {
  // A negative free space gives 0, so content that is too large starts at the edge. Free space of
  // 5 gives 2.5, or 2 with snap.
  const float lead = max_f(free * 0.5f, 0.0f);
  return snap_ ? std::floor(lead) : lead;
}

// Leaves only: a container's sizes come from walking it.
float Engine::leaf_intrinsic_w(const Node& n) {
  switch (n.tag()) {
    case KindTag::Text:
      return measure_block(std::get<element::TextPayload>(n.kind).text, resolved_font(n), text_scale(n)).w;
    case KindTag::RichText:
      return rich_text_width(n, std::get<element::RichTextPayload>(n.kind));
    case KindTag::Button:
      return label_width(n, std::get<element::ButtonPayload>(n.kind).label) + 4.0f;
    case KindTag::Toggle:
      return label_width(n, std::get<element::TogglePayload>(n.kind).label) + 2.5f;
    case KindTag::TextInput:
    case KindTag::Canvas:
      return 20.0f;
    case KindTag::Image:
      // One unit of width stands for 8 image pixels and one of height for 16, so a 64 by 64 image
      // measures 8 by 4.
      return static_cast<float>(std::get<element::ImagePayload>(n.kind).image.width()) / 8.0f;
    case KindTag::Icon:
      return 4.0f;
    default:  // spacers
      return 0.0f;
  }
}

// Nothing is wrapped here, as no width is known: a text counts only its own line feeds, and a rich
// text is one line.
float Engine::leaf_intrinsic_h(const Node& n) {
  switch (n.tag()) {
    case KindTag::Text:
      return block_height(std::get<element::TextPayload>(n.kind).text, text_scale(n));
    case KindTag::RichText:
      return rows_per_line(text_scale(n));
    case KindTag::Button:
    case KindTag::Toggle:
      return 1.0f;
    case KindTag::TextInput:
      return std::get<element::TextInputPayload>(n.kind).multi_line ? 5.0f : 2.0f;
    case KindTag::Canvas:
      return 10.0f;
    case KindTag::Image:
      return static_cast<float>(std::get<element::ImagePayload>(n.kind).image.height()) / 16.0f;
    case KindTag::Icon:
      return 2.0f;
    default:  // spacers
      return 0.0f;
  }
}

// Padding included; only a text measures otherwise than its intrinsic size.
float Engine::leaf_measure_w(const Node& n, float available) {
  if (n.tag() != KindTag::Text) return intrinsic_w(n);
  const auto& p = std::get<element::TextPayload>(n.kind);
  float w = measure_block(p.text, resolved_font(n), text_scale(n)).w;
  // fmax turns a NaN into 0.
  const float inner = max_f(available - hpad(n), 0.0f);
  // The negated test also sends a NaN width to the offered one. A text 30 wide, offered 24 with
  // padding of 2 on both sides, has 20 inside and so measures 24 again.
  if (p.wrap && !(w <= inner + kFitTolerance)) w = inner;  // wrapped: as wide as offered
  return w + hpad(n);
}

float Engine::leaf_measure_h(const Node& n, float available) {
  if (n.tag() != KindTag::Text) return intrinsic_h(n);
  const auto& p = std::get<element::TextPayload>(n.kind);
  const float scale = text_scale(n);
  if (!p.wrap) return block_height(p.text, scale) + vpad(n);
  // A fixed width wins over the offered one, since lines must break at the width the element will
  // really have.
  const float inner = max_f((is_fixed(n.width) ? n.width.value : available) - hpad(n), 0.0f);
  const gfx::FontId font = resolved_font(n);
  const Size block = measure_block(p.text, font, scale);
  float h = block.h;
  // Breaking lines is the costly step, so it is done only when the unbroken block does not fit.
  // Text widths are found at scale 1, so the room is divided by the scale: 20 at scale 2 breaks at
  // 10, and three lines of 2 rows each give a height of 6.
  if (!(block.w <= inner + kFitTolerance)) {
    h = static_cast<float>(wrap_to_width(p.text, inner / scale, font)->size()) * rows_per_line(scale);
  }
  return h + vpad(n);
}

namespace {

constexpr bool is_width(Engine::Answer which) { return which == Engine::kIntrinsicW || which == Engine::kMeasuredW; }

// How a container's children's answers make its own: their sum (along its axis), their maximum
// (across it), or its one child's (a scroll element).
enum class Fold : std::uint8_t { Sum, Max, Only };

// The two axes swap roles between rows and columns: a column is as wide as its widest child and as
// tall as all of them together. Kinds not named here, such as stacks, take the largest child both
// ways.
constexpr Fold fold_of(KindTag tag, bool width) {
  switch (tag) {
    case KindTag::Column:
      return width ? Fold::Max : Fold::Sum;
    case KindTag::Row:
    case KindTag::Wrap:
      return width ? Fold::Sum : Fold::Max;
    case KindTag::Scroll:
      return Fold::Only;
    default:
      return Fold::Max;
  }
}

void fold(LayoutScratch::Open& o, float v) {
  switch (static_cast<Fold>(o.fold)) {
    case Fold::Sum:
      o.sum = o.sum + v;
      break;
    case Fold::Max:
      o.sum = max_f(o.sum, v);
      break;
    case Fold::Only:
      // Overwrites rather than adds; open limits a scroll element to its first child, so this runs
      // once for it.
      o.sum = v;
      break;
  }
}

}  // namespace

float Engine::kept(const Node& n, std::size_t slot, Answer which, float offered, float value) {
  // Measuring the subtree may have grown the table, or a layout call made from inside this one
  // may have started a new call: then the slot is looked for again.
  if (const Sizes& s = scratch_.sizes[slot]; s.node != &n || s.call != scratch_.call) slot = keep(n);
  Sizes& s = scratch_.sizes[slot];
  // One width is remembered for each of the four answers: asking again with another width replaces
  // that answer and leaves the other three alone.
  s.known |= static_cast<std::uint8_t>(1u << which);
  s.offered[which] = bits(offered);
  s.answer[which] = value;
  return value;
}

// A kept answer counts for the same bits of the width offered (a NaN's too, as the same bits
// give the same answer). A fixed rule is the size whatever the content, so the content is not
// looked at.
template <Engine::Answer which>
bool Engine::known(const Node& n, float offered, std::size_t& slot, float& out) {
  const SizeSpec& rule = is_width(which) ? n.width : n.height;
  if (is_fixed(rule)) {
    out = rule.value;
    return true;
  }
  if (!keeps_sizes(n)) {
    // The intrinsic leaf functions leave padding out, so it is added here; the measuring ones have
    // added it already.
    if constexpr (which == kIntrinsicW) out = leaf_intrinsic_w(n) + hpad(n);
    if constexpr (which == kIntrinsicH) out = leaf_intrinsic_h(n) + vpad(n);
    if constexpr (which == kMeasuredW) out = leaf_measure_w(n, offered);
    if constexpr (which == kMeasuredH) out = leaf_measure_h(n, offered);
    return true;
  }
  slot = keep(n);  // one probe finds the answers or the place for them
  const Sizes& s = scratch_.sizes[slot];
  if ((s.known & (1u << which)) != 0 && s.offered[which] == bits(offered)) {
    out = s.answer[which];
    return true;
  }
  return false;
}

template <Engine::Answer which>
float Engine::answer(const Node& n, float offered) {
  // known fills out or slot, never both: the slot has a meaning only when it returns false and the
  // walk needs a place for its answer.
  float out = 0.0f;
  std::size_t slot = 0;
  return known<which>(n, offered, slot, out) ? out : walk<which>(n, offered, slot);
}

// Intrinsic sizes do not depend on an offered width; passing 0 each time lets every later request
// match the kept answer.
float Engine::intrinsic_w(const Node& n) { return answer<kIntrinsicW>(n, 0.0f); }
float Engine::intrinsic_h(const Node& n) { return answer<kIntrinsicH>(n, 0.0f); }
float Engine::measure_w(const Node& n, float available) { return answer<kMeasuredW>(n, available); }
float Engine::measure_h(const Node& n, float available) { return answer<kMeasuredH>(n, available); }

template <Engine::Answer which>
bool Engine::open(const Node& n, float offered, std::size_t slot, float& out) {
  // Most containers are pushed as a frame for walk to work through. Rows and wraps measured for
  // their width, and wraps for their height, cannot be folded child by child, so they are worked
  // out here by calls and return false.
  const KindTag tag = n.tag();
  std::size_t count = n.child_count();
  float inner = 0.0f;
  if constexpr (which == kMeasuredW) inner = max_f(offered - hpad(n), 0.0f);  // fmax turns a NaN into 0
  if constexpr (which == kMeasuredH) inner = max_f((is_fixed(n.width) ? n.width.value : offered) - hpad(n), 0.0f);
  if constexpr (which == kMeasuredW) {
    if (tag == KindTag::Row) {
      const Children kids = children(n);
      Scratch widths(floats(), count);
      // The children's widths depend on one another through shrinking and flex weights, so they
      // are shared out together before being summed.
      shares(n, kids, true, inner, inner, widths.at());
      float sum = 0.0f;
      for (std::size_t i = 0; i < count; ++i) sum += widths[i];
      // The calls above may have grown the size table, so slot can be stale by now; kept looks it
      // up again if so.
      out = kept(n, slot, which, offered, gaps(n, count) + sum + hpad(n));
      return false;
    }
    if (tag == KindTag::Wrap) {
      out = kept(n, slot, which, offered, measure_wrap_w(n, inner) + hpad(n));
      return false;
    }
  }
  if constexpr (which == kMeasuredH) {
    if (tag == KindTag::Wrap) {
      out = kept(n, slot, which, offered, measure_wrap_h(n, inner) + vpad(n));
      return false;
    }
  }
  // Recorded for every kind of container: close drops the float stack back to this point, which
  // for anything but a row changes nothing.
  const std::size_t widths = floats().size();
  const bool row = which == kMeasuredH && tag == KindTag::Row;
  if (row) {
    // Its children's widths stay on the float stack until it is closed.
    floats().take(count);
    const Children kids = children(n);
    // A child's height can depend on its final width, for instance when its text wraps, so all
    // widths are settled before the first height is asked for. The child pointers are released at
    // the end of this block; only the widths stay.
    shares(n, kids, true, inner, inner, FloatsAt{&floats(), widths});
  }
  // With no children the sum and the gaps are 0, so an empty container measures as its padding
  // alone.
  const Fold how = fold_of(tag, is_width(which));
  scratch_.open.push_back(LayoutScratch::Open{&n, slot, widths, 0, how == Fold::Only ? std::min<std::size_t>(count, 1) : count,
                                              offered, inner, 0.0f, how == Fold::Sum ? gaps(n, count) : 0.0f,
                                              is_width(which) ? hpad(n) : vpad(n), static_cast<std::uint8_t>(how), row});
  return true;
}

template <Engine::Answer which>
float Engine::close() {
  // This reference stays good through kept, which can grow the size table but not the stack of
  // open containers.
  const LayoutScratch::Open& o = scratch_.open.back();
  float v = o.sum;
  // A column with children 2, 1 and 4 high, a gap of 1 and padding of 1 above and below gives 7 +
  // 2 + 2 = 11.
  if (static_cast<Fold>(o.fold) == Fold::Sum) v = v + o.gaps;
  v = kept(*o.node, o.slot, which, o.offered, v + o.padding);
  floats().drop_to(o.widths);
  scratch_.open.pop_back();
  return v;
}

// Each container open on the walk visits its children in order; a child that needs a walk of
// its own is opened above it, and folded into it once closed.
template <Engine::Answer which>
float Engine::walk(const Node& n, float offered, std::size_t slot) {
  Stack<LayoutScratch::Open>& stack = scratch_.open;
  // What the walk opened is dropped when measuring throws, so the stacks stay balanced.
  struct Unwind {
    LayoutScratch& scratch;
    std::size_t open, floats;
    ~Unwind() {
      scratch.open.drop_to(open);
      scratch.floats.drop_to(floats);
    }
  } unwind{scratch_, stack.size(), floats().size()};
  float out = 0.0f;
  // Covers the containers that open answers at once: no frame was pushed, so there is nothing to
  // walk.
  if (!open<which>(n, offered, slot, out)) return out;
  for (;;) {
    LayoutScratch::Open& top = stack.back();
    if (top.next < top.count) {
      // Moved on before the child is opened, so that when the child closes, its parent goes on
      // with the next one instead of visiting it again.
      const std::size_t i = top.next++;
      const Node& child = top.node->child_node(i);
      float child_offered = 0.0f;
      if constexpr (which == kMeasuredW) child_offered = top.inner;
      if constexpr (which == kMeasuredH) child_offered = top.row ? floats()[top.widths + i] : top.inner;
      std::size_t at = 0;
      float v = 0.0f;
      // Opening may move the stack, so the top is found again.
      if (!known<which>(child, child_offered, at, v) && open<which>(child, child_offered, at, v)) continue;
      fold(stack.back(), v);
    } else {
      out = close<which>();
      // Compared with the size at the start, not with zero: this walk may have been started by
      // shares while an outer walk still has frames below, and those must be left alone.
      if (stack.size() == unwind.open) return out;
      fold(stack.back(), out);
    }
  }
}

// Flex children share what fixed and content children and the gaps leave, by weight; in a row
// content children shrink together, never below zero, when they do not fit.
Shares Engine::shares(const Node& n, const Children& kids, bool is_row, float main_size, float inner_w, FloatsAt out) {
  const std::size_t count = kids.size();
  // A row 20 wide with a gap of 1 holds a fixed 5, content of 4 and flex weights 1 and 3: used is
  // 3 + 5 + 4 = 12, the remaining 8 is split into 2 and 6, and all of it adds up to 20 again.
  float used = gaps(n, count), content_total = 0.0f, flex_total = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = kids[i];
    const SizeSpec& rule = is_row ? child.width : child.height;
    if (is_flex(rule)) {
      flex_total += rule.value;
    } else if (is_fixed(rule)) {
      used += rule.value;
    } else {
      // These calls push floats of their own and may move the float stack, which is why out works
      // by index and not by pointer.
      const float e = is_row ? intrinsic_w(child) : measure_h(child, inner_w);
      out[i] = e;
      used += e;
      content_total += e;
    }
  }
  float shrink = 1.0f;
  if (is_row && used > main_size && content_total > 0.0f) {
    // Only content children give way. In 20 units, a fixed 8 with contents of 10 and 6 and no gap
    // uses 24, so the factor is (20 - 24 + 16) / 16 = 0.75 and the contents become 7.5 and 4.5. A
    // column does not shrink: its children run past its end.
    shrink = max_f((main_size - used + content_total) / content_total, 0.0f);
  }
  const float remaining = max_f(main_size - used, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = kids[i];
    const SizeSpec& rule = is_row ? child.width : child.height;
    if (is_flex(rule)) {
      // Weights that add up to 0 would divide by zero, so such children get no size.
      out[i] = flex_total > 0.0f ? rule.value * remaining / flex_total : 0.0f;
    } else if (is_fixed(rule)) {
      out[i] = rule.value;
    } else {
      out[i] = out[i] * shrink;
    }
  }
  // With zero total weight has_flex is false too, so the free space goes to alignment instead.
  return Shares{remaining, flex_total > 0.0f};
}

void Engine::arrange_line(const Node& n, const Rect& rect, bool is_row, std::size_t slot) {
  const Children kids = children(n);
  const std::size_t count = kids.size();
  const float inner_w = max_f(rect.w - hpad(n), 0.0f);
  const float inner_h = max_f(rect.h - vpad(n), 0.0f);
  // Rows and columns share this code: main is the direction the children follow each other in,
  // cross the other one. Padding is taken off both, and never leaves a negative size.
  const float main_size = is_row ? inner_w : inner_h;
  const float cross_size = is_row ? inner_h : inner_w;
  const float main_origin = is_row ? rect.x + n.padding.left : rect.y + n.padding.top;
  const float cross_origin = is_row ? rect.y + n.padding.top : rect.x + n.padding.left;

  Scratch size(floats(), count);
  const Shares share = shares(n, kids, is_row, main_size, inner_w, size.at());
  float lead = 0.0f;
  // Flex children have already used up the free space, so alignment would move the line past its
  // end.
  if (!share.has_flex) {
    switch (n.align) {
      case element::Align::Start:
        break;
      case element::Align::Centre:
        lead = centre(share.remaining);
        break;
      case element::Align::End:
        lead = share.remaining;
        break;
    }
  }

  // The children get adjoining slots before any is arranged, because a box's list can only name
  // one unbroken run. Nothing until the end of this method grows the array.
  const std::size_t first = boxes_.block(count);
  Later placed = later(first, count);
  float cursor = main_origin + lead;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& child = kids[i];
    const float s = size[i];
    const SizeSpec& cross = is_row ? child.height : child.width;
    float t;
    // A fixed cross size is cut to the room there is. A flex one fills it whatever its weight, as
    // does a stretched container or scroll element; the rest keep their measured size, cut in the
    // same way.
    if (is_fixed(cross)) {
      t = min_f(cross.value, cross_size);
    } else if (is_flex(cross) || (n.cross_align == CrossAlign::Stretch && stretches(child))) {
      t = cross_size;
    } else {
      // A row's child is measured at the width it was just given, not its intrinsic one, so text
      // squeezed by shrinking gets the height of its wrapped lines.
      t = min_f(is_row ? measure_h(child, s) : measure_w(child, inner_w), cross_size);
    }
    float cross_pos = cross_origin;
    if (n.cross_align == CrossAlign::Centre) {
      cross_pos += centre(cross_size - t);
    } else if (n.cross_align == CrossAlign::End) {
      cross_pos += max_f(cross_size - t, 0.0f);
    }
    const Rect r = is_row ? Rect{cursor, cross_pos, s, t} : Rect{cross_pos, cursor, t, s};
    placed.note(i, child, r);
    cursor = cursor + s + n.gap;
  }
  // The children may still be waiting on the pending stack here. The list names their slots, which
  // are filled later, and Boxes::grow keeps it right if the array moves before then.
  boxes_.set(slot, Box{boxes_.list(first, count), rect, Size{rect.w, rect.h}});
}

void Engine::arrange_scroll(const Node& n, const Rect& rect, std::size_t slot) {
  // arrange_memo gets this mark back from pop_mark and hands it to the memo along with the
  // finished subtree.
  if (memo_) memo_->mark_scroll();
  if (n.child_count() == 0) {
    boxes_.set(slot, Box{{}, rect, Size{rect.w, rect.h}});
    return;
  }
  const Node& child = n.child_node(0);
  const bool horizontal = std::get<element::ScrollPayload>(n.kind).horizontal;
  // cw is the width of the content and lw the width it is laid out in. Scrolling vertically, both
  // are the viewport's; horizontally, the content keeps its intrinsic width but is laid out no
  // narrower than the viewport.
  float cw = rect.w, lw = rect.w;
  if (horizontal) {
    cw = intrinsic_w(child);
    lw = max_f(cw, rect.w);
  }
  const float ch = measure_h(child, lw);
  // The callback may run a layout call of its own on this scratch, starting a new call number, so
  // no slot or reference into the scratch may be held across it.
  const gfx::Vec2 offset = offsets_(n, ScrollArea{rect, cw, ch}, cw, ch);
  const std::size_t first = boxes_.block(1);
  // Scrolling moves the child the opposite way: in a viewport at y 0 and 10 high, content of 30
  // scrolled by 5 is placed at y -5 with height 30. Shorter content is stretched to the viewport.
  later(first, 1).note(0, child, Rect{rect.x - offset.x, rect.y - offset.y, lw, max_f(ch, rect.h)});
  // The content size is the measured one, not the stretched rect, so it can be smaller than the
  // viewport.
  boxes_.set(slot, Box{boxes_.list(first, 1), rect, Size{cw, ch}});
}

void Engine::arrange(const Node& n, const Rect& rect, std::size_t slot) {
  switch (n.tag()) {
    case KindTag::Column:
      return arrange_line(n, rect, false, slot);
    case KindTag::Row:
      return arrange_line(n, rect, true, slot);
    case KindTag::Wrap:
      return arrange_wrap(n, rect, slot);
    case KindTag::Stack: {
      const std::size_t count = n.child_count();
      const std::size_t first = boxes_.block(count);
      Later placed = later(first, count);
      // Stacked children overlap: each is given the whole rect, and child order is kept in their
      // slots.
      for (std::size_t i = 0; i < count; ++i) placed.note(i, n.child_node(i), rect);
      return boxes_.set(slot, Box{boxes_.list(first, count), rect, Size{rect.w, rect.h}});
    }
    case KindTag::Scroll:
      return arrange_scroll(n, rect, slot);
    default:
      return boxes_.set(slot, Box{{}, rect, Size{rect.w, rect.h}});
  }
}

void Engine::arrange_memo(const Node& n, const Rect& rect, std::size_t slot) {
  if (memo_ == nullptr || !n.memo_key) return arrange(n, rect, slot);
  const std::uint64_t key = *n.memo_key;
  // Kept boxes are relative to the corner of their rect, so adding this rect's x and y puts the
  // subtree in place. It is copied into this arrangement's array, so the result does not point
  // into the memo.
  if (const Box* hit = memo_->find(key, rect, snap_, n)) return boxes_.set(slot, boxes_.copy(*hit, rect.x, rect.y));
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
  // Passing false matters: with true the memo would be asked about n again and this would never
  // end. The whole subtree is arranged here, not just noted, because it must be complete before it
  // is inserted.
  arrange_tree(n, rect, false, slot);
  const bool holds_scroll = mark.pop();
  memo_->insert(key, rect, snap_, boxes_[slot], holds_scroll, n);
}

void Engine::arrange_tree(const Node& n, const Rect& rect, bool memo_root, std::size_t slot) {
  Stack<LayoutScratch::Pending>& pending = scratch_.pending;
  // A memoised subtree runs this inside an outer run on the same stack; the base keeps it from
  // arranging what the outer one has noted.
  const std::size_t base = pending.size();
  // What was noted is dropped when arranging throws, so the stack stays balanced.
  struct Drop {
    Stack<LayoutScratch::Pending>& pending;
    std::size_t base;
    ~Drop() { pending.drop_to(base); }
  } drop{pending, base};
  if (memo_root) {
    arrange_memo(n, rect, slot);
  } else {
    arrange(n, rect, slot);
  }
  while (pending.size() > base) {
    // Copied out, because arranging it notes its own children over the same place and may move the
    // stack.
    const LayoutScratch::Pending next = pending.back();
    pending.pop_back();
    // A null node is a leaf whose box Later::note has already stored.
    if (next.node != nullptr) arrange_memo(*next.node, next.rect, next.slot);
  }
}

LayoutBox Engine::layout(const Node& n, const Rect& rect, bool memo_root) {
  arrange_tree(n, rect, memo_root, Boxes::kRoot);
  // The root's list points into the array of boxes. take moves that array out without reallocating
  // it, so the list stays valid in the LayoutBox that now owns the memory.
  const Box root = boxes_[Boxes::kRoot];
  // Room for as many boxes as recent arrangements had: halved at each call, so one large page
  // (tens of thousands of rows) does not make every later arrangement allocate its room.
  scratch_.boxes = std::max(scratch_.boxes / 2, boxes_.size());
  return LayoutBox(root, boxes_.take());
}

}  // namespace detail

const Box& BoxList::at(std::size_t i) const {
  if (i >= count_) throw std::out_of_range("BoxList::at");
  return first_[i];
}

// Children are compared by what they hold, not by where they lie, so a deep copy equals its
// source. The cheap checks come first and end the comparison before any recursion.
bool operator==(const Box& a, const Box& b) {
  if (!(a.rect == b.rect) || !(a.content_size == b.content_size)) return false;
  if (a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!(a.children[i] == b.children[i])) return false;
  }
  return true;
}

LayoutBox::LayoutBox(const Box& root, gfx::Vec2 offset) {
  detail::Boxes boxes;
  // A deep copy: every box below the root goes into one new array, which below_ takes over, so the
  // result does not depend on the source staying alive.
  static_cast<Box&>(*this) = boxes.copy(root, offset.x, offset.y);
  below_ = boxes.take();
}

// A plain memberwise copy would leave the list pointing into the other's array.
LayoutBox::LayoutBox(const LayoutBox& other) : LayoutBox(static_cast<const Box&>(other)) {}

// Moving a vector keeps its elements where they are, so the copied list stays valid. The source's
// list is emptied, as it would otherwise name boxes the source no longer owns.
LayoutBox::LayoutBox(LayoutBox&& other) noexcept
    : Box(static_cast<const Box&>(other)), below_(std::move(other.below_)) {
  other.children = BoxList();
}

LayoutBox& LayoutBox::operator=(const LayoutBox& other) {
  // The copy is finished before anything here changes, so if it throws, this box keeps its old
  // content.
  if (this != &other) *this = LayoutBox(other);
  return *this;
}

LayoutBox& LayoutBox::operator=(LayoutBox&& other) noexcept {
  // Without this test, moving a box onto itself would empty its own list of children.
  if (this != &other) {
    static_cast<Box&>(*this) = static_cast<const Box&>(other);
    below_ = std::move(other.below_);
    other.children = BoxList();
  }
  return *this;
}

Size intrinsic_size(const element::Node& node) {
  // Both sizes come from one engine, so they share its table of kept answers. Measuring never asks
  // for scroll offsets and never reaches the memo, so neither is supplied.
  detail::Engine e(ScrollOffsetFn::none(), false, nullptr, detail::thread_scratch());
  return Size{e.intrinsic_w(node), e.intrinsic_h(node)};
}

Size measure(const element::Node& node, float available_width) {
  detail::Engine e(ScrollOffsetFn::none(), false, nullptr, detail::thread_scratch());
  // The height is found for the width offered, not for the measured width.
  return Size{e.measure_w(node, available_width), e.measure_h(node, available_width)};
}

LayoutBox arrange(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap, LayoutMemo* memo) {
  detail::Engine e(offsets, snap, memo, detail::thread_scratch());
  // With false the memo is not asked about the root even if it has a key; elements below it still
  // are.
  return e.layout(node, rect, false);
}

LayoutBox arrange_memo(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap, LayoutMemo* memo) {
  detail::Engine e(offsets, snap, memo, detail::thread_scratch());
  // Here the root itself can be answered from the memo; without a memo or a key this does the same
  // as arrange.
  return e.layout(node, rect, true);
}

}  // namespace ui::layout
