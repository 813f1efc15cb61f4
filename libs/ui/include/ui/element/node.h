#pragma once
// Node: everything of an element that carries no message, readable without knowing the
// message type. Layout, the layout memo and the painting half of lowering work on `const Node&`
// and compile once; Element<Msg> (element.h) is a Node plus its messages and handler record.
//
//   KindTag             the fourteen kinds; the number is the tag other parts index by
//   ElementKind         the kind with its message-free payload (variant index == tag)
//     ColumnPayload RowPayload WrapPayload StackPayload   containers (children: child_nodes())
//     TextPayload        text, wrap, cut, given_bytes
//     RichTextPayload    spans
//     ButtonPayload      label                 (message: Element<Msg>::message())
//     TogglePayload      label, on             (message: Element<Msg>::message())
//     TextInputPayload   multi_line, enter_submits, mask, highlight, value, placeholder, shared
//                                              (change callback: Element<Msg>::on_change())
//     ScrollPayload      horizontal, bars_hidden (child: child_node(0))
//     SpacerPayload / CanvasPayload / ImagePayload / IconPayload
//   kKindOwnsNothing    per kind: whether its payload needs no destructor
//   StyleRef            the element's style in the frame arena: read with ->, changed through
//                       Node::edit_style() (unstyled elements share one default)
//   Node                the record's message-free fields, in record order, and child access
//   inherit_font(node, font)   gives every element of the subtree without a font this one
//   icon_path(svg)      the shared path of an icon: parsed SVG path data, or empty
//   kMaxTextBytes       how much of a long one-line text an element keeps
//   kMaxWrappedTextBytes   how much of a long wrapped text an element keeps
//   line_text(arena, text)     the payload of a text that does not wrap: the text, or its head
//   wrapped_text(arena, text)  the payload of a wrapped text: the text, or its head and the mark
//   set_wrap(arena, payload, on)   a text payload made wrapped or not, kept by the rule of each
//   copy_spans(arena, spans)   rich-text runs and their texts copied into the arena (each at
//                              most kMaxTextBytes)
//
// Texts are arena texts (views into the frame arena): valid until the arena's reset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geom.h"
#include "gfx/path.h"
#include "gfx/scene.h"
#include "ui/edit/shared_text.h"
#include "ui/element/arena.h"
#include "ui/element/id.h"
#include "ui/element/shared_fn.h"
#include "ui/element/style.h"

namespace ui::element {

enum class KindTag : std::uint8_t {
  Column = 0,
  Row = 1,
  Wrap = 2,
  Stack = 3,
  Text = 4,
  RichText = 5,
  Button = 6,
  Toggle = 7,
  TextInput = 8,
  Scroll = 9,
  Spacer = 10,
  Canvas = 11,
  Image = 12,
  Icon = 13,
};
inline constexpr std::size_t kKindCount = 14;

constexpr bool is_container(KindTag k) { return k <= KindTag::Stack; }

// A canvas paint function: (scene, width, height in square canvas units, seconds since start).
using PaintFn = SharedFn<void(gfx::Scene&, float, float, float)>;

// One coloured range of a text input's value: characters [start, end).
struct ColouredRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  gfx::Rgba colour{};
  friend bool operator==(const ColouredRange&, const ColouredRange&) = default;
};
// Gives the coloured ranges of the whole shown text (single-line inputs only).
using HighlightFn = SharedFn<std::vector<ColouredRange>(std::string_view)>;

struct ColumnPayload {};
struct RowPayload {};
struct WrapPayload {};
struct StackPayload {};
struct TextPayload {
  std::string_view text{};
  bool wrap = false;  // true: wrapped to the available width
  bool cut = false;   // the given text went on past `text`: its last line is drawn as cut ("…")
  std::size_t given_bytes = 0;  // when less than the given text was kept (cut, or wrapped with
                                // the cut mark): the given text's length; else 0
};
struct RichTextPayload {
  std::span<const TextSpan> spans{};  // in the arena, laid out as one text
};
struct ButtonPayload {
  std::string_view label{};
};
struct TogglePayload {
  std::string_view label{};
  bool on = false;
};
struct TextInputPayload {
  bool multi_line = false;
  bool enter_submits = false;      // multi-line: plain Enter is left to key bindings
  std::optional<char32_t> mask{};  // shown once per character instead of the value
  HighlightFn highlight{};
  std::string_view value{};
  std::string_view placeholder{};  // shown while the value is empty
  edit::SharedText shared{};       // the value's body when the application shares it (value views it)
};
struct ScrollPayload {
  bool horizontal = false;   // the child keeps its intrinsic width and scrolls sideways
  bool bars_hidden = false;  // no bar painted, none to drag
};
struct SpacerPayload {};
struct CanvasPayload {
  PaintFn paint{};
  bool still = false;  // false: keep redrawing while on screen
};
struct ImagePayload {
  gfx::Bitmap image;  // shared pixels; its width and height in pixels size the element
};
struct IconPayload {
  std::shared_ptr<const gfx::Path> path{};
  float stroke_width = 0.0f;  // > 0 strokes the path, otherwise it is filled
};

