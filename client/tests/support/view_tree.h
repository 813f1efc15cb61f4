#pragma once
// Reading a view's element tree in tests, and drawing it.
//
//   signed_in() / signed_out(form) start-up states on either side of the sign-in
//   Tree t(build)                   a view built in its own arena; t.find(id...), has, texts, first,
//                                   button(label), edit(id..., text)
//   ViewFrame f(state, 120, 40)     the Tree of the root view for the state (dark theme)
//   find(root, id)                  the element with that id, depth first, or null
//   texts(root)                     every text, button label and input value in tree order
//   press(e)                        the action a press on the element raises, if any
//   binding(e, key)                 the action the element binds to the key, if any
//   lowered(root, w, h)             the tree laid out and lowered into a scene (with records)
//   grid(scene, w, h)               the scene's text as rows of characters
//   grid_text(scene, w, h)          those rows joined, one line each (joined(lines))
//   drawn(root, w, h, name)         the tree lowered and written as a screenshot; its text rows
//   write_screenshot(scene, w, h, name)   a PNG through the CPU renderer, in the working folder
//   screen(state, w, h, name)       the state's root view drawn into that PNG; its texts as lines
// Header-only; include it as "support/view_tree.h".

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../../libs/ui/tests/support/lower_harness.h"
#include "gfx/bands.h"
#include "gfx/png.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "views/root.h"

