// Focus that nobody moved: a guarded element ("yes", guarded by "no") is reached only by the
// user's own key or click while it is painted, and no restore (history, automatic focus, focus
// token) lands on it; a question that took the focus by a request hands it back, when it goes,
// to the button that asked, or to nothing when that button is gone.
//
// The application here is a question asked by a button: "ask" shows a row of "yes" (guarded by
// "no") and "no" (automatic focus, the number of the asking as its focus token); "yes" and "no"
// answer it. Beside them: "other", and "item", which a reload takes away and brings back.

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
using gfx::window::NamedKey;
using test::ScriptMsg;
using test::ScriptRuntime;
using test::Asked;
using test::ScriptState;
using test::asked;

const ElementId kAsk = element_id("ask"), kOther = element_id("other"), kItem = element_id("item"),
                kYes = element_id("yes"), kNo = element_id("no");

// What the test changes behind the application's back (as a reply or a reload would).
struct World {
  bool item = true;      // "item" painted
  bool asker = true;     // "ask" painted
  bool question = true;  // the row painted while asked (false: hidden, as under a loading page)
  std::uint64_t renumber = 0;  // added to the row's token: the same ids, another question
};

class QuestionFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.app.view = [this](const ScriptState& s, Arena& a, float, float) {
      auto button = [&](const char* label) { return element::button<ScriptMsg>(a, label, ScriptMsg{label}).id(label); };
      Element<ScriptMsg> col = element::column<ScriptMsg>(a);
      if (world.asker) col = std::move(col).child(button("ask"));
      col = std::move(col).child(button("other"));
      if (world.item) col = std::move(col).child(button("item"));
      const Asked q = asked(s);
      if (q.open && world.question) {
        col = std::move(col).child(element::row<ScriptMsg>(a)
                                       .child(button("yes").guard_focus(kNo))
                                       .child(button("no").autofocus().focus_token(q.number + world.renumber +
                                                                                    1000 * runs)));
      }
      return col;
    };
    frame();
  }

  void frame(std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in = test::at(t += 0.05);
    in.events = std::move(events);
    rt.frame(in);
  }
  // A frame that builds whatever changed in the world.
  void rebuild() {
    auto in = test::at(t += 0.05);
    rt.frame_with(in, {ScriptMsg{"quiet rebuild"}});
  }
  void key(NamedKey k, bool shift = false) { frame({gfx::window::ev::Key{{k, 0}, {.shift = shift}}}); }
  bool painted(ElementId id) const {
    return std::any_of(rt.hit_records.begin(), rt.hit_records.end(), [&](const auto& r) { return r.id == id; });
  }
  void click(ElementId id) {
    for (const auto& r : rt.hit_records) {
      if (r.id != id) continue;
      const gfx::Vec2 c{r.rect.x + r.rect.w / 2, r.rect.y + r.rect.h / 2};
      frame({gfx::window::ev::PointerDown{c}, gfx::window::ev::PointerUp{c}});
      return;
    }
    ADD_FAILURE() << "nothing painted as " << id;
  }
  // The time a user takes before pressing "yes" on purpose: its press counts from then on.
  void wait() { t += kGuardDelay; }
  std::optional<ElementId> focus() const { return rt.ui_state.focus; }
  std::size_t count(const std::string& message) const {
    return static_cast<std::size_t>(std::count(rt.app.log.begin(), rt.app.log.end(), message));
  }

  World world;
  // Runs of a case on the same runtime: the log starts again, the questions' numbers do not (as
  // an application's never do).
  std::uint64_t runs = 0;
  ScriptRuntime rt{ScriptState{}};
  double t = 0.0;
};

TEST_F(QuestionFocus, YesIsReachedByTabShiftTabAndAClickAndAnswersWhenPressed) {
  click(kAsk);
  ASSERT_EQ(focus(), kNo);
  key(NamedKey::Tab, true);
  EXPECT_EQ(focus(), kYes) << "Shift+Tab from no";
  wait();
  key(NamedKey::Enter);
  EXPECT_EQ(count("yes"), 1u);

  click(kAsk);
  ASSERT_EQ(focus(), kNo);
  wait();
  click(kYes);
  EXPECT_EQ(count("yes"), 2u);

  click(kOther);
  click(kAsk);
  for (int i = 0; i < 8 && focus() != kYes; ++i) key(NamedKey::Tab);
  EXPECT_EQ(focus(), kYes) << "Tab goes round onto yes";
}

