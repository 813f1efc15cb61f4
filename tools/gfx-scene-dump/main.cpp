// gfx-scene-dump: builds a sample scene (panels, text, an icon, a dashed line, a rotated card,
// a shadow, an image, clips and opacity), resolves it as the character-cell backend does and
// prints every drawable item with its clip, one per line. Used to eyeball the resolve walk and
// as a golden test of it.
//
//   gfx-scene-dump [--tolerance T]      T: flattening tolerance in cells (default 0.2)

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "gfx/resolve.h"
#include "gfx/scene.h"

namespace {

using namespace gfx;
using namespace gfx::scene;

// Four decimals with trailing zeros cut: stable across C libraries for golden output.
std::string num(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}
// Appends in place: "(" + std::string&& trips a false -Wrestrict in g++ 12 optimised builds.
std::string tuple(const char* head, float a, float b, float c, float d) {
  std::string out = head;
  for (float v : {a, b, c, d}) {
    out += out.back() == '(' ? "" : ",";
    out += num(v);
  }
  out += ")";
  return out;
}
std::string rect(const Rect& r) { return tuple("(", r.x, r.y, r.w, r.h); }
std::string color(const Rgba& c) { return tuple("rgba(", c.r, c.g, c.b, c.a); }

class Printer : public ResolveSink {
 public:
  void draw(ResolvedItem& item, const ClipEntry& clip) override {
    std::string line = std::to_string(index_++) + " ";
    std::visit([&](const auto& it) { line += describe(it); }, item);
    line += " clip=" + rect(clip.rect);
    if (!clip.paths.empty()) line += " paths=" + std::to_string(clip.paths.size());
    std::puts(line.c_str());
    if (auto* p = std::get_if<item::Polygons>(&item)) {
      for (const Polyline& l : p->polylines) {
        std::string pts = "    ";
        for (Vec2 v : l) {
          pts += '(';
          pts += num(v.x);
          pts += ',';
          pts += num(v.y);
          pts += ')';
        }
        std::puts(pts.c_str());
      }
    }
  }

 private:
  static std::string describe(const item::Rectangle& r) {
    return "rect " + rect(r.rect) + " radius=" + num(r.radius) + " " + color(r.color);
  }
  static std::string describe(const item::Border& b) {
    return "border " + rect(b.rect) + " radius=" + num(b.radius) + " " + color(b.color);
  }
  static std::string describe(const item::Text& t) {
    std::string s = "text \"" + std::string(t.text) + "\" at (" + num(t.pos.x) + "," + num(t.pos.y) +
                    ") size=" + num(t.size) + " font=" + std::to_string(t.font) + " " + color(t.color);
    if (t.bold) s += " bold";
    if (t.italic) s += " italic";
    if (t.underline) s += " underline";
    return s;
  }
  static std::string describe(const item::Polygons& p) {
    std::size_t points = 0;
    for (const Polyline& l : p.polylines) points += l.size();
    return "polygons rule=" + std::string(p.fill_rule == 0 ? "nonzero" : "evenodd") + " " + color(p.color) +
           " lines=" + std::to_string(p.polylines.size()) + " points=" + std::to_string(points);
  }
  static std::string describe(const item::Image& i) {
    return "image " + rect(i.rect) + " opacity=" + num(i.opacity) + " bitmap=" + std::to_string(i.bitmap->width()) +
           "x" + std::to_string(i.bitmap->height());
  }
  static std::string describe(const item::Shadow& s) {
    return "shadow " + rect(s.rect) + " radius=" + num(s.radius) + " blur=" + num(s.blur) + " offset=(" + num(s.dx) +
           "," + num(s.dy) + ") " + color(s.color);
  }

  int index_ = 0;
};

Scene sample() {
  const Rgba fg{0.9f, 0.9f, 0.95f, 1}, panel{0.15f, 0.16f, 0.2f, 1}, accent{0.2f, 0.6f, 1, 1};
  Scene s;
  s.background = {0.05f, 0.05f, 0.07f, 1};
  // A panel with a shadow, a title and a dimmed caption.
  s.shadow({2, 1, 30, 8}, {0, 0, 0, 0.5f}, 0.5f, 2, 0, 0.25f);
  s.fill_rounded_rect({2, 1, 30, 8}, panel, 0.5f);
  s.rounded_border({2, 1, 30, 8}, accent, 0.5f);
  s.text(cmd::Text{"Strategies", {4, 2}, fg, 1, 0, true, false, false, false});
  s.text(cmd::Text{"3 running", {4, 3}, fg, 1, 0, false, false, false, true});
  // A scrolled list clipped to the panel, half transparent.
  s.push_clip_rect({3, 4, 28, 4});
  s.push_transform(Affine::translate(0, -1.5f));
  s.push_opacity(0.5f);
  s.fill_rect({3, 4, 28, 1}, accent);
  s.text(cmd::Text{"row one", {4, 4}, fg, 1, 0, false, false, true, false});
  s.pop_opacity();
  s.pop_transform();
  s.pop_clip();
  // An icon: a filled, stroked circle and a tick, inside a round clip.
  s.push_clip_path(path::Path::circle(36, 3, 2));
  s.fill_stroke_path(path::Path::circle(36, 3, 1.5f), Rgba{0.1f, 0.7f, 0.3f, 1},
                     Stroke{{}, fg, 0.25f, 0, LineCap::Butt}, 1);
  s.stroke_path(path::Path{}.move_to(35, 3).line_to(35.8f, 3.8f).line_to(37.2f, 2.2f), 0.2f, fg);
  s.pop_clip();
  // A dashed separator.
  s.stroke_path_with(path::Path{}.move_to(2, 10).line_to(20, 10), Stroke{{2, 1}, accent, 0.1f, 0.5f, LineCap::Butt});
  // A card rotated a quarter turn, with its shadow turned into a solid box.
  s.push_transform(Affine{0, 1, -1, 0, 50, 2});
  s.shadow({0, 0, 4, 2}, {0, 0, 0, 0.3f}, 0.25f, 1, 0.5f, 0.5f);
  s.fill_rounded_rect({0, 0, 4, 2}, accent, 0.5f);
  s.pop_transform();
  // An image at quarter opacity and a shadow too faint to show.
  s.push_opacity(0.25f);
  auto bmp = bitmap::Bitmap::from_rgba(2, 1, bitmap::Bytes{255, 0, 0, 255, 0, 0, 255, 255});
  if (bmp) s.image({60, 1, 4, 2}, *bmp);
  s.shadow({60, 1, 4, 2}, {0, 0, 0, 0.01f}, 0, 1, 0, 0);
  s.pop_opacity();
  // Everything above, shifted one column right.
  s.translate_all(1, 0);
  return s;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "gfx-scene-dump: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  float tolerance = 0.2f;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::puts("usage: gfx-scene-dump [--tolerance T]\nprints the resolved items of a sample scene");
      return 0;
    }
    if (a == "--tolerance") {
      if (i + 1 >= argc) return fail("--tolerance needs a value");
      const std::string_view v = argv[++i];
      float t = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t);
      if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(t) || t <= 0)
        return fail("bad tolerance: " + std::string(v) + " (a positive number)");
      tolerance = t;
      continue;
    }
    return fail("unknown argument: " + std::string(a));
  }
  const Scene s = sample();
  std::printf("scene commands=%zu background=%s\n", s.commands.size(), color(s.background).c_str());
  Printer printer;
  resolve_cells(s.commands, Rect{0, 0, 80, 24}, tolerance, printer);
  return 0;
}
