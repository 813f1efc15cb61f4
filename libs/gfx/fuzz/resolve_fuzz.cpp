// Any scene, however wild its numbers (NaN, infinities, 1e30, negative sizes, unpaired
// brackets), resolves without crashing or hanging, and the geometry handed to sinks stays
// bounded by the input: a curve flattens to at most 64 points, stroke pieces are small, and
// dashing cuts a bounded number of dashes per path.
//
// Work per input is bounded so the fuzzer keeps exploring: at most 32 commands, and only the
// first dashed stroke of an input keeps its pattern (one dashed stroke can reach the cut-off of
// 65536 dashes, which is the case worth exploring; a dozen of them per input only repeats it).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "gfx/resolve.h"
#include "gfx/scene.h"
#include "gfx/svg.h"

namespace {

using namespace gfx;

class Reader {
 public:
  Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool more() const { return i_ < n_; }
  std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
  // One byte picks a float: a few special values, a raw 32-bit pattern, or a small grid value.
  float num() {
    const std::uint8_t b = byte();
    switch (b) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -std::numeric_limits<float>::infinity();
      case 3: return 1e30f;
      case 4: return -1e30f;
      case 5: return std::numeric_limits<float>::denorm_min();
      case 6: {
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u = u << 8 | byte();
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
      }
      default: return (static_cast<float>(b) - 128.0f) * 0.25f;
    }
  }
  Rect rect() { return {num(), num(), num(), num()}; }
  Rgba color() { return {num(), num(), num(), num()}; }
  path::Path path() {
    path::Path p;
    const int segs = byte() % 16;
    for (int k = 0; k < segs; ++k) {
      path::PathSeg s;
      s.tag = static_cast<path::SegTag>(byte() % 6);
      for (float& f : s.f) f = num();
      p.push(s);
    }
    return p;
  }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t i_ = 0;
};

class CheckSink : public scene::ResolveSink {
 public:
  std::size_t points = 0;
  void draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) override {
    if (auto* p = std::get_if<scene::item::Polygons>(&item))
      for (const Polyline& l : p->polylines) points += l.size();
    for (const auto& c : clip.paths)
      if (!c) std::abort();
  }
};

constexpr int kMaxCommands = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  scene::Scene s;
  const float tolerance = in.num();
  bool dashed = false;
  for (int commands = 0; in.more() && commands < kMaxCommands; ++commands) {
    switch (in.byte() % 14) {
      case 0: s.fill_rounded_rect(in.rect(), in.color(), in.num()); break;
      case 1: s.rounded_border(in.rect(), in.color(), in.num()); break;
      case 2: s.text(scene::cmd::Text{"ab", {in.num(), in.num()}, in.color(), in.num(), 0, false, false, false,
                                      (in.byte() & 1) != 0});
        break;
      case 3: {
        path::Path p = in.path();
        std::optional<Rgba> fill;
        if (in.byte() & 1) fill = in.color();
        std::optional<scene::Stroke> stroke;
        if (in.byte() & 1) {
          scene::Stroke st;
          const int n = in.byte() % 4;
          for (int k = 0; k < n; ++k) st.dash.push_back(in.num());
          if (dashed) st.dash.clear();
          dashed = dashed || !st.dash.empty();
          st.color = in.color();
          st.width = in.num();
          st.dash_phase = in.num();
          st.cap = static_cast<raster::LineCap>(in.byte() % 4);
          stroke = std::move(st);
        }
        s.fill_stroke_path(std::move(p), fill, std::move(stroke), in.byte());
        break;
      }
      case 4: s.shadow(in.rect(), in.color(), in.num(), in.num(), in.num(), in.num()); break;
      case 5: s.push_clip_rect(in.rect()); break;
      case 6: s.push_clip_path(in.path()); break;
      case 7: s.pop_clip(); break;
      case 8: s.push_transform(Affine{in.num(), in.num(), in.num(), in.num(), in.num(), in.num()}); break;
      case 9: s.pop_transform(); break;
      case 10: s.push_opacity(in.num()); break;
      case 11: s.pop_opacity(); break;
      case 12: {
        // Icon path data: up to 255 bytes of text through the SVG parser (huge arcs and the
        // like), filled and stroked.
        std::string text;
        for (int n = in.byte(); n > 0 && in.more(); --n) text += static_cast<char>(in.byte());
        auto parsed = svg::parse_path_str(text);
        if (!parsed) break;
        scene::Stroke st;
        st.color = in.color();
        st.width = in.num();
        s.fill_stroke_path(std::move(*parsed), in.color(), std::move(st), in.byte());
        break;
      }
      default: s.translate_all(in.num(), in.num()); break;
    }
  }
  CheckSink sink;
  scene::resolve_cells(s.commands, {0, 0, 80, 24}, tolerance, sink);
  // Per input byte at most one segment, 64 points per curve, a few pieces per point; dashing
  // adds at most 65536 dashes per stroked path.
  if (sink.points > 2000 * size + 2'000'000 * (size / 8 + 1)) std::abort();
  return 0;
}
