/*
 * Builds each benchmark picture twice from the same numbers: as a gfx Scene measured in cells of 8
 * x 16 pixels, and as cairo calls measured in pixels. Layout helpers derive positions, sizes and
 * colours from loop indices alone, so both sides get the same input on each call; the scene
 * functions divide pixel layouts by 8 and 16, while CairoPeer multiplies cell layouts by them.
 * CairoPeer keeps its context, font faces, bitmaps and one blurred shadow mask between calls. Its
 * public drawing methods start by painting the background, under whatever clip was set before;
 * flush() belongs between drawing and reading data().
 */
#include "scenes.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "gfx/bitmap.h"
#include "gfx/font.h"
#include "gfx/path.h"

namespace bench {

namespace {

using gfx::Rgba;

struct Panel {
  float x, y, w, h;  // cells (8 x 16 pixels at zoom 4)
};

// Ten columns by ten rows, kept inside the 240 x 67.5 cell frame: the last column ends at 1 + 9 *
// 23.9 + 22.5 = 238.6 and the last row at 0.5 + 9 * 6.7 + 6 = 66.8. All panels share one size,
// which the peer's single shadow mask depends on.
std::vector<Panel> panels() {
  std::vector<Panel> out;
  for (int i = 0; i < 100; ++i) out.push_back({1.0f + float(i % 10) * 23.9f, 0.5f + float(i / 10) * 6.7f, 22.5f, 6.0f});
  return out;
}

// Alpha is 255 throughout, so the peer can use these pixels without premultiplying them.
std::vector<uint8_t> image_pixels() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px.insert(px.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2), 255});
  return px;
}

const char* kLine1 = "BTC-USD  43,210.55  +1.2% ";
const char* kLine2 = "Bid 43,210 Ask 43,211 vol";

// Shadow of every panel: radius 0.5 cell rows (8 px), blur 1 (7 px), offset (2, 2) px.
constexpr Rgba kShadow{0, 0, 0, 0.6f};
constexpr float kShadowRadius = 0.5f, kShadowBlur = 1.0f, kShadowDx = 0.25f, kShadowDy = 0.125f;
// The peer's pixel form of the constants above, to be changed together with them: 0.25 columns * 8
// and 0.125 rows * 16 are both 2 px, and 0.5 rows * 16 is 8 px.
constexpr double kBlurPx = 7.0, kRadiusPx = 8.0, kDxPx = 2.0, kDyPx = 2.0;

