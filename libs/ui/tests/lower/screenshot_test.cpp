// A form of every element kind lowered and drawn by the CPU renderer, written as
// lower_screenshot.png beside the test binary's working directory (inside the build tree) for
// a person to look at. The test checks only that drawing it succeeds and paints something.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/lower_harness.h"
#include "gfx/bands.h"
#include "gfx/png.h"
#include "ui/paint/paint.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::LowerHarness;
using test::TestMsg;

// Takes a form from the element tree through lowering and drawing to a PNG. The checks are loose
// on purpose of its use as a picture: each step must succeed and enough pixels must differ from
// the background.
TEST(Screenshot, AFormOfEveryKindDrawsThroughTheCpuRenderer) {
  LowerHarness h;
  const Theme& t = dark_theme();
  // The state refers to elements by the hash of their names, so these names must match the ids set
  // in the tree below, and they must be set before the frame is lowered.
  h.state.focus = element_id("save");
  h.state.hovered = element_id("cancel");
  h.state.hover_amounts[element_id("row-1")] = 1.0f;
  h.state.hovered = element_id("row-1");
  // Scrolls the list down by 3. Its twelve entries do not fit the six rows it is given, so the
  // picture shows it clipped as well as moved.
  h.state.scroll_offsets[element_id("list")] = {0, 3};
  h.frame(
      [&](Arena& a) {
        auto list = column<TestMsg>(a);
        for (int i = 0; i < 12; ++i) {
          list = std::move(list).child(row<TestMsg>(a)
                                           .id_indexed("row", static_cast<std::uint64_t>(i))
                                           .on_press(TestMsg{})
                                           .padding({0, 1, 0, 1})
                                           .child(text<TestMsg>(a, "strategy " + std::to_string(i) +
                                                                       " with a long name that is cut")));
        }
        const std::vector<std::uint8_t> pixels = [] {
          std::vector<std::uint8_t> p(32 * 16 * 4);
          for (std::size_t i = 0; i < p.size(); i += 4) {
            // Four bytes make a pixel, so a line of 32 pixels is 128 bytes and i % 128 is the
            // offset within the line. Red runs from 0 to 124 * 2 = 248 from left to right, the
            // same in every line, which makes a flipped or skewed image easy to see.
            p[i] = static_cast<std::uint8_t>(i % 128 * 2);
            p[i + 1] = 120;
            p[i + 2] = 200;
            p[i + 3] = 255;
          }
          return p;
        }();
        return column<TestMsg>(a)
            .padding(Padding::all(1))
            .gap(1)
            .child(text<TestMsg>(a, "Strategies").text_scale(1.5f).bold())
            .child(rich_text<TestMsg>(a, {{.text = "status: "}, {.text = "running", .colour = t.success, .bold = true},
                                          {.text = " old", .muted = true, .strikethrough = true}}))
            .child(row<TestMsg>(a)
                       .gap(2)
                       .child(button<TestMsg>(a, "Save", TestMsg{}).id("save").width(SizeSpec::fixed(10)))
                       .child(button<TestMsg>(a, "Cancel", TestMsg{}).id("cancel").width(SizeSpec::fixed(10)))
                       .child(button<TestMsg>(a, "Off", TestMsg{}).disabled().width(SizeSpec::fixed(8)))
                       .child(toggle<TestMsg>(a, "live", true, TestMsg{}))
                       .child(toggle<TestMsg>(a, "paper", false, TestMsg{})))
            .child(row<TestMsg>(a)
                       .gap(2)
                       .height(SizeSpec::fixed(6))
                       .child(scroll<TestMsg>(a, std::move(list)).id("list").width(SizeSpec::fixed(30)).bg(t.card))
                       .child(column<TestMsg>(a)
                                  .padding(Padding::all(1))
                                  .radius(t.control_radius)
                                  .bg(t.raised)
                                  .border(t.raised_border)
                                  .shadow(t.shadow, 0.6f, 0.3f, 0.3f)
                                  .child(icon<TestMsg>(a, "M19 9l-7 7-7-7", 1.8f))
                                  .child(image<TestMsg>(a, gfx::Bitmap::from_rgba(32, 16, pixels).value())
                                             .width(SizeSpec::fixed(8))
                                             .height(SizeSpec::fixed(2))))
                       .child(canvas<TestMsg>(a, ui::paint::spinner(t.card, t.accent))
                                  .width(SizeSpec::fixed(8))
                                  .height(SizeSpec::fixed(4))))
            .child(text_input<TestMsg>(a, "", [](std::string) { return TestMsg{}; })
                       .placeholder("search symbols")
                       .width(SizeSpec::fixed(30)));
      },
      72, 20);
  // Set before drawing, so that the pixels the form leaves bare get the theme's background.
  h.scene.background = t.background;
  // A cell is drawn 8 pixels wide and 16 high, so 72 by 20 cells give 576 by 320 pixels.
  const std::uint32_t w = 72 * 8, hh = 20 * 16;
  base::Result<std::vector<std::uint32_t>> pixels = gfx::image::render_scene(h.scene, w, static_cast<std::int32_t>(hh));
  ASSERT_TRUE(pixels.ok());
  // The corner pixel stands for the background: the form's padding of one cell keeps its content
  // away from there.
  const auto background = pixels->front();
  // 10000 of the 184320 pixels is a little over 5 percent, enough to rule out a blank picture
  // without tying the test to exact shapes or glyphs.
  EXPECT_GT(std::count_if(pixels->begin(), pixels->end(), [&](std::uint32_t p) { return p != background; }), 10000);
  auto png = gfx::image::encode_png_xrgb(w, hh, *pixels);
  ASSERT_TRUE(png.ok());
  EXPECT_TRUE(gfx::image::write_file("lower_screenshot.png", *png).ok());
}

}  // namespace
}  // namespace ui::runtime::lower