// The variant index is the kind's tag.
using ElementKind = std::variant<ColumnPayload, RowPayload, WrapPayload, StackPayload, TextPayload, RichTextPayload,
                                 ButtonPayload, TogglePayload, TextInputPayload, ScrollPayload, SpacerPayload,
                                 CanvasPayload, ImagePayload, IconPayload>;

// Per kind: whether its payload needs no destructor (owns nothing outside the arena).
inline constexpr auto kKindOwnsNothing = []<class... P>(std::type_identity<std::variant<P...>>) {
  return std::array<bool, sizeof...(P)>{std::is_trivially_destructible_v<P>...};
}(std::type_identity<ElementKind>{});

// An element's style. Most elements keep the default one; the style lives out of the element, in
// the frame arena, so that elements stay small to build, move and end. Elements without a style
// of their own share one default; the first change gives the element its own copy (a copied
// node shares its source's style until it changes its own). Read through -> and *; change
// through Node::edit_style().
class StyleRef {
 public:
  StyleRef() noexcept = default;
  StyleRef(const StyleRef& other) noexcept : p_(other.p_) {}  // shared; a change copies it
  StyleRef(StyleRef&& other) noexcept : p_(other.p_), own_(std::exchange(other.own_, false)) {}
  StyleRef& operator=(const StyleRef& other) noexcept {
    p_ = other.p_;
    own_ = false;
    return *this;
  }
  StyleRef& operator=(StyleRef&& other) noexcept {
    p_ = other.p_;
    own_ = std::exchange(other.own_, false);
    return *this;
  }
  ~StyleRef() = default;  // the arena holds the style, and it needs no destructor

  const ElementStyle* operator->() const noexcept { return p_; }
  const ElementStyle& operator*() const noexcept { return *p_; }

  // The element's own style, copied into `arena` from the one it reads at the first change.
  ElementStyle& edit(Arena& arena) {
    if (!own_) {
      ElementStyle* fresh = arena.allocate_array<ElementStyle>(1);
      ::new (static_cast<void*>(fresh)) ElementStyle(*p_);
      p_ = fresh;
      own_ = true;
    }
    return *const_cast<ElementStyle*>(p_);
  }

 private:
  static_assert(std::is_trivially_destructible_v<ElementStyle>, "the arena drops styles without destructors");
  static constexpr ElementStyle kDefault{};
  const ElementStyle* p_ = &kDefault;
  bool own_ = false;  // p_ is this element's own copy, which it may change
};

class Node {
 public:
  // The record's fields in order; Element<Msg> adds `handlers` and the messages of its kind.
  std::optional<ElementId> id{};
  std::optional<std::uint64_t> memo_key{};  // lets layout reuse this subtree's arrangement
  SizeSpec width;
  SizeSpec height;
  Padding padding;
  float gap = 0.0f;
  Align align = Align::Start;
  CrossAlign cross_align = CrossAlign::Stretch;
  // Held in a union so that Node, not the variant, decides how it is moved and ended: most
  // payloads are plain data, and a view moves and ends every element several times a frame.
  union {
    ElementKind kind;
  };
  ArenaRef arena;  // the arena of the build that made the element
  StyleRef style;

  // The element's own style, for changing it (a copy of the shared one at the first change).
  ElementStyle& edit_style() { return style.edit(arena.get()); }

  KindTag tag() const { return static_cast<KindTag>(kind.index()); }
  bool is_container() const { return ui::element::is_container(tag()); }

  // Children as nodes: a container's children in order, a scroll element's one child; none for
  // the other kinds.
  std::size_t child_count() const { return node_child_count(); }
  const Node& child_node(std::size_t i) const { return const_cast<Node*>(this)->node_child(i); }
  Node& child_node(std::size_t i) { return node_child(i); }

 protected:
  // The kind built where it stays, not moved in from a variant made beforehand.
  template <class Payload>
  Node(Arena& a, std::in_place_type_t<Payload> k, Payload payload) : kind(k, std::move(payload)), arena(a) {}
  Node(const Node& o)
      : id(o.id), memo_key(o.memo_key), width(o.width), height(o.height), padding(o.padding), gap(o.gap),
        align(o.align), cross_align(o.cross_align), kind(o.kind), arena(o.arena), style(o.style) {}
  Node(Node&& o) noexcept
      : id(o.id), memo_key(o.memo_key), width(o.width), height(o.height), padding(o.padding), gap(o.gap),
        align(o.align), cross_align(o.cross_align), kind(moved_kind(o.kind)), arena(std::move(o.arena)),
        style(std::move(o.style)) {}
  Node& operator=(const Node& o) {
    copy_layout(o);
    kind = o.kind;
    arena = o.arena;
    style = o.style;
    return *this;
  }
  Node& operator=(Node&& o) noexcept {
    copy_layout(o);
    kind = std::move(o.kind);
    arena = std::move(o.arena);
    style = std::move(o.style);
    return *this;
  }
  // A payload that owns nothing needs no destructor, so the variant's is skipped for it.
  ~Node() {
    const std::size_t k = kind.index();
    if (k >= kKindOwnsNothing.size() || !kKindOwnsNothing[k]) std::destroy_at(&kind);
  }

