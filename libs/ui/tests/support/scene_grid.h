/*
 * Reads a scene in two independent ways, neither of which changes it or keeps anything between
 * calls. The grid replays the commands in order, carrying a stack of translations and a stack of
 * clips, so a text's cells depend on the pushes and pops before it. The descriptions format each
 * command alone from its own fields, so their coordinates are the untranslated ones. Both
 * description forms take the command's name from one table indexed by the variant's position.
 */
#pragma once
// Test helpers that make a scene readable in a golden comparison.
//
//   text_grid(scene, cols, rows)   the scene's Text commands written into a character grid, one
//                                  string per row ('.' where no character lands): each text at
//                                  floor(x), floor(y) after the translations in force, a wide
//                                  character taking two cells, nothing outside the clips in force
//   kinds(scene)                   the command kinds in order, space separated
//   describe(cmd)                  one command as a line: kind, geometry, colour as #rrggbbaa,
//                                  text and flags
//   describe_all(scene)            describe() of every command
//
// Only the translation part of a transform is applied to text positions (canvas and icon
// transforms scale, and hold no text). Header-only; include it as "../support/scene_grid.h".

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/font.h"
#include "gfx/scene.h"

namespace ui::test {

// Later text overwrites earlier text in the same cell, but fills, images and opacity are ignored,
// so text under an opaque rectangle still shows. cols and rows must not be negative, as they are
// cast to unsigned sizes.
inline std::vector<std::string> text_grid(const gfx::Scene& scene, int cols, int rows, char empty = '.') {
  std::vector<std::u32string> grid(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(cols), empty));
  struct Clip {
    float x0, y0, x1, y1;
  };
  std::vector<gfx::Vec2> offsets{{0.0f, 0.0f}};
  // The bottom entry of each stack stands for no translation and no clip. The pops below never
  // remove it, so back() stays valid even when a scene pops more than it pushes.
  std::vector<Clip> clips{{-1e30f, -1e30f, 1e30f, 1e30f}};
  for (const gfx::SceneCmd& c : scene.commands) {
    namespace cmd = gfx::scene::cmd;
    if (const auto* t = std::get_if<cmd::PushTransform>(&c)) {
      offsets.push_back({offsets.back().x + t->transform.tx, offsets.back().y + t->transform.ty});
    } else if (std::holds_alternative<cmd::PopTransform>(c)) {
      if (offsets.size() > 1) offsets.pop_back();
    } else if (const auto* r = std::get_if<cmd::PushClipRect>(&c)) {
      const gfx::Vec2 o = offsets.back();
      const Clip& outer = clips.back();
      // The clip is stored in scene coordinates, already cut by the outer one: an outer span of 0
      // to 10 and a rect at x 6 of width 8 leave 6 to 10. Disjoint clips give a reversed span,
      // which no character fits.
      clips.push_back({std::fmax(outer.x0, r->rect.x + o.x), std::fmax(outer.y0, r->rect.y + o.y),
                       std::fmin(outer.x1, r->rect.x + r->rect.w + o.x), std::fmin(outer.y1, r->rect.y + r->rect.h + o.y)});
    } else if (std::holds_alternative<cmd::PushClipPath>(c)) {
      // The path's shape is not applied; the current clip is pushed again so that the matching
      // PopClip removes this entry and not an outer one.
      clips.push_back(clips.back());
    } else if (std::holds_alternative<cmd::PopClip>(c)) {
      if (clips.size() > 1) clips.pop_back();
    } else if (const auto* t = std::get_if<cmd::Text>(&c)) {
      const gfx::Vec2 o = offsets.back();
      const Clip& clip = clips.back();
      float x = t->pos.x + o.x;
      const float y = t->pos.y + o.y;
      const auto row = static_cast<long>(std::floor(y));
      for (std::size_t i = 0; i < t->text.size();) {
        const base::Utf8Step st = base::utf8_next(t->text, i);
        i += st.length;
        // Font 0 advances by whole cells, other fonts by their own advance, so narrow characters
        // can share a column: at an advance of 0.5, x 0 and 0.5 both land in column 0 and the
        // second stays.
        const float w = t->font == 0 ? static_cast<float>(gfx::font::cell_width(st.scalar))
                                     : gfx::font::char_advance(st.scalar, t->font);
        const auto col = static_cast<long>(std::floor(x));
        // A character must fit whole across the clip: with a right edge of 10, a two-cell one at x
        // 9 is dropped. The small tolerance absorbs rounding in the summed advances. Vertically
        // only the top y is tested.
        const bool inside = x >= clip.x0 && x + w <= clip.x1 + 1e-4f && y >= clip.y0 && y < clip.y1;
        // Only the first cell of a wide character is written; the next keeps what it held.
        if (inside && row >= 0 && row < rows && col >= 0 && col < cols) grid[row][col] = st.scalar;
        // The pen moves on for clipped characters too, so those after them keep their columns.
        x += w;
      }
    }
  }
  std::vector<std::string> out;
  for (const std::u32string& r : grid) {
    std::string line;
    for (char32_t ch : r) base::utf8_append(line, ch);
    out.push_back(std::move(line));
  }
  return out;
}

