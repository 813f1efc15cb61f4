// A guarded element ("yes", guarded by "no") seen as the user sees it: the keys reach it only
// while it is shown whole on screen, not merely laid out in a scroll container or under a clip;
// a press on it (a click, Enter, Space) counts only once its asking has shown it whole,
// uncovered and still for the guard delay, and it is drawn dimmed until then; and a question
// hidden and shown again keeps the button that asked it.
//
// The application: a page scroll "page", 30 x `page` cells at the window's top left, holding
// "ask", `above` cells of space, then, while asked, the row "yes" (guarded by "no", answering
// `asking`, memoised when `memo`) and "no" (automatic focus, the asking as its focus token),
// and 20 cells of space below; under the page "other". Over it, as later children of a stack, what `cover` puts
// there: a card that blocks the pointer (as a toast does) over "yes" or below the row, or a
// panel on a layer of its own away from the question. The window is 40 x 12 cells of 8 x 16
// pixels. The frame clock is the test's own: every frame runs at a time the test gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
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
using test::Asked;
using test::ScriptState;
using test::asked;

const ElementId kAsk = element_id("ask"), kOther = element_id("other"), kYes = element_id("yes"),
                kNo = element_id("no"), kPage = element_id("page"), kCard = element_id("card");
constexpr float kView = 8.0f;  // the page's height in cells

enum class Cover : std::uint8_t { None, CardOverYes, CardBelow, Panel };

struct World {
  float above = 2.0f;    // space between "ask" and the question
  bool question = true;  // the row painted while asked (false: hidden, as on another page)
  std::uint64_t asking = 0;  // the asking "yes" answers and "no"'s focus token (0: the log's count)
  float page = kView;        // the page's height in cells
  Cover cover = Cover::None;
  bool memo = false;  // "yes" memoised under a key of its asking
};

class Guard : public ::testing::Test {
 public:  // the cases' steps take the fixture
  void SetUp() override {
    rt.app.view = [this](const ScriptState& s, Arena& a, float, float) {
      auto button = [&](const char* label) { return element::button<ScriptMsg>(a, label, ScriptMsg{label}).id(label); };
      auto space = [&](float h) { return element::spacer<ScriptMsg>(a).height(SizeSpec::fixed(h)); };
      Element<ScriptMsg> content = element::column<ScriptMsg>(a).child(button("ask")).child(space(world.above));
      const Asked q = asked(s);
      if (q.open && world.question) {
        const std::uint64_t asking = world.asking ? world.asking : q.number;
        Element<ScriptMsg> yes = button("yes").guard_focus(kNo, asking);
        if (world.memo) yes = std::move(yes).memo_key(1000 + asking);
        content = std::move(content).child(
            element::row<ScriptMsg>(a).child(std::move(yes)).child(button("no").autofocus().focus_token(asking)));
      }
      content = std::move(content).child(space(20.0f));
      Element<ScriptMsg> page = element::column<ScriptMsg>(a)
                                    .child(element::scroll<ScriptMsg>(a, std::move(content))
                                               .id("page")
                                               .width(SizeSpec::fixed(30))
                                               .height(SizeSpec::fixed(world.page)))
                                    .child(button("other"));
      if (world.cover == Cover::None) return page;
      Element<ScriptMsg> over = element::column<ScriptMsg>(a);
      if (world.cover == Cover::Panel) {
        over = std::move(over).child(space(9.0f)).child(button("panel").width(SizeSpec::fixed(10)));
      } else {
        // "ask" is one cell high: the card's top is the row's, or three cells below it.
        const float top = 1.0f + world.above + (world.cover == Cover::CardBelow ? 3.0f : 0.0f);
        over = std::move(over).layer_exempt().child(space(top)).child(
            element::row<ScriptMsg>(a)
                .id("card")
                .blocks_pointer()
                .width(SizeSpec::fixed(30))
                .child(element::text<ScriptMsg>(a, "a notice over the page")));
      }
      return element::stack<ScriptMsg>(a).child(std::move(page)).child(std::move(over));
    };
    frame(0.0);
  }