// CairoPeer::panel repeats these offsets in pixels, so a change here needs one there: text at
// column 1, row 2.5 becomes (8, 40), and the circle at (20, 4.5) with radius 0.8 becomes (160, 72)
// with radius 6.4. Draw order matters, since each step covers the ones before it.
void add_panel(gfx::Scene& s, const Panel& p, bool shadow, gfx::FontId ui) {
  if (shadow) s.shadow({p.x, p.y, p.w, p.h}, kShadow, kShadowRadius, kShadowBlur, kShadowDx, kShadowDy);
  s.fill_rounded_rect({p.x, p.y, p.w, p.h}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.rounded_border({p.x, p.y, p.w, p.h}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
  s.text({kLine1, {p.x + 1, p.y + 1}, {0.9f, 0.9f, 0.9f, 1}, 1, 0});
  s.text({kLine2, {p.x + 1, p.y + 2.5f}, {0.6f, 0.8f, 0.6f, 1}, 1, ui});
  s.fill_path_ref(gfx::path::Path::circle(p.x + 20, p.y + 4.5f, 0.8f), {0.9f, 0.5f, 0.2f, 1});
}

// Text runs: 64 characters each, rotations of one market line.
constexpr int kRunLength = 64;
// Must stay kRunLength characters long, because make_runs divides the glyph count by that constant
// but rotates by the string's real size.
const std::string kRunBase = "BTC-USD 43,210.55 +1.2% Bid 43,210 Ask 43,211 vol 1,234.5 ETH 2,";

struct Run {
  std::string text;
  float x, y;  // cells
};

std::vector<Run> make_runs(int glyphs, Font font) {
  std::vector<Run> out;
  // Rounds down: 1,000 glyphs give 15 runs, or 960 glyphs, and fewer than 64 give none.
  const int n = glyphs / kRunLength;
  for (int k = 0; k < n; ++k) {
    // 7 and 64 share no factor, so 64 successive runs all start at different characters; run 10
    // starts at 70 % 64 = 6.
    const size_t rot = size_t(k * 7) % kRunBase.size();
    std::string t = kRunBase.substr(rot) + kRunBase.substr(0, rot);
    // A page of text: 67 lines of three runs; past a full page (12,864 glyphs) the next page
    // goes over it, half a cell further right.
    const int slot = k % 201, page = k / 201;
    // The integer division picks the column before the conversion to float. Run 270 has slot 69 on
    // page 1, so x is 64 + 0.5 = 64.5 and y is 2; in the UI font 0.3 * (270 % 4) adds 0.6, which
    // varies the fractional pixel position of the glyphs.
    const float x = float(slot / 67 * 64) + 0.5f * float(page) + (font == Font::Ui ? 0.3f * float(k % 4) : 0.0f);
    const float y = float(slot % 67);
    out.push_back({std::move(t), x, y});
  }
  return out;
}

// Built once per (count, font), outside the timed loops.
const std::vector<Run>& runs(int glyphs, Font font) {
  static std::map<std::pair<int, Font>, std::vector<Run>> made;
  auto [it, fresh] = made.try_emplace({glyphs, font});
  if (fresh) it->second = make_runs(glyphs, font);
  return it->second;
}

// Falls back to id 0, the id text_scene uses for the code font, when there is no primary UI font.
gfx::FontId ui_font() { return gfx::font::primary_font().value_or(0); }

// Three box blurs of width 2r + 1 along rows and columns approximate a Gaussian of
// sigma^2 = (w^2 - 1) / 4.
void box_blur(std::vector<float>& a, int w, int h, int r) {
  std::vector<float> tmp(a.size());
  auto pass = [&](int n, int count, auto at) {  // at(line, i) -> index
    for (int line = 0; line < count; ++line) {
      double sum = 0;
      for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? a[at(line, i)] : 0.0f;
      for (int i = 0; i < n; ++i) {
        // Results go to a second buffer because the source sample at i - r is still needed when it
        // leaves the window.
        tmp[at(line, i)] = float(sum / (2 * r + 1));
        // Moves the window from i to i + 1: with r = 6 and i = 10 it gains sample 17 and loses
        // sample 4, leaving 5 to 17.
        const int add = i + r + 1, sub = i - r;
        if (add < n) sum += a[at(line, add)];
        if (sub >= 0) sum -= a[at(line, sub)];
      }
    }
    a.swap(tmp);
  };
  for (int k = 0; k < 3; ++k) {
    pass(w, h, [w](int line, int i) { return size_t(line) * size_t(w) + size_t(i); });
    pass(h, w, [w](int line, int i) { return size_t(i) * size_t(w) + size_t(line); });
  }
}

// Only the corners are given: cairo_arc joins the current point to the start of its arc with a
// line, which makes the right, bottom and left edges, and closing the path makes the top. The new
// sub-path keeps the first arc from being joined to an earlier point. r must not exceed half the
// shorter side.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

std::string font_path(const char* file) { return std::string(QUARN_FONT_DIR) + "/" + file; }

}  // namespace

gfx::Scene ui_scene(bool shadows) {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  const gfx::FontId ui = ui_font();
  for (const Panel& p : panels()) add_panel(s, p, shadows, ui);
  // In pixels this is (1600, 960) and 256 x 128, the numbers CairoPeer::ui uses.
  s.image({200, 60, 32, 8}, *gfx::Bitmap::from_rgba(64, 64, image_pixels()));
  return s;
}

gfx::Scene shadow_scene() {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  for (const Panel& p : panels()) s.shadow({p.x, p.y, p.w, p.h}, kShadow, kShadowRadius, kShadowBlur, kShadowDx, kShadowDy);
  return s;
}

gfx::Scene text_scene(int glyphs, Font font) {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  const gfx::FontId id = font == Font::Code ? 0 : ui_font();
  for (const Run& r : runs(glyphs, font)) s.text({r.text, {r.x, r.y}, {0.9f, 0.9f, 0.9f, 1}, 1, id});
  return s;
}

// ---- Shapes and images -------------------------------------------------------------------

namespace {

// Pixel geometry of the shape scenes, shared by both sides.
struct RoundedBox {
  double x, y, w, h, r;
  Rgba color;
};
// The list order is the paint order: cards, then buttons, then avatars. Translucent boxes blend
// with what lies below them, so both sides must keep this order to get the same picture.
std::vector<RoundedBox> rounded_boxes() {
  std::vector<RoundedBox> out;
  // Cards: 96 of 150 x 120 pixels, radius 12, one in three translucent.
  for (int i = 0; i < 96; ++i) {
    // Twelve columns by eight rows at fractional positions, so box edges fall between pixels. Box
    // 13 is at x = 160 + 4.3 + 0.35 = 164.65 and y = 135 + 6.75 = 141.75.
    const double x = (i % 12) * 160 + 4.3 + (i % 3) * 0.35, y = (i / 12) * 135 + 6.75;
    const float a = i % 3 == 0 ? 0.85f : 1.0f;
    out.push_back({x, y, 150, 120, 12, {0.16f + 0.02f * float(i % 5), 0.18f, 0.22f + 0.03f * float(i % 4), a}});
  }
  // Buttons and chips over them: 600 of 26 to 60 by 18 to 24 pixels, a third of them pills
  // (radius half the height), the others with radius 4 to 8.
  for (int i = 0; i < 600; ++i) {
    const double w = 26 + (i % 5) * 8.5, h = 18 + (i % 4) * 2;
    // The second branch yields 6 or 8, which stays below half of the least height, 18 / 2 = 9.
    const double r = i % 3 == 0 ? h / 2 : 4 + (i % 3) * 2;
    const double x = (i % 30) * 64 + 1.3 + (i % 3) * 0.35, y = (i / 30) * 54 + 12.75 + (i % 2) * 0.5;
    const float a = i % 4 == 0 ? 0.7f : 1.0f;
    out.push_back({x, y, w, h, r, {0.2f + 0.1f * float(i % 7), 0.3f + 0.125f * float(i % 5), 0.6f, a}});
  }
  // Avatars and badges: 1,200 round ones (rounded squares of 12 to 24 pixels, radius half the
  // side), one in five translucent.
  for (int i = 0; i < 1200; ++i) {
    const double d = 12 + (i % 4) * 4;
    const double x = (i % 40) * 48 + 30.2 + (i % 3) * 0.3, y = (i / 40) * 36 + 3.6 + (i % 2) * 0.45;
    const float a = i % 5 == 0 ? 0.75f : 1.0f;
    out.push_back({x, y, d, d, d / 2, {0.85f, 0.3f + 0.1f * float(i % 6), 0.25f, a}});
  }
  return out;
}

struct Dot {
  double cx, cy, r;
  Rgba color;
};
// A grid of 50 x 40 places, 38.4 x 27 pixels each, fills the 1920 x 1080 frame. Dot 125 is in
// column 25, row 2, with radius 3 + 5 = 8 and its centre at (979.8, 67.9). The widest dot is 16 px
// across, so neighbours do not overlap.
std::vector<Dot> dots() {
  std::vector<Dot> out;
  for (int i = 0; i < 2000; ++i) {
    const int col = i % 50, row = i / 50;
    const double r = 3 + i % 6;
    const double cx = col * 38.4 + 19.2 + (i % 3) * 0.3, cy = row * 27 + 13.5 + (i % 2) * 0.4;
    const float a = i % 4 == 0 ? 0.8f : 1.0f;
    out.push_back({cx, cy, r, {0.9f - 0.1f * float(i % 5), 0.5f, 0.2f + 0.1f * float(i % 6), a}});
  }
  return out;
}

struct Placed {
  bool icon;  // the icon, else the picture
  double x, y, w, h;
};
// Covers three scale factors: the picture enlarged 4 times, 40 icons reduced to 0.625 and 24 icons
// enlarged 1.5 times. The picture ends at x = 1320.5, left of the icons, which start at 1340.
std::vector<Placed> placements() {
  std::vector<Placed> out{{false, 40.5, 40.25, 1280, 720}};
  for (int i = 0; i < 40; ++i) out.push_back({true, 1340.0 + (i % 10) * 56, 40.0 + (i / 10) * 56, 40, 40});
  for (int i = 0; i < 24; ++i) out.push_back({true, 1340.0 + (i % 6) * 96, 300.0 + (i / 6) * 100, 96, 96});
  return out;
}

constexpr uint32_t kPictureW = 320, kPictureH = 180, kIcon = 64;

// An opaque picture of soft gradients and hard stripes (so both smooth and sharp texels are
// interpolated).
std::vector<uint8_t> picture_pixels() {
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < kPictureH; ++y) {
    for (uint32_t x = 0; x < kPictureW; ++x) {
      // Marks one in five 8 x 8 blocks along diagonals, giving abrupt red and blue steps while
      // green keeps its gradient.
      const bool stripe = (x / 8 + y / 8) % 5 == 0;
      px.insert(px.end(), {uint8_t(stripe ? 250 : x * 255 / kPictureW), uint8_t(y * 255 / kPictureH),
                           uint8_t(stripe ? 20 : 128 + (x ^ y) % 64), 255});
    }
  }
  return px;
}

// A round icon: opaque inside a radius of 28 texels, its edge fading to transparent over 3.
std::vector<uint8_t> icon_pixels() {
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < kIcon; ++y) {
    for (uint32_t x = 0; x < kIcon; ++x) {
      const double d = std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0);
      // Distance is taken from the texel's centre: 28 gives alpha 1, 29.5 gives 0.5 (stored as
      // 127) and 31 or more gives 0.
      const double a = std::clamp((31.0 - d) / 3.0, 0.0, 1.0);
      px.insert(px.end(), {uint8_t(60 + x * 3), uint8_t(200 - y * 2), uint8_t(90 + (x * y) % 100), uint8_t(a * 255)});
    }
  }
  return px;
}