namespace quarndesk::test {

using state::Action;
using El = ui::element::Element<Action>;

template <class Msg>
const ui::element::Element<Msg>* find(const ui::element::Element<Msg>& e, ui::element::ElementId id) {
  if (e.node().id && *e.node().id == id) return &e;
  if (const auto* child = e.scroll_child()) return find(*child, id);
  if (!e.node().is_container()) return nullptr;
  for (const auto& c : e.child_list()) {
    if (const auto* hit = find(c, id)) return hit;
  }
  return nullptr;
}

template <class Msg>
void collect_texts(const ui::element::Element<Msg>& e, std::vector<std::string>& out) {
  namespace el = ui::element;
  if (const auto* t = std::get_if<el::TextPayload>(&e.node().kind)) out.emplace_back(t->text);
  if (const auto* b = std::get_if<el::ButtonPayload>(&e.node().kind)) out.emplace_back(b->label);
  if (const auto* i = std::get_if<el::TextInputPayload>(&e.node().kind)) out.emplace_back(i->value);
  if (const auto* child = e.scroll_child()) collect_texts(*child, out);
  if (!e.node().is_container()) return;
  for (const auto& c : e.child_list()) collect_texts(c, out);
}

template <class Msg>
std::vector<std::string> texts(const ui::element::Element<Msg>& e) {
  std::vector<std::string> out;
  collect_texts(e, out);
  return out;
}

template <class Msg>
bool has_text(const ui::element::Element<Msg>& e, std::string_view text) {
  for (const std::string& t : texts(e)) {
    if (t == text) return true;
  }
  return false;
}

template <class Msg>
std::optional<Msg> press(const ui::element::Element<Msg>* e) {
  if (!e) return std::nullopt;
  if (const Msg* m = e->message()) return *m;
  if (e->handlers && e->handlers->press) return *e->handlers->press;
  return std::nullopt;
}

template <class Msg>
std::optional<Msg> binding(const ui::element::Element<Msg>* e, ui::element::KeySpec key) {
  if (!e || !e->handlers) return std::nullopt;
  for (const auto& [spec, msg] : e->handlers->key_bindings) {
    if (spec == key) return msg;
  }
  return std::nullopt;
}

// A signed-in state on the dashboard (no login form), and a signed-out one with the form.
inline state::AppState signed_in() { return state::default_app_state(); }
inline state::AppState signed_out(state::LoginForm form = {}) {
  state::AppState s = state::default_app_state();
  s.login = std::move(form);
  return s;
}

// A view's element tree built in its own arena, with the lookups the view tests share.
// A page test derives from it: `struct NewsPage : test::Tree { ... : Tree([&](auto& a) { return view(a, ...); }) };`
struct Tree {
  ui::element::Arena arena;
  std::optional<El> root;
  template <class Build>
  explicit Tree(Build&& build) {
    root.emplace(build(arena));
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // The element whose id is made of these parts (as element_id makes it), or null.
  template <class... Parts>
  const El* find(const Parts&... parts) const {
    return test::find(*root, ui::element::element_id(std::string_view(parts)...));
  }
  bool has(std::string_view text) const { return has_text(*root, text); }
  std::vector<std::string> texts() const { return test::texts(*root); }
  // The first element in tree order that matches.
  template <class F>
  const El* first(F&& match) const {
    return first_in(*root, match);
  }
  const El* button(std::string_view label) const {
    return first([&](const El& e) {
      const auto* b = std::get_if<ui::element::ButtonPayload>(&e.node().kind);
      return b && b->label == label;
    });
  }
  // What typing `text` into the input with this id raises, if it has a change handler.
  std::optional<Action> edit(std::string_view id, std::string text) const { return typed(find(id), std::move(text)); }
  std::optional<Action> edit(std::string_view a, std::string_view b, std::string text) const {
    return typed(find(a, b), std::move(text));
  }

 private:
  static std::optional<Action> typed(const El* input, std::string text) {
    if (!input || !input->on_change()) return std::nullopt;
    return (**input->on_change())(std::move(text));
  }
  template <class F>
  static const El* first_in(const El& e, F& match) {
    if (match(e)) return &e;
    if (const auto* c = e.scroll_child()) return first_in(*c, match);
    if (!e.node().is_container()) return nullptr;
    for (const auto& c : e.child_list()) {
      if (const auto* hit = first_in(c, match)) return hit;
    }
    return nullptr;
  }
};

// The root view of a state, built in its own arena.
struct ViewFrame : Tree {
  float width, height;
  ViewFrame(const state::AppState& s, float w, float h, bool light = false)
      : Tree([&](ui::element::Arena& a) { return views::root_view(a, s, w, h, ui::runtime::theme_for(light)); }),
        width(w),
        height(h) {}
};

struct Lowered {
  gfx::Scene scene;
  std::vector<ui::runtime::HitRecord<Action>> records;
  std::vector<ui::runtime::FocusEntry> focus;
  ui::layout::LayoutBox box;
};

// Lays the tree out over w x h cells and lowers it the way a frame build does, long after every
// entry animation: an element's fade and slide start in the first frame that paints it, so the
// tree is lowered once to be seen and again ten seconds later.
inline Lowered lowered(El& root, float w, float h, const ui::runtime::Theme& theme = ui::runtime::dark_theme()) {
  ui::test::BasicLowerHarness<Action> harness;
  harness.lower(root, w, h);
  harness.state.seen_ids = harness.painted;
  harness.lower(root, w, h, 10.0f);
  Lowered out{std::move(harness.scene), std::move(harness.records), std::move(harness.focus), std::move(harness.box)};
  out.scene.background = theme.background;
  return out;
}

inline std::vector<std::string> grid(const gfx::Scene& scene, float w, float h) {
  return ui::test::text_grid(scene, static_cast<int>(w), static_cast<int>(h));
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

inline std::string grid_text(const gfx::Scene& scene, float w, float h) { return joined(grid(scene, w, h)); }

// Draws the scene at 8 x 16 pixels per cell and writes it as a PNG; true when written.
inline bool write_screenshot(const gfx::Scene& scene, float w, float h, const std::string& name) {
  const auto pw = static_cast<std::uint32_t>(w * 8), ph = static_cast<std::uint32_t>(h * 16);
  auto pixels = gfx::image::render_scene(scene, pw, static_cast<std::int32_t>(ph));
  if (!pixels.ok()) return false;
  auto png = gfx::image::encode_png_xrgb(pw, ph, *pixels);
  return png.ok() && gfx::image::write_file(name, *png).ok();
}

// The tree laid out and lowered at w x h cells and written as the screenshot `name` (a failure
// to write fails the test); the scene's text rows.
inline std::vector<std::string> drawn(El& root, float w, float h, const std::string& name) {
  const Lowered l = lowered(root, w, h);
  EXPECT_TRUE(write_screenshot(l.scene, w, h, name)) << name;
  return grid(l.scene, w, h);
}

// The root view of the state laid out, lowered and written as a screenshot (a failure to
// write fails the test); every text of the tree, one per line. (The scene's text grid would
// garble a proportional UI font, whose glyphs do not sit one per cell.)
inline std::string screen(const state::AppState& s, float w, float h, const std::string& name) {
  ViewFrame f(s, w, h);
  drawn(*f.root, w, h, name);
  return joined(f.texts());
}

}  // namespace quarndesk::test