// "yes" left for "item", which then goes (a reload): the focus falls back to "no", never to
// "yes", whichever way "yes" was reached and however the question stays on screen.
TEST_F(QuestionFocus, AFocusThatFallsBackLandsOnNoNeverOnYes) {
  const struct Case {
    const char* name;
    bool tab_round;  // onto yes by Tab all the way round (else one Shift+Tab)
    bool item_back;  // the reload brings "item" back in the next build
  } cases[] = {{"by Shift+Tab", false, false}, {"by Tab", true, false}, {"by Shift+Tab, item back", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = World{};
    rt.app.log.clear();
    ++runs;
    rebuild();
    click(kAsk);
    if (c.tab_round) {
      for (int i = 0; i < 8 && focus() != kYes; ++i) key(NamedKey::Tab);
    } else {
      key(NamedKey::Tab, true);
    }
    ASSERT_EQ(focus(), kYes);
    click(kItem);
    ASSERT_EQ(focus(), kItem);
    world.item = false;
    rebuild();
    EXPECT_EQ(focus(), kNo);
    world.item = c.item_back;
    rebuild();
    EXPECT_EQ(focus(), kNo);
    key(NamedKey::Enter);
    EXPECT_EQ(count("yes"), 0u);
    EXPECT_EQ(count("no"), 1u);
  }
}

// An automatic focus or a new token on a guarded element goes to its safe element.
TEST_F(QuestionFocus, ARequestOnAGuardedElementGoesToItsSafeElement) {
  struct Guarded {
    bool shown = false;
    bool autofocus = false;
    std::uint64_t token = 0;
  } g;
  rt.app.view = [&g](const ScriptState&, Arena& a, float, float) {
    Element<ScriptMsg> col =
        element::column<ScriptMsg>(a).child(element::button<ScriptMsg>(a, "other", ScriptMsg{"other"}).id("other"));
    if (!g.shown) return col;
    Element<ScriptMsg> yes = element::button<ScriptMsg>(a, "yes", ScriptMsg{"yes"}).id("yes").guard_focus(kNo).focus_token(g.token);
    if (g.autofocus) yes = std::move(yes).autofocus();
    return std::move(col).child(std::move(yes)).child(element::button<ScriptMsg>(a, "no", ScriptMsg{"no"}).id("no"));
  };
  g = {true, true, 1};
  rebuild();
  EXPECT_EQ(focus(), kNo) << "automatic focus";
  click(kOther);
  g.token = 2;
  rebuild();
  EXPECT_EQ(focus(), kNo) << "a new token";
}

// The same ids under another question (its token changes in consecutive builds) while "yes" has
// the focus: "no" takes it.
TEST_F(QuestionFocus, AnotherQuestionUnderTheSameIdsGivesNoTheFocus) {
  click(kAsk);
  key(NamedKey::Tab, true);
  ASSERT_EQ(focus(), kYes);
  world.renumber = 10;
  rebuild();
  EXPECT_EQ(focus(), kNo);
}

// An answer hands the focus back to the button that asked, also when the click that asked is
// the only time it held the focus (no build saw it focused), and by any answer; with that button
// gone, to nothing, though the history holds others.
TEST_F(QuestionFocus, AnAnswerHandsTheFocusBackToTheButtonThatAsked) {
  enum class Answer { NoByEnter, YesByEnter, NoByClick, Hidden };
  for (Answer answer : {Answer::NoByEnter, Answer::YesByEnter, Answer::NoByClick, Answer::Hidden}) {
    for (bool asker_gone : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(answer)) + (asker_gone ? ", asker gone" : ""));
      world = World{};
      rt.app.log.clear();
      ++runs;
      rebuild();
      click(kOther);
      click(kAsk);
      ASSERT_EQ(focus(), kNo);
      if (asker_gone) world.asker = false;
      switch (answer) {
        case Answer::NoByEnter: key(NamedKey::Enter); break;
        case Answer::YesByEnter:
          key(NamedKey::Tab, true);
          ASSERT_EQ(focus(), kYes);
          wait();
          key(NamedKey::Enter);
          break;
        case Answer::NoByClick: click(kNo); break;
        case Answer::Hidden:
          world.question = false;
          rebuild();
          break;
      }
      EXPECT_FALSE(painted(kNo));
      EXPECT_EQ(focus(), asker_gone ? std::nullopt : std::optional<ElementId>(kAsk));
    }
  }
}

// Elements outside a question keep the history as before: the most recently focused one still
// painted takes the focus.
TEST_F(QuestionFocus, WithoutAQuestionTheHistoryRestoresAsBefore) {
  click(kOther);
  click(kItem);
  world.item = false;
  rebuild();
  EXPECT_EQ(focus(), kOther);
}

// ---- the rule over every short sequence --------------------------------------------------

enum class Op { Tab, ShiftTab, Enter, ClickAsk, ClickYes, ClickNo, ClickItem, Reload, Hide, Renumber, Wait, Count };
const char* op_name(Op op) {
  static const char* names[] = {"Tab", "Shift+Tab", "Enter", "click ask", "click yes", "click no",
                                "click item", "reload", "hide the row", "renumber", "wait"};
  return names[static_cast<int>(op)];
}

