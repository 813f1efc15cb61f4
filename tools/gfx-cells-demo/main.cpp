// gfx-cells-demo: draws a sample scene (a panel with a title, a quote table, an icon parsed from
// SVG path data, a clipped inner frame, a caret, a shadow and a small image) with the cells
// backend and prints it to standard output.
//
//   gfx-cells-demo [--ansi] [COLUMNS ROWS]   default 48 x 14; --ansi adds 24-bit colours
//
// Bad arguments end with status 2 and a one-line reason on standard error.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/cells.h"
#include "gfx/ease.h"
#include "gfx/scene.h"
#include "gfx/svg.h"

namespace {

using namespace gfx;

constexpr std::uint32_t kMaxSide = 1000;

scene::cmd::Text label(std::string s, float x, float y, Rgba color) {
  scene::cmd::Text t;
  t.text = std::move(s);
  t.pos = {x, y};
  t.color = color;
  return t;
}

Scene sample() {
  const Rgba fg{0.9f, 0.9f, 0.92f, 1}, accent{0.3f, 0.7f, 1, 1}, green{0.3f, 0.85f, 0.4f, 1};
  Scene s;
  s.background = {0.06f, 0.06f, 0.08f, 1};
  s.shadow({3, 2, 40, 10}, {0, 0, 0, 0.6f}, 0.5f, 4, 1, 1);
  s.fill_rect({2, 1, 40, 10}, {0.12f, 0.12f, 0.15f, 1});
  s.rounded_border({2, 1, 40, 10}, accent, 0.5f);
  s.text(label(" quotes ", 4, 1, accent));
  s.text(label("NIFTY 50      24,310.55   +0.42%", 4, 3, fg));
  s.text(label("BANKNIFTY     51,020.10   -0.18%", 4, 4, fg));
  s.text(label("株価 (JPX)    38,120.00   +1.05%", 4, 5, fg));
  // The check-mark icon, 24 x 24 units, scaled into two cells: it tints backgrounds.
  if (auto icon = svg::parse_path_str("M4 12.5l5.5 5.5L20 6.5")) {
    s.push_transform({2.0f / 24, 0, 0, 1.0f / 24, 38, 3});
    scene::Stroke st;
    st.color = green;
    st.width = 3;
    s.stroke_path_with(std::move(*icon), st);
    s.pop_transform();
  }
  s.push_clip_rect({4, 7, 36, 3});
  s.border({4, 7, 36, 5}, fg);  // cut off below by the clip
  s.pop_clip();
  s.text(label("filter: sym = NIFTY", 6, 8, fg));
  s.fill_rect({25, 8, 0.1f, 1}, accent);  // the caret
  // A two-by-two image: half blocks show two rows of pixels per cell.
  if (auto img = bitmap::Bitmap::from_rgba(2, 2, bitmap::Bytes{255, 80, 80, 255, 80, 255, 80, 255,  //
                                                               80, 80, 255, 255, 255, 255, 80, 255})) {
    s.image({36, 8, 2, 1}, *img);
  }
  return s;
}

void print_ansi(const cells::Grid& g, std::uint32_t columns) {
  std::string out;
  for (std::size_t start = 0; start < g.size(); start += columns) {
    for (std::size_t i = start; i < start + columns && i < g.size(); ++i) {
      const cells::Cell& c = g[i];
      if (c.ch == 0) continue;
      const std::uint32_t f = color::pack_rgb(c.fg), b = color::pack_rgb(c.bg);
      out += "\x1b[38;2;" + std::to_string(f & 255) + ";" + std::to_string((f >> 8) & 255) + ";" +
             std::to_string((f >> 16) & 255) + ";48;2;" + std::to_string(b & 255) + ";" +
             std::to_string((b >> 8) & 255) + ";" + std::to_string((b >> 16) & 255) + "m";
      out += cells::chars_to_string({&c, 1});
    }
    out += "\x1b[0m\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

bool parse_side(std::string_view s, std::uint32_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= kMaxSide;
}

int usage(const std::string& why) {
  std::fprintf(stderr, "gfx-cells-demo: %s (usage: gfx-cells-demo [--ansi] [COLUMNS ROWS], 1..%u each)\n",
               why.c_str(), kMaxSide);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool ansi = false;
  std::vector<std::string_view> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--ansi") ansi = true;
    else if (!a.empty() && a[0] == '-') return usage("unknown option '" + std::string(a) + "'");
    else sizes.push_back(a);
  }
  std::uint32_t columns = 48, rows = 14;
  if (sizes.size() == 1 || sizes.size() > 2) return usage("give both COLUMNS and ROWS or neither");
  if (sizes.size() == 2) {
    if (!parse_side(sizes[0], columns)) return usage("bad column count '" + std::string(sizes[0]) + "'");
    if (!parse_side(sizes[1], rows)) return usage("bad row count '" + std::string(sizes[1]) + "'");
  }
  const cells::Grid grid = cells::render(sample(), columns, rows);
  if (ansi) {
    print_ansi(grid, columns);
  } else {
    const std::string text = cells::to_text(grid, columns);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return 0;
}
