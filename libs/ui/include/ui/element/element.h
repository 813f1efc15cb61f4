#pragma once
// Element<Msg>: one node of the tree a view builds every frame, for the message type Msg of the
// part of the UI that built it (the application's Action, or a widget's own message).
//
//   auto e = column<Action>(arena)
//                .gap(1)
//                .padding(Padding::all(1))
//                .child(text<Action>(arena, "hello"))
//                .child(button<Action>(arena, "ok", Action{...}).id("confirm-yes"));
//   Element<Action> t = table::view(arena, ...).map([](TableMsg m) { return Action{...}; });
//
// Constructors (free functions; every one takes the frame's arena first and copies texts into it):
//   column row wrap stack                    empty containers
//   text text_wrapped rich_text              texts (wrap false / true), runs; `text` and the runs
//                                            keep at most kMaxTextBytes of a text (node.h),
//                                            `text_wrapped` kMaxWrappedTextBytes and the cut mark
//   button(label, msg) toggle(label, on, msg)
//   text_input(value, change)                single line, no mask, no highlight, no placeholder
//   scroll(child)                            the child moves into its own heap allocation
//   spacer canvas(paint) image(bitmap) icon(svg path data, stroke width)   icon: Fixed 4 x 2
// Children (containers only; a leaf stops the program):
//   child(element or optional element)   children(range of elements or optional elements)   child_list()
//   reserve(n)   room for n children at once (children(range) takes it itself for a sized range)
// Setters: each is called on a temporary or std::move(e), changes one field and hands the same
// element back as an rvalue, so calls chain without moving the element once per call. Keep the
// result by value (`E e = text(...).bold();`), never in a reference: a temporary ends with its
// full expression. `e = std::move(e).child(c);` is fine (assigning an element to itself keeps it).
//   layout    width height padding gap align cross_align memo_key
//   style     fg bg border shadow text_scale opacity transition slide_from font radius
//             bold italic muted underline accent disabled focusable layer_exempt inherit_font
//   kind      placeholder mask multi_line enter_submits (text input) horizontal bars_hidden
//             (scroll) still (canvas) wrap (text): no effect on other kinds
//   ids       id id2 id3 id_indexed id2_indexed
//   handlers  on_press on_secondary_click_message on_focus_gained on_focus_lost on_dismiss
//             on_key on_file_drop on_secondary_click on_pointer on_drop_target on_wheel on_scroll
//             bind_key bind_char bind drag_payload focus_token guard_focus scroll_request
//             autofocus escape_blurs blocks_pointer cursor
// Mapping: map(f) converts the whole subtree to the message type f returns (map.h).
//
// Reading: the message-free fields are Node's (node.h; read them through node(), since the
// setters share their names); the message-bearing parts through child_list(), message(),
// on_change(), scroll_child() and `handlers`. An Element<A> and an Element<B> are unrelated
// types: a widget's subtree joins the application's tree only through map.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "gfx/bitmap.h"
#include "gfx/geom.h"
#include "gfx/input.h"
#include "gfx/window_command.h"
#include "ui/element/arena.h"
#include "ui/element/handlers.h"
#include "ui/element/id.h"
#include "ui/element/node.h"
#include "ui/element/shared_fn.h"
#include "ui/element/style.h"

namespace ui::element {

template <class Msg>
class Element;

// A text input's change callback: the edited text (handed over) to a message.
template <class Msg>
using ChangeFn = SharedFn<Msg(std::string)>;

// The type of element a range hands out (by reference or value).
template <class R>
using RangeItem = decltype(*std::begin(std::declval<R&>()));

// A range whose items are Element<Msg> or optional Element<Msg>, movable out of it.
template <class R, class Msg>
concept ChildRange = requires(R& r) {
  std::begin(r) != std::end(r);
} && !std::is_const_v<std::remove_reference_t<RangeItem<R>>> &&
    (std::is_same_v<std::remove_cvref_t<RangeItem<R>>, Element<Msg>> ||
     std::is_same_v<std::remove_cvref_t<RangeItem<R>>, std::optional<Element<Msg>>>);

// The message type a mapping function gives for Msg.
template <class F, class Msg>
using MappedMessage = std::remove_cvref_t<std::invoke_result_t<F&, Msg&&>>;

namespace detail {
struct ElementAccess;
}  // namespace detail

template <class Msg>
class Element final : public Node {
  static_assert(std::is_copy_constructible_v<Msg>, "messages are cloned into hit records");
  static_assert(std::is_nothrow_move_constructible_v<Msg>, "child lists move elements as they grow");

