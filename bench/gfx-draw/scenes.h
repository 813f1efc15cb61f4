#pragma once
// The scenes of the draw benchmark, each drawn by us (a gfx Scene) and by cairo (the peer).
//
//   ui          100 rounded panels, each with a blurred shadow, a border, a code-font line, a
//               UI-font line and a round icon, plus one scaled image (1920 x 1080)
//   ui_plain    the same without the shadows (on both sides)
//   shadows     the 100 panel shadows alone
//   text        n glyphs in runs of 64 characters laid out as pages of 67 lines of three runs
//               (a page holds 12,864 glyphs; more pages go over it), in the code font or the
//               primary UI font
//   rounded     96 rounded cards (150 x 120 px, radius 12 px) under 600 buttons and chips (26 to
//               60 by 18 to 24 px, a third of them pills) and 1,200 round avatars and badges
//               (12 to 24 px), some translucent, at fractional positions
//   circles     2,000 small filled circles (icons and status dots, radius 3 to 8 px) through the
//               general polygon fill
//   images      scaled bitmaps: a 320 x 180 picture drawn at 1280 x 720, 40 translucent-edged
//               64 x 64 icons drawn at 40 x 40 and 40 at 96 x 96 (bilinear on both sides)
//
// What each side draws: the same rectangles, outlines and image; text from the same font files
// (cairo through its FreeType backend at the em size our rasters use, hinting off); shadows as a
// real Gaussian-like blur on both sides: ours evaluates the blur's falloff per row and column
// beside the box and keeps its corner coverages per thread from frame to frame (the first frame
// computes them), cairo composites a mask blurred by three box passes (sigma = our blur
// radius), made once per distinct shadow size and reused, as toolkits built on cairo cache their
// shadow masks.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/scene.h"

namespace bench {

inline constexpr uint32_t kW = 1920;
inline constexpr int32_t kH = 1080;

enum class Font { Code, Ui };

gfx::Scene ui_scene(bool shadows);
gfx::Scene shadow_scene();
gfx::Scene text_scene(int glyphs, Font font);
gfx::Scene rounded_scene();
gfx::Scene circles_scene();
gfx::Scene images_scene();

// The peer: draws the same scenes into an RGB24 image surface of kW x kH.
class CairoPeer {
 public:
  CairoPeer();
  ~CairoPeer();
  CairoPeer(const CairoPeer&) = delete;
  CairoPeer& operator=(const CairoPeer&) = delete;

  void ui(bool shadows);
  void shadows();
  void text(int glyphs, Font font);
  void rounded_fills();
  void circles();
  void scaled_images();
  // Restricts the next drawing to a rectangle in pixels (none: the whole frame).
  void clip(double x, double y, double w, double h);
  void unclip();
  void flush();
  uint8_t* data();

 private:
  void background();
  void shadow(double x, double y, double w, double h);
  void panel(double x, double y, double w, double h, bool with_shadow);

  cairo_surface_t* surf_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_surface_t* image_ = nullptr;
  std::vector<uint8_t> image_px_;
  struct Faces;
  std::unique_ptr<Faces> faces_;
  cairo_surface_t* shadow_mask_ = nullptr;  // the blurred panel shadow, made on first use
  std::vector<uint8_t> picture_px_, icon_px_;  // BGRA copies of the images scene's bitmaps
  cairo_surface_t* picture_ = nullptr;
  cairo_surface_t* icon_ = nullptr;
};

}  // namespace bench