  void frame(double at, std::vector<gfx::window::InputEvent> events = {}) {
    t = at;
    gfx::window::FrameInput in = test::at(t, {40, 12});
    in.events = std::move(events);
    rt.frame(in);
  }
  // A new case: no question asked, the page at its top, `w` the world; built at `at`.
  void restart(World w, double at) {
    world = w;
    rt.app.log.clear();
    rt.ui_state.scroll_offsets.erase(kPage);
    rebuild(at);
  }
  // A frame that builds whatever changed in the world.
  void rebuild(double at) {
    t = at;
    auto in = test::at(t, {40, 12});
    rt.frame_with(in, {ScriptMsg{"quiet rebuild"}});
  }
  void key(double at, NamedKey k, bool shift = false) { frame(at, {gfx::window::ev::Key{{k, 0}, {.shift = shift}}}); }
  void space(double at) { frame(at, {gfx::window::ev::Char{{}, U' '}}); }
  const HitRecord<ScriptMsg>* record(ElementId id) const {
    for (const auto& r : rt.hit_records)
      if (r.id == id) return &r;
    return nullptr;
  }
  gfx::Vec2 centre(ElementId id) const {
    const HitRecord<ScriptMsg>* r = record(id);
    EXPECT_NE(r, nullptr) << "nothing painted as " << id;
    return r ? gfx::Vec2{r->rect.x + r->rect.w / 2, r->rect.y + r->rect.h / 2} : gfx::Vec2{};
  }
  void click(double at, ElementId id) {
    const gfx::Vec2 c = centre(id);
    frame(at, {gfx::window::ev::PointerDown{c}, gfx::window::ev::PointerUp{c}});
  }
  // Whether the element's whole laid-out rectangle lies within the page's view, read from the
  // layout itself (the record keeps the full size and how much the clip hides above).
  bool in_view(ElementId id) const {
    const HitRecord<ScriptMsg>* r = record(id);
    if (!r) return false;
    const float top = r->rect.y - r->hidden.y;
    return top >= 0.0f && top + r->extent_h <= kView;
  }
  // The wheel over the page at `at`, then frames until its smooth scroll settles; the time of
  // the last frame in which "yes" stood somewhere else than in the frame before (NaN when it
  // never moved).
  double wheel(double at, float dy) {
    auto where = [this]() -> std::optional<gfx::Rect> {
      const HitRecord<ScriptMsg>* r = record(kYes);
      return r ? std::optional<gfx::Rect>(r->rect) : std::nullopt;
    };
    auto same = [](const std::optional<gfx::Rect>& a, const std::optional<gfx::Rect>& b) {
      return a.has_value() == b.has_value() && (!a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h));
    };
    std::optional<gfx::Rect> last = where();
    double moved = std::nan("");
    frame(at, {gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {5, 1}, {0, dy}}});
    for (int i = 1; i <= 60; ++i) {
      if (!same(where(), last)) moved = t;
      last = where();
      if (rt.ui_state.scroll_targets.empty()) break;
      frame(at + i / 60.0);
    }
    return moved;
  }
  // How the scene on screen draws "yes": dimmed (its label muted), ready, or not at all.
  std::optional<bool> yes_dimmed() const {
    if (!rt.cached_scene) return std::nullopt;
    for (const gfx::SceneCmd& c : rt.cached_scene->commands) {
      const auto* text = std::get_if<gfx::scene::cmd::Text>(&c);
      if (text && text->text == "yes") return text->color == rt.ui_state.palette.text_muted;
    }
    return std::nullopt;
  }
  std::optional<ElementId> focus() const { return rt.ui_state.focus; }
  float offset() const {
    auto it = rt.ui_state.scroll_offsets.find(kPage);
    return it == rt.ui_state.scroll_offsets.end() ? 0.0f : it->second.y;
  }
  std::size_t count(const std::string& message) const {
    return static_cast<std::size_t>(std::count(rt.app.log.begin(), rt.app.log.end(), message));
  }

  World world;
  ScriptRuntime rt{ScriptState{}};
  double t = 0.0;
};

