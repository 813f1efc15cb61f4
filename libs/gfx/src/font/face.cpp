#include "font/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/floats.h"

namespace gfx::font {
namespace {

std::string ft_message(FT_Error err) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  static const struct {
    int code;
    const char* text;
  } kTexts[] =
#include FT_ERRORS_H
      ;
  for (const auto& t : kTexts) {
    if (t.text != nullptr && t.code == err) return t.text;
  }
  return "error " + std::to_string(err);
}

// Raster sides beyond this are refused whatever the size: 4096 x 4096 is 16 MiB of coverage.
constexpr double kHardMaxSide = 4096.0;

}  // namespace

double max_glyph_side(double px) {
  if (!(px > 0.0)) return 0.0;
  return std::fmin(8.0 * px + 16.0, kHardMaxSide);
}

struct Face::Impl {
  mutable std::mutex mu;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::shared_ptr<const void> owner;
};

Face::~Face() {
  if (impl_) {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->lib) FT_Done_FreeType(impl_->lib);
  }
}

base::Result<std::unique_ptr<Face>> Face::parse(std::span<const std::uint8_t> bytes,
                                                std::shared_ptr<const void> owner) {
  std::unique_ptr<Face> f(new Face());
  f->impl_ = std::make_unique<Impl>();
  f->impl_->owner = std::move(owner);
  // One parser library per face: the parser's library object is not safe to share between
  // threads that create or use faces concurrently, and faces are few.
  if (FT_Error e = FT_Init_FreeType(&f->impl_->lib)) return base::Err(ft_message(e));
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) {
    return base::Err("file too large");
  }
  if (FT_Error e = FT_New_Memory_Face(f->impl_->lib, bytes.data(),
                                      static_cast<FT_Long>(bytes.size()), 0, &f->impl_->face)) {
    return base::Err(ft_message(e));
  }
  FT_Face face = f->impl_->face;
  // Only outline fonts of the OpenType family: bitmap and legacy formats the parser also reads
  // have none of the tables the measuring relies on.
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) return base::Err("not an OpenType font");
  if (face->units_per_EM == 0) return base::Err("invalid units per em");
  f->upem_ = face->units_per_EM;
  if (auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    f->has_hhea_ = true;
    f->ascender_ = hhea->Ascender;
    f->descender_ = hhea->Descender;
  } else {
    f->ascender_ = face->ascender;
    f->descender_ = face->descender;
  }
  // A Unicode map when the font has one; the parser picks it on load in nearly every font.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return f;
}

std::uint32_t Face::glyph_index(char32_t c) const {
  std::lock_guard lock(impl_->mu);
  return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
}

std::uint32_t Face::glyph_count() const {
  return static_cast<std::uint32_t>(std::max<FT_Long>(impl_->face->num_glyphs, 0));
}

namespace {

// Hands the parser's outline walk to an OutlineSink. The parser closes a contour with an
// explicit line back to its start; that line is held back and dropped when the contour ends
// right after it, so the sink sees close alone, as the sink's contract promises.
struct Decomposer {
  OutlineSink& sink;
  Vec2 start;
  bool open = false;
  bool held = false;  // a line back to `start` not yet passed on

  static Vec2 point(const FT_Vector* v) {
    return Vec2{static_cast<float>(v->x), static_cast<float>(v->y)};
  }
  void release() {
    if (held) sink.line_to(start);
    held = false;
  }
  void finish() {
    held = false;
    if (open) sink.close();
    open = false;
  }
  static Decomposer& of(void* user) { return *static_cast<Decomposer*>(user); }
  static int move_to(const FT_Vector* to, void* user) {
    Decomposer& d = of(user);
    d.finish();
    d.start = point(to);
    d.open = true;
    d.sink.move_to(d.start);
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    Decomposer& d = of(user);
    d.release();
    if (point(to) == d.start) d.held = true;
    else d.sink.line_to(point(to));
    return 0;
  }
  static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    Decomposer& d = of(user);
    d.release();
    d.sink.quad_to(point(control), point(to));
    return 0;
  }
  static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Decomposer& d = of(user);
    d.release();
    d.sink.curve_to(point(c1), point(c2), point(to));
    return 0;
  }
};

}  // namespace

bool Face::decompose(std::uint32_t glyph, OutlineSink& sink) const {
  std::lock_guard lock(impl_->mu);
  FT_Face face = impl_->face;
  if (glyph >= static_cast<std::uint32_t>(std::max<FT_Long>(face->num_glyphs, 0))) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) {
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return false;
  const FT_Outline_Funcs funcs{&Decomposer::move_to, &Decomposer::line_to, &Decomposer::conic_to,
                               &Decomposer::cubic_to, 0, 0};
  Decomposer d{sink, {}};
  const bool ok = FT_Outline_Decompose(&slot->outline, &funcs, &d) == 0;
  d.finish();
  return ok;
}

std::int32_t Face::advance_units(std::uint32_t glyph) const {
  std::lock_guard lock(impl_->mu);
  FT_Fixed adv = 0;
  if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
  return static_cast<std::int32_t>(adv);
}

GlyphRaster Face::rasterize(std::uint32_t glyph, double scale, double a, float advance,
                            double max_side) const {
  GlyphRaster r;
  r.advance = advance;
  if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(a)) return r;
  std::lock_guard lock(impl_->mu);
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) {
    return r;
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0 ||
      slot->outline.n_points <= 0) {
    return r;
  }
  FT_Outline& outline = slot->outline;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);  // font units: the glyph was loaded unscaled
  const double left = std::floor(static_cast<double>(box.xMin) * scale);
  const double right = std::ceil(static_cast<double>(box.xMax) * scale);
  const double top = std::floor(a - static_cast<double>(box.yMax) * scale);
  const double bottom = std::ceil(a - static_cast<double>(box.yMin) * scale);
  const double w = std::fmax(right - left, 0.0);
  const double h = std::fmax(bottom - top, 0.0);
  if (!std::isfinite(w) || !std::isfinite(h) || w > max_side || h > max_side) return r;
  if (w == 0.0 || h == 0.0) return r;

  // Map font units into the raster: x -> x*scale - left; the rasteriser's y points up with
  // row 0 at the top, so y -> y*scale - (a - bottom). Coordinates are 26.6 fixed point.
  const double dy = a - bottom;
  for (int i = 0; i < outline.n_points; ++i) {
    const double x = (static_cast<double>(outline.points[i].x) * scale - left) * 64.0;
    const double y = (static_cast<double>(outline.points[i].y) * scale - dy) * 64.0;
    outline.points[i].x = static_cast<FT_Pos>(std::lround(x));
    outline.points[i].y = static_cast<FT_Pos>(std::lround(y));
  }
  const auto width = static_cast<std::uint32_t>(w);
  const auto height = static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height, 0);
  FT_Bitmap bm;
  std::memset(&bm, 0, sizeof bm);
  bm.rows = height;
  bm.width = width;
  bm.pitch = static_cast<int>(width);
  bm.buffer = bytes.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(impl_->lib, &outline, &bm) != 0) return r;
  r.bytes = std::move(bytes);
  r.width = width;
  r.height = height;
  r.xmin = base::sat_i32(left);
  r.ymin = base::sat_i32(base::round_half_away(a - bottom));
  return r;
}

}  // namespace gfx::font
