/*
 * Checks what extract_text reports for a scene's command list on an 80 by 24 grid: glyph boxes,
 * opaque rectangles and a count of painted items. Each test records drawing calls into a Scene,
 * hands its commands to extract_text and compares the result. Boxes and opaque rectangles carry
 * the paint index of the item they came from, so the tests also fix how texts, fills, strokes and
 * borders are numbered. Two tables drive the clip and the opaque cases; the rest are single
 * scenes.
 */
#include "gfx/extract.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/path.h"
#include "gfx/scene.h"

namespace {

using gfx::Rect;
using gfx::Rgba;
using gfx::Scene;
using gfx::scene::extract_text;
using gfx::scene::GlyphBox;
using gfx::scene::OpaqueRect;

constexpr Rgba kWhite{1, 1, 1, 1};

// With the default size of 1 a character is one unit wide, so expected edges can be read straight
// off x.
gfx::scene::cmd::Text text_at(std::string s, float x, float y, float size = 1.0f) {
  gfx::scene::cmd::Text t;
  t.text = std::move(s);
  t.pos = {x, y};
  t.color = kWhite;
  t.size = size;
  return t;
}

// Joins the characters in box order, so one string comparison checks both which characters
// survived and their order. The cast keeps one byte per character, which is enough for the ASCII
// runs passed here.
std::string chars(const std::vector<GlyphBox>& boxes) {
  std::string s;
  for (const GlyphBox& b : boxes) s += static_cast<char>(b.ch);
  return s;
}

// Font 0 advances one cell per character, so these cases hold whatever the proportional fonts
// measure.
TEST(TextExtraction, TwoCharactersOfARun) {
  Scene s;
  s.text(text_at("hi", 2, 3));
  const auto t = extract_text(s.commands, 80, 24);
  // Each box lists owner, line, the run's y, left edge, right edge and character. The single text
  // item takes index 0, which leaves the counter at 1, the next free index.
  EXPECT_EQ(t.boxes, (std::vector<GlyphBox>{{0, 3, 3, 2, 3, U'h'}, {0, 3, 3, 3, 4, U'i'}}));
  EXPECT_TRUE(t.opaque.empty());
  EXPECT_EQ(t.counter, 1u);
}

struct ClipCase {
  const char* name;
  float text_y;
  Rect clip;  // pushed around the text when w > 0
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
  // object's raw bytes.
  friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

class Visibility : public ::testing::TestWithParam<ClipCase> {};

// The run starts at x 2, so the centres lie at 2.5 for 'h' and 3.5 for 'i'; at y 3 both sit at
// height 3.5. A clip is half-open: an edge at 3.5 drops 'i' when it ends there, while one starting
// at 2.5 keeps 'h'.
TEST_P(Visibility, CharactersByTheirCentres) {
  const ClipCase& c = GetParam();
  Scene s;
  // A zero width stands for no clip at all, so rows with {} run against the bare grid. Push and
  // pop test the same condition to stay paired.
  if (c.clip.w > 0) s.push_clip_rect(c.clip);
  s.text(text_at("hi", 2, c.text_y));
  if (c.clip.w > 0) s.pop_clip();
  EXPECT_EQ(chars(extract_text(s.commands, 80, 24).boxes), c.expected);
}

// NaN fails every ordered comparison, so a run placed there has to be dropped explicitly or by a
// test written to fail for it.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    TextExtraction, Visibility,
    ::testing::Values(ClipCase{"above_the_grid", -0.5f, {}, ""},
                      ClipCase{"below_the_last_row", 24, {}, ""},
                      ClipCase{"on_the_last_row", 23.9f, {}, "hi"},
                      ClipCase{"nan_row", kNan, {}, ""},
                      ClipCase{"clip_past_both_centres", 3, {0, 0, 3.6f, 24}, "hi"},
                      ClipCase{"clip_ending_on_a_centre_excludes_it", 3, {0, 0, 3.5f, 24}, "h"},
                      ClipCase{"clip_starting_on_a_centre_includes_it", 3, {2.5f, 0, 10, 24}, "hi"},
                      ClipCase{"clip_rows_above_the_run", 3, {0, 0, 80, 3}, ""},
                      ClipCase{"clip_holding_the_top_row_only", 3, {0, 3, 80, 1}, "hi"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpaqueCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*build)(Scene&);
  std::vector<OpaqueRect> expected;
  friend void PrintTo(const OpaqueCase& c, std::ostream* os) { *os << c.name; }
};

class Opaque : public ::testing::TestWithParam<OpaqueCase> {};

// An expected entry is a paint index followed by a rectangle. A fill after one text item has index
// 1, a fill that comes first has index 0.
TEST_P(Opaque, Records) {
  Scene s;
  GetParam().build(s);
  EXPECT_EQ(extract_text(s.commands, 80, 24).opaque, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextExtraction, Opaque,
    ::testing::Values(
        OpaqueCase{"full_alpha_after_text",
                   [](Scene& s) {
                     s.text(text_at("hi", 2, 3));
                     s.fill_rect({1, 3, 5, 1}, kWhite);
                   },
                   {{1, {1, 3, 5, 1}}}},
        OpaqueCase{"almost_opaque_makes_none",
                   [](Scene& s) {
                     s.text(text_at("hi", 2, 3));
                     s.fill_rect({1, 3, 5, 1}, Rgba{1, 1, 1, 0.99f});
                   },
                   {}},
        OpaqueCase{"under_half_opacity_makes_none",
                   [](Scene& s) {
                     // The fill colour has alpha 1 here, so the pushed opacity alone must keep the
                     // rectangle out.
                     s.push_opacity(0.5f);
                     s.fill_rect({1, 3, 5, 1}, kWhite);
                     s.pop_opacity();
                   },
                   {}},
        OpaqueCase{"cut_to_the_clip",
                   [](Scene& s) {
                     s.push_clip_rect({0, 0, 4, 4});
                     // The fill spans 2 to 12 on both axes and the clip ends at 4, which leaves a
                     // 2 by 2 rectangle at (2, 2).
                     s.fill_rect({2, 2, 10, 10}, kWhite);
                     s.pop_clip();
                   },
                   {{0, {2, 2, 2, 2}}}},
        OpaqueCase{"outside_the_grid_makes_none", [](Scene& s) { s.fill_rect({90, 0, 5, 5}, kWhite); }, {}},
        OpaqueCase{"rounded_counts_like_square", [](Scene& s) { s.fill_rounded_rect({1, 1, 2, 2}, kWhite, 0.5f); },
                   {{0, {1, 1, 2, 2}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The indices run: empty text 0, path fill 1, path stroke 2, border 3, last text 4. The counter
// then stands at 5.
TEST(TextExtraction, EveryItemTakesAPaintIndex) {
  Scene s;
  s.text(text_at("", 0, 0));  // empty: no box, but an index
  gfx::scene::Stroke stroke;
  stroke.color = kWhite;
  stroke.width = 0.2f;
  s.fill_stroke_path_default(gfx::Path::rect({0, 5, 4, 2}), kWhite, stroke);  // two items
  s.border({0, 0, 3, 3}, kWhite);
  s.text(text_at("x", 5, 1));
  const auto t = extract_text(s.commands, 80, 24);
  // An ASSERT, since reading boxes[0] of an empty vector would be undefined.
  ASSERT_EQ(t.boxes.size(), 1u);
  EXPECT_EQ(t.boxes[0].owner, 4u);
  EXPECT_EQ(t.counter, 5u);
}

TEST(TextExtraction, FilledAndStrokedPathBeforeTheTextCountsTwice) {
  Scene s;
  gfx::scene::Stroke stroke;
  stroke.color = kWhite;
  stroke.width = 0.5f;
  s.fill_stroke_path_default(gfx::Path::rect({0, 0, 4, 2}), kWhite, stroke);
  s.text(text_at("a", 5, 5));
  const auto t = extract_text(s.commands, 80, 24);
  ASSERT_EQ(t.boxes.size(), 1u);
  // The fill took 0 and the stroke 1, so the text is 2.
  EXPECT_EQ(t.boxes[0].owner, 2u);
}

TEST(TextExtraction, SmallTextIsNarrowButCentredHalfARowDown) {
  Scene s;
  s.text(text_at("ab", 2, 3.25f, 0.5f));
  const auto t = extract_text(s.commands, 80, 24);
  EXPECT_EQ(t.boxes, (std::vector<GlyphBox>{{0, 3, 3.25f, 2, 2.5f, U'a'}, {0, 3, 3.25f, 2.5f, 3, U'b'}}));
}

TEST(TextExtraction, LargeTextCentresOnALowerLine) {
  Scene s;
  s.text(text_at("a", 0, 2, 3));
  const auto t = extract_text(s.commands, 80, 24);
  ASSERT_EQ(t.boxes.size(), 1u);
  EXPECT_EQ(t.boxes[0].line, 3u);  // floor(2 + 1.5)
  EXPECT_EQ(t.boxes[0].x1, 3.0f);
}

// Boxes are in grid coordinates after the transform: x 2 + 10 = 12 and y 3 + 2 = 5.
TEST(TextExtraction, TransformMovesTheRun) {
  Scene s;
  s.push_transform(gfx::Affine::translate(10, 2));
  s.text(text_at("hi", 2, 3));
  s.pop_transform();
  const auto t = extract_text(s.commands, 80, 24);
  EXPECT_EQ(t.boxes, (std::vector<GlyphBox>{{0, 5, 5, 12, 13, U'h'}, {0, 5, 5, 13, 14, U'i'}}));
}

TEST(TextExtraction, ClipPathKeepsCharactersWhoseCentreItCovers) {
  Scene s;
  // A triangle narrowing to the right: at the run's centre line y = 0.5 it spans x 0..5.
  s.push_clip_path(gfx::Path{}.move_to(0, 0).line_to(10, 0).line_to(0, 1).close());
  s.text(text_at("abcdefgh", 0, 0));
  s.pop_clip();
  // The centres are 0.5, 1.5 and so on. 'e' at 4.5 lies inside the span of 0 to 5, 'f' at 5.5 lies
  // outside.
  EXPECT_EQ(chars(extract_text(s.commands, 80, 24).boxes), "abcde");
}

TEST(TextExtraction, NonAsciiCharactersKeepTheirScalarValue) {
  Scene s;
  // The accented letter takes two bytes in UTF-8 but must give one box. The byte 0xFF cannot occur
  // in UTF-8 and must come out as the replacement character instead of vanishing.
  s.text(text_at("é\xff", 0, 0));
  const auto t = extract_text(s.commands, 80, 24);
  ASSERT_EQ(t.boxes.size(), 2u);
  EXPECT_EQ(t.boxes[0].ch, U'é');
  EXPECT_EQ(t.boxes[1].ch, U'\uFFFD');
}

}  // namespace
