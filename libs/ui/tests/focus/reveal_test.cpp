// The keyboard focus scrolled into view: a focus moved by a key or by a request lands whole
// within every scroll container it sits in, moving each as little as it takes; a click, a
// restore and the user's own scrolling move nothing.
//
// The application: a page scroll "page" (30 x 8 cells) over the buttons ("item", 0..9), a scroll
// "inner" (20 x 3 cells) over ("inner", 0..5), the buttons ("item", 10..19) and, while `late` is
// set, a button "late" that takes the focus when it first shows; below the page a horizontal
// strip "strip" (20 x 1 cells) over eight buttons ("tab", 0..7) six cells wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../support/script_app.h"
#include "ui/runtime/focus.h"

namespace ui::runtime {
namespace {

using element::Arena;
using element::Element;
using element::element_id;
using element::SizeSpec;
using gfx::window::NamedKey;
using test::ScriptMsg;
using test::ScriptRuntime;
using test::ScriptState;

const ElementId kPage = element_id("page"), kInner = element_id("inner"), kStrip = element_id("strip"),
                kLate = element_id("late");

class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.app.view = [this](const ScriptState&, Arena& a, float, float) {
      auto button = [&](const char* family, std::uint64_t i) {
        return element::button<ScriptMsg>(a, family + std::to_string(i), ScriptMsg{family}).id_indexed(family, i);
      };
      Element<ScriptMsg> inner = element::column<ScriptMsg>(a);
      for (std::uint64_t i = 0; i < 6; ++i) inner = std::move(inner).child(button("inner", i));
      Element<ScriptMsg> page = element::column<ScriptMsg>(a);
      for (std::uint64_t i = 0; i < 10; ++i) page = std::move(page).child(button("item", i));
      page = std::move(page).child(element::scroll<ScriptMsg>(a, std::move(inner))
                                       .id("inner")
                                       .width(SizeSpec::fixed(20))
                                       .height(SizeSpec::fixed(3)));
      for (std::uint64_t i = 10; i < 20; ++i) page = std::move(page).child(button("item", i));
      if (late) {
        page = std::move(page).child(
            element::button<ScriptMsg>(a, "late", ScriptMsg{"late"}).id("late").autofocus());
      }
      Element<ScriptMsg> strip = element::row<ScriptMsg>(a);
      for (std::uint64_t i = 0; i < 8; ++i) strip = std::move(strip).child(button("tab", i).width(SizeSpec::fixed(6)));
      return element::column<ScriptMsg>(a)
          .child(element::scroll<ScriptMsg>(a, std::move(page))
                     .id("page")
                     .width(SizeSpec::fixed(30))
                     .height(SizeSpec::fixed(8)))
          .child(element::scroll<ScriptMsg>(a, std::move(strip))
                     .id("strip")
                     .horizontal()
                     .width(SizeSpec::fixed(20))
                     .height(SizeSpec::fixed(1)));
    };
    frame();
  }

  void frame(std::vector<gfx::window::InputEvent> events = {}) {
    t += 1.0 / 60.0;
    gfx::window::FrameInput in = test::at(t, {40, 12});
    in.events = std::move(events);
    rt.frame(in);
  }
  // A frame that builds whatever changed behind the application's back.
  void rebuild() {
    t += 1.0 / 60.0;
    auto in = test::at(t, {40, 12});
    rt.frame_with(in, {ScriptMsg{"quiet rebuild"}});
  }
  void key(NamedKey k, bool shift = false) { frame({gfx::window::ev::Key{{k, 0}, {.shift = shift}}}); }
  const HitRecord<ScriptMsg>* record(ElementId id) const {
    for (const auto& r : rt.hit_records)
      if (r.id == id) return &r;
    return nullptr;
  }
  gfx::Vec2 offset(ElementId id) const {
    auto it = rt.ui_state.scroll_offsets.find(id);
    return it == rt.ui_state.scroll_offsets.end() ? gfx::Vec2{} : it->second;
  }
  std::vector<gfx::Vec2> offsets() const { return {offset(kPage), offset(kInner), offset(kStrip)}; }

