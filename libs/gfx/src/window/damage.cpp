#include "gfx/damage.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "base/floats.h"
#include "gfx/font.h"
#include "gfx/resolve.h"

namespace gfx::window::damage {
namespace {

using scene::CmdKind;
using scene::kind_of;
namespace cmd = scene::cmd;

// How far a shadow's paint reaches beyond its moved box, in cells. The painters blur by
// beta = max(blur * 7 * s, 0.6) pixels with s = zoom / 4 and paint out to 3 * beta: that is
// 3 * 7 / 8 = 2.625 blur cell widths across and half that in cell heights, whatever the zoom.
// The 0.6-pixel floor reaches 1.8 pixels, at most 0.225 cell widths / 0.1125 cell heights (at
// the smallest zoom). Growing by the blur alone leaves a ghost of a moved shadow on screen.
constexpr float kShadowReachX = 2.625f;
constexpr float kShadowReachY = 1.3125f;
constexpr float kShadowFloorX = 0.225f;
constexpr float kShadowFloorY = 0.1125f;

// Union under the float rule: min/max ignore a NaN operand.
struct Accum {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void add(float ax0, float ay0, float ax1, float ay1) {
    if (!any) {
      x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
      any = true;
      return;
    }
    x0 = base::min_f(x0, ax0);
    y0 = base::min_f(y0, ay0);
    x1 = base::max_f(x1, ax1);
    y1 = base::max_f(y1, ay1);
  }
  void add(const Rect& r) { add(r.x, r.y, r.x + r.w, r.y + r.h); }
  Rect rect() const { return Rect{x0, y0, x1 - x0, y1 - y0}; }
};

// Bounding box of r's four corners under m.
void add_transformed(Accum& acc, const Rect& r, const Affine& m) {
  const scene::Extent e = scene::transformed_extent(r, m);
  acc.add(e.x0, e.y0, e.x1, e.y1);
}

// S[0] x S[1] x ...: the innermost transform is applied first.
Affine stack_product(const std::vector<Affine>& stack) {
  Affine m = Affine::identity();
  for (const Affine& t : stack) m = m * t;
  return m;
}

// The transform stack after running `cmds`, as the resolve walk keeps it: pushes add, pops
// remove when there is something to remove.
std::vector<Affine> stack_after(std::span<const SceneCmd> cmds) {
  std::vector<Affine> stack;
  for (const SceneCmd& c : cmds) {
    if (const auto* push = std::get_if<cmd::PushTransform>(&c)) {
      stack.push_back(push->transform);
    } else if (std::holds_alternative<cmd::PopTransform>(c) && !stack.empty()) {
      stack.pop_back();
    }
  }
  return stack;
}

bool is_bracket(const SceneCmd& c) { return kind_of(c) > CmdKind::Shadow; }

bool strokes_equal(const scene::Stroke& a, const scene::Stroke& b) {
  return a.width == b.width && a.dash_phase == b.dash_phase && a.color == b.color &&
         a.cap == b.cap && a.dash == b.dash;
}

bool paths_equal(const path::Path& a, const path::Path& b) { return a.segments == b.segments; }

Damage diff_equal_length(std::span<const SceneCmd> old_cmds, std::span<const SceneCmd> new_cmds) {
  std::vector<Affine> stack;
  Accum acc;
  for (size_t i = 0; i < old_cmds.size(); ++i) {
    const SceneCmd& o = old_cmds[i];
    const SceneCmd& n = new_cmds[i];
    if (const auto* push = std::get_if<cmd::PushTransform>(&o)) stack.push_back(push->transform);
    if (commands_equal(o, n)) {
      if (std::holds_alternative<cmd::PopTransform>(o) && !stack.empty()) stack.pop_back();
      continue;
    }
    if (is_bracket(o)) return Damage::full();
    const Affine m = stack_product(stack);
    const std::optional<Rect> ob = command_bounds(o);
    if (!ob) return Damage::full();
    add_transformed(acc, *ob, m);
    const std::optional<Rect> nb = command_bounds(n);
    if (!nb) return Damage::full();
    add_transformed(acc, *nb, m);
  }
  return acc.any ? Damage::partial(acc.rect()) : Damage::nothing();
}

Damage diff_unequal_length(std::span<const SceneCmd> old_cmds, std::span<const SceneCmd> new_cmds) {
  const size_t shorter = std::min(old_cmds.size(), new_cmds.size());
  size_t p = 0;
  while (p < shorter && commands_equal(old_cmds[p], new_cmds[p])) ++p;
  size_t s = 0;
  while (s < shorter - p &&
         commands_equal(old_cmds[old_cmds.size() - 1 - s], new_cmds[new_cmds.size() - 1 - s]))
    ++s;
  const auto old_range = old_cmds.subspan(p, old_cmds.size() - s - p);
  const auto new_range = new_cmds.subspan(p, new_cmds.size() - s - p);
  if (old_range.empty() && new_range.empty()) return Damage::nothing();

  // The changed commands draw under the transforms the common prefix left open (content of a
  // scrolled view sits inside a translation); bounds taken as they stand would damage the wrong
  // place and leave stale pixels. A bracket inside either range has no bounds and gives Full.
  const Affine m = stack_product(stack_after(old_cmds.first(p)));
  Accum acc;
  for (auto range : {old_range, new_range}) {
    for (const SceneCmd& c : range) {
      const std::optional<Rect> b = command_bounds(c);
      if (!b) return Damage::full();
      add_transformed(acc, *b, m);
    }
  }
  return Damage::partial(acc.rect());
}

}  // namespace

std::optional<Rect> command_bounds(const SceneCmd& c) {
  return std::visit(
      [](const auto& k) -> std::optional<Rect> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, cmd::FillRect> || std::is_same_v<K, cmd::Border>) {
          return k.rect;
        } else if constexpr (std::is_same_v<K, cmd::Shadow>) {
          const float ex = base::max_f(kShadowReachX * k.blur, kShadowFloorX);
          const float ey = base::max_f(kShadowReachY * k.blur, kShadowFloorY);
          return Rect{k.rect.x + k.dx - ex, k.rect.y + k.dy - ey, k.rect.w + 2 * ex,
                      k.rect.h + 2 * ey};
        } else if constexpr (std::is_same_v<K, cmd::Text>) {
          const float s = base::max_f(k.size, 1.0f);
          return Rect{k.pos.x, k.pos.y, font::text_width(k.text, k.font) * s, s};
        } else {
          return std::nullopt;
        }
      },
      c);
}

