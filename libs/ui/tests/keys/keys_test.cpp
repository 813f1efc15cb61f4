/*
 * Sends key events through a DispatchBench and checks which binding answers or where the focus
 * goes. A test adds records in paint order, sets state.focus and compares the messages that send
 * returns. The order of the records matters twice: it is the order the focus walks, and it decides
 * between bindings for the same key. Focus and records persist between sends, so later
 * expectations in a test build on the earlier ones.
 */
#include <gtest/gtest.h>

#include "../support/dispatch_bench.h"
#include "ui/runtime/keys.h"

namespace ui::test {
namespace {

using V = std::vector<Msg>;
using element::KeySpec;

// Takes the record by value and returns it with one more binding, so calls can be nested inside
// on_layer and b.add. Bindings already on the record stay.
Record bound(Record r, KeySpec k, Msg m) {
  r.own_extras().key_bindings.push_back({k, std::move(m)});
  return r;
}

// The page binding must stay silent in both runs, because the modal lies on a higher layer. If the
// field has escape_blurs set, the first Escape is spent on clearing the focus and gives no
// message; only the second one closes the modal.
TEST(Keys, EscapeBindingOnAModalAndATextInputThatAsksToBeLeft) {
  for (bool blurs : {false, true}) {
    DispatchBench b;
    b.add(bound(rec(1, {0, 0, 80, 25}), KeySpec::named(NamedKey::Escape), "page escape"));
    b.add(on_layer(bound(rec(2, {10, 5, 40, 10}), KeySpec::named(NamedKey::Escape), "close modal"), 1));
    Record field = on_layer(text_input(3, {12, 6, 20, 1}, "abc"), 1);
    field.escape_blurs = blurs;
    b.add(field);
    b.state.focus = 3;
    if (!blurs) {
      EXPECT_EQ(b.send({key(NamedKey::Escape)}), V{"close modal"});
    } else {
      EXPECT_EQ(b.send({key(NamedKey::Escape)}), V{});
      EXPECT_EQ(b.state.focus, std::nullopt);
      EXPECT_EQ(b.send({key(NamedKey::Escape)}), V{"close modal"});
    }
  }
}

// With only plain F5 bound, Shift+F5 falls back to it, while F6 matches nothing because the key's
// number is compared too. Once a shift binding exists it wins for Shift+F5, although it stands
// after the plain one in the list.
TEST(Keys, ShiftBindingFallsBackToThePlainOne) {
  DispatchBench b;
  b.add(bound(rec(1, {0, 0, 80, 25}), KeySpec::named(NamedKey::F, 5), "refresh"));
  EXPECT_EQ(b.send({key(NamedKey::F, kShift, 5), key(NamedKey::F, {}, 6)}), V{"refresh"});
  b.records[0].own_extras().key_bindings.push_back({KeySpec::shift_named(NamedKey::F, 5), "hard refresh"});
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(b.send({key(NamedKey::F, kShift, 5), key(NamedKey::F, {}, 5)}), (V{"hard refresh", "refresh"}));
}

// The focus order is 1, 2, 3. Up on the button has no binding to run, so it moves the focus back
// from 1 and wraps to 3. Once the list binds Up, the same key runs the binding and leaves the
// focus alone.
TEST(Keys, UpOnAFocusedListOrMovesTheFocusWrapping) {
  DispatchBench b;
  b.add(button(1, {0, 0, 10, 1}, "a"));
  b.add(button(2, {0, 1, 10, 1}, "b"));
  Record list = rec(3, {0, 2, 10, 5});
  list.focusable = true;
  list.in_focus_order = true;
  b.add(list);
  b.state.focus = 1;
  EXPECT_EQ(b.send({key(NamedKey::Up)}), V{});
  EXPECT_EQ(b.state.focus, 3u);  // from the first to the last
  b.records[2].own_extras().key_bindings.push_back({KeySpec::named(NamedKey::Up), "list up"});
  EXPECT_EQ(b.send({key(NamedKey::Up)}), V{"list up"});
  EXPECT_EQ(b.state.focus, 3u);
  // Down is not bound on the list, so it still moves the focus: from 3 it wraps to 1, then goes on
  // to 2.
  EXPECT_EQ(b.send({key(NamedKey::Down), key(NamedKey::Down)}), V{});
  EXPECT_EQ(b.state.focus, 2u);
}

TEST(Keys, LaterPaintedBindingWinsUnlessTheOtherIsFocused) {
  DispatchBench b;
  b.add(bound(button(1, {0, 0, 10, 1}, "a"), KeySpec::character(U'r'), "first"));
  b.add(bound(rec(2, {0, 2, 10, 1}), KeySpec::character(U'r'), "second"));
  EXPECT_EQ(b.send({ch(U'r')}), V{"second"});
  b.state.focus = 1;
  EXPECT_EQ(b.send({ch(U'r'), ch(U'R')}), V{"first"});  // exact characters: 'R' is not 'r'
}

// While the button has the focus, the grid's Down binding does not answer, and the key wraps the
// focus from 2 to 1. Now that the grid is focused, the next Down reaches its binding.
TEST(Keys, FocusableElementKeepsItsBindingsToItself) {
  DispatchBench b;
  Record grid = bound(rec(1, {0, 0, 40, 10}), KeySpec::named(NamedKey::Down), "grid down");
  grid.focusable = true;
  grid.in_focus_order = true;
  b.add(grid);
  b.add(button(2, {0, 12, 10, 1}, "ok"));
  b.state.focus = 2;
  EXPECT_EQ(b.send({key(NamedKey::Down)}), V{});
  EXPECT_EQ(b.state.focus, 1u);  // the focus key moved instead
  EXPECT_EQ(b.send({key(NamedKey::Down)}), V{"grid down"});
}

// The record on layer 2 has no bindings of its own. The toast's key gives nothing until the toast
// has the focus, and then it answers in spite of the higher layer.
TEST(Keys, ExemptOverlayBindingsAnswerOnlyWhileFocused) {
  DispatchBench b;
  b.add(on_layer(bound(button(1, {0, 0, 10, 1}, "toast"), KeySpec::character(U'x'), "close toast"), 0, true));
  b.add(on_layer(rec(2, {20, 5, 10, 5}), 2));
  EXPECT_EQ(b.send({ch(U'x')}), V{});
  b.state.focus = 1;
  EXPECT_EQ(b.send({ch(U'x')}), V{"close toast"});
}

// Command+Enter must not fall back to the page's plain Enter binding, unlike Shift, which does
// fall back to the plain key.
TEST(Keys, CommandEnterInATextInputNeverReachesABindingAltEnterDoes) {
  DispatchBench b;
  Record page = rec(1, {0, 0, 80, 25});
  page.own_extras().key_bindings = {{KeySpec::named(NamedKey::Enter), "plain enter"}, {KeySpec::alt_named(NamedKey::Enter), "alt enter"}};
  b.add(page);
  b.add(text_input(2, {0, 0, 20, 1}, "abc"));
  b.state.focus = 2;
  EXPECT_EQ(b.send({key(NamedKey::Enter, kCmd)}), V{});
  EXPECT_EQ(b.send({key(NamedKey::Enter, kAlt)}), V{"alt enter"});
  EXPECT_EQ(b.send({key(NamedKey::Enter)}), V{"plain enter"});  // single line: Enter goes on
}

// Shift+Tab without a focus goes to the first entry, not the last; the next one wraps from there
// to entry 2. A focus id that is not in the order counts as no focus, so Tab starts at 1 again.
TEST(Keys, ShiftTabWithoutFocusStartsAtTheFirstEntry) {
  DispatchBench b;
  b.add(button(1, {0, 0, 10, 1}, "a"));
  b.add(button(2, {0, 1, 10, 1}, "b"));
  b.send({key(NamedKey::Tab, kShift)});
  EXPECT_EQ(b.state.focus, 1u);
  b.send({key(NamedKey::Tab, kShift)});
  EXPECT_EQ(b.state.focus, 2u);
  b.state.focus = 77;  // an id the last build did not paint
  b.send({key(NamedKey::Tab)});
  EXPECT_EQ(b.state.focus, 1u);
}

TEST(Keys, SpaceAndEnterPressTheFocusedElementSpaceTypesInAnInput) {
  DispatchBench b;
  b.add(button(1, {0, 0, 10, 1}, "pressed"));
  Record toggle = rec(2, {0, 1, 10, 1}, HitKind::Toggle);
  toggle.press = "toggled";
  toggle.in_focus_order = true;
  b.add(toggle);
  b.add(text_input(3, {0, 2, 20, 1}, "a"));
  b.state.focus = 1;
  EXPECT_EQ(b.send({ch(U' ')}), V{"pressed"});
  b.state.focus = 2;
  EXPECT_EQ(b.send({key(NamedKey::Enter)}), V{"toggled"});
  b.state.focus = 3;
  EXPECT_EQ(b.send({ch(U' ')}), V{"change:a "});
}

// Each entry is an id and its layer. Layer 1 holds only 2 and 4, so stepping forward gives 2, 4, 2
// and stepping back wraps to 4, skipping 1 and 3.
TEST(Keys, CycleFocusKeepsToTheTopLayer) {
  runtime::UiState s;
  const std::vector<runtime::FocusEntry> order{{1, 0}, {2, 1}, {3, 0}, {4, 1}};
  runtime::keys::cycle_focus(s, order, 1, +1);
  EXPECT_EQ(s.focus, 2u);
  runtime::keys::cycle_focus(s, order, 1, +1);
  EXPECT_EQ(s.focus, 4u);
  runtime::keys::cycle_focus(s, order, 1, +1);
  EXPECT_EQ(s.focus, 2u);
  runtime::keys::cycle_focus(s, order, 1, -1);
  EXPECT_EQ(s.focus, 4u);
  runtime::keys::cycle_focus(s, order, 5, +1);  // nothing on that layer: unchanged
  EXPECT_EQ(s.focus, 4u);
}

// The same kinds of binding are tried first without a focus and then with the text input focused.
// Messages come back in the order the keys were sent.
TEST(Keys, AltCharacterAndCommandCharacterBindings) {
  DispatchBench b;
  Record page = rec(1, {0, 0, 80, 25});
  page.own_extras().key_bindings = {{KeySpec::alt_char(U'1'), "alt 1"}, {KeySpec::command_char(U'k'), "palette"},
                       {KeySpec::command_char(U'x'), "cmd x"}};
  b.add(page);
  b.add(text_input(2, {0, 0, 20, 1}, "abc"));
  EXPECT_EQ(b.send({ch(U'1', kAlt), ch(U'k', kCmd)}), (V{"alt 1", "palette"}));
  b.state.focus = 2;
  // In a text input without a selection, command+x is left to the bindings; alt never types.
  EXPECT_EQ(b.send({ch(U'x', kCmd), ch(U'1', kAlt)}), (V{"cmd x", "alt 1"}));
}

}  // namespace
}  // namespace ui::test
