/*
 * Records drawing calls as entries in `commands`, in call order; nothing is drawn or checked here.
 * Clips, transforms and opacity are plain push and pop entries in that same list, so the caller
 * has to keep them balanced. `translate_all` works on what is already recorded, so it belongs
 * after the drawing calls it should move.
 */
#include "gfx/scene.h"

#include <utility>

namespace gfx::scene {

void Scene::fill_rect(const Rect& r, const Rgba& color) { commands.emplace_back(cmd::FillRect{r, color, 0.0f}); }
void Scene::fill_rounded_rect(const Rect& r, const Rgba& color, float radius) {
  commands.emplace_back(cmd::FillRect{r, color, radius});
}
void Scene::border(const Rect& r, const Rgba& color) { commands.emplace_back(cmd::Border{r, color, 0.0f}); }
void Scene::rounded_border(const Rect& r, const Rgba& color, float radius) {
  commands.emplace_back(cmd::Border{r, color, radius});
}
void Scene::text(cmd::Text t) { commands.emplace_back(std::move(t)); }

void Scene::stroke_path(path::Path p, float width, const Rgba& color) {
  stroke_path_with(std::move(p), Stroke{{}, color, width, 0.0f, LineCap::Square});
}
void Scene::stroke_path_with(path::Path p, Stroke stroke) {
  commands.emplace_back(cmd::Path{std::move(p), std::move(stroke), std::nullopt, 0});
}
void Scene::fill_path(path::Path p, const Rgba& color) {
  // Records fill rule 1, while `fill_path_ref` records 0 for otherwise identical arguments, so the
  // two are not interchangeable.
  commands.emplace_back(cmd::Path{std::move(p), std::nullopt, color, 1});
}
void Scene::fill_path_ref(path::Path p, const Rgba& color) {
  commands.emplace_back(cmd::Path{std::move(p), std::nullopt, color, 0});
}
void Scene::fill_stroke_path(path::Path p, std::optional<Rgba> fill, std::optional<Stroke> stroke,
                             std::uint8_t fill_rule) {
  commands.emplace_back(cmd::Path{std::move(p), std::move(stroke), fill, fill_rule});
}
void Scene::fill_stroke_path_default(path::Path p, std::optional<Rgba> fill, std::optional<Stroke> stroke) {
  fill_stroke_path(std::move(p), fill, std::move(stroke), 0);
}
void Scene::image(const Rect& r, Bitmap bitmap) { commands.emplace_back(cmd::Image{r, std::move(bitmap)}); }
void Scene::shadow(const Rect& r, const Rgba& color, float radius, float blur, float dx, float dy) {
  // The struct takes the offsets before radius and blur, unlike the parameters. All four are
  // floats, so a mix-up would still compile.
  commands.emplace_back(cmd::Shadow{r, color, dx, dy, radius, blur});
}

void Scene::push_clip_rect(const Rect& r) { commands.emplace_back(cmd::PushClipRect{r}); }
void Scene::push_clip_path(path::Path p) { commands.emplace_back(cmd::PushClipPath{std::move(p)}); }
void Scene::pop_clip() { commands.emplace_back(cmd::PopClip{}); }
void Scene::push_transform(const Affine& m) { commands.emplace_back(cmd::PushTransform{m}); }
void Scene::pop_transform() { commands.emplace_back(cmd::PopTransform{}); }
void Scene::push_opacity(float opacity) { commands.emplace_back(cmd::PushOpacity{opacity}); }
void Scene::pop_opacity() { commands.emplace_back(cmd::PopOpacity{}); }

void Scene::translate_all(float dx, float dy) {
  if (commands.empty()) return;
  if (dx == 0.0f && dy == 0.0f) return;
  // Wraps the whole list in one pair: [A, B] becomes [push, A, B, pop]. A second call wraps the
  // first pair again. Inserting at the front shifts every recorded command.
  commands.insert(commands.begin(), SceneCmd{cmd::PushTransform{Affine::translate(dx, dy)}});
  commands.emplace_back(cmd::PopTransform{});
}

}  // namespace gfx::scene