// RGBA bytes as cairo's premultiplied BGRA.
std::vector<uint8_t> to_cairo(std::vector<uint8_t> px) {
  for (size_t i = 0; i < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    // All three are computed before any is written back, since blue replaces red in place.
    // Division rounds down, so a colour never exceeds its alpha, as premultiplied data requires:
    // 200 at alpha 127 becomes 99.
    const uint8_t r = uint8_t(px[i] * a / 255), g = uint8_t(px[i + 1] * a / 255), b = uint8_t(px[i + 2] * a / 255);
    px[i] = b, px[i + 1] = g, px[i + 2] = r;
  }
  return px;
}

}  // namespace

gfx::Scene rounded_scene() {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  for (const RoundedBox& b : rounded_boxes()) {
    // Corner radii are measured in rows, so they are divided by 16 and not 8: 12 px becomes 0.75.
    s.fill_rounded_rect({float(b.x / 8), float(b.y / 16), float(b.w / 8), float(b.h / 16)}, b.color, float(b.r / 16));
  }
  return s;
}

gfx::Scene circles_scene() {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  // A circle in pixels is an ellipse in cells (8 x 16 pixels each).
  for (const Dot& d : dots()) {
    s.fill_path_ref(gfx::path::Path::ellipse(float(d.cx / 8), float(d.cy / 16), float(d.r / 8), float(d.r / 16)), d.color);
  }
  return s;
}