 public:
  using Message = Msg;

  // Absent until the first handler setter; owned, outside the arena.
  std::unique_ptr<Handlers<Msg>> handlers;

  Element(Element&&) = default;
  // A setter hands back the element it was called on, so `e = std::move(e).gap(1)` assigns e to
  // itself: that must leave it whole.
  Element& operator=(Element&& other) {
    if (this != &other) {
      Node::operator=(std::move(other));
      handlers = std::move(other.handlers);
      parts_ = std::move(other.parts_);
    }
    return *this;
  }
  ~Element() = default;

  const Node& node() const { return *this; }
  Node& node() { return *this; }

  // ---- message-bearing payload ---------------------------------------------------------------
  // A container's children; a leaf stops the program.
  ArenaVec<Element>& child_list() {
    auto* list = parts_.template get_if<kChildren>();
    if (!list) fail_not_container();
    return *list;
  }
  const ArenaVec<Element>& child_list() const { return const_cast<Element*>(this)->child_list(); }
  // A button's or toggle's message; null for other kinds.
  const Msg* message() const { return parts_.template get_if<kMessage>(); }
  // A text input's change callback; null for other kinds.
  const ChangeFn<Msg>* on_change() const { return parts_.template get_if<kChange>(); }
  // A scroll element's child; null for other kinds.
  Element* scroll_child() {
    auto* p = parts_.template get_if<kScrollChild>();
    return p ? p->get() : nullptr;
  }
  const Element* scroll_child() const { return const_cast<Element*>(this)->scroll_child(); }