 private:
  void copy_layout(const Node& o) {
    id = o.id;
    memo_key = o.memo_key;
    width = o.width;
    height = o.height;
    padding = o.padding;
    gap = o.gap;
    align = o.align;
    cross_align = o.cross_align;
  }
  // The kind moved out of `k` into a new variant with the same alternative: a switch made inline
  // rather than the variant's call through its table. (A kind is never valueless: payloads are
  // only ever changed in place.)
  template <std::size_t I = 0>
  static ElementKind moved_kind(ElementKind& k) noexcept {
    if constexpr (I + 1 < std::variant_size_v<ElementKind>) {
      if (k.index() != I) return moved_kind<I + 1>(k);
    }
    return ElementKind(std::in_place_index<I>, std::move(*std::get_if<I>(&k)));
  }

  virtual std::size_t node_child_count() const noexcept = 0;
  virtual Node& node_child(std::size_t i) = 0;
};

// Sets the font of this element and of every element below it (through containers and scroll
// children) whose font is absent; present fonts stay, and do not shield their descendants.
void inherit_font(Node& node, gfx::FontId font);

// The path of an icon from SVG path data; an empty path when the data does not parse (the icon
// then draws nothing, and nothing is reported).
std::shared_ptr<const gfx::Path> icon_path(std::string_view svg_path_data);

// An element keeps this many bytes of a text, wrapped or not; a longer one keeps its head.
// A text that does not wrap shows each line as far as its element is wide, and no element is
// wider than a few thousand cells, so the head covers more than any line can show (cut on a
// character boundary, with `cut` set): a 9 MB name in a one-line slot draws the same first
// characters and "…" as it would whole. A wrapped text shows all it holds, over as many lines
// as it needs, so it ends the head with base::cut_text's mark "… [cut from N bytes]" naming the
// length of the whole text. One limit for both: a one-line text made to wrap (`.wrap()`) keeps
// what text_wrapped keeps of the same text. The first layout of a text this long in a
// proportional font takes a few milliseconds, a rebuild a small part of one; the breaker is
// linear, the limit is what keeps a frame short. Error texts (16 KiB and their prefix) stay
// below it, so they are cut once, where they arrive.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxWrappedTextBytes = kMaxTextBytes;

// The payload of a text that does not wrap: the text copied into the arena, or its first
// kMaxTextBytes (on a character boundary) with `cut` set. Inline: every text element is made
// through it, and all but the rarest texts fit.
TextPayload cut_line_text(Arena& arena, std::string_view text);
inline TextPayload line_text(Arena& arena, std::string_view text) {
  if (text.size() <= kMaxTextBytes) [[likely]] return TextPayload{arena.copy_text(text), false, false};
  return cut_line_text(arena, text);
}

// The payload of a wrapped text: the text copied into the arena, or base::cut_text(text,
// kMaxWrappedTextBytes) (its head, then the mark naming text.size()); `cut` stays false (the
// mark tells), given_bytes is text.size().
TextPayload cut_wrapped_text(Arena& arena, std::string_view text);
inline TextPayload wrapped_text(Arena& arena, std::string_view text) {
  if (text.size() <= kMaxWrappedTextBytes) [[likely]] return TextPayload{arena.copy_text(text), true, false};
  return cut_wrapped_text(arena, text);
}

// Turns wrapping on or off and keeps the text by the rule of its new form: a one-line text that
// was cut gets the mark with the length it was given when it wraps (what text_wrapped makes of
// the whole text), and a wrapped text that was cut loses its mark when it stops wrapping and
// keeps its head as a cut one-line text. Texts within the limit are left as they are.
void set_wrap(Arena& arena, TextPayload& payload, bool on);

// The spans and their texts copied into the arena; a span's text is kept to its first
// kMaxTextBytes (on a character boundary): a span that long runs past any right edge, and the
// spans after it with it.
std::span<const TextSpan> copy_spans(Arena& arena, std::span<const TextSpan> spans);

// Stops the program: a child was added to, or the children asked of, a leaf element.
[[noreturn]] void fail_not_container();

}  // namespace ui::element