gfx::Scene images_scene() {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  const gfx::Bitmap picture = *gfx::Bitmap::from_rgba(kPictureW, kPictureH, picture_pixels());
  const gfx::Bitmap icon = *gfx::Bitmap::from_rgba(kIcon, kIcon, icon_pixels());
  for (const Placed& p : placements()) {
    s.image({float(p.x / 8), float(p.y / 16), float(p.w / 8), float(p.h / 16)}, p.icon ? icon : picture);
  }
  return s;
}

// ---- The peer ----------------------------------------------------------------------------

struct CairoPeer::Faces {
  FT_Library lib = nullptr;
  struct One {
    FT_Face ft = nullptr;
    cairo_font_face_t* face = nullptr;
    double px = 13;        // em size in pixels
    double baseline = 12;  // from the top of the line
  } code, ui;

  Faces() {
    if (FT_Init_FreeType(&lib) != 0) std::abort();
    load(code, "GoogleSansCode-Regular.ttf", true);
    load(ui, "DMSans-Regular.ttf", false);
  }
  // Releases in reverse order of creation: the cairo face refers to the FreeType face, which
  // belongs to the library.
  ~Faces() {
    for (One* o : {&code, &ui}) {
      cairo_font_face_destroy(o->face);
      FT_Done_Face(o->ft);
    }
    FT_Done_FreeType(lib);
  }
  // The em size our rasters use at zoom 4: the code font fits the 8 x 16 cell, a proportional
  // font fills the 16-pixel line with its ascender-to-descender height.
  void load(One& o, const char* file, bool mono) {
    if (FT_New_Face(lib, font_path(file).c_str(), 0, &o.ft) != 0) {
      std::fprintf(stderr, "draw bench: cannot open %s\n", font_path(file).c_str());
      std::abort();
    }
    const double upem = o.ft->units_per_EM;
    const double h = (o.ft->ascender - o.ft->descender) / upem;
    o.px = 16.0 / h;
    if (mono) {
      // At 72 dpi a point is a pixel, so this sets an em of 100 px in 26.6 fixed point. Dividing
      // the unhinted advance by 64 and by 100 then gives it as a fraction of the em.
      FT_Set_Char_Size(o.ft, 0, 100 * 64, 72, 72);
      FT_Load_Char(o.ft, 'M', FT_LOAD_NO_HINTING);
      const double adv = double(o.ft->glyph->advance.x) / 64.0 / 100.0;
      // Takes the tighter of the width and height limits. An advance of 0.6 em allows 13.33 px and
      // a height of 1.3 em allows 12.31 px, so 12.31 would be used.
      o.px = std::min(8.0 / adv, 16.0 / h);
    }
    const double asc = o.ft->ascender / upem * o.px, desc = o.ft->descender / upem * o.px;
    // Centres the font's height in the 16 px line; the descender is negative. With asc 12 and desc
    // -4 the baseline is (16 + 12 - 4) / 2 = 12. Rounding puts it on a whole pixel.
    o.baseline = std::round((16.0 + asc + desc) / 2.0);
    o.face = cairo_ft_font_face_create_for_ft_face(o.ft, FT_LOAD_NO_HINTING);
  }
};

