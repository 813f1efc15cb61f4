// Hit records: which elements get one, what a record keeps of an enabled and of a disabled
// element, who enters the focus order, and the layer numbering of stacks over a whole frame.

#include "ui/runtime/hit_record.h"
#include "ui/runtime/lower/hit_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui::runtime {
namespace {

using namespace ui::element;
using gfx::window::NamedKey;

// Owns a text, so a record that shared instead of cloning would show.
struct Msg {
  std::string text;
  // Equality is by text alone, so the checks can compare a message kept in a record with a freshly
  // built one.
  friend bool operator==(const Msg&, const Msg&) = default;
};
using E = Element<Msg>;
using Record = HitRecord<Msg>;

// Arg appears only as the parameter of the returned lambda, so it can't be deduced and callers
// must name it: yields<PointerEvent>("pointer") gives a callback that ignores its event and
// answers Msg{"pointer"}.
template <class Arg>
auto yields(std::string text) {
  // The text is captured by value because the callback outlives this call; it is kept in an
  // element and later in a record.
  return [text](Arg) -> std::optional<Msg> { return Msg{text}; };
}

// GoogleTest builds a new fixture for each test, so every test starts with empty lists and unused
// layer numbering. The arena is declared first and therefore destroyed last, after the records.
struct Fixture : ::testing::Test {
  Arena arena;
  // Records append in push order, and some tests index into this list, so the order of pushes
  // matters there.
  std::vector<Record> records;
  std::vector<FocusEntry> focus;
  // Numbering state handed to each push: a record and its focus entry take the layer that is
  // current at that moment. Tests set it by hand or let stacks move it.
  lower::Layers layers;

