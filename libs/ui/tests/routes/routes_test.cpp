// Routes from widget messages into the application's messages, through Element::map: the
// messages stored in the widget's subtree and those its callbacks yield arrive converted.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "ui/element/callbacks.h"
#include "ui/element/element.h"

namespace ui::element {
namespace {

// Stand-in for the application's action: group, sub-action and a payload.
using TableMsg = std::variant<std::string, int>;
struct Action {
  std::string group;
  int sub = 0;
  // The alternative records the type of the message that arrived, so a window code, a toast id and
  // a yes/no answer stay distinct even when their numbers agree.
  std::variant<std::monostate, TableMsg, std::uint64_t, std::uint8_t, bool> payload;
  // Compares the payload's alternative as well as its value: a uint8_t 1 is not equal to a
  // uint64_t 1 or to true.
  friend bool operator==(const Action&, const Action&) = default;
};

// A widget subtree: one button per message, as a confirmation row or the window buttons build it.
template <class Msg>
Element<Msg> buttons(Arena& arena, std::initializer_list<Msg> messages) {
  Element<Msg> r = row<Msg>(arena);
  // child is called on the moved row and its result assigned back, so the row keeps the buttons
  // added so far, in message order.
  for (const Msg& m : messages) r = std::move(r).child(button<Msg>(arena, "b", m));
  return r;
}

// Reads the direct children only, in order. Each must carry a message, because it is dereferenced
// unchecked.
template <class Msg>
std::vector<Msg> button_messages(const Element<Msg>& e) {
  std::vector<Msg> out;
  for (const Element<Msg>& c : e.child_list()) out.push_back(*c.message());
  return out;
}

TEST(Routes, TableMessagesArriveUnchanged) {
  Arena arena;
  const auto route = [](TableMsg m) { return Action{"Executions", 0, std::move(m)}; };
  Element<Action> filter =
      text_input<TableMsg>(arena, "", [](std::string t) { return TableMsg(std::in_place_index<0>, std::move(t)); })
          .map(route);
  // Calling the mapped callback runs both steps: the input's function wraps the text in a
  // TableMsg, then route puts that into an Action.
  EXPECT_EQ((**filter.on_change())("aapl"), (Action{"Executions", 0, TableMsg(std::in_place_index<0>, "aapl")}));
  Element<Action> sorted = button<TableMsg>(arena, "sort", TableMsg(std::in_place_index<1>, 3)).map(route);
  EXPECT_EQ(*sorted.message(), (Action{"Executions", 0, TableMsg(std::in_place_index<1>, 3)}));
}

// The numbers must pass through map as they are and keep their width. The id 1 << 40 does not fit
// in 32 bits, so any narrowing on the way would show.
TEST(Routes, WindowCodesAndToastIdsAreNotTranslated) {
  Arena arena;
  Element<Action> win = buttons<std::uint8_t>(arena, {1, 2, 3}).map(
      [](std::uint8_t c) { return Action{"Global", 6, c}; });
  // The element types are spelled out because they choose the payload's alternative; a plain 1 is
  // an int and would not select uint8_t.
  EXPECT_EQ(button_messages(win), (std::vector<Action>{{"Global", 6, std::uint8_t{1}},
                                                        {"Global", 6, std::uint8_t{2}},
                                                        {"Global", 6, std::uint8_t{3}}}));
  Element<Action> toasts = buttons<std::uint64_t>(arena, {7, 1ull << 40}).map(
      [](std::uint64_t id) { return Action{"Global", 1, id}; });
  EXPECT_EQ(button_messages(toasts),
            (std::vector<Action>{{"Global", 1, std::uint64_t{7}}, {"Global", 1, std::uint64_t{1} << 40}}));
}

// answer_route turns the confirmation code into a bool before the lambda sees it, so the Action
// holds true or false and not the code.
TEST(Routes, ConfirmationYesIsTrueNoIsFalse) {
  Arena arena;
  Element<Action> dash = buttons<std::uint8_t>(arena, {kConfirmYes, kConfirmNo})
                             .map(answer_route([](bool yes) { return Action{"Dashboard", 2, yes}; }));
  EXPECT_EQ(button_messages(dash), (std::vector<Action>{{"Dashboard", 2, true}, {"Dashboard", 2, false}}));
}

// The route keeps both answers and is called repeatedly. If it moved an answer out or handed out a
// reference to it, the second yes would arrive emptied or changed.
TEST(Routes, HeldConfirmationGivesAFreshCopyPerPress) {
  auto route = held_answer_route(Action{"Strategies", 8, true}, Action{"Strategies", 8, false});
  Action first = route(kConfirmYes);
  first.group = "changed";
  EXPECT_EQ(route(kConfirmYes), (Action{"Strategies", 8, true}));
  EXPECT_EQ(route(kConfirmNo), (Action{"Strategies", 8, false}));
  // Through a pointer callback too: each firing converts anew.
  Arena arena;
  Element<Action> yes = row<std::uint8_t>(arena).on_pointer(press_only<std::uint8_t>(kConfirmYes)).map(route);
  // A reference into the element's handlers, so the element must stay alive while it is used.
  const auto& cb = yes.handlers->on_pointer;
  std::optional<Action> a = (*cb)(PointerEvent{0, 0, PointerPhase::Press});
  // Changes only the returned copy; the next press must again give sub 8.
  a->sub = 99;
  EXPECT_EQ((*cb)(PointerEvent{0, 0, PointerPhase::Press}), (Action{"Strategies", 8, true}));
}

// Here press_only holds the finished Action, so no map is needed. The other phases must yield
// nothing, or one drag would send the action repeatedly.
TEST(Routes, TitleBarDragOnlyOnPress) {
  Arena arena;
  Element<Action> title = text<Action>(arena, "quarn").on_pointer(press_only(Action{"Global", 6, std::uint8_t{0}}));
  const auto& cb = title.handlers->on_pointer;
  // An empty optional never equals an Action, so this also checks that the press yielded
  // something.
  EXPECT_EQ((*cb)(PointerEvent{3, 0, PointerPhase::Press}), (Action{"Global", 6, std::uint8_t{0}}));
  for (PointerPhase p : {PointerPhase::Drag, PointerPhase::Release, PointerPhase::Hover})
    EXPECT_EQ((*cb)(PointerEvent{3, 0, p}), std::nullopt);
}

}  // namespace
}  // namespace ui::element