bool commands_equal(const SceneCmd& a, const SceneCmd& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& x) -> bool {
        using K = std::decay_t<decltype(x)>;
        const K& y = std::get<K>(b);
        if constexpr (std::is_same_v<K, cmd::FillRect> || std::is_same_v<K, cmd::Border>) {
          return x.rect == y.rect && x.color == y.color && x.radius == y.radius;
        } else if constexpr (std::is_same_v<K, cmd::Text>) {
          return x.pos == y.pos && x.text == y.text && x.color == y.color && x.size == y.size &&
                 x.font == y.font && x.bold == y.bold && x.italic == y.italic &&
                 x.underline == y.underline && x.dim == y.dim;
        } else if constexpr (std::is_same_v<K, cmd::Path>) {
          if (!paths_equal(x.path, y.path) || x.fill != y.fill || x.fill_rule != y.fill_rule)
            return false;
          if (x.stroke.has_value() != y.stroke.has_value()) return false;
          return !x.stroke || strokes_equal(*x.stroke, *y.stroke);
        } else if constexpr (std::is_same_v<K, cmd::Image>) {
          return x.rect == y.rect && x.bitmap.id() == y.bitmap.id() &&
                 x.bitmap.version() == y.bitmap.version();
        } else if constexpr (std::is_same_v<K, cmd::Shadow>) {
          return x.rect == y.rect && x.color == y.color && x.dx == y.dx && x.dy == y.dy &&
                 x.radius == y.radius && x.blur == y.blur;
        } else if constexpr (std::is_same_v<K, cmd::PushClipRect>) {
          return x.rect == y.rect;
        } else if constexpr (std::is_same_v<K, cmd::PushClipPath>) {
          return paths_equal(x.path, y.path);
        } else if constexpr (std::is_same_v<K, cmd::PushTransform>) {
          return x.transform == y.transform;
        } else if constexpr (std::is_same_v<K, cmd::PushOpacity>) {
          return x.opacity == y.opacity;
        } else {
          return true;  // the pops carry nothing
        }
      },
      a);
}

bool scenes_equal(const Scene& a, const Scene& b) {
  if (!(a.background == b.background) || a.commands.size() != b.commands.size()) return false;
  for (size_t i = 0; i < a.commands.size(); ++i)
    if (!commands_equal(a.commands[i], b.commands[i])) return false;
  return true;
}

Damage diff_scenes(std::span<const SceneCmd> old_cmds, std::span<const SceneCmd> new_cmds) {
  if (old_cmds.size() == new_cmds.size()) return diff_equal_length(old_cmds, new_cmds);
  return diff_unequal_length(old_cmds, new_cmds);
}

Damage compute(const PreviousFrame* previous, const SharedScene& scene, uint32_t width,
               uint32_t height, uint32_t zoom, const Rect& viewport) {
  if (!previous || !previous->scene || !scene || previous->width != width ||
      previous->height != height || previous->zoom != zoom ||
      !(previous->scene->background == scene->background))
    return Damage::full();
  if (previous->scene == scene) return Damage::nothing();

  const Damage d = diff_scenes(previous->scene->commands, scene->commands);
  if (!d.is_partial()) return d;
  const Rect& r = d.rect;
  const float gx = r.x - 1, gy = r.y - 1, gw = r.w + 2, gh = r.h + 2;
  const float left = base::max_f(gx, viewport.x);
  const float top = base::max_f(gy, viewport.y);
  const float right = base::min_f(gx + gw, viewport.x + viewport.w);
  const float bottom = base::min_f(gy + gh, viewport.y + viewport.h);
  const float w = base::max_f(right - left, 0.0f);
  const float h = base::max_f(bottom - top, 0.0f);
  if (w > 0 && h > 0) return Damage::partial(Rect{left, top, w, h});
  return Damage::nothing();
}

Damage damage_since(const DamageHistory& history, uint64_t since) {
  Accum acc;
  for (const DamageRecord& r : history)
    if (r.frame > since) acc.add(r.rect);
  if (!acc.any) return Damage::nothing();
  // A frame between `since` and the oldest record is no longer known.
  // (since + 1 cannot overflow: some record lies above since.)
  if (history.front().frame > since + 1) return Damage::full();
  return Damage::partial(acc.rect());
}

PixelSpan pixel_span(const Rect& r, uint32_t zoom, uint32_t width, uint32_t height) {
  const float cw = 2.0f * static_cast<float>(zoom);
  const float ch = 4.0f * static_cast<float>(zoom);
  const auto edge = [](float v, uint32_t limit) {
    return std::min(base::sat_u32(static_cast<double>(v)), limit);
  };
  return PixelSpan{edge(std::floor(r.x * cw), width), edge(std::floor(r.y * ch), height),
                   edge(std::ceil((r.x + r.w) * cw), width), edge(std::ceil((r.y + r.h) * ch), height)};
}

}  // namespace gfx::window::damage
