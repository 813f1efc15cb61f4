// palette-gallery [DIR]: draws the command palette and the finder in a few states, each over a
// 120 x 40-cell window with the dark palette, and writes them as PNG files into DIR (default:
// the current directory): palette-all.png, palette-query.png, palette-none.png, finder-results.png,
// finder-searching.png, finder-empty.png. Nothing needs a display: the frames go through layout,
// lowering and the CPU raster.
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/png.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/runtime/lower/lower.h"
#include "ui/runtime/theme.h"
#include "ui/runtime/ui_state.h"
#include "ui_components/finder.h"
#include "ui_components/palette.h"

namespace {

constexpr float kCols = 120, kRows = 40;
constexpr std::uint32_t kWidthPx = 960;  // 8 x 16 pixels a cell
constexpr std::int32_t kHeightPx = 640;

using ui::element::Arena;
using ui::element::Element;

// Lays the element out over the window and lowers it twice, a second apart, so the modal's
// fade and slide have settled; returns the settled scene.
template <class Msg>
gfx::Scene draw(const std::function<Element<Msg>(Arena&)>& build) {
  Arena arena;
  ui::runtime::UiState state;
  gfx::Scene scene;
  for (int frame = 0; frame < 2; ++frame) {
    state.now += 1.0f;
    scene = gfx::Scene{};
    scene.background = state.palette.background;
    std::vector<ui::runtime::HitRecord<Msg>> records;
    std::vector<ui::runtime::FocusEntry> focus;
    ui::runtime::IdSet painted;
    ui::runtime::IdMap<ui::runtime::TransitionRecord> transitions;
    {
      Element<Msg> root = build(arena);
      const ui::layout::LayoutBox box =
          ui::layout::arrange(root, gfx::Rect{0, 0, kCols, kRows}, ui::layout::ScrollOffsetFn::none(), true);
      ui::runtime::lower::lower_tree<Msg>(state, scene, {records, focus}, painted, transitions, root, box,
                                          gfx::Vec2{kCols, kRows});
    }
    arena.reset();
    state.seen_ids = std::move(painted);
  }
  return scene;
}

bool write(const std::string& dir, const std::string& name, const gfx::Scene& scene) {
  auto pixels = gfx::image::render_scene(scene, kWidthPx, kHeightPx);
  if (!pixels) {
    std::fprintf(stderr, "palette-gallery: %s: %s\n", name.c_str(), pixels.error().c_str());
    return false;
  }
  auto png = gfx::image::encode_png_xrgb(kWidthPx, static_cast<std::uint32_t>(kHeightPx), *pixels);
  const base::Status done = png ? gfx::image::write_file(dir + "/" + name, *png) : base::Status(base::Err(png.error()));
  if (!done.ok()) {
    std::fprintf(stderr, "palette-gallery: %s\n", done.error().c_str());
    return false;
  }
  std::printf("%s/%s\n", dir.c_str(), name.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const ui::runtime::Theme& theme = ui::runtime::dark_theme();
  namespace palette = ui_components::palette;
  namespace finder = ui_components::finder;

  std::vector<palette::PaletteItem> items;
  for (const char* l : {"Open File", "Save", "Save As", "Close Tab", "Toggle Theme", "Go to Line", "Find", "Replace",
                        "Settings", "Quit", "Reload", "Split Editor"}) {
    items.push_back({l, ""});
  }
  items[9].detail = "ctrl+q";
  items[4].detail = "ctrl+t";

  bool ok = true;
  auto palette_at = [&](const char* name, palette::PaletteState s) {
    ok &= write(dir, name, draw<palette::PaletteMsg>([&](Arena& a) {
                  return palette::overlay(s, a, {theme, items, kCols, kRows});
                }));
  };
  palette_at("palette-all.png", {"", 2, true});
  palette_at("palette-query.png", {"sav", 1, true});
  palette_at("palette-none.png", {"zzz", 0, true});

  const std::vector<finder::FinderSource> sources = {
      {"files", finder::Done{{{"release-notes.md", "docs", "2 KB"}, {"relay.cpp", "src/net", ""}, {"reload.h", "src", ""}}}},
      {"symbols", finder::Done{{{"RELIANCE", "NSE", "2,431.50"}, {"RELAXO", "BSE", "812.05"}}}},
      {"news", finder::Failed{"the server did not answer"}},
      {"strategies", finder::Pending{}}};
  auto finder_at = [&](const char* name, finder::FinderState s, std::vector<finder::FinderSource> src, bool searching) {
    ok &= write(dir, name, draw<finder::FinderMsg>([&](Arena& a) {
                  return finder::overlay(s, a, {theme, src, kCols, kRows, searching, 0.4f});
                }));
  };
  finder_at("finder-results.png", {"rel", 3, true}, sources, true);
  finder_at("finder-searching.png", {"rel", 0, true}, {{"files", finder::Pending{}}}, true);
  finder_at("finder-empty.png", {"", 0, true}, {}, false);
  return ok ? 0 : 1;
}