// A press on "yes" counts once "yes" has stood shown for the delay, by a click, Enter or Space;
// an earlier one does nothing at all: no answer, the question stays, and a click moves no focus.
TEST_F(Guard, APressOnYesCountsOnlyOnceItHasStoodStillForTheDelay) {
  enum class Way { Click, Enter, Space };
  for (Way way : {Way::Click, Way::Enter, Way::Space}) {
    for (double wait : {0.0, 0.1, 0.25, 0.45, 0.5, 0.8, 3.0}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(way)) + " after " + std::to_string(wait) + " s");
      restart(World{}, t + 1.0);
      const double shown_at = t + 1.0;
      click(shown_at, kAsk);
      ASSERT_EQ(focus(), kNo);
      if (way != Way::Click) {
        key(shown_at, NamedKey::Tab, true);
        ASSERT_EQ(focus(), kYes) << "the keys reach a yes on screen at once";
      }
      const std::optional<ElementId> before = focus();
      switch (way) {
        case Way::Click: click(shown_at + wait, kYes); break;
        case Way::Enter: key(shown_at + wait, NamedKey::Enter); break;
        case Way::Space: space(shown_at + wait); break;
      }
      const bool counts = wait >= 0.5;
      EXPECT_EQ(count("yes"), counts ? 1u : 0u);
      if (!counts) {
        EXPECT_TRUE(asked(rt.app).open) << "the question stays";
        EXPECT_EQ(focus(), before) << "nothing moved the focus";
        click(t, kNo);  // answered, for the next case
      }
    }
  }
}