  // ---- children --------------------------------------------------------------------------------
  // Appends the child when present (an absent one changes nothing, whatever the kind).
  [[nodiscard]] Element&& child(std::optional<Element> c) && {
    if (c) child_list().push_back(std::move(*c));
    return std::move(*this);
  }
  // A present child goes straight into the list, without passing through an optional.
  [[nodiscard]] Element&& child(Element&& c) && {
    child_list().push_back(std::move(c));
    return std::move(*this);
  }
  // Appends every element the range hands out, in order, skipping absent ones; they are moved
  // out of the range. A leaf stops the program even when the range is empty.
  template <class R>
    requires ChildRange<R, Msg>
  [[nodiscard]] Element&& children(R&& range) && {
    ArenaVec<Element>& list = child_list();
    if constexpr (requires { std::size(range); }) list.reserve(list.size() + static_cast<std::size_t>(std::size(range)));
    for (auto&& item : range) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(item)>, Element>) {
        list.push_back(std::move(item));
      } else if (item) {
        list.push_back(std::move(*item));
      }
    }
    return std::move(*this);
  }

  // Room for n children in all, taken once: a view that knows how many children it is about to
  // add spares the list its regrowths. Changes nothing else; a leaf stops the program.
  [[nodiscard]] Element&& reserve(std::size_t n) && {
    child_list().reserve(n);
    return std::move(*this);
  }

  // ---- layout ----------------------------------------------------------------------------------
  [[nodiscard]] Element&& width(SizeSpec s) && { return set(Node::width, s); }
  [[nodiscard]] Element&& height(SizeSpec s) && { return set(Node::height, s); }
  [[nodiscard]] Element&& padding(Padding p) && { return set(Node::padding, p); }
  [[nodiscard]] Element&& gap(float g) && { return set(Node::gap, g); }
  [[nodiscard]] Element&& align(Align a) && { return set(Node::align, a); }
  [[nodiscard]] Element&& cross_align(CrossAlign a) && { return set(Node::cross_align, a); }
  [[nodiscard]] Element&& memo_key(std::uint64_t k) && { return set(Node::memo_key, std::optional<std::uint64_t>(k)); }

  // ---- style -----------------------------------------------------------------------------------
  [[nodiscard]] Element&& fg(gfx::Rgba c) && { return set(edit_style().fg, std::optional<gfx::Rgba>(c)); }
  [[nodiscard]] Element&& bg(gfx::Rgba c) && { return set(edit_style().bg, std::optional<gfx::Rgba>(c)); }
  [[nodiscard]] Element&& border(gfx::Rgba c) && { return set(edit_style().border, std::optional<gfx::Rgba>(c)); }
  [[nodiscard]] Element&& shadow(gfx::Rgba colour, float blur, float dx, float dy) && {
    return set(edit_style().shadow, std::optional<Shadow>(Shadow{colour, blur, dx, dy}));
  }
  [[nodiscard]] Element&& text_scale(float s) && { return set(edit_style().text_scale, std::optional<float>(s)); }
  [[nodiscard]] Element&& transition(float seconds) && { return set(edit_style().transition, std::optional<float>(seconds)); }
  [[nodiscard]] Element&& slide_from(gfx::Vec2 offset) && { return set(edit_style().slide_from, std::optional<gfx::Vec2>(offset)); }
  [[nodiscard]] Element&& font(gfx::FontId f) && { return set(edit_style().font, std::optional<gfx::FontId>(f)); }
  [[nodiscard]] Element&& radius(float r) && { return set(edit_style().radius, r); }
  // Clamped to [0, 1]; a NaN counts as fully opaque rather than poisoning every alpha below.
  [[nodiscard]] Element&& opacity(float o) && {
    return set(edit_style().opacity, std::optional<float>(o != o ? 1.0f : o < 0.0f ? 0.0f : o > 1.0f ? 1.0f : o));
  }
  [[nodiscard]] Element&& bold(bool on = true) && { return set(edit_style().bold, on); }
  [[nodiscard]] Element&& italic(bool on = true) && { return set(edit_style().italic, on); }
  [[nodiscard]] Element&& muted(bool on = true) && { return set(edit_style().muted, on); }
  [[nodiscard]] Element&& underline(bool on = true) && { return set(edit_style().underline, on); }
  [[nodiscard]] Element&& accent(bool on = true) && { return set(edit_style().accent, on); }
  [[nodiscard]] Element&& disabled(bool on = true) && { return set(edit_style().disabled, on); }
  [[nodiscard]] Element&& focusable(bool on = true) && { return set(edit_style().focusable, on); }
  [[nodiscard]] Element&& layer_exempt(bool on = true) && { return set(edit_style().layer_exempt, on); }
  // The font of every element of this subtree that has none.
  [[nodiscard]] Element&& inherit_font(gfx::FontId f) && {
    ui::element::inherit_font(node(), f);
    return std::move(*this);
  }

  // ---- kind flags (no effect on other kinds) ---------------------------------------------------
  [[nodiscard]] Element&& placeholder(std::string_view text) && {
    if (auto* p = std::get_if<TextInputPayload>(&kind)) p->placeholder = arena.get().copy_text(text);
    return std::move(*this);
  }
  [[nodiscard]] Element&& mask(char32_t c) && {
    if (auto* p = std::get_if<TextInputPayload>(&kind)) p->mask = c;
    return std::move(*this);
  }
  [[nodiscard]] Element&& multi_line(bool on = true) && { return set_kind(&TextInputPayload::multi_line, on); }
  [[nodiscard]] Element&& enter_submits(bool on = true) && { return set_kind(&TextInputPayload::enter_submits, on); }
  [[nodiscard]] Element&& horizontal(bool on = true) && { return set_kind(&ScrollPayload::horizontal, on); }
  [[nodiscard]] Element&& bars_hidden(bool on = true) && { return set_kind(&ScrollPayload::bars_hidden, on); }
  [[nodiscard]] Element&& still(bool on = true) && { return set_kind(&CanvasPayload::still, on); }
  // Wraps what the text element kept (node.h, set_wrap): a text longer than kMaxTextBytes keeps
  // its first kMaxTextBytes and the cut mark, text_wrapped keeps kMaxWrappedTextBytes of it.
  [[nodiscard]] Element&& wrap(bool on = true) && {
    if (auto* p = std::get_if<TextPayload>(&kind)) set_wrap(arena.get(), *p, on);
    return std::move(*this);
  }

  // ---- ids (setting again replaces) ------------------------------------------------------------
  [[nodiscard]] Element&& id(std::string_view a) && { return set_id(element_id(a)); }
  [[nodiscard]] Element&& id2(std::string_view a, std::string_view b) && { return set_id(element_id(a, b)); }
  [[nodiscard]] Element&& id3(std::string_view a, std::string_view b, std::string_view c) && {
    return set_id(element_id(a, b, c));
  }
  [[nodiscard]] Element&& id_indexed(std::string_view a, std::uint64_t n) && { return set_id(element_id(a, n)); }
  [[nodiscard]] Element&& id2_indexed(std::string_view a, std::string_view b, std::uint64_t n) && {
    return set_id(element_id(a, b, n));
  }

  // ---- handlers (the first one creates the record) ---------------------------------------------
  [[nodiscard]] Element&& on_press(Msg m) && { return set(record().press, std::optional<Msg>(std::move(m))); }
  [[nodiscard]] Element&& on_secondary_click_message(Msg m) && {
    return set(record().secondary_click, std::optional<Msg>(std::move(m)));
  }
  [[nodiscard]] Element&& on_focus_gained(Msg m) && { return set(record().focus_gained, std::optional<Msg>(std::move(m))); }
  [[nodiscard]] Element&& on_focus_lost(Msg m) && { return set(record().focus_lost, std::optional<Msg>(std::move(m))); }
  [[nodiscard]] Element&& on_dismiss(Msg m) && { return set(record().dismiss, std::optional<Msg>(std::move(m))); }

  // Callbacks: any callable of the slot's signature (moved into a new share) or a shared one.
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(const gfx::window::InputEvent&)>
  [[nodiscard]] Element&& on_key(F&& f) && {
    return set_fn(record().on_key, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(std::string_view)>
  [[nodiscard]] Element&& on_file_drop(F&& f) && {
    return set_fn(record().on_file_drop, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(float, float)>
  [[nodiscard]] Element&& on_secondary_click(F&& f) && {
    return set_fn(record().on_secondary_click, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(PointerEvent)>
  [[nodiscard]] Element&& on_pointer(F&& f) && {
    return set_fn(record().on_pointer, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(std::uint64_t, DragPhase)>
  [[nodiscard]] Element&& on_drop_target(F&& f) && {
    return set_fn(record().on_drop_target, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(WheelEvent)>
  [[nodiscard]] Element&& on_wheel(F&& f) && {
    return set_fn(record().on_wheel, std::forward<F>(f));
  }
  template <class F>
    requires SharedFnSource<F, std::optional<Msg>(ScrollMetrics)>
  [[nodiscard]] Element&& on_scroll(F&& f) && {
    return set_fn(record().on_scroll, std::forward<F>(f));
  }

  // Bindings are appended without a duplicate check; the first match wins. A named key binds
  // without modifiers; F1 to F12 bind by their FunctionKey.
  [[nodiscard]] Element&& bind_key(gfx::window::NamedKey key, Msg m) && {
    return std::move(*this).bind(KeySpec::named(key), std::move(m));
  }
  [[nodiscard]] Element&& bind_key(FunctionKey key, Msg m) && {
    return std::move(*this).bind(KeySpec::function_key(key), std::move(m));
  }
  [[nodiscard]] Element&& bind_char(char32_t c, Msg m) && {
    return std::move(*this).bind(KeySpec::character(c), std::move(m));
  }
  [[nodiscard]] Element&& bind(KeySpec key, Msg m) && {
    record().key_bindings.emplace_back(key, std::move(m));
    return std::move(*this);
  }
  [[nodiscard]] Element&& drag_payload(std::uint64_t p) && { return set(record().drag_payload, std::optional<std::uint64_t>(p)); }
  [[nodiscard]] Element&& focus_token(std::uint64_t t) && { return set(record().focus_token, std::optional<std::uint64_t>(t)); }
  // The focus reaches this element only by the user's own move (Tab, arrows, a click) while it is
  // shown on screen; an automatic focus, a focus token, a restore, or a key while it is out of
  // sight lands on `safe` instead. A press counts only once this asking (`asking`: a number the
  // view gives each asking of the question the element answers) has shown it whole, uncovered
  // and still for ui::runtime::kGuardDelay; a button is drawn dimmed until then. For leaf
  // controls (ui/runtime/focus.h).
  [[nodiscard]] Element&& guard_focus(ElementId safe, std::uint64_t asking = 0) && {
    record().guard_asking = asking;
    return set(record().focus_guard, std::optional<std::uint64_t>(safe));
  }
  [[nodiscard]] Element&& scroll_request(ScrollMode mode, gfx::Rect r) && {
    return set(record().scroll_request, std::optional<ScrollRequest>(ScrollRequest{mode, r.x, r.y, r.w, r.h}));
  }
  [[nodiscard]] Element&& autofocus() && { return set(record().autofocus, true); }
  [[nodiscard]] Element&& escape_blurs() && { return set(record().escape_blurs, true); }
  // A press, hover or click on this element never reaches what lies beneath it, even where it
  // has nothing that takes the press (a floating card over the page, ui/runtime/dispatch_ctx.h).
  [[nodiscard]] Element&& blocks_pointer() && { return set(record().blocks_pointer, true); }
  [[nodiscard]] Element&& cursor(gfx::window::CursorKind k) && { return set(record().cursor, static_cast<std::uint8_t>(k)); }

  // ---- mapping (map.h) -------------------------------------------------------------------------
  // The same subtree for the message type f returns: stored messages converted now (children
  // first, then the element's own handler record), callbacks wrapped to convert when they fire.
  // f is held in one shared mapper that the wrapped callbacks keep alive.
  template <class F>
  [[nodiscard]] Element<MappedMessage<F, Msg>> map(F f) &&;
  template <class T>
  [[nodiscard]] Element<T> map_with(const MessageMapper<Msg, T>& mapper) &&;

 private:
  template <class>
  friend class Element;
  template <class>
  friend class ArenaVec;
  friend struct detail::ElementAccess;

  // Where the message-bearing part of each kind sits.
  enum PartIndex : std::size_t { kNone = 0, kChildren = 1, kMessage = 2, kChange = 3, kScrollChild = 4 };
  // The message-bearing part: none, a container's children, a button's or toggle's message, a
  // text input's change callback or a scroll element's child, by PartIndex. A tagged union
  // rather than a variant: every element is moved and ended several times a frame, and a switch
  // inline costs less than a call through a variant's table each time.
  class Parts {
   public:
    Parts() noexcept {}
    template <std::size_t I, class... Args>
    explicit Parts(std::in_place_index_t<I>, Args&&... args) {
      construct<I>(std::forward<Args>(args)...);
    }
    Parts(Parts&& other) noexcept { take(other); }
    Parts& operator=(Parts&& other) noexcept {
      if (this != &other) {
        destroy();
        take(other);
      }
      return *this;
    }
    ~Parts() { destroy(); }

    std::size_t index() const noexcept { return index_; }
    template <std::size_t I>
    auto* get_if() noexcept {
      return index_ == I ? &part<I>() : nullptr;
    }
    template <std::size_t I>
    const auto* get_if() const noexcept {
      return const_cast<Parts*>(this)->template get_if<I>();
    }
    template <std::size_t I, class... Args>
    void emplace(Args&&... args) {
      destroy();
      construct<I>(std::forward<Args>(args)...);
    }

   private:
    template <std::size_t I>
    auto& part() noexcept {
      if constexpr (I == kChildren) return children_;
      else if constexpr (I == kMessage) return message_;
      else if constexpr (I == kChange) return change_;
      else return scroll_child_;
    }
    template <std::size_t I, class... Args>
    void construct(Args&&... args) {
      if constexpr (I != kNone) {
        using T = std::remove_reference_t<decltype(part<I>())>;
        ::new (static_cast<void*>(&part<I>())) T(std::forward<Args>(args)...);
      }
      index_ = I;
    }
    // The other's part moved in; the other keeps its index and a moved-from part, as a variant
    // would.
    void take(Parts& other) noexcept {
      switch (other.index_) {
        case kChildren: ::new (static_cast<void*>(&children_)) ArenaVec<Element>(std::move(other.children_)); break;
        case kMessage: ::new (static_cast<void*>(&message_)) Msg(std::move(other.message_)); break;
        case kChange: ::new (static_cast<void*>(&change_)) ChangeFn<Msg>(std::move(other.change_)); break;
        case kScrollChild:
          ::new (static_cast<void*>(&scroll_child_)) std::unique_ptr<Element>(std::move(other.scroll_child_));
          break;
        default: break;
      }
      index_ = other.index_;
    }
    void destroy() noexcept {
      switch (index_) {
        case kChildren: std::destroy_at(&children_); break;
        case kMessage: std::destroy_at(&message_); break;
        case kChange: std::destroy_at(&change_); break;
        case kScrollChild: std::destroy_at(&scroll_child_); break;
        default: break;
      }
      index_ = kNone;
    }

    union {
      ArenaVec<Element> children_;
      Msg message_;
      ChangeFn<Msg> change_;
      std::unique_ptr<Element> scroll_child_;
    };
    std::uint8_t index_ = kNone;
  };

  // Kind and message part built in place: a view constructs thousands of elements a frame, and
  // moving a ready-made variant into each costs a dispatch on its alternative.
  template <class Payload, std::size_t I, class... Args>
  Element(Arena& a, Payload payload, std::in_place_index_t<I> part, Args&&... args)
      : Node(a, std::in_place_type<Payload>, std::move(payload)), parts_(part, std::forward<Args>(args)...) {}
  // The node alone, without parts or a handler record yet (map_with fills them in place).
  explicit Element(Node&& n) : Node(std::move(n)) {}

  template <class Field, class V>
  Element&& set(Field& field, V&& value) {
    field = std::forward<V>(value);
    return std::move(*this);
  }
  template <class P, class V>
  Element&& set_kind(V P::*field, V value) {
    if (auto* p = std::get_if<P>(&kind)) p->*field = value;
    return std::move(*this);
  }
  template <class Sig, class F>
  Element&& set_fn(SharedFn<Sig>& slot, F&& f) {
    slot = share_fn<Sig>(std::forward<F>(f));
    return std::move(*this);
  }
  Element&& set_id(ElementId v) { return set(Node::id, std::optional<ElementId>(v)); }
  Handlers<Msg>& record() {
    if (!handlers) handlers = std::make_unique<Handlers<Msg>>();
    return *handlers;
  }

  std::size_t node_child_count() const noexcept override {
    if (const auto* list = parts_.template get_if<kChildren>()) return list->size();
    return parts_.index() == kScrollChild ? 1 : 0;
  }
  Node& node_child(std::size_t i) override {
    if (auto* list = parts_.template get_if<kChildren>()) return (*list)[i];
    return **parts_.template get_if<kScrollChild>();
  }

  // Whether destroying the element would release nothing but its children: no handler record,
  // a payload and a message part that need no destructor.
  bool holds_only_children() const noexcept {
    if (handlers) return false;
    const std::size_t k = kind.index();
    if (k >= kKindOwnsNothing.size() || !kKindOwnsNothing[k]) return false;
    switch (parts_.index()) {
      case kNone:
      case kChildren: return true;
      case kMessage: return std::is_trivially_destructible_v<Msg>;
      default: return false;
    }
  }

  // Ends the n elements of a child list (ArenaVec's way to end its elements). The tree a view
  // builds is mostly elements that hold nothing outside the arena; their destructors are
  // skipped (their children ended the same way first) and they are taken off their arena's
  // count of live elements in runs. Every other element is destroyed.
  static void end_list(Element* first, std::size_t n) noexcept {
    const ArenaRef* run = nullptr;  // the arena of the skipped elements not yet counted
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < n; ++i) {
      Element& e = first[i];
      if (!e.holds_only_children()) {
        e.~Element();
        continue;
      }
      if (auto* list = e.parts_.template get_if<kChildren>()) end_list(list->begin(), list->size());
      if (!e.arena.counted()) continue;
      if (run && &run->get() != &e.arena.get()) {
        run->end_without_destructor(skipped);
        skipped = 0;
      }
      run = &e.arena;
      ++skipped;
    }
    if (run) run->end_without_destructor(skipped);
  }

  Parts parts_;
};

namespace detail {
// The constructors' way in to Element's private constructor.
struct ElementAccess {
  // Containers start with an empty child list; other kinds carry no message part.
  template <class Msg, class Payload>
  static Element<Msg> make(Arena& arena, Payload payload) {
    using E = Element<Msg>;
    if constexpr (std::is_same_v<Payload, ColumnPayload> || std::is_same_v<Payload, RowPayload> ||
                  std::is_same_v<Payload, WrapPayload> || std::is_same_v<Payload, StackPayload>) {
      return E(arena, std::move(payload), std::in_place_index<E::kChildren>, arena);
    } else {
      return E(arena, std::move(payload), std::in_place_index<E::kNone>);
    }
  }
  template <class Msg, class Payload>
  static Element<Msg> with_message(Arena& arena, Payload payload, Msg message) {
    using E = Element<Msg>;
    return E(arena, std::move(payload), std::in_place_index<E::kMessage>, std::move(message));
  }
  template <class Msg>
  static Element<Msg> with_change(Arena& arena, TextInputPayload payload, ChangeFn<Msg> change) {
    using E = Element<Msg>;
    return E(arena, std::move(payload), std::in_place_index<E::kChange>, std::move(change));
  }
  template <class Msg>
  static Element<Msg> with_child(Arena& arena, Element<Msg> child) {
    using E = Element<Msg>;
    return E(arena, ScrollPayload{}, std::in_place_index<E::kScrollChild>, std::make_unique<E>(std::move(child)));
  }
};
}  // namespace detail

// ---- constructors ------------------------------------------------------------------------------
// Msg is always named explicitly (column<Action>(arena)), except for scroll, which takes it from
// its child; a message argument converts to Msg.

template <class Msg>
Element<Msg> column(Arena& arena) {
  return detail::ElementAccess::make<Msg>(arena, ColumnPayload{});
}
template <class Msg>
Element<Msg> row(Arena& arena) {
  return detail::ElementAccess::make<Msg>(arena, RowPayload{});
}
template <class Msg>
Element<Msg> wrap(Arena& arena) {
  return detail::ElementAccess::make<Msg>(arena, WrapPayload{});
}
template <class Msg>
Element<Msg> stack(Arena& arena) {
  return detail::ElementAccess::make<Msg>(arena, StackPayload{});
}
template <class Msg>
Element<Msg> text(Arena& arena, std::string_view t) {
  return detail::ElementAccess::make<Msg>(arena, line_text(arena, t));
}
template <class Msg>
Element<Msg> text_wrapped(Arena& arena, std::string_view t) {
  return detail::ElementAccess::make<Msg>(arena, wrapped_text(arena, t));
}
template <class Msg>
Element<Msg> rich_text(Arena& arena, std::span<const TextSpan> spans) {
  return detail::ElementAccess::make<Msg>(arena, RichTextPayload{copy_spans(arena, spans)});
}
template <class Msg>
Element<Msg> rich_text(Arena& arena, std::initializer_list<TextSpan> spans) {
  return rich_text<Msg>(arena, std::span<const TextSpan>(spans.begin(), spans.size()));
}
template <class Msg>
Element<Msg> button(Arena& arena, std::string_view label, std::type_identity_t<Msg> message) {
  return detail::ElementAccess::with_message<Msg>(arena, ButtonPayload{arena.copy_text(label)}, std::move(message));
}
template <class Msg>
Element<Msg> toggle(Arena& arena, std::string_view label, bool on, std::type_identity_t<Msg> message) {
  return detail::ElementAccess::with_message<Msg>(arena, TogglePayload{arena.copy_text(label), on}, std::move(message));
}
template <class Msg, class F>
  requires SharedFnSource<F, Msg(std::string)>
Element<Msg> text_input(Arena& arena, std::string_view value, F&& on_change) {
  TextInputPayload p;
  p.value = arena.copy_text(value);
  return detail::ElementAccess::with_change<Msg>(arena, std::move(p),
                                                 share_fn<Msg(std::string)>(std::forward<F>(on_change)));
}
// text_input with the application's own body of the value (edit/shared_text.h): shared, not
// copied into each frame, whatever its length.
template <class Msg, class F>
  requires SharedFnSource<F, Msg(std::string)>
Element<Msg> text_input(Arena& arena, const edit::SharedText& value, F&& on_change) {
  TextInputPayload p;
  p.value = value.view();
  p.shared = value;
  return detail::ElementAccess::with_change<Msg>(arena, std::move(p),
                                                 share_fn<Msg(std::string)>(std::forward<F>(on_change)));
}
template <class Msg>
Element<Msg> scroll(Arena& arena, Element<Msg> child) {
  return detail::ElementAccess::with_child<Msg>(arena, std::move(child));
}
template <class Msg>
Element<Msg> spacer(Arena& arena) {
  return detail::ElementAccess::make<Msg>(arena, SpacerPayload{});
}
template <class Msg, class F>
  requires SharedFnSource<F, void(gfx::Scene&, float, float, float)>
Element<Msg> canvas(Arena& arena, F&& paint) {
  return detail::ElementAccess::make<Msg>(
      arena, CanvasPayload{share_fn<void(gfx::Scene&, float, float, float)>(std::forward<F>(paint)), false});
}
template <class Msg>
Element<Msg> image(Arena& arena, gfx::Bitmap bitmap) {
  return detail::ElementAccess::make<Msg>(arena, ImagePayload{std::move(bitmap)});
}
template <class Msg>
Element<Msg> icon(Arena& arena, std::string_view svg_path_data, float stroke_width) {
  return detail::ElementAccess::make<Msg>(arena, IconPayload{icon_path(svg_path_data), stroke_width})
      .width(SizeSpec::fixed(4))
      .height(SizeSpec::fixed(2));
}

}  // namespace ui::element

#include "ui/element/map.h"