  // Whether the element's whole laid-out rectangle (where the clip hides part, the record still
  // knows its full size and how much is hidden above and to the left) lies within the visible
  // rectangle of each scroll container it sits in, as its id tells: the page for items and inner
  // buttons, the inner scroll too for those, the strip for tabs.
  bool shown(ElementId id) const {
    const HitRecord<ScriptMsg>* r = record(id);
    if (!r) return false;
    const gfx::Rect whole{r->rect.x - r->hidden.x, r->rect.y - r->hidden.y, r->extent_w, r->extent_h};
    auto within = [&](ElementId container) {
      const HitRecord<ScriptMsg>* c = record(container);
      return c && whole.x >= c->rect.x && whole.y >= c->rect.y && whole.x + whole.w <= c->rect.x + c->rect.w &&
             whole.y + whole.h <= c->rect.y + c->rect.h;
    };
    for (std::uint64_t i = 0; i < 8; ++i)
      if (id == element_id("tab", i)) return within(kStrip);
    for (std::uint64_t i = 0; i < 6; ++i)
      if (id == element_id("inner", i)) return within(kInner) && within(kPage);
    return within(kPage);
  }

  std::optional<ElementId> focus() const { return rt.ui_state.focus; }

  ScriptRuntime rt{ScriptState{}};
  double t = 0.0;
  bool late = false;
};

// Every key that moves the focus, twice round the whole order either way: the focused element is
// shown whole after the key's frame, and when it was shown whole before the key no container
// moved.
TEST_F(Reveal, EveryKeyMoveShowsTheFocusWholeMovingNoMoreThanItTakes) {
  const struct Case {
    const char* name;
    NamedKey key;
    bool shift;
  } cases[] = {{"Tab", NamedKey::Tab, false},
               {"Shift+Tab", NamedKey::Tab, true},
               {"Down", NamedKey::Down, false},
               {"Up", NamedKey::Up, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.ui_state.focus.reset();
    for (int step = 0; step < 2 * 35; ++step) {
      const std::vector<gfx::Vec2> before = offsets();
      std::vector<ElementId> shown_before;
      for (const auto& r : rt.hit_records)
        if (r.in_focus_order && shown(r.id)) shown_before.push_back(r.id);
      key(c.key, c.shift);
      ASSERT_TRUE(focus().has_value());
      ASSERT_TRUE(shown(*focus())) << "step " << step << ": the focus is not shown whole";
      const bool was_shown = std::find(shown_before.begin(), shown_before.end(), *focus()) != shown_before.end();
      if (was_shown) EXPECT_EQ(offsets(), before) << "step " << step << ": a container moved for a focus in view";
    }
  }
}

// A focus request (an element that takes the focus when it first shows) is scrolled into view
// the same way.
TEST_F(Reveal, ARequestShowsItsElement) {
  late = true;
  rebuild();
  ASSERT_EQ(focus(), kLate);
  EXPECT_TRUE(shown(kLate));
  EXPECT_GT(offset(kPage).y, 0.0f);
}

// After a key moved the focus into view, the wheel scrolls the page away from it and it stays
// away; a click on a button the page shows in part focuses it where it stands.
TEST_F(Reveal, TheUsersOwnScrollingIsNeverUndone) {
  for (int i = 0; i < 20; ++i) key(NamedKey::Tab);  // ten items, six inner buttons, four items
  ASSERT_EQ(focus(), element_id("item", 13));
  ASSERT_TRUE(shown(*focus()));
  ASSERT_GT(offset(kPage).y, 0.0f);
  frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {25, 1}, {0, -30}}});
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(offset(kPage), (gfx::Vec2{0, 0}));
  EXPECT_EQ(focus(), element_id("item", 13)) << "the focus stays where the user left it";
  EXPECT_FALSE(shown(*focus()));

  // ("item", 10) stands at the page's row 13: with the page scrolled 5.5 rows, its top half shows
  // at the bottom of the view.
  rt.ui_state.scroll_offsets[kPage] = gfx::Vec2{0, 5.5f};
  rebuild();
  const HitRecord<ScriptMsg>* bottom = record(element_id("item", 10));
  ASSERT_NE(bottom, nullptr);
  ASSERT_FALSE(shown(bottom->id));
  ASSERT_GT(bottom->rect.h, 0.0f);
  const gfx::Vec2 c{bottom->rect.x + 1, bottom->rect.y + bottom->rect.h / 2};
  frame({gfx::window::ev::PointerDown{c}, gfx::window::ev::PointerUp{c}});
  EXPECT_EQ(focus(), element_id("item", 10));
  EXPECT_EQ(offset(kPage).y, 5.5f) << "a click moves nothing";
}

}  // namespace
}  // namespace ui::runtime