// The delay runs from where "yes" stands now: a question that moves (pushed down by the content
// above it, scrolled by the wheel) or comes back into view starts it again; a click pressed too
// early stays inert when it is released late.
TEST_F(Guard, TheDelayStartsAgainWhenYesMovesOrComesBackIntoView) {
  const struct Case {
    const char* name;
    double (*move)(Guard&, double at);  // moves "yes" from `at` on; when it last moved
  } cases[] = {
      {"pushed down by what is above it",
       [](Guard& g, double at) {
         g.world.above += 1.0f;
         g.rebuild(at);
         return at;
       }},
      {"scrolled by the wheel", [](Guard& g, double at) { return g.wheel(at, 1.0f); }},
      {"scrolled out of view and back",
       [](Guard& g, double at) {
         g.wheel(at, 10.0f);
         EXPECT_FALSE(g.in_view(kYes));
         return g.wheel(g.t + 1.0, -10.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(World{.above = 5.0f}, t + 1.0);  // room to scroll the question up and out
    click(t + 1.0, kAsk);
    ASSERT_TRUE(in_view(kYes));
    const double moved_at = c.move(*this, t + 3.0);  // "yes" had long stood still before
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(std::isnan(moved_at)) << "the step moved yes";
    ASSERT_TRUE(in_view(kYes));
    ASSERT_LT(t, moved_at + 0.5);
    click(moved_at + 0.45, kYes);
    EXPECT_EQ(count("yes"), 0u) << "0.45 s after it last moved";
    click(moved_at + 0.5, kYes);
    EXPECT_EQ(count("yes"), 1u) << "0.5 s after it last moved";
  }

  // Pressed 0.2 s after the question showed, released 0.6 s after: nothing.
  restart(World{}, t + 1.0);
  const double shown_at = t + 1.0;
  click(shown_at, kAsk);
  const gfx::Vec2 c = centre(kYes);
  frame(shown_at + 0.2, {gfx::window::ev::PointerDown{c}});
  frame(shown_at + 0.6, {gfx::window::ev::PointerUp{c}});
  EXPECT_EQ(count("yes"), 0u);
  EXPECT_EQ(focus(), kNo);
}

// Every way the question can come to stand where "yes" is pressed, by a click and by Enter, with
// "yes" drawn afresh and replayed from the lowering memo: the delay runs from the last change a
// user could not have read through, whatever id and place "yes" keeps. After such a change a press
// 0.1 to 0.45 s later does nothing and "yes" is drawn dimmed; the frame at 0.5 s is built by
// itself and draws it ready, and a press then answers once. While a card lies over "yes", a click
// there is the card's. A change no one sees (less than a device pixel, a card beside the row)
// leaves a question already read ready at once.
TEST_F(Guard, TheDelayBelongsToTheAskingThatShowsYesWholeUncoveredAndStill) {
  using Change = void (*)(World&);
  const Change hide = [](World& w) { w.question = false; }, show = [](World& w) { w.question = true; };
  const Change card = [](World& w) { w.cover = Cover::CardOverYes; }, uncover = [](World& w) { w.cover = Cover::None; };
  const Change another = [](World& w) { ++w.asking; };
  const struct Case {
    const char* name;
    std::vector<Change> steps;  // a second apart, the question read long before the first
    bool restarts;
  } cases[] = {
      {"another asking in the same place", {another}, true},
      {"the same asking hidden and shown again", {hide, show}, true},
      {"another asking while hidden", {hide, another, show}, true},
      {"covered by a card that blocks the pointer, then uncovered", {card, uncover}, true},
      {"under a panel of a later layer, then closed", {[](World& w) { w.cover = Cover::Panel; }, uncover}, true},
      {"another asking while covered", {card, another, uncover}, true},
      {"cut by the page's edge, then whole again", {[](World& w) { w.page = 3.5f; }, [](World& w) { w.page = kView; }},
       true},
      {"moved by one device pixel", {[](World& w) { w.above += 1.0f / 16.0f; }}, true},
      {"moved a pixel in all, less than one at a time",
       {[](World& w) { w.above += 0.04f; }, [](World& w) { w.above += 0.04f; }},
       true},
      {"moved by less than a device pixel", {[](World& w) { w.above += 0.05f; }}, false},
      {"a card below the row", {[](World& w) { w.cover = Cover::CardBelow; }}, false},
      {"nothing at all", {}, false},
  };
  for (bool memo : {false, true}) {
    for (bool by_enter : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (by_enter ? ", Enter" : ", a click") + (memo ? ", memoised" : ""));
        restart(World{.asking = 1, .memo = memo}, t + 1.0);
        click(t + 0.1, kAsk);
        frame(t + 1.0);
        ASSERT_EQ(yes_dimmed(), false) << "read";
        for (Change step : c.steps) {
          step(world);
          rebuild(t + 1.0);
          if (world.cover == Cover::CardOverYes) {
            ASSERT_TRUE(record(kCard));
            click(t + 0.6, kYes);
            EXPECT_EQ(count("yes"), 0u) << "the click is the card's";
            EXPECT_NE(focus(), kYes);
          }
        }
        const double changed = t;
        if (by_enter) {
          key(changed, NamedKey::Tab, true);
          ASSERT_EQ(focus(), kYes);
        }
        auto press = [&](double at) { by_enter ? key(at, NamedKey::Enter) : click(at, kYes); };
        if (c.restarts) {
          for (double d : {0.1, 0.25, 0.45}) {
            press(changed + d);
            EXPECT_EQ(count("yes"), 0u) << d << " s after";
            EXPECT_EQ(yes_dimmed(), true) << d << " s after";
          }
          frame(changed + 0.49);
          EXPECT_TRUE(rt.last_frame().reused);
          frame(changed + 0.5);
          EXPECT_FALSE(rt.last_frame().reused) << "the frame in which yes comes to count is built";
          EXPECT_EQ(yes_dimmed(), false);
          press(changed + 0.5);
        } else {
          EXPECT_EQ(yes_dimmed(), false);
          press(changed);
        }
        EXPECT_EQ(count("yes"), 1u);
        EXPECT_FALSE(asked(rt.app).open);
      }
    }
  }
  EXPECT_GT(rt.lower_memo.stats().hits, 0u) << "the memoised yes was replayed";
}

// A question asked below the page's view: "no" takes the focus and is scrolled into view. With
// the question then scrolled out of sight by the wheel, no key lands on "yes": a key that would
// moves onto "no" and brings the question back into view; the next key from there reaches "yes".
TEST_F(Guard, KeysNeverLandOnAYesOutOfSight) {
  const struct Case {
    std::optional<ElementId> from;
    NamedKey key;
    bool shift;
    ElementId lands;  // where the focus goes, "yes" being out of sight
  } cases[] = {
      {kNo, NamedKey::Up, false, kNo},       {kNo, NamedKey::Tab, true, kNo},
      {kNo, NamedKey::Tab, false, kOther},   {kNo, NamedKey::Down, false, kOther},
      {kAsk, NamedKey::Tab, false, kNo},     {kAsk, NamedKey::Down, false, kNo},
      {kOther, NamedKey::Up, false, kNo},    {kOther, NamedKey::Tab, true, kNo},
      {std::nullopt, NamedKey::Down, false, kAsk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from == kNo ? "no" : c.from == kAsk ? "ask" : c.from ? "other" : "nothing") + ", key " +
                 std::to_string(static_cast<int>(c.key)) + (c.shift ? " with shift" : ""));
    restart(World{.above = 12.0f}, t + 1.0);
    click(t + 1.0, kAsk);
    ASSERT_EQ(focus(), kNo);
    EXPECT_TRUE(in_view(kNo)) << "the question asked below the view is scrolled into it";
    EXPECT_TRUE(in_view(kYes));
    wheel(t + 1.0, -20.0f);
    ASSERT_FALSE(in_view(kYes));
    rt.ui_state.focus = c.from;
    key(t + 1.0, c.key, c.shift);
    EXPECT_EQ(focus(), c.lands);
    if (focus() == kNo) {
      EXPECT_TRUE(in_view(kNo)) << "the key brought the question into view";
      key(t + 0.1, NamedKey::Up);
      EXPECT_EQ(focus(), kYes) << "shown now: the next key reaches yes";
      key(t + 1.0, NamedKey::Enter);
      EXPECT_EQ(count("yes"), 1u) << "and a deliberate Enter answers";
    } else {
      key(t + 1.0, NamedKey::Enter);
      EXPECT_EQ(count("yes"), 0u);
    }
  }
}

