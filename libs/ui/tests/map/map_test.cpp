// Message mapping: which messages the mapper sees and in what order, wrapped callbacks, the
// mapper's lifetime, and a mapper that throws halfway.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/element/element.h"

namespace ui::element {
namespace {

// A widget's message and the application's.
struct Widget {
  std::string name;
};
struct Action {
  std::string text;
  // Lets the expectations below compare whole messages. Widget has no such operator, which is why
  // the tests log source messages by name instead.
  friend bool operator==(const Action&, const Action&) = default;
};

// Counts the copies of itself alive, to see whether a mapper that captured one still exists.
struct Tracker {
  // Points at a counter in the test body, which must outlive each Tracker because the destructor
  // writes through it.
  int* alive;
  explicit Tracker(int* a) : alive(a) { ++*alive; }
  // Copies have to count themselves, or the destructor would take off more than was added.
  // Declaring this constructor also leaves the class without a move constructor, so moving a
  // lambda that captured a Tracker copies it and the count still balances.
  Tracker(const Tracker& o) : alive(o.alive) { ++*alive; }
  ~Tracker() { --*alive; }
};

// Each test gets a new fixture, so the log starts empty. Trees are locals of the test body and are
// gone before the arena member is destroyed.
struct Fixture : ::testing::Test {
  Arena arena;
  std::vector<std::string> seen;  // the source messages, in the order the mapper got them
  // The returned lambda holds a pointer to the fixture, not a copy of the log. Wrapped callbacks
  // may therefore still append to it long after map has returned, as long as the fixture is alive.
  auto recorder() {
    return [this](Widget w) {
      seen.push_back(w.name);
      return Action{"app:" + w.name};
    };
  }
};
using MessageMapping = Fixture;

// The order is fixed by the tree and not by the order of the builder calls. The column sets its
// dismiss message first, yet it comes out last: its children go before it, then its binding, then
// press, then dismiss. Inside the row, the toggle likewise precedes the row's own message.
TEST_F(MessageMapping, StoredMessagesConvertChildrenFirstThenBindingsThenSlotsInOrder) {
  auto tree = column<Widget>(arena)
                  .on_dismiss(Widget{"col.dismiss"})
                  .on_press(Widget{"col.press"})
                  .bind_char(U'x', Widget{"col.bind"})
                  .child(button<Widget>(arena, "b", Widget{"button"}).on_focus_lost(Widget{"button.lost"}))
                  .child(row<Widget>(arena)
                             .on_focus_gained(Widget{"row.gained"})
                             .child(toggle<Widget>(arena, "t", false, Widget{"toggle"})))
                  .child(text<Widget>(arena, "t")
                             .on_secondary_click_message(Widget{"text.menu"})
                             .bind_char(U'a', Widget{"text.bind a"})
                             .bind_char(U'a', Widget{"text.bind a again"})
                             .on_press(Widget{"text.press"}));
  Element<Action> mapped = std::move(tree).map(recorder());
  EXPECT_EQ(seen, (std::vector<std::string>{"button", "button.lost", "toggle", "row.gained", "text.bind a",
                                            "text.bind a again", "text.press", "text.menu", "col.bind", "col.press",
                                            "col.dismiss"}));

  const auto& kids = mapped.child_list();
  EXPECT_EQ(*kids[0].message(), Action{"app:button"});
  EXPECT_EQ(kids[0].handlers->focus_lost, Action{"app:button.lost"});
  EXPECT_EQ(*kids[1].child_list()[0].message(), Action{"app:toggle"});
  const auto& binds = kids[2].handlers->key_bindings;
  // Fatal on failure, since both bindings are indexed below.
  ASSERT_EQ(binds.size(), 2u) << "duplicates kept, in order: the first still wins";
  EXPECT_EQ(binds[0].second, Action{"app:text.bind a"});
  EXPECT_EQ(binds[1].second, Action{"app:text.bind a again"});
  EXPECT_EQ(binds[0].first, KeySpec::character(U'a'));
  EXPECT_FALSE(kids[2].handlers->focus_gained) << "an empty slot stays empty";
  EXPECT_EQ(mapped.handlers->press, Action{"app:col.press"});
}

// Covers three cases: a container and a text without handlers, and a spacer whose handlers carry a
// flag but no message.
TEST_F(MessageMapping, RecordsStayAbsentOrEmptyAsTheyWere) {
  auto tree = column<Widget>(arena).child(text<Widget>(arena, "no record")).child(spacer<Widget>(arena).autofocus());
  Element<Action> mapped = std::move(tree).map(recorder());
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(mapped.handlers);
  EXPECT_FALSE(mapped.child_list()[0].handlers) << "nothing allocated for an absent record";
  ASSERT_TRUE(mapped.child_list()[1].handlers) << "a record with no message slot still maps to a record";
  EXPECT_TRUE(mapped.child_list()[1].handlers->autofocus);
}

TEST_F(MessageMapping, EverythingButTheMessagesIsTheSame) {
  auto paint = [](gfx::Scene&, float, float, float) {};
  auto tree =
      column<Widget>(arena)
          .id("root")
          .memo_key(77)
          .padding({1, 2, 3, 4})
          .gap(2)
          .align(Align::Centre)
          .cross_align(CrossAlign::End)
          .width(SizeSpec::flex(1))
          .bg({0.1f, 0.2f, 0.3f, 1})
          .child(text<Widget>(arena, "label").bold())
          .child(rich_text<Widget>(arena, {TextSpan{.text = "run"}}))
          .child(canvas<Widget>(arena, paint).still())
          .child(icon<Widget>(arena, "M0 0L1 1", 1))
          .child(scroll(arena, column<Widget>(arena).id("inner").child(text<Widget>(arena, "deep"))).bars_hidden())
          .child(column<Widget>(arena))
          .drag_payload(5)
          .focus_token(6)
          .cursor(gfx::window::CursorKind::Text);
  // These three must be taken before map consumes the tree. They are compared afterwards with what
  // the mapped nodes hold.
  const std::string_view label = std::get<TextPayload>(tree.child_list()[0].node().kind).text;
  const auto path = std::get<IconPayload>(tree.child_list()[3].node().kind).path;
  const auto paint_fn = std::get<CanvasPayload>(tree.child_list()[2].node().kind).paint;

  Element<Action> m = std::move(tree).map(recorder());
  const Node& n = m.node();
  EXPECT_EQ(n.id, element_id("root"));
  EXPECT_EQ(n.memo_key, 77u);
  EXPECT_EQ(n.padding, (Padding{1, 2, 3, 4}));
  EXPECT_EQ(n.gap, 2);
  EXPECT_EQ(n.align, Align::Centre);
  EXPECT_EQ(n.cross_align, CrossAlign::End);
  EXPECT_EQ(n.width, SizeSpec::flex(1));
  EXPECT_EQ(n.style->bg, (gfx::Rgba{0.1f, 0.2f, 0.3f, 1}));
  // Compares addresses: the mapped node must refer to this very arena.
  EXPECT_EQ(&n.arena.get(), &arena);
  EXPECT_EQ(m.handlers->drag_payload, 5u);
  EXPECT_EQ(m.handlers->focus_token, 6u);
  EXPECT_EQ(m.handlers->cursor, 2);

  const auto& kids = m.child_list();
  ASSERT_EQ(kids.size(), 6u);
  // Compares the data pointers, because a comparison of the characters would also pass for a
  // copied text.
  EXPECT_EQ(std::get<TextPayload>(kids[0].node().kind).text.data(), label.data()) << "texts move, never copied";
  EXPECT_TRUE(kids[0].node().style->bold);
  EXPECT_EQ(std::get<RichTextPayload>(kids[1].node().kind).spans[0].text, "run");
  EXPECT_EQ(std::get<CanvasPayload>(kids[2].node().kind).paint, paint_fn) << "paint functions are shared";
  EXPECT_TRUE(std::get<CanvasPayload>(kids[2].node().kind).still);
  EXPECT_EQ(std::get<IconPayload>(kids[3].node().kind).path, path);
  // The test never sets a width on the icon. The fixed 4 is a node property like those set by
  // hand, and mapping must carry it over too.
  EXPECT_EQ(kids[3].node().width, SizeSpec::fixed(4));
  const Element<Action>* inner = kids[4].scroll_child();
  ASSERT_NE(inner, nullptr) << "the scroll child is mapped with its whole subtree";
  EXPECT_EQ(inner->node().id, element_id("inner"));
  EXPECT_EQ(std::get<TextPayload>(inner->child_list()[0].node().kind).text, "deep");
  EXPECT_TRUE(std::get<ScrollPayload>(kids[4].node().kind).bars_hidden);
  // Checks the capacity because a size of 0 would not reveal storage reserved for nothing.
  EXPECT_EQ(kids[5].child_list().capacity(), 0u) << "an empty container maps to an empty one, no storage";
}

TEST_F(MessageMapping, WrappedCallbacksConvertEachTimeTheyYield) {
  auto tree = column<Widget>(arena)
                  .on_pointer([](PointerEvent p) -> std::optional<Widget> {
                    if (p.phase == PointerPhase::Press) return Widget{"pressed"};
                    return std::nullopt;
                  })
                  .child(text_input<Widget>(arena, "v", [](std::string s) { return Widget{"edit " + s}; }));
  Element<Action> m = std::move(tree).map(recorder());
  EXPECT_TRUE(seen.empty()) << "callbacks are not called while mapping";

  const auto& on_pointer = *m.handlers->on_pointer;
  // The source callback returns nothing for a hover, so there is no widget message to convert and
  // the empty result passes straight through.
  EXPECT_EQ(on_pointer(PointerEvent{0, 0, PointerPhase::Hover}), std::nullopt);
  EXPECT_TRUE(seen.empty()) << "nothing yielded, the mapper is not called";
  EXPECT_EQ(on_pointer(PointerEvent{0, 0, PointerPhase::Press}), Action{"app:pressed"});
  EXPECT_EQ(on_pointer(PointerEvent{0, 0, PointerPhase::Press}), Action{"app:pressed"});
  // Three calls were made, one hover and two presses. Only the presses yielded, and equal messages
  // are converted anew each time, not remembered.
  EXPECT_EQ(seen.size(), 2u) << "once per invocation that yields";

  const ChangeFn<Action>* change = m.child_list()[0].on_change();
  ASSERT_NE(change, nullptr);
  EXPECT_EQ((**change)("abc"), Action{"app:edit abc"}) << "a change always yields a converted message";
}

// The stored message goes from "b" to "app:b" to "app:b!". The key callback ends up wrapped twice,
// so one call runs the source callback, then the recorder, then the second mapper.
TEST_F(MessageMapping, MappingTwiceAppliesTheFirstThenTheSecond) {
  auto tree = row<Widget>(arena)
                  .on_key([](const gfx::window::InputEvent&) -> std::optional<Widget> { return Widget{"k"}; })
                  .child(button<Widget>(arena, "b", Widget{"b"}));
  Element<Action> once = std::move(tree).map(recorder());
  Element<std::string> twice = std::move(once).map([](Action a) { return a.text + "!"; });
  EXPECT_EQ(*twice.child_list()[0].message(), "app:b!");
  EXPECT_EQ((*twice.handlers->on_key)(gfx::window::ev::Text{"x"}), "app:k!");
}

TEST_F(MessageMapping, TheMapperLivesAsLongAsAWrappedCallbackMadeFromIt) {
  int alive = 0;
  auto mapper = [t = Tracker(&alive)](Widget w) { return Action{w.name}; };
  ASSERT_EQ(alive, 1);
  {
    auto plain = column<Widget>(arena).child(button<Widget>(arena, "b", Widget{"b"}));
    // The mapper is passed as an lvalue, so the local one stays alive and accounts for the 1 in
    // the count. Anything above 1 is a copy still held somewhere.
    Element<Action> m = std::move(plain).map(mapper);
    EXPECT_EQ(alive, 1) << "no callback kept the mapper: gone when map returned";
  }
  // Declared outside the block so that it outlives the mapped element.
  PointerCallback<Action> kept;  // stands for the share a hit record takes
  {
    auto with_callback = row<Widget>(arena)
                             .on_pointer([](PointerEvent) -> std::optional<Widget> { return Widget{"p"}; })
                             .child(text_input<Widget>(arena, "", [](std::string s) { return Widget{s}; }));
    Element<Action> m = std::move(with_callback).map(mapper);
    // The local mapper plus one shared copy make 2. A copy for each callback would make 3.
    EXPECT_EQ(alive, 2) << "one mapper, shared by both wrapped callbacks";
    kept = m.handlers->on_pointer;
    m = column<Action>(arena);  // the tree lets go of its shares
    EXPECT_EQ(alive, 2) << "the kept callback still holds the mapper";
    EXPECT_EQ((*kept)(PointerEvent{}), Action{"p"});
  }
  kept.reset();
  EXPECT_EQ(alive, 1) << "the last share destroyed the mapper and what it captured";
}

TEST_F(MessageMapping, AThrowingMapperReleasesEverythingAndTheExceptionReachesTheCaller) {
  // Lives outside the lambda and is captured by reference, so the count stays right however often
  // the mapper is copied.
  int calls = 0;
  auto throws_third = [&calls](Widget w) {
    if (++calls == 3) throw std::runtime_error("no route for " + w.name);
    return Action{w.name};
  };
  {
    // Conversion runs children first: "one" is call 1, its binding "bound" is call 2, and "two"
    // inside the scroll area is call 3, which throws. At that point the first button is already
    // converted, while the toggle and the root's press message are not. The enclosing block
    // destroys what remains of the tree before the arena is checked.
    auto tree =
        column<Widget>(arena)
            .on_press(Widget{"root"})
            .on_pointer([](PointerEvent) -> std::optional<Widget> { return std::nullopt; })
            .child(button<Widget>(arena, "1", Widget{"one"}).bind_char(U'a', Widget{"bound"}))
            .child(scroll(arena, column<Widget>(arena)
                                     .child(button<Widget>(arena, "2", Widget{"two"}))
                                     .child(text_input<Widget>(arena, "", [](std::string s) { return Widget{s}; }))))
            .child(toggle<Widget>(arena, "3", true, Widget{"three"}).on_dismiss(Widget{"x"}));
    try {
      Element<Action> m = std::move(tree).map(throws_third);
      FAIL() << "the exception should have reached the caller";
    } catch (const std::runtime_error& e) {
      // The name in the text also proves where the walk stopped.
      EXPECT_STREQ(e.what(), "no route for two");
    }
  }
  EXPECT_EQ(arena.live_elements(), 0u) << "built and unconverted elements alike are gone";
  arena.reset();  // would stop the program if any element had leaked
}

}  // namespace
}  // namespace ui::element