  // Bundles the two lists so that a push through the result lands in this fixture's vectors.
  lower::HitLists<Msg> lists() { return {records, focus}; }
  // Pushes one element directly, with the kind given by the caller rather than worked out by
  // hit_kind_for. The default rectangle has four different numbers, so swapped fields would show.
  const Record& push(const E& e, ElementId id, HitKind kind, gfx::Rect r = {1, 2, 3, 4},
                     std::optional<lower::TextScroll> note = std::nullopt) {
    // The rectangle's own width and height double as the extents here; a test that needs content
    // larger than its rectangle has to call push_hit_record itself.
    lower::push_hit_record(lists(), layers, e, id, r, kind, r.w, r.h, note);
    // The reference points into a growing vector, so it holds only until the next push. Read it
    // before pushing again, or copy the record.
    return records.back();
  }
  // Every handler slot filled.
  E loaded(E e) {
    // Each builder call consumes the element and passes it on. Each message has its own text, so a
    // value that ends up in the wrong member is caught; "slot press" in particular must stay
    // distinguishable from a button's own message.
    return std::move(e)
        .drag_payload(77)
        .bind_char(U'k', Msg{"bound"})
        .on_press(Msg{"slot press"})
        .on_secondary_click_message(Msg{"menu"})
        .on_focus_gained(Msg{"gained"})
        .on_focus_lost(Msg{"lost"})
        .on_dismiss(Msg{"dismiss"})
        .on_key(yields<const gfx::window::InputEvent&>("key"))
        .on_file_drop(yields<std::string_view>("drop"))
        .on_secondary_click([](float, float) -> std::optional<Msg> { return Msg{"secondary"}; })
        .on_pointer(yields<PointerEvent>("pointer"))
        .on_drop_target([](std::uint64_t, DragPhase) -> std::optional<Msg> { return Msg{"target"}; })
        .on_wheel(yields<WheelEvent>("wheel"))
        .on_scroll(yields<ScrollMetrics>("scroll"))
        .escape_blurs()
        .cursor(gfx::window::CursorKind::Text);
  }
};
using HitRecords = Fixture;

// Asks hit_kind_for about the element alone, without pushing anything. For rows, columns and wraps
// the answer depends on which handlers are set, while the leaf widgets here get a kind without any
// handler.
TEST_F(HitRecords, WhichElementsGetARecordAndOfWhatKind) {
  auto change = [](std::string s) { return Msg{s}; };
  struct Case {
    const char* name;
    // A factory rather than a finished element: elements are move-built, and each is made from the
    // test's arena only when its case runs.
    std::function<E(Arena&)> make;
    // No value means the element gets no record at all, which differs from a record of kind Plain.
    std::optional<HitKind> kind;
  } cases[] = {
      {"bare column", [](Arena& a) { return column<Msg>(a); }, std::nullopt},
      {"focusable row", [](Arena& a) { return row<Msg>(a).focusable(); }, HitKind::Plain},
      {"wrap with a binding", [](Arena& a) { return wrap<Msg>(a).bind_char(U'x', Msg{}); }, HitKind::Plain},
      {"column with a press", [](Arena& a) { return column<Msg>(a).on_press(Msg{}); }, HitKind::Plain},
      {"column with a dismiss", [](Arena& a) { return column<Msg>(a).on_dismiss(Msg{}); }, HitKind::Plain},
      {"column with a payload", [](Arena& a) { return column<Msg>(a).drag_payload(1); }, HitKind::Plain},
      {"row with a pointer callback", [](Arena& a) { return row<Msg>(a).on_pointer(yields<PointerEvent>("")); },
       HitKind::Plain},
      {"row with a drop target",
       [](Arena& a) {
         // The callback returns an empty optional, and that doesn't matter: its presence decides,
         // and it is never called here.
         return row<Msg>(a).on_drop_target([](std::uint64_t, DragPhase) -> std::optional<Msg> { return {}; });
       },
       HitKind::Plain},
      {"row with a wheel callback", [](Arena& a) { return row<Msg>(a).on_wheel(yields<WheelEvent>("")); },
       HitKind::Plain},
      {"row with only a key callback",
       [](Arena& a) { return row<Msg>(a).on_key(yields<const gfx::window::InputEvent&>("")); }, std::nullopt},
      {"row with the rest",
       [](Arena& a) {
         // All of these are set on one row and the answer is still no record, so a single case
         // shows that none of them is enough by itself. Giving one of them a record of its own
         // would make this case fail.
         return row<Msg>(a)
             .on_file_drop(yields<std::string_view>(""))
             .on_secondary_click([](float, float) -> std::optional<Msg> { return {}; })
             .on_scroll(yields<ScrollMetrics>(""))
             .on_secondary_click_message(Msg{})
             .on_focus_gained(Msg{})
             .on_focus_lost(Msg{})
             .focus_token(1)
             .autofocus()
             .escape_blurs()
             .cursor(gfx::window::CursorKind::Pointer);
       },
       std::nullopt},
      {"focusable stack", [](Arena& a) { return stack<Msg>(a).focusable().on_press(Msg{}); }, std::nullopt},
      {"text", [](Arena& a) { return text<Msg>(a, "t"); }, HitKind::TextBlock},
      {"rich text", [](Arena& a) { return rich_text<Msg>(a, {TextSpan{"r"}}); }, HitKind::TextBlock},
      {"button", [](Arena& a) { return button<Msg>(a, "b", Msg{}); }, HitKind::Button},
      {"toggle", [](Arena& a) { return toggle<Msg>(a, "t", true, Msg{}); }, HitKind::Toggle},
      {"text input", [&](Arena& a) { return text_input<Msg>(a, "v", change); }, HitKind::TextInput},
      {"scroll", [](Arena& a) { return scroll(a, column<Msg>(a)); }, HitKind::Scroll},
      {"spacer", [](Arena& a) { return spacer<Msg>(a); }, HitKind::Plain},
      {"canvas", [](Arena& a) { return canvas<Msg>(a, [](gfx::Scene&, float, float, float) {}); }, HitKind::Canvas},
      {"image", [](Arena& a) { return image<Msg>(a, *gfx::Bitmap::from_rgba(1, 1, gfx::bitmap::Bytes(4, 255))); },
       HitKind::Plain},
      {"icon", [](Arena& a) { return icon<Msg>(a, "M0 0L1 1", 1); }, HitKind::Plain},
  };
  // The case name is printed on failure, since all cases share the same check.
  for (const Case& c : cases) {
    E e = c.make(arena);
    EXPECT_EQ(hit_kind_for(e), c.kind) << c.name;
  }
}

// The element has both its own press message and a filled handler slot, so the test shows which
// one wins as well as what is carried over.
TEST_F(HitRecords, AnEnabledButtonKeepsEverythingAndPressesItsOwnMessage) {
  E b = loaded(button<Msg>(arena, "go", Msg{"own"})).font(3);
  // The id 42 and the default rectangle come back unchanged below, and the untouched layer 0
  // becomes the second half of the focus entry.
  const Record& r = push(b, 42, HitKind::Button);
  EXPECT_EQ(r.press, Msg{"own"}) << "a button's own message, not the handler slot";
  EXPECT_EQ(r.drag_payload, 77u);
  // An assertion that stops the test, because the next line reads element 0 and would run past an
  // empty list.
  ASSERT_EQ(r.key_bindings().size(), 1u);
  EXPECT_EQ(r.key_bindings()[0].second, Msg{"bound"});
  EXPECT_EQ(r.secondary_click(), Msg{"menu"});
  EXPECT_EQ(r.focus_gained(), Msg{"gained"});
  EXPECT_EQ(r.focus_lost(), Msg{"lost"});
  EXPECT_EQ(r.dismiss(), Msg{"dismiss"});
  // The callbacks have different function types, so their addresses are turned into plain pointers
  // to let one loop check them all for null.
  for (const void* fn : {static_cast<const void*>(r.on_secondary_click().get()), static_cast<const void*>(r.on_key().get()),
                         static_cast<const void*>(r.on_file_drop().get()), static_cast<const void*>(r.on_pointer().get()),
                         static_cast<const void*>(r.on_drop_target().get()), static_cast<const void*>(r.on_wheel().get()),
                         static_cast<const void*>(r.on_scroll().get())}) {
    EXPECT_NE(fn, nullptr);
  }
  EXPECT_EQ(r.on_pointer(), b.handlers->on_pointer) << "callbacks are shared, not copied";
  // The two owners are the element's handlers and the record. The accessor must hand out a
  // reference for this to hold, as a returned copy would count as a third.
  EXPECT_EQ(r.on_pointer().use_count(), 2);
  EXPECT_TRUE(r.escape_blurs);
  // The record stores the cursor as a single byte, hence the cast before comparing.
  EXPECT_EQ(r.cursor, static_cast<std::uint8_t>(gfx::window::CursorKind::Text));
  EXPECT_EQ(r.id, 42u);
  EXPECT_EQ(r.rect, (gfx::Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.font, 3);
  EXPECT_EQ(r.kind, HitKind::Button);
  EXPECT_TRUE(r.in_focus_order);
  // An entry pairs the element's id with the layer it was pushed on, here 42 on layer 0.
  EXPECT_EQ(focus, (std::vector<FocusEntry>{{42, 0}}));
  // The label "go" is not kept: text() is for the value of a text input.
  EXPECT_TRUE(r.text().empty());

  // Clones: changing the element's messages afterwards leaves the record alone.
  b.handlers->key_bindings[0].second.text = "changed";
  // This writes to the element's message in place; the record is read again through
  // records.back(), which is still the same record because nothing was pushed in between.
  b.handlers->dismiss->text = "changed";
  EXPECT_EQ(records.back().key_bindings()[0].second, Msg{"bound"});
  EXPECT_EQ(records.back().dismiss(), Msg{"dismiss"});
}

// The same fully loaded button as above, so whatever is absent here is absent because of
// disabled() and not because it was never set.
TEST_F(HitRecords, ADisabledButtonKeepsItsPlaceButTakesNoInputThatActs) {
  E b = loaded(button<Msg>(arena, "go", Msg{"own"})).disabled();
  const Record& r = push(b, 42, HitKind::Button);
  EXPECT_EQ(r.id, 42u);
  EXPECT_EQ(r.rect, (gfx::Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.kind, HitKind::Button);
  // Both the button's own message and the handler slot were set, and neither may show up as the
  // press.
  EXPECT_FALSE(r.press);
  EXPECT_FALSE(r.drag_payload);
  EXPECT_TRUE(r.key_bindings().empty());
  EXPECT_FALSE(r.secondary_click());
  EXPECT_EQ(r.on_secondary_click(), nullptr);
  EXPECT_EQ(r.on_key(), nullptr);
  EXPECT_EQ(r.on_file_drop(), nullptr);
  EXPECT_EQ(r.on_drop_target(), nullptr);
  // What stays: pointer, wheel and scroll callbacks, focus and dismiss messages, cursor, Escape.
  EXPECT_NE(r.on_pointer(), nullptr);
  EXPECT_NE(r.on_wheel(), nullptr);
  EXPECT_NE(r.on_scroll(), nullptr);
  EXPECT_EQ(r.focus_gained(), Msg{"gained"});
  EXPECT_EQ(r.focus_lost(), Msg{"lost"});
  EXPECT_EQ(r.dismiss(), Msg{"dismiss"});
  EXPECT_TRUE(r.escape_blurs);
  EXPECT_EQ(r.cursor, static_cast<std::uint8_t>(gfx::window::CursorKind::Text));
  // The flag and the list must agree: a record outside the focus order adds no entry.
  EXPECT_FALSE(r.in_focus_order);
  EXPECT_TRUE(focus.empty());
}

TEST_F(HitRecords, PlainElementsPressTheirHandlerSlotAndWithoutRecordNothing) {
  // The press is read within the same statement, before another push can move the records.
  EXPECT_EQ(push(column<Msg>(arena).on_press(Msg{"slot"}), 1, HitKind::Plain).press, Msg{"slot"});
  // The spacer is a temporary that is gone after this line, so the reads below rely only on what
  // the record itself holds.
  const Record& bare = push(spacer<Msg>(arena), 2, HitKind::Plain);
  EXPECT_FALSE(bare.press);
  EXPECT_EQ(bare.cursor, kNoCursor);
  EXPECT_FALSE(bare.escape_blurs);
  EXPECT_EQ(bare.font, 0);
  // A toggle behaves like a button: its own "flip" beats the "slot" message from on_press.
  EXPECT_EQ(push(toggle<Msg>(arena, "t", false, Msg{"flip"}).on_press(Msg{"slot"}), 3, HitKind::Toggle).press,
            Msg{"flip"});
}

// Buttons, toggles and text inputs enter without being asked, other elements only if they are
// focusable and of kind Plain. Being pressable is not enough, focusable() has no effect on a
// scroll, canvas or text, and disabled keeps an element out in each case tried.
TEST_F(HitRecords, WhoEntersTheFocusOrder) {
  auto change = [](std::string s) { return Msg{s}; };
  struct Case {
    const char* name;
    std::function<E(Arena&)> make;
    HitKind kind;
    bool enters;
  } cases[] = {
      {"button", [](Arena& a) { return button<Msg>(a, "b", Msg{}); }, HitKind::Button, true},
      {"toggle", [](Arena& a) { return toggle<Msg>(a, "t", false, Msg{}); }, HitKind::Toggle, true},
      {"text input", [&](Arena& a) { return text_input<Msg>(a, "", change); }, HitKind::TextInput, true},
      {"disabled text input", [&](Arena& a) { return text_input<Msg>(a, "", change).disabled(); }, HitKind::TextInput,
       false},
      {"focusable row", [](Arena& a) { return row<Msg>(a).focusable(); }, HitKind::Plain, true},
      {"disabled focusable row", [](Arena& a) { return row<Msg>(a).focusable().disabled(); }, HitKind::Plain, false},
      {"pressable row", [](Arena& a) { return row<Msg>(a).on_press(Msg{}); }, HitKind::Plain, false},
      {"focusable scroll", [](Arena& a) { return scroll(a, column<Msg>(a)).focusable(); }, HitKind::Scroll, false},
      {"focusable canvas",
       [](Arena& a) { return canvas<Msg>(a, [](gfx::Scene&, float, float, float) {}).focusable(); },
       HitKind::Canvas, false},
      {"focusable text", [](Arena& a) { return text<Msg>(a, "t").focusable(); }, HitKind::TextBlock, false},
  };
  for (const Case& c : cases) {
    // Both lists are emptied so that the focus list can be compared as a whole for each case.
    records.clear();
    focus.clear();
    // A layer other than the default 0 proves that the focus entry takes the current layer: an
    // entering element must give {9, 5}.
    layers.layer = 5;
    const Record& r = push(c.make(arena), 9, c.kind);
    EXPECT_EQ(r.in_focus_order, c.enters) << c.name;
    const std::vector<FocusEntry> expected = c.enters ? std::vector<FocusEntry>{{9, 5}} : std::vector<FocusEntry>{};
    EXPECT_EQ(focus, expected) << c.name;
  }
}

TEST_F(HitRecords, ATextInputCarriesItsRealValueTheMaskFlagAndItsScroll) {
  auto change = [](std::string s) { return Msg{"changed to " + s}; };
  E pw = text_input<Msg>(arena, "hunter2", change).mask(U'•').multi_line().enter_submits();
  // The note's two numbers differ so that they can't be swapped unnoticed: 3 is the column, 7 the
  // line.
  const Record& r = push(pw, 5, HitKind::TextInput, {0, 0, 10, 1}, lower::TextScroll{3, 7});
  EXPECT_EQ(r.text(), "hunter2") << "the value, not its mask";
  EXPECT_TRUE(r.masked);
  EXPECT_TRUE(r.multi_line);
  EXPECT_TRUE(r.enter_submits);
  EXPECT_EQ(r.scroll_column, 3u);
  EXPECT_EQ(r.scroll_line, 7u);
  // Must stop the test on null, because the next line calls through the pointer.
  ASSERT_NE(r.on_change(), nullptr);
  EXPECT_EQ((*r.on_change())("abc"), Msg{"changed to abc"});

  // From here on the earlier reference r may dangle, so it is not read again.
  const Record& plain = push(text_input<Msg>(arena, "x", change), 6, HitKind::TextInput);
  EXPECT_FALSE(plain.masked);
  EXPECT_EQ(plain.scroll_column, 0u) << "no note: (0, 0)";
  // A disabled input loses its change callback, so nothing can edit it through the record.
  EXPECT_EQ(push(text_input<Msg>(arena, "x", change).disabled(), 7, HitKind::TextInput).on_change(), nullptr);
  // Flags of other kinds never leak into a record.
  const Record& t = push(text<Msg>(arena, "words"), 8, HitKind::TextBlock, {0, 0, 5, 1}, lower::TextScroll{4, 4});
  EXPECT_TRUE(t.text().empty());
  // A scroll note was passed for this text block too, yet it is ignored because only text inputs
  // take it.
  EXPECT_EQ(t.scroll_column, 0u);
  EXPECT_FALSE(t.masked);
}

// Most of a frame's records (text, plain elements, buttons) carry none of the rarely present
// members; they must hold no block, or copying them out of the lowering memo costs an
// allocation's worth each. Each member alone makes one, and the reader finds it there.
TEST_F(HitRecords, OnlyElementsWithARarelyPresentMemberGetTheSharedBlock) {
  // Returns the typed string as a message; the text input cases capture this lambda by reference,
  // which is fine as they run within this test.
  auto change = [](std::string s) { return Msg{s}; };
  struct Case {
    const char* name;
    std::function<E(Arena&)> make;
    HitKind kind;
    // Given a record that has a block, tells whether the expected member can be read through its
    // accessor.
    std::function<bool(const Record&)> sees;  // null: the record holds no block
  } cases[] = {
      {"text", [](Arena& a) { return text<Msg>(a, "t"); }, HitKind::TextBlock, nullptr},
      {"button", [](Arena& a) { return button<Msg>(a, "b", Msg{"go"}); }, HitKind::Button, nullptr},
      {"pressable, focusable, draggable column",
       [](Arena& a) { return column<Msg>(a).on_press(Msg{}).focusable().drag_payload(3).escape_blurs(); },
       HitKind::Plain, nullptr},
      {"disabled button with only what a disabled element drops",
       [](Arena& a) {
         // Each of these would create a block on an enabled element, but a disabled one drops them
         // all, so no empty block may be left behind.
         return button<Msg>(a, "b", Msg{})
             .bind_char(U'k', Msg{})
             .on_secondary_click_message(Msg{})
             .on_key(yields<const gfx::window::InputEvent&>(""))
             .on_file_drop(yields<std::string_view>(""))
             .disabled();
       },
       HitKind::Button, nullptr},
      {"text input with an empty value, disabled",
       [&](Arena& a) { return text_input<Msg>(a, "", change).disabled(); }, HitKind::TextInput, nullptr},
      {"binding", [](Arena& a) { return row<Msg>(a).bind_char(U'x', Msg{"b"}); }, HitKind::Plain,
       [](const Record& r) { return r.key_bindings().size() == 1; }},
      {"text", [&](Arena& a) { return text_input<Msg>(a, "v", change).disabled(); }, HitKind::TextInput,
       [](const Record& r) { return r.text() == "v"; }},
      {"change callback", [&](Arena& a) { return text_input<Msg>(a, "", change); }, HitKind::TextInput,
       [](const Record& r) { return r.on_change() != nullptr && r.text().empty(); }},
      {"secondary click message", [](Arena& a) { return row<Msg>(a).on_secondary_click_message(Msg{"m"}); },
       HitKind::Plain, [](const Record& r) { return r.secondary_click() == Msg{"m"}; }},
      {"focus gained", [](Arena& a) { return row<Msg>(a).on_focus_gained(Msg{"g"}); }, HitKind::Plain,
       [](const Record& r) { return r.focus_gained() == Msg{"g"}; }},
      {"focus lost", [](Arena& a) { return row<Msg>(a).on_focus_lost(Msg{"l"}); }, HitKind::Plain,
       [](const Record& r) { return r.focus_lost() == Msg{"l"}; }},
      {"dismiss, disabled", [](Arena& a) { return row<Msg>(a).on_dismiss(Msg{"d"}).disabled(); }, HitKind::Plain,
       [](const Record& r) { return r.dismiss() == Msg{"d"}; }},
      {"secondary click callback",
       [](Arena& a) { return row<Msg>(a).on_secondary_click([](float, float) -> std::optional<Msg> { return {}; }); },
       HitKind::Plain, [](const Record& r) { return r.on_secondary_click() != nullptr; }},
      {"key callback", [](Arena& a) { return row<Msg>(a).on_key(yields<const gfx::window::InputEvent&>("")); },
       HitKind::Plain, [](const Record& r) { return r.on_key() != nullptr; }},
      {"file drop", [](Arena& a) { return row<Msg>(a).on_file_drop(yields<std::string_view>("")); }, HitKind::Plain,
       [](const Record& r) { return r.on_file_drop() != nullptr; }},
      {"pointer, disabled", [](Arena& a) { return row<Msg>(a).on_pointer(yields<PointerEvent>("")).disabled(); },
       HitKind::Plain, [](const Record& r) { return r.on_pointer() != nullptr; }},
      {"drop target",
       [](Arena& a) {
         return row<Msg>(a).on_drop_target([](std::uint64_t, DragPhase) -> std::optional<Msg> { return {}; });
       },
       HitKind::Plain, [](const Record& r) { return r.on_drop_target() != nullptr; }},
      {"wheel", [](Arena& a) { return row<Msg>(a).on_wheel(yields<WheelEvent>("")); }, HitKind::Plain,
       [](const Record& r) { return r.on_wheel() != nullptr; }},
      {"scroll callback", [](Arena& a) { return scroll(a, column<Msg>(a)).on_scroll(yields<ScrollMetrics>("")); },
       HitKind::Scroll, [](const Record& r) { return r.on_scroll() != nullptr; }},
  };
  for (const Case& c : cases) {
    // The lists are not cleared between cases, so a record's index equals its row in the table;
    // the checks after the loop depend on this.
    const Record& r = push(c.make(arena), 1, c.kind);
    // A std::function built from nullptr is empty and tests false, which selects the cases without
    // a block.
    if (!c.sees) {
      EXPECT_EQ(r.extras, nullptr) << c.name;
      // An absent block reads as absent members.
      EXPECT_TRUE(r.key_bindings().empty() && r.text().empty()) << c.name;
      // With no block to read from, the accessors must still answer, giving empty values rather
      // than following a null pointer.
      EXPECT_FALSE(r.secondary_click() || r.focus_gained() || r.focus_lost() || r.dismiss()) << c.name;
      EXPECT_FALSE(r.on_secondary_click() || r.on_change() || r.on_key() || r.on_file_drop() || r.on_pointer() ||
                   r.on_drop_target() || r.on_wheel() || r.on_scroll())
          << c.name;
    } else {
      EXPECT_NE(r.extras, nullptr) << c.name;
      EXPECT_TRUE(c.sees(r)) << c.name;
    }
  }
  // Indices 1 and 2 are the "button" and the draggable column rows of the table, so inserting a
  // case before them would shift these two checks.
  EXPECT_EQ(records[1].press, Msg{"go"}) << "the press stays in the record";
  EXPECT_EQ(records[2].drag_payload, 3u);
}

TEST_F(HitRecords, CopiesShareTheBlockAndAChangeThroughOneReachesOnlyIt) {
  // Taken by value, not by reference, since a later push in this test may move the records.
  const Record original = push(loaded(button<Msg>(arena, "go", Msg{"own"})), 1, HitKind::Button);
  Record copy = original;
  EXPECT_EQ(copy.extras, original.extras) << "one block for both, not a copy";
  // own_extras() gives this record a block of its own before it is written to. The second call
  // must reach that same block, because both changes are visible below.
  copy.own_extras().key_bindings.clear();
  copy.own_extras().dismiss = Msg{"other"};
  EXPECT_TRUE(copy.key_bindings().empty());
  EXPECT_EQ(copy.dismiss(), Msg{"other"});
  ASSERT_EQ(original.key_bindings().size(), 1u);
  EXPECT_EQ(original.key_bindings()[0].second, Msg{"bound"});
  EXPECT_EQ(original.dismiss(), Msg{"dismiss"});
  // Separating the blocks copies the messages but only the pointers to the callbacks, so both
  // records still refer to the same pointer callback.
  EXPECT_EQ(copy.on_pointer(), original.on_pointer()) << "the callbacks stay shared";

  Record bare = push(text<Msg>(arena, "t"), 2, HitKind::TextBlock);
  // This record has no block to separate from, so own_extras() has to create one first.
  bare.own_extras().text = "written";
  EXPECT_EQ(bare.text(), "written");
  EXPECT_EQ(records.back().extras, nullptr) << "the pushed record is untouched";
}

TEST_F(HitRecords, ScrollRecordsCarryBarsHiddenAndTheVisiblePartOfTheirRectangle) {
  E s = scroll(arena, column<Msg>(arena)).bars_hidden();
  // Called directly because the extents differ from the rectangle: a height of -3 is clamped to 0,
  // as for a scroll clipped away entirely, while the content height of 40 is kept as given.
  lower::push_hit_record(lists(), layers, s, 1, gfx::Rect{0, 5, 10, -3}, HitKind::Scroll, 10, 40);
  EXPECT_TRUE(records.back().bars_hidden);
  EXPECT_EQ(records.back().rect, (gfx::Rect{0, 5, 10, 0})) << "never negative";
  EXPECT_EQ(records.back().extent_h, 40);
}

TEST_F(HitRecords, AMappedWidgetsCallbacksKeepTheirMapperAliveInTheRecord) {
  // The widget has its own message type, so each of its messages must pass through the mapper
  // before it fits a Msg record.
  struct Widget {
    int n;
  };
  auto widget = button<Widget>(arena, "w", Widget{1}).on_pointer([](PointerEvent p) -> std::optional<Widget> {
    return Widget{static_cast<int>(p.x)};
  });
  {
    // The mapper turns Widget{1} into "mapped 1". The mapped element lives only in this block,
    // which leaves the record as the remaining holder of the callback.
    E mapped = std::move(widget).map([](Widget w) { return Msg{"mapped " + std::to_string(w.n)}; });
    push(mapped, 3, HitKind::Button);
  }  // the tree is gone; the record still holds the wrapped callback and its mapper
  EXPECT_EQ(records.back().press, Msg{"mapped 1"});
  // Runs the whole chain after the tree is gone: x of 4 becomes Widget{4}, which the mapper turns
  // into "mapped 4".
  EXPECT_EQ((*records.back().on_pointer())(PointerEvent{4, 0, PointerPhase::Press}), Msg{"mapped 4"});
}

// A minimal paint walk: records in paint order, stacks layering their children as lowering does.
void walk(const E& e, lower::Layers& layers, std::vector<Record>& records, std::vector<FocusEntry>& focus) {
  // An element is recorded before its children, so parents come first in the list, in paint order.
  // Elements without a kind are skipped, but their children are still visited.
  if (std::optional<HitKind> kind = hit_kind_for(e)) {
    // Elements without an id are recorded as 0. The rectangle and extents are left empty, since
    // only ids, layers, flags and focus matter to the tests using this walk.
    lower::push_hit_record(lower::HitLists<Msg>{records, focus}, layers, e, e.node().id.value_or(0), gfx::Rect{}, *kind, 0, 0);
  }
  if (e.tag() == KindTag::Stack) {
    // Lives for the whole loop over the children; once it goes out of scope, the layer and the
    // exempt flag from before the stack are in force again.
    lower::StackLayers stack(layers);
    for (std::size_t i = 0; i < e.child_list().size(); ++i) {
      // Must come before the child is walked, because records read the layer state when they are
      // pushed. This is the one place where the walk reads layer_exempt, so the flag counts only
      // on a stack's direct children.
      stack.child(i, e.child_list()[i].style->layer_exempt);
      walk(e.child_list()[i], layers, records, focus);
    }
  } else if (e.is_container()) {
    for (const E& c : e.child_list()) walk(c, layers, records, focus);
  } else if (const E* c = e.scroll_child()) {
    // A scroll holds a single child outside the child list; it is walked on the same layer as the
    // scroll.
    walk(*c, layers, records, focus);
  }
}

TEST_F(HitRecords, StackChildrenOpenLayersNumberedInPaintOrderAcrossTheFrame) {
  // A spacer gets a record without any handler, so each named leaf shows up exactly once in the
  // result.
  auto leaf = [&](const char* name) { return spacer<Msg>(arena).id(name); };
  E tree = column<Msg>(arena)
               .child(leaf("root"))
               .child(stack<Msg>(arena)
                          .child(leaf("a"))
                          .child(leaf("b"))
                          .child(stack<Msg>(arena).child(leaf("c")).child(leaf("d"))))
               .child(leaf("after first stack"))
               .child(stack<Msg>(arena).child(leaf("e")).child(leaf("f")).child(leaf("g")));
  walk(tree, layers, records, focus);
  // Pairs of id and layer, so one comparison covers both the paint order and the numbering.
  std::vector<std::pair<ElementId, std::int32_t>> got;
  for (const Record& r : records) got.emplace_back(r.id, r.layer);
  auto id = [](const char* n) { return element_id(n); };
  // A stack's first child stays on the layer the stack is on, and each later child takes the next
  // number. So a keeps 0, b opens 1, and the inner stack, as third child, opens 2, which c keeps
  // while d opens 3. The second stack starts from 0 again for e, but f and g go on with 4 and 5,
  // so no number is used twice in a frame.
  EXPECT_EQ(got, (std::vector<std::pair<ElementId, std::int32_t>>{{id("root"), 0},
                                                                  {id("a"), 0},
                                                                  {id("b"), 1},
                                                                  {id("c"), 2},
                                                                  {id("d"), 3},
                                                                  {id("after first stack"), 0},
                                                                  {id("e"), 0},
                                                                  {id("f"), 4},
                                                                  {id("g"), 5}}));
  EXPECT_EQ(layers.layer, 0) << "restored after each stack";
  EXPECT_EQ(layers.counter, 5) << "the counter is not";
}

TEST_F(HitRecords, AnExemptStackChildExemptsItsWholeSubtreeElsewhereTheFlagDoesNothing) {
  E tree = stack<Msg>(arena)
               .child(column<Msg>(arena)
                          .layer_exempt()
                          .id("base")
                          .on_press(Msg{})
                          .child(button<Msg>(arena, "inner", Msg{}).id("inner")))
               .child(column<Msg>(arena)
                          .id("scrim")
                          .on_dismiss(Msg{})
                          .child(button<Msg>(arena, "deep", Msg{}).layer_exempt().id("deep")));
  walk(tree, layers, records, focus);
  // Four records are expected because both columns have a handler that earns one; stopping here
  // protects the indexing below.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[0].layer_exempt) << "base";
  // The button has no flag of its own; it inherits the exemption because it is pushed while its
  // parent's is in force.
  EXPECT_TRUE(records[1].layer_exempt) << "inside base";
  EXPECT_FALSE(records[2].layer_exempt) << "scrim";
  EXPECT_FALSE(records[3].layer_exempt) << "the flag below a stack's direct child";
  // The scrim is the stack's second child and opens layer 1, which the button inside it shares.
  EXPECT_EQ(records[3].layer, 1);
  EXPECT_FALSE(layers.exempt);
  // Only the buttons enter, as neither column is focusable. Being exempt does not keep "inner"
  // out; it is listed on layer 0 as usual.
  EXPECT_EQ(focus, (std::vector<FocusEntry>{{element_id("inner"), 0}, {element_id("deep"), 1}}));
}

}  // namespace
}  // namespace ui::runtime