CairoPeer::CairoPeer() : faces_(std::make_unique<Faces>()) {
  surf_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cr_ = cairo_create(surf_);
  image_px_ = image_pixels();
  for (size_t i = 0; i < image_px_.size(); i += 4) std::swap(image_px_[i], image_px_[i + 2]);  // RGBA -> BGRA
  // The surface uses the vector's memory without copying it, so the vector must not be resized or
  // freed while the surface lives. The same holds for the picture and icon below.
  image_ = cairo_image_surface_create_for_data(image_px_.data(), CAIRO_FORMAT_ARGB32, 64, 64, 64 * 4);
  picture_px_ = to_cairo(picture_pixels());
  picture_ = cairo_image_surface_create_for_data(picture_px_.data(), CAIRO_FORMAT_ARGB32, kPictureW, kPictureH,
                                                 kPictureW * 4);
  icon_px_ = to_cairo(icon_pixels());
  icon_ = cairo_image_surface_create_for_data(icon_px_.data(), CAIRO_FORMAT_ARGB32, kIcon, kIcon, kIcon * 4);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr_, fo);
  cairo_font_options_destroy(fo);
}

// The body runs before the members are destroyed, so the surfaces go before their pixel vectors,
// and the context drops its font before faces_ is released.
CairoPeer::~CairoPeer() {
  if (shadow_mask_) cairo_surface_destroy(shadow_mask_);
  cairo_surface_destroy(icon_);
  cairo_surface_destroy(picture_);
  cairo_surface_destroy(image_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surf_);
}