// Every sequence of three steps after the question was asked, or asked and "yes" reached by
// Shift+Tab: after each step (those reaching the start included), "yes" holds the focus only
// when that step moved it there by a key or a click while "yes" was painted, or it held the
// focus before and still does under the same question; "yes" is answered exactly when Enter
// finds it holding the focus, or a click lands on it, after it has stood in one place for the
// guard delay (a reload above it moves it); a question newly shown (asked, shown again, or
// another one under the same ids) gives "no" the focus and takes as its asker the element the
// focus was on (the clicked "ask"), and a step that takes the question away while its row holds
// the focus leaves the focus on that asker, or on nothing when it is gone.
TEST_F(QuestionFocus, YesHoldsTheFocusOnlyAfterTheUsersOwnMoveOverEverySequence) {
  constexpr int kOps = static_cast<int>(Op::Count);
  int failures = 0;
  const std::vector<Op> starts[] = {{Op::ClickAsk}, {Op::ClickAsk, Op::ShiftTab}};
  for (int code = 0; code < 2 * kOps * kOps * kOps && failures < 5; ++code) {
    std::vector<Op> ops = starts[code / (kOps * kOps * kOps)];
    for (int i = 0, c = code; i < 3; ++i, c /= kOps) ops.push_back(static_cast<Op>(c % kOps));
    world = World{};
    rt.app.log.clear();
    ++runs;
    rt.ui_state.focus.reset();
    rebuild();
    std::string done;
    std::optional<ElementId> asker;
    // Where "yes" stands and since when, as the frames show it.
    std::optional<gfx::Rect> yes_at;
    double yes_since = 0.0;
    auto watch_yes = [&] {
      const auto r = std::find_if(rt.hit_records.begin(), rt.hit_records.end(), [](const auto& h) { return h.id == kYes; });
      const std::optional<gfx::Rect> now = r == rt.hit_records.end() ? std::nullopt : std::optional<gfx::Rect>(r->rect);
      const bool same = now && yes_at && now->x == yes_at->x && now->y == yes_at->y;
      if (now && !same) yes_since = t;
      yes_at = now;
    };
    watch_yes();
    for (Op op : ops) {
      done += std::string(done.empty() ? "" : ", ") + op_name(op);
      const bool yes_painted = painted(kYes), no_painted = painted(kNo);
      const std::optional<ElementId> before = focus();
      const bool on_yes = before == kYes, row_had_focus = on_yes || before == kNo;
      const std::size_t yes_before = count("yes");
      const std::size_t asks_before = count("ask");
      const std::uint64_t renumber_before = world.renumber;
      switch (op) {
        case Op::Tab: key(NamedKey::Tab); break;
        case Op::ShiftTab: key(NamedKey::Tab, true); break;
        case Op::Enter: key(NamedKey::Enter); break;
        case Op::ClickAsk:
          if (painted(kAsk)) click(kAsk);
          break;
        case Op::ClickYes:
          if (yes_painted) click(kYes);
          break;
        case Op::ClickNo:
          if (no_painted) click(kNo);
          break;
        case Op::ClickItem:
          if (painted(kItem)) click(kItem);
          break;
        case Op::Reload:
          world.item = !world.item;
          rebuild();
          break;
        case Op::Hide:
          world.question = !world.question;
          rebuild();
          break;
        case Op::Renumber:
          world.renumber += 7;
          rebuild();
          break;
        case Op::Wait: wait(); break;
        case Op::Count: break;
      }
      // The frame's time, and whether "yes" had stood still long enough for a press in it.
      const bool armed = yes_painted && t - yes_since >= kGuardDelay;
      if (op != Op::Wait) watch_yes();
      const bool moved_onto_yes = yes_painted && (op == Op::Tab || op == Op::ShiftTab || op == Op::ClickYes);
      const bool same_question = count("ask") == asks_before && world.renumber == renumber_before;
      if (focus() == kYes && !(moved_onto_yes || (on_yes && same_question))) {
        ADD_FAILURE() << done << ": \"yes\" has the focus the user never moved onto it";
        ++failures;
        break;
      }
      const bool answered_yes = count("yes") > yes_before;
      const bool pressed_yes = (op == Op::Enter && on_yes) || (op == Op::ClickYes && yes_painted);
      if (answered_yes != (pressed_yes && armed)) {
        ADD_FAILURE() << done << (answered_yes ? ": answered yes" : ": a deliberate yes did not answer");
        ++failures;
        break;
      }
      const bool anew = painted(kNo) && (!no_painted || !same_question);
      if (anew) {
        if (focus() != kNo) {
          ADD_FAILURE() << done << ": a question shown anew, and \"no\" does not hold the focus";
          ++failures;
          break;
        }
        if (op == Op::ClickAsk) {
          asker = kAsk;
        } else if (!row_had_focus) {
          asker = before;
        }
      }
      if (row_had_focus && !painted(kNo) && op != Op::ClickAsk && op != Op::ClickItem &&
          focus() != (asker && painted(*asker) ? asker : std::nullopt)) {
        ADD_FAILURE() << done << ": the question went and the focus did not go back to the button that asked";
        ++failures;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace ui::runtime
