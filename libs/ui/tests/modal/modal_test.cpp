// The overlay compositions: the modal's placement through layout, its ids, the list row, the
// activity bar's phase and the spinner element.

#include "ui/element/overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "ui/layout/layout.h"

namespace ui::element {
namespace {

using layout::Box;
using layout::LayoutBox;
using layout::Rect;
using layout::ScrollOffsetFn;

// Colours are compared with the theme's own fields, so a changed palette does not break these
// tests.
const runtime::Theme& theme() { return runtime::dark_theme(); }

class Overlay : public ::testing::Test {
 protected:
  // An empty column of fixed size, so that the panel's place can be worked out by hand.
  Element<int> panel_content(float w, float h) {
    return column<int>(arena).width(SizeSpec::fixed(w)).height(SizeSpec::fixed(h));
  }
  // The modal's children are the space above, the middle row and the space below; the panel is the
  // second child of the middle row. at() throws if that structure changes, instead of reading past
  // the end.
  static const Box& panel_box(const Box& modal) { return modal.children.at(1).children.at(1); }
  Arena arena;
};

TEST_F(Overlay, ModalWithoutFixedTopSplitsFreeHeightOneToTwo) {
  const Element<int> m = modal<int>(arena, theme(), "finder-modal", false, 2.0f, panel_content(20, 9));
  const LayoutBox b = layout::arrange_memo(m, Rect{0, 0, 80, 30}, ScrollOffsetFn::none(), false);
  const Box& panel = panel_box(b);
  // The panel leaves 30 - 9 = 21 rows free, 7 above it and 14 below. The top argument of 2 plays
  // no part when the top is not fixed.
  EXPECT_FLOAT_EQ(panel.rect.y, 7.0f);
  EXPECT_FLOAT_EQ(panel.rect.h, 9.0f);
  EXPECT_FLOAT_EQ(b.children.at(2).rect.h, 14.0f);
  // Centred horizontally at its own width.
  EXPECT_FLOAT_EQ(panel.rect.w, 20.0f);
  // Half of the remaining width: (80 - 20) / 2 = 30.
  EXPECT_FLOAT_EQ(panel.rect.x, 30.0f);
  EXPECT_EQ(b.rect.h, 30.0f);  // the backdrop takes the whole area
}

TEST_F(Overlay, ModalWithFixedTopStartsTopCellsDown) {
  for (float height : {12.0f, 30.0f, 100.0f}) {
    SCOPED_TRACE(height);
    const Element<int> m = modal<int>(arena, theme(), "palette-modal", true, 2.0f, panel_content(20, 9));
    const LayoutBox b = layout::arrange_memo(m, Rect{0, 5, 60, height}, ScrollOffsetFn::none(), false);
    // The area starts at y 5 and the top space is 2, so the panel is at 7 whatever the height.
    EXPECT_FLOAT_EQ(panel_box(b).rect.y, 7.0f);
  }
}

TEST_F(Overlay, ModalIdsStyleAndStructure) {
  const Element<int> m = modal<int>(arena, theme(), "finder-modal", true, 2.0f, panel_content(20, 9));
  EXPECT_EQ(m.node().id, element_id("finder-modal", "scrim"));
  EXPECT_EQ(m.node().style->bg, theme().shadow);
  EXPECT_EQ(m.node().style->transition, 0.12f);
  // The same path as in panel_box, taken through elements instead of boxes.
  const Element<int>& panel = m.child_list()[1].child_list()[1];
  EXPECT_EQ(panel.node().id, element_id("finder-modal"));
  EXPECT_NE(panel.node().id, m.node().id);
  EXPECT_EQ(panel.node().style->transition, 0.18f);
  EXPECT_EQ(panel.node().style->slide_from, (gfx::Vec2{0.0f, 1.5f}));
  EXPECT_EQ(panel.child_list().size(), 1u);
  // A fixed top shows up as a fixed first child, while the last child flexes to take the height
  // that is left.
  EXPECT_EQ(m.child_list()[0].node().height, SizeSpec::fixed(2));
  EXPECT_EQ(m.child_list()[2].node().height, SizeSpec::flex(1));
  EXPECT_EQ(m.handlers, nullptr);  // no handlers of its own
}

TEST_F(Overlay, OverlayRowVariants) {
  const Element<int> plain = overlay_row<int>(arena, theme(), "Orders", "", "", false);
  ASSERT_EQ(plain.child_list().size(), 2u);
  // Without secondary text a spacer takes its place, and without a hint there is no third child,
  // hence two children.
  EXPECT_TRUE(std::holds_alternative<SpacerPayload>(plain.child_list()[1].node().kind));
  EXPECT_EQ(plain.node().height, SizeSpec::fixed(1.5f));
  EXPECT_EQ(plain.node().padding, (Padding{0, 1, 0, 1}));
  EXPECT_FALSE(plain.node().style->bg.has_value());
  EXPECT_FALSE(plain.child_list()[0].node().style->bold);

  const Element<int> sel = overlay_row<int>(arena, theme(), "Orders", "open orders", "Ctrl+O", true);
  ASSERT_EQ(sel.child_list().size(), 3u);
  const Node& title = sel.child_list()[0].node();
  EXPECT_EQ(std::get<TextPayload>(title.kind).text, "Orders");
  EXPECT_EQ(title.style->fg, theme().accent);
  EXPECT_TRUE(title.style->bold);
  EXPECT_EQ(sel.child_list()[1].node().style->fg, theme().text_muted);
  // The secondary text takes the free width, which pushes the hint to the end of the row.
  EXPECT_EQ(sel.child_list()[1].node().width, SizeSpec::flex(1));
  EXPECT_EQ(std::get<TextPayload>(sel.child_list()[2].node().kind).text, "Ctrl+O");
  EXPECT_EQ(sel.node().style->bg, theme().card);
  EXPECT_EQ(sel.node().style->radius, theme().control_radius);

  const Element<int> second_only = overlay_row<int>(arena, theme(), "x", "", "detail", false);
  ASSERT_EQ(second_only.child_list().size(), 3u);
  // The spacer keeps the middle position, so the hint is the third child with or without secondary
  // text.
  EXPECT_TRUE(std::holds_alternative<SpacerPayload>(second_only.child_list()[1].node().kind));
}

TEST_F(Overlay, ActivityBarPhaseTable) {
  struct Case {
    float t, width, w, segment, lead;
  };
  // A width of 5 is raised to 8. The segment is 0.28 of the bar, 40 * 0.28 = 11.2, but at least 4,
  // since 8 * 0.28 would be 2.24. Half way through a cycle the lead is half of what the segment
  // leaves free: (40 - 11.2) / 2 = 14.4 and (8 - 4) / 2 = 2. A time of NaN gives a lead of 0.
  for (const Case& c : {Case{0, 5, 8, 4, 0}, Case{1.0f / 0.9f, 5, 8, 4, 0}, Case{0.5f / 0.9f, 5, 8, 4, 2},
                        Case{0.5f / 0.9f, 40, 40, 11.2f, 14.4f}, Case{std::nanf(""), 20, 20, 5.6f, 0}}) {
    SCOPED_TRACE(c.t);
    const ActivityBarGeometry g = activity_bar_geometry(c.t, c.width);
    EXPECT_NEAR(g.width, c.w, 1e-4f);
    EXPECT_NEAR(g.segment, c.segment, 1e-4f);
    EXPECT_NEAR(g.lead, c.lead, 1e-3f);
  }
  const Element<int> bar = activity_bar<int>(arena, theme(), 0.5f / 0.9f, 5);
  EXPECT_EQ(bar.node().width, SizeSpec::fixed(8));
  EXPECT_EQ(bar.node().height, SizeSpec::fixed(0.35f));
  ASSERT_EQ(bar.child_list().size(), 3u);
  // The first child is the lead as an empty width, the second the coloured segment, the third what
  // remains.
  EXPECT_NEAR(bar.child_list()[0].node().width.value, 2.0f, 1e-3f);
  EXPECT_EQ(bar.child_list()[1].node().style->bg, theme().accent);
  // Laid out, the segment sits after the lead.
  const LayoutBox b = layout::arrange_memo(bar, Rect{0, 0, 8, 0.35f}, ScrollOffsetFn::none(), false);
  EXPECT_NEAR(b.children.at(1).rect.x, 2.0f, 1e-3f);
  EXPECT_NEAR(b.children.at(1).rect.w, 4.0f, 1e-4f);
}

TEST_F(Overlay, SpinnerElementAndMetrics) {
  const Element<int> s = spinner<int>(arena, theme(), 3);
  EXPECT_EQ(s.node().width, SizeSpec::fixed(6));
  EXPECT_EQ(s.node().height, SizeSpec::fixed(3));
  const auto& payload = std::get<CanvasPayload>(s.node().kind);
  EXPECT_FALSE(payload.still);
  // The paint function is called directly with an empty scene, so the commands it records can be
  // read without a window.
  gfx::Scene scene;
  (*payload.paint)(scene, 3, 3, 0);
  ASSERT_EQ(scene.commands.size(), 2u);
  // Order matters: the raised ring is recorded first and the accent stroke after it, so the accent
  // is drawn on top. std::get throws if a command is not a path.
  EXPECT_EQ(std::get<gfx::scene::cmd::Path>(scene.commands[0]).stroke->color, theme().raised);
  EXPECT_EQ(std::get<gfx::scene::cmd::Path>(scene.commands[1]).stroke->color, theme().accent);
  EXPECT_NEAR(spinner_metrics(1).radius, 0.375f, 1e-6f);
  EXPECT_NEAR(spinner_metrics(10).stroke, 0.6f, 1e-6f);
}

}  // namespace
}  // namespace ui::element