void CairoPeer::background() {
  cairo_set_source_rgb(cr_, 0.07, 0.08, 0.1);
  cairo_paint(cr_);
}

// The mask takes its size from the first call and later calls reuse it whatever w and h they pass,
// so callers must keep to one size, as those drawing panels() do.
void CairoPeer::shadow(double x, double y, double w, double h) {
  // 22 px on each side, more than the 18 px that three passes of radius 6 can spread, so the blur
  // is not cut off. A panel of 180 x 96 px gets a mask of 224 x 140.
  const int margin = int(3 * kBlurPx) + 1;
  if (!shadow_mask_) {
    const int mw = int(w) + 2 * margin, mh = int(h) + 2 * margin;
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    cairo_t* m = cairo_create(a8);
    rounded(m, margin, margin, w, h, kRadiusPx);
    cairo_fill(m);
    cairo_destroy(m);
    // Finishes pending drawing before the bytes are read directly; cairo_surface_mark_dirty below
    // tells cairo they were changed. Rows are addressed by stride, which can exceed the width.
    cairo_surface_flush(a8);
    const int stride = cairo_image_surface_get_stride(a8);
    uint8_t* d = cairo_image_surface_get_data(a8);
    std::vector<float> a(size_t(mw) * size_t(mh));
    for (int r = 0; r < mh; ++r)
      for (int c = 0; c < mw; ++c) a[size_t(r) * size_t(mw) + size_t(c)] = d[r * stride + c];
    box_blur(a, mw, mh, int(kBlurPx) / 2 + 3);  // width 13..15: sigma close to 7 px
    for (int r = 0; r < mh; ++r)
      for (int c = 0; c < mw; ++c) d[r * stride + c] = uint8_t(std::clamp(a[size_t(r) * size_t(mw) + size_t(c)], 0.0f, 255.0f));
    cairo_surface_mark_dirty(a8);
    shadow_mask_ = a8;
  }
  cairo_set_source_rgba(cr_, kShadow.r, kShadow.g, kShadow.b, kShadow.a);
  // Shifts by the margin so that the box inside the mask, not the mask's corner, lands at the
  // offset position. For the first panel, at (8, 8), the mask starts at (-12, -12).
  cairo_mask_surface(cr_, shadow_mask_, x + kDxPx - margin, y + kDyPx - margin);
}

void CairoPeer::panel(double x, double y, double w, double h, bool with_shadow) {
  if (with_shadow) shadow(x, y, w, h);
  rounded(cr_, x, y, w, h, kRadiusPx);
  cairo_set_source_rgb(cr_, 0.16, 0.18, 0.22);
  // Keeps the path, so the border below strokes the same outline.
  cairo_fill_preserve(cr_);
  cairo_set_source_rgb(cr_, 0.35, 0.4, 0.5);
  cairo_set_line_width(cr_, 1.4);
  cairo_stroke(cr_);
  cairo_set_source_rgb(cr_, 0.9, 0.9, 0.9);
  cairo_set_font_face(cr_, faces_->code.face);
  cairo_set_font_size(cr_, faces_->code.px);
  // cairo places text by its baseline, while the scene gives the top of the line, hence the added
  // baseline.
  cairo_move_to(cr_, x + 8, y + 16 + faces_->code.baseline);
  cairo_show_text(cr_, kLine1);
  cairo_set_source_rgb(cr_, 0.6, 0.8, 0.6);
  cairo_set_font_face(cr_, faces_->ui.face);
  cairo_set_font_size(cr_, faces_->ui.px);
  cairo_move_to(cr_, x + 8, y + 40 + faces_->ui.baseline);
  cairo_show_text(cr_, kLine2);
  // Showing text leaves a current point behind; without this the arc would be joined to it by a
  // line.
  cairo_new_path(cr_);
  cairo_arc(cr_, x + 160, y + 72, 6.4, 0, 2 * M_PI);
  cairo_set_source_rgb(cr_, 0.9, 0.5, 0.2);
  cairo_fill(cr_);
}

