#pragma once
// A scripted application for driving Runtime<ScriptApp> headless: the test sets the view, and
// every action is logged.
//
//   ScriptRuntime rt{ScriptState{}};
//   rt.app.view = [](const ScriptState& s, Arena& a, float w, float h) { return column<ScriptMsg>(a); };
//   FrameInput in = at(0.5);                   // a frame input at 0.5 s over 120 x 40 cells
//   rt.frame(in); rt.frame_with(in, {ScriptMsg{"go"}});
//   rt.app.log                                 // every action's text and "update", in order
//
// An action raises the revision unless its text starts with "quiet"; "quit" asks to quit;
// "theme" flips the light-theme flag. Header-only; include it as "../support/script_app.h".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/frame_source.h"
#include "gfx/window_command.h"
#include "ui/element/element.h"
#include "ui/runtime/runtime.h"

namespace ui::test {

// Owns a text, so a message copied shallowly would show.
struct ScriptMsg {
  std::string text;
  friend bool operator==(const ScriptMsg&, const ScriptMsg&) = default;
};

struct ScriptState {
  using View = std::function<element::Element<ScriptMsg>(const ScriptState&, element::Arena&, float, float)>;

  std::uint64_t revision = 0;
  bool light = false;
  std::vector<gfx::window::WindowCommand> commands;
  std::vector<std::string> log;
  View view;  // none: an empty column
  mutable std::vector<gfx::Vec2> viewports;  // what each view call was given
};

struct ScriptApp {
  using State = ScriptState;
  using Action = ScriptMsg;

  static bool dispatch_action(State& s, Action a) {
    s.log.push_back(a.text);
    if (a.text.rfind("quiet", 0) != 0) ++s.revision;
    if (a.text == "theme") s.light = !s.light;
    return a.text == "quit";
  }
  static bool update(State& s, float) {
    s.log.push_back("update");
    return false;
  }
  static element::Element<Action> view(const State& s, element::Arena& arena, float w, float h, const runtime::Theme&) {
    s.viewports.push_back({w, h});
    if (s.view) return s.view(s, arena, w, h);
    return element::column<Action>(arena);
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State& s) { return s.light; }
};

using ScriptRuntime = runtime::Runtime<ScriptApp>;

// The question a script's log has asked: it is open while the last of "ask", "yes" and "no" in
// the log is "ask", and numbered by the asks so far (the token a question row is drawn with).
struct Asked {
  bool open = false;
  std::uint64_t number = 0;
};
inline Asked asked(const ScriptState& s) {
  Asked a;
  for (const std::string& m : s.log) {
    if (m == "ask") a = {true, a.number + 1};
    if (m == "yes" || m == "no") a.open = false;
  }
  return a;
}

// A frame input at `t` seconds over a viewport of `viewport` cells, with a pixel grid of 8 x 16
// device pixels a cell (zoom 4) unless `pixels` is false.
inline gfx::window::FrameInput at(double t, gfx::Vec2 viewport = {120, 40}, bool pixels = true) {
  gfx::window::FrameInput in;
  in.time = t;
  in.viewport = viewport;
  in.pixel_output = pixels;
  in.cell_size = {8, 16};
  return in;
}

// The window commands of kind k in a frame's list.
inline std::vector<gfx::window::WindowCommand> commands_of(const gfx::window::FrameInput& in,
                                                           gfx::window::WindowCommand::Kind k) {
  std::vector<gfx::window::WindowCommand> out;
  for (const gfx::window::WindowCommand& c : in.commands) {
    if (c.kind == k) out.push_back(c);
  }
  return out;
}

}  // namespace ui::test
