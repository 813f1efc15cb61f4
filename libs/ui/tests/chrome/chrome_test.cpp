// The window chrome's elements, and a close or window code travelling from the chrome's
// buttons through the application's route and dispatcher into a frame.

#include "ui/element/chrome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/runtime/runtime.h"

namespace ui::element {
namespace {

using Code = WindowCode;
using gfx::window::WindowCommand;

const runtime::Theme& theme() { return runtime::dark_theme(); }

// Depth-first search that tests an element before its children, so the outer one wins if an id
// occurs twice. The result points into the tree passed in and lives no longer than it. A scroll
// element can match itself but is not entered, so an id inside one gives null.
const Element<Code>* find_id(const Element<Code>& e, ElementId id) {
  if (e.node().id == id) return &e;
  if (e.node().child_count() == 0 || e.scroll_child()) return nullptr;
  for (const Element<Code>& c : e.child_list())
    if (const Element<Code>* f = find_id(c, id)) return f;
  return nullptr;
}

TEST(Chrome, WindowButtonStructure) {
  Arena arena;
  const Element<Code> b = window_button(arena, "win-max", kMaximiseIcon, WindowCode::Maximise, 1.25f, theme());
  EXPECT_TRUE(std::holds_alternative<RowPayload>(b.node().kind));
  EXPECT_EQ(b.node().id, element_id("win-max"));
  ASSERT_NE(b.handlers, nullptr);
  EXPECT_EQ(b.handlers->press, std::optional<Code>(WindowCode::Maximise));
  // Only the button takes the requested height of 1.25. The icon keeps a height of 1 and is
  // centred on both axes, so extra height becomes room around it.
  EXPECT_EQ(b.node().width, SizeSpec::fixed(1.5f));
  EXPECT_EQ(b.node().height, SizeSpec::fixed(1.25f));
  EXPECT_EQ(b.node().align, Align::Centre);
  EXPECT_EQ(b.node().cross_align, CrossAlign::Centre);
  ASSERT_EQ(b.child_list().size(), 1u);
  const Node& icon = b.child_list()[0].node();
  const auto& payload = std::get<IconPayload>(icon.kind);
  EXPECT_EQ(payload.stroke_width, 1.8f);
  ASSERT_NE(payload.path, nullptr);
  EXPECT_FALSE(payload.path->empty());
  EXPECT_EQ(icon.style->fg, theme().text_muted);
  EXPECT_EQ(icon.width, SizeSpec::fixed(1.5f));
  EXPECT_EQ(icon.height, SizeSpec::fixed(1));
}

TEST(Chrome, UnparsableIconGivesAnEmptyIconAndTheButtonStillWorks) {
  Arena arena;
  const Element<Code> b = window_button(arena, "win-x", "not a path ((", WindowCode::Minimise, 1, theme());
  const auto& payload = std::get<IconPayload>(b.child_list()[0].node().kind);
  // A null path and an empty one are both accepted; the test does not pin which of the two a
  // failed parse gives.
  EXPECT_TRUE(payload.path == nullptr || payload.path->empty());
  EXPECT_EQ(b.handlers->press, std::optional<Code>(WindowCode::Minimise));
}

TEST(Chrome, ButtonRowInOrderWithTheirCodes) {
  Arena arena;
  const Element<Code> r = window_chrome(arena, theme(), 2);
  EXPECT_EQ(r.node().gap, 0.5f);
  EXPECT_EQ(r.node().padding, (Padding{0, 0, 0, 0.5f}));
  EXPECT_EQ(r.node().width, SizeSpec::content());
  ASSERT_EQ(r.child_list().size(), 3u);
  const char* ids[] = {"win-min", "win-max", "win-close"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(r.child_list()[i].node().id, element_id(ids[i]));
    // The cast ties the row's order to the enumerators' numbers: i = 0, 1, 2 must give codes 1, 2,
    // 3. Renumbering WindowCode or reordering the buttons breaks this line.
    EXPECT_EQ(r.child_list()[i].handlers->press, std::optional<Code>(static_cast<Code>(i + 1)));
    EXPECT_EQ(r.child_list()[i].node().height, SizeSpec::fixed(2));
  }
  EXPECT_EQ(window_chrome_default(arena, theme()).child_list()[0].node().height, SizeSpec::fixed(1));
}

TEST(Chrome, TitleBarDragsOnPressOnlyAndKeepsButtonCodes) {
  Arena arena;
  const Element<Code> bar = title_bar_from(arena, theme(), TitleBarText{"quarndesk", "paper"});
  EXPECT_EQ(bar.node().height, SizeSpec::fixed(1));
  EXPECT_EQ(bar.node().style->bg, theme().card);
  ASSERT_EQ(bar.child_list().size(), 2u);
  const Element<Code>& drag = bar.child_list()[0];
  EXPECT_EQ(drag.node().width, SizeSpec::flex(1));
  ASSERT_EQ(drag.child_list().size(), 3u);
  EXPECT_EQ(std::get<TextPayload>(drag.child_list()[0].node().kind).text, "quarndesk");
  EXPECT_TRUE(drag.child_list()[0].node().style->bold);
  EXPECT_EQ(drag.child_list()[0].node().style->fg, theme().accent);
  EXPECT_EQ(std::get<TextPayload>(drag.child_list()[1].node().kind).text, "paper");
  // The drag area answers through a callback because the reply depends on the phase. One gesture
  // sends a single Drag code, at the press; the moves and the release that follow return nothing.
  const auto& cb = drag.handlers->on_pointer;
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ((*cb)(PointerEvent{2, 0, PointerPhase::Press}), std::optional<Code>(WindowCode::Drag));
  EXPECT_EQ((*cb)(PointerEvent{4, 0, PointerPhase::Drag}), std::nullopt);
  EXPECT_EQ((*cb)(PointerEvent{4, 0, PointerPhase::Release}), std::nullopt);
  EXPECT_EQ((*cb)(PointerEvent{4, 0, PointerPhase::Hover}), std::nullopt);
  EXPECT_EQ(find_id(bar, element_id("win-close"))->handlers->press, std::optional<Code>(WindowCode::Close));
}

// A small application whose view is the title bar and whose dispatcher hands window codes to
// push_pressed_code.
struct ChromeAction {
  // Drag is also what a value-initialised action carries, which pressed() returns after a failed
  // lookup.
  Code code = WindowCode::Drag;
};
// Commands wait in the list until the runtime takes them through window_commands().
struct ChromeState {
  std::uint64_t revision = 0;
  std::vector<WindowCommand> commands;
};
struct ChromeApp {
  using State = ChromeState;
  using Action = ChromeAction;
  static bool dispatch_action(State& s, Action a) {
    ++s.revision;
    // The result is passed on as the dispatcher's own: true, as for Close, makes the runtime quit.
    return push_pressed_code(s.commands, a.code);
  }
  static bool update(State&, float) { return false; }
  static Element<Action> view(const State&, Arena& arena, float, float, const runtime::Theme& theme) {
    // The title bar's elements carry WindowCode; map wraps each code so that the tree has the
    // message type view must return.
    return title_bar(arena, theme, "quarndesk", "").map([](Code c) { return Action{c}; });
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

// The message the view's button with this id sends when pressed.
ChromeAction pressed(const char* id) {
  // The tree is built in this local arena, so the message is returned by value; a pointer into the
  // tree would dangle.
  Arena arena;
  const Element<ChromeAction> root = ChromeApp::view(ChromeState{}, arena, 80, 1, theme());
  std::vector<const Element<ChromeAction>*> todo{&root};
  while (!todo.empty()) {
    const Element<ChromeAction>* e = todo.back();
    todo.pop_back();
    if (e->node().id == element_id(id)) return *e->handlers->press;
    // child_list() is asked for only on elements that carry no message, have children and do not
    // wrap a scroll child.
    if (e->message() == nullptr && e->node().child_count() > 0 && !e->scroll_child())
      for (const Element<ChromeAction>& c : e->child_list()) todo.push_back(&c);
  }
  // Reached when no element matches. The failure is recorded without stopping the test, and a
  // default action goes back to the caller.
  ADD_FAILURE() << "no element " << id;
  return {};
}

gfx::window::FrameInput frame_at(float t) {
  gfx::window::FrameInput in;
  in.time = t;
  in.viewport = {80, 24};
  return in;
}

TEST(ChromeFrames, CloseEndsTheFrameWithoutAScene) {
  runtime::Runtime<ChromeApp> rt{ChromeState{}};
  gfx::window::FrameInput first = frame_at(0);
  ASSERT_NE(rt.frame(first), nullptr);
  gfx::window::FrameInput second = frame_at(0.1f);
  EXPECT_EQ(rt.frame_with(second, {pressed("win-close")}), nullptr);
  EXPECT_TRUE(rt.last_frame().quit);
  EXPECT_TRUE(second.commands.empty());
}

TEST(ChromeFrames, WindowCodesBecomeWindowCommandsEightAtMost) {
  runtime::Runtime<ChromeApp> rt{ChromeState{}};
  gfx::window::FrameInput in = frame_at(0);
  // One Minimise and eight Maximise codes make nine. The pending queue holds eight, so the last
  // Maximise is dropped there, leaving one Minimize and seven ToggleMaximize for the frame's list
  // to fold.
  std::vector<ChromeAction> nine(9, pressed("win-max"));
  nine[0] = pressed("win-min");
  ASSERT_NE(rt.frame_with(in, nine), nullptr);
  // The codes arrive untranslated; the frame's list folds repeats.
  auto has = [&](WindowCommand::Kind k) {
    return std::any_of(in.commands.begin(), in.commands.end(), [k](const WindowCommand& c) { return c.kind == k; });
  };
  EXPECT_TRUE(has(WindowCommand::Kind::Minimize));
  EXPECT_TRUE(has(WindowCommand::Kind::ToggleMaximize));
  EXPECT_FALSE(has(WindowCommand::Kind::DragWindow));
  EXPECT_LE(in.commands.size(), 8u);
  EXPECT_TRUE(rt.app.commands.empty());  // the pending list was emptied into the frame
}

}  // namespace
}  // namespace ui::element