// "yes" scrolled out of sight with the focus hands it to "no", in the first build that no longer
// shows it whole; Enter then answers No.
TEST_F(Guard, AYesThatLeavesTheScreenHandsTheFocusToNo) {
  world.above = 5.0f;
  click(1.0, kAsk);
  key(1.1, NamedKey::Tab, true);
  ASSERT_EQ(focus(), kYes);
  frame(2.0, {gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {5, 1}, {0, 20}}});
  for (int i = 1; i <= 40; ++i) {
    frame(2.0 + i / 60.0);
    ASSERT_TRUE(focus() != kYes || in_view(kYes)) << "frame " << i << ": yes out of sight with the focus";
  }
  ASSERT_FALSE(in_view(kYes));
  EXPECT_EQ(focus(), kNo);
  key(3.0, NamedKey::Enter);
  EXPECT_EQ(count("yes"), 0u);
  EXPECT_EQ(count("no"), 1u);
}

// A question hidden (another page) and shown again, with the same number, keeps the button that
// asked it: its answer hands the focus back there, not to what the user clicked meanwhile.
TEST_F(Guard, AQuestionShownAgainKeepsItsAsker) {
  for (bool by_enter : {true, false}) {
    SCOPED_TRACE(by_enter ? "answered by Enter" : "answered by a click on no");
    restart(World{}, t + 1.0);
    click(t + 0.1, kAsk);
    ASSERT_EQ(focus(), kNo);
    world.question = false;
    rebuild(t + 0.1);
    click(t + 0.1, kOther);
    ASSERT_EQ(focus(), kOther);
    world.question = true;
    rebuild(t + 0.1);
    ASSERT_EQ(focus(), kNo) << "shown again, \"no\" takes the focus";
    if (by_enter) {
      key(t + 0.1, NamedKey::Enter);
    } else {
      click(t + 0.1, kNo);
    }
    EXPECT_EQ(count("no"), 1u);
    EXPECT_EQ(focus(), kAsk) << "back to the button that asked";
  }
}

}  // namespace
}  // namespace ui::runtime
