#pragma once
// Reading a view's element tree in tests, and drawing it.
//
//   signed_in() / signed_out(form) start-up states on either side of the sign-in
//   ViewFrame f(state, 120, 40)     builds the root view for the state (dark theme, fresh arena)
//   find(root, id)                  the element with that id, depth first, or null
//   texts(root)                     every text, button label and input value in tree order
//   press(e)                        the action a press on the element raises, if any
//   binding(e, key)                 the action the element binds to the key, if any
//   lowered(root, w, h)             the tree laid out and lowered into a scene (with records)
//   grid(scene, w, h)               the scene's text as rows of characters
//   grid_text(scene, w, h)          those rows joined, one line each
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

// The root view of a state, built in its own arena.
struct ViewFrame {
  ui::element::Arena arena;
  std::optional<El> root;
  float width, height;
  ViewFrame(const state::AppState& s, float w, float h, bool light = false) : width(w), height(h) {
    root.emplace(views::root_view(arena, s, w, h, ui::runtime::theme_for(light)));
  }
  const El* find(std::string_view id) const { return test::find(*root, ui::element::element_id(id)); }
  const El* find(std::string_view a, std::string_view b) const {
    return test::find(*root, ui::element::element_id(a, b));
  }
  const El* find(std::string_view a, std::string_view b, std::string_view c) const {
    return test::find(*root, ui::element::element_id(a, b, c));
  }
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

inline std::string grid_text(const gfx::Scene& scene, float w, float h) {
  std::string all;
  for (const auto& line : grid(scene, w, h)) all += line + "\n";
  return all;
}

// Draws the scene at 8 x 16 pixels per cell and writes it as a PNG; true when written.
inline bool write_screenshot(const gfx::Scene& scene, float w, float h, const std::string& name) {
  const auto pw = static_cast<std::uint32_t>(w * 8), ph = static_cast<std::uint32_t>(h * 16);
  auto pixels = gfx::image::render_scene(scene, pw, static_cast<std::int32_t>(ph));
  if (!pixels.ok()) return false;
  auto png = gfx::image::encode_png_xrgb(pw, ph, *pixels);
  return png.ok() && gfx::image::write_file(name, *png).ok();
}

// The root view of the state laid out, lowered and written as a screenshot (a failure to
// write fails the test); every text of the tree, one per line. (The scene's text grid would
// garble a proportional UI font, whose glyphs do not sit one per cell.)
inline std::string screen(const state::AppState& s, float w, float h, const std::string& name) {
  ViewFrame f(s, w, h);
  Lowered l = lowered(*f.root, w, h);
  EXPECT_TRUE(write_screenshot(l.scene, w, h, name)) << name;
  std::string all;
  for (const std::string& t : texts(*f.root)) all += t + "\n";
  return all;
}

}  // namespace quarndesk::test