inline const char* kind_name(const gfx::SceneCmd& c) {
  // Must keep the order of the SceneCmd alternatives, with one name for each, because index() is
  // used unchecked.
  static constexpr const char* kNames[] = {"FillRect", "Border", "Text", "Path", "Image", "Shadow", "PushClipRect",
                                           "PushClipPath", "PopClip", "PushTransform", "PopTransform",
                                           "PushOpacity", "PopOpacity"};
  return kNames[c.index()];
}

inline std::string kinds(const gfx::Scene& scene) {
  std::string out;
  for (const gfx::SceneCmd& c : scene.commands) {
    if (!out.empty()) out += ' ';
    out += kind_name(c);
  }
  return out;
}

inline std::string num(float v) {
  char buf[32];
  // Six significant digits without trailing zeros: 2.0 gives "2" and 1/3 gives "0.333333", so
  // smaller differences do not show.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

inline std::string hex(gfx::Rgba c) {
  // Clamping keeps each channel to two hex digits; 0.5 becomes 127.5, rounds to 128 and prints as
  // 80.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

inline std::string rect_text(gfx::Rect r) { return num(r.x) + "," + num(r.y) + " " + num(r.w) + "x" + num(r.h); }

inline std::string describe(const gfx::SceneCmd& c) {
  namespace cmd = gfx::scene::cmd;
  std::string out = kind_name(c);
  if (const auto* f = std::get_if<cmd::FillRect>(&c)) {
    out += " " + rect_text(f->rect) + " " + hex(f->color) + " r" + num(f->radius);
  } else if (const auto* b = std::get_if<cmd::Border>(&c)) {
    out += " " + rect_text(b->rect) + " " + hex(b->color) + " r" + num(b->radius);
  } else if (const auto* t = std::get_if<cmd::Text>(&c)) {
    out += " " + num(t->pos.x) + "," + num(t->pos.y) + " \"" + t->text + "\" " + hex(t->color);
    // Size, font and flags appear only when they differ from the plain case, so ordinary text
    // reads like: Text 1,2 "ok" #ffffffff.
    if (t->size != 1.0f) out += " s" + num(t->size);
    if (t->font != 0) out += " f" + std::to_string(t->font);
    if (t->bold) out += " bold";
    if (t->italic) out += " italic";
    if (t->underline) out += " underline";
    if (t->dim) out += " dim";
  } else if (const auto* p = std::get_if<cmd::Path>(&c)) {
    // The outline itself is not printed, so paths with equal stroke and fill read the same.
    if (p->stroke) out += " stroke " + num(p->stroke->width) + " " + hex(p->stroke->color);
    if (p->fill) out += " fill " + hex(*p->fill);
  } else if (const auto* i = std::get_if<cmd::Image>(&c)) {
    out += " " + rect_text(i->rect);
  } else if (const auto* s = std::get_if<cmd::Shadow>(&c)) {
    out += " " + rect_text(s->rect) + " " + hex(s->color) + " r" + num(s->radius) + " blur" + num(s->blur) + " d" +
           num(s->dx) + "," + num(s->dy);
  } else if (const auto* r = std::get_if<cmd::PushClipRect>(&c)) {
    out += " " + rect_text(r->rect);
  } else if (const auto* m = std::get_if<cmd::PushTransform>(&c)) {
    const gfx::Affine& a = m->transform;
    out += " " + num(a.a) + " " + num(a.b) + " " + num(a.c) + " " + num(a.d) + " " + num(a.tx) + " " + num(a.ty);
  } else if (const auto* o = std::get_if<cmd::PushOpacity>(&c)) {
    out += " " + num(o->opacity);
  }
  return out;
}

inline std::vector<std::string> describe_all(const gfx::Scene& scene) {
  std::vector<std::string> out;
  for (const gfx::SceneCmd& c : scene.commands) out.push_back(describe(c));
  return out;
}

}  // namespace ui::test