void CairoPeer::ui(bool with_shadows) {
  background();
  for (const Panel& p : panels()) panel(p.x * 8, p.y * 16, p.w * 8, p.h * 16, with_shadows);
  cairo_save(cr_);
  cairo_translate(cr_, 1600, 960);
  // Stretches the 64 x 64 bitmap 4 times across and 2 times down; the save and restore around it
  // keep this out of later drawing.
  cairo_scale(cr_, 256.0 / 64, 128.0 / 64);
  cairo_set_source_surface(cr_, image_, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoPeer::shadows() {
  background();
  for (const Panel& p : panels()) shadow(p.x * 8, p.y * 16, p.w * 8, p.h * 16);
}

void CairoPeer::text(int glyphs, Font font) {
  background();
  const Faces::One& f = font == Font::Code ? faces_->code : faces_->ui;
  cairo_set_source_rgb(cr_, 0.9, 0.9, 0.9);
  cairo_set_font_face(cr_, f.face);
  cairo_set_font_size(cr_, f.px);
  for (const Run& r : runs(glyphs, font)) {
    cairo_move_to(cr_, r.x * 8, r.y * 16 + f.baseline);
    cairo_show_text(cr_, r.text.c_str());
  }
}

void CairoPeer::rounded_fills() {
  background();
  for (const RoundedBox& b : rounded_boxes()) {
    rounded(cr_, b.x, b.y, b.w, b.h, b.r);
    cairo_set_source_rgba(cr_, b.color.r, b.color.g, b.color.b, b.color.a);
    cairo_fill(cr_);
  }
}

void CairoPeer::circles() {
  background();
  for (const Dot& d : dots()) {
    cairo_new_path(cr_);
    cairo_arc(cr_, d.cx, d.cy, d.r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr_, d.color.r, d.color.g, d.color.b, d.color.a);
    cairo_fill(cr_);
  }
}

// Each bitmap stretched over its rectangle with bilinear sampling and the edge texels repeated
// outwards, as ours samples.
void CairoPeer::scaled_images() {
  background();
  for (const Placed& p : placements()) {
    cairo_surface_t* src = p.icon ? icon_ : picture_;
    const double sw = p.icon ? kIcon : kPictureW, sh = p.icon ? kIcon : kPictureH;
    cairo_save(cr_);
    cairo_translate(cr_, p.x, p.y);
    cairo_scale(cr_, p.w / sw, p.h / sh);
    // Set after the translate and scale, because cairo fixes a source to the coordinates in force
    // at this call. It also makes a new pattern, so filter and extend must be set again for each
    // bitmap.
    cairo_set_source_surface(cr_, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr_, 0, 0, sw, sh);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
}

void CairoPeer::clip(double x, double y, double w, double h) {
  // cairo_clip can only narrow the present clip, so the old one is removed first. The new one
  // holds for all later drawing, backgrounds included, until unclip() or another clip().
  cairo_reset_clip(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
}

void CairoPeer::unclip() { cairo_reset_clip(cr_); }

void CairoPeer::flush() { cairo_surface_flush(surf_); }

// The pointer belongs to the surface and ends with this object. Call flush() first so that pending
// drawing has reached the pixels.
uint8_t* CairoPeer::data() { return cairo_image_surface_get_data(surf_); }

}  // namespace bench
