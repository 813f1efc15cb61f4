// The media player screen, laid out and lowered as a frame build does, read back as a character
// grid, hit records and scene commands; messages mapped to text for reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/hit_grid.h"
#include "ui_components/player.h"

namespace ui_components::player {
namespace {

using gfx::window::NamedKey;
using ui::element::element_id;
using ui::element::KeySpec;
using ui::element::PointerEvent;
using ui::element::PointerPhase;
using ui::test::LowerHarness;
using ui::test::TestMsg;

// std::visit needs an overload for each alternative, so a new player message stops this from
// compiling until it has a text. Milliseconds print as integers and the release fraction with six
// decimals, as in "release 0.500000".
TestMsg said(const PlayerMsg& m) {
  struct {
    std::string operator()(const msg::TogglePause&) const { return "toggle"; }
    std::string operator()(const msg::SeekBy& s) const { return "seek by " + std::to_string(s.ms); }
    std::string operator()(const msg::SeekTo& s) const { return "seek to " + std::to_string(s.ms); }
    std::string operator()(const msg::ToggleChrome&) const { return "chrome"; }
    std::string operator()(const msg::ToggleSubtitles&) const { return "subs"; }
    std::string operator()(const msg::Activity&) const { return "activity"; }
    std::string operator()(const msg::VideoPress&) const { return "press"; }
    std::string operator()(const msg::VideoRelease& r) const { return "release " + std::to_string(r.fraction); }
    std::string operator()(const msg::Retry&) const { return "retry"; }
    std::string operator()(const msg::Next&) const { return "next"; }
    std::string operator()(const msg::Back&) const { return "back"; }
    std::string operator()(const msg::Quit&) const { return "quit"; }
  } v;
  return {std::visit(v, m)};
}

// A 4 x 2 NV12 frame: mid grey.
gfx::Bitmap synthetic_frame() {
  // NV12 holds one luma byte per pixel, 4 x 2 = 8, then one interleaved chroma pair for each 2 x 2
  // block, here 2 pairs = 4 bytes. Another size needs both counts changed.
  return *gfx::Bitmap::from_nv12(4, 2, gfx::bitmap::Bytes(8, 128), gfx::bitmap::Bytes(4, 128));
}

struct Screen : LowerHarness {
  bool touch = false;
  void show(const PlayerState& s, float S, float H, float now = 10.0f) {
    frame([&](ui::element::Arena& a) { return view(a, ui::runtime::dark_theme(), s, S, H, now, touch).map([](PlayerMsg m) { return said(m); }); },
          S, H, 1.0f);
  }
  std::string text() const {
    std::string all;
    for (const auto& l : grid()) all += l + "\n";
    return all;
  }
  bool has(const std::string& t) const { return text().find(t) != std::string::npos; }
  std::string press(std::string_view id) const {
    const auto* r = record(element_id(id));
    return r && r->press ? r->press->text : "";
  }
  // The records with a pointer handler whose rect is exactly w x h, top layer first.
  const ui::runtime::HitRecord<TestMsg>* pointer_record(float w, float hgt) const {
    // Later records lie above earlier ones, hence the walk from the back. The pointer leads into
    // records and is good while that list stays unchanged, so look it up again after another show.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (it->on_pointer() && it->rect.w == w && it->rect.h == hgt) return &*it;
    }
    return nullptr;
  }
  // The bar is found by its pointer cursor, as the first record that has one. Without a usable
  // duration no record has that cursor, and the null result is what the test for that case looks
  // for.
  const ui::runtime::HitRecord<TestMsg>* bar() const {
    for (const auto& r : records) {
      if (r.cursor == static_cast<uint8_t>(gfx::window::CursorKind::Pointer)) return &r;
    }
    return nullptr;
  }
};

// Tells three outcomes apart: "no handler" when there is nothing to call, "" when the handler
// raises no message, and otherwise the message's text. x counts from the record's own left edge.
std::string fire(const ui::runtime::HitRecord<TestMsg>* r, PointerPhase phase, float x) {
  if (!r || !r->on_pointer()) return "no handler";
  const auto got = (*r->on_pointer())(PointerEvent{x, 0.0f, phase});
  return got ? got->text : "";
}

// A quarter of the way through: 15 of 60 seconds. Screen::show uses a time of 10 by default, so
// the last activity at 9.5 is then half a second old.
Ready ready() {
  Ready r;
  r.title = "Market open";
  r.duration_ms = 60000;
  r.position_ms = 15000;
  r.chrome_visible = true;
  r.last_activity = 9.5f;
  return r;
}

TEST(PlayerTime, FormatsMinutesAndHours) {
  // Part seconds are cut, not rounded: 3599999 ms is still 59:59. Negative times show as zero. The
  // largest value is 9223372036854775 whole seconds, which is 2562047788015 hours and 775 seconds,
  // or 12:55.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"},          {65000, "1:05"},       {-5000, "0:00"},        {3599999, "59:59"},
      {3600000, "1:00:00"}, {36000000, "10:00:00"}, {std::numeric_limits<int64_t>::min(), "0:00"},
      {std::numeric_limits<int64_t>::max(), "2562047788015:12:55"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(format_time(ms), text) << ms;
}

TEST(PlayerTitle, TheBudgetFollowsTheWidthAndTheStatusBytes) {
  // From 7 to 15 status bytes the budget drops by the same 8, from 51 to 43. A narrow window, or a
  // width that is not a number, still leaves 8.
  EXPECT_EQ(title_budget(80, 7), 51u);
  EXPECT_EQ(title_budget(80, 15), 43u);
  EXPECT_EQ(title_budget(30, 7), 8u);
  EXPECT_EQ(title_budget(std::numeric_limits<float>::quiet_NaN(), 7), 8u);
  const std::string t51(51, 'x'), t52 = std::string(51, 'y') + "z";
  // "playing" has seven bytes, so the budget at 80 cells is 51. A title of 51 is drawn whole; one
  // of 52 keeps 50 characters and gives the last place to the ellipsis.
  for (const auto& [title, shown] : {std::pair{t51, t51}, std::pair{t52, std::string(50, 'y') + "\xE2\x80\xA6"}}) {
    Ready r = ready();
    r.title = title;
    Screen s;
    s.show(r, 80, 24);
    EXPECT_TRUE(s.has(shown)) << s.text();
    EXPECT_TRUE(s.has("playing"));
  }
}

TEST(PlayerBar, PressAndDragSeekWithinTheDurationAndReleaseRaisesNothing) {
  const float S = 100, W = S - 6;  // wide enough that the hint leaves the time text whole
  Screen s;
  s.show(ready(), S, 24);
  const auto* bar = s.bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->rect.h, 2.0f);
  // The bar is 94 cells wide, so x = 47 is half of it and lands on half of 60000 ms. Positions
  // outside the bar clamp to its ends, and NaN goes to the start.
  EXPECT_EQ(fire(bar, PointerPhase::Press, W / 2), "seek to 30000");
  EXPECT_EQ(fire(bar, PointerPhase::Drag, -3), "seek to 0");
  EXPECT_EQ(fire(bar, PointerPhase::Drag, W + 9), "seek to 60000");
  EXPECT_EQ(fire(bar, PointerPhase::Drag, std::numeric_limits<float>::quiet_NaN()), "seek to 0");
  EXPECT_EQ(fire(bar, PointerPhase::Release, W / 2), "");
  EXPECT_EQ(fire(bar, PointerPhase::Hover, 1), "");  // 0.5 s since the last activity
  EXPECT_TRUE(s.has("0:15 / 1:00")) << s.text();
}

TEST(PlayerBar, WithoutADurationTheBarCannotBePressed) {
  // A missing duration shows as "--:--" and a known one of zero as "0:00". The negative position
  // set below shows as 0:00 in both cases.
  for (const auto& [duration, text] : {std::pair{std::optional<uint64_t>{}, "0:00 / --:--"},
                                       std::pair{std::optional<uint64_t>{0}, "0:00 / 0:00"}}) {
    Ready r = ready();
    r.duration_ms = duration;
    r.position_ms = -5000;
    Screen s;
    s.show(r, 100, 24);
    EXPECT_EQ(s.bar(), nullptr);
    EXPECT_TRUE(s.has(text)) << s.text();
  }
}

TEST(PlayerBar, ThePlayedPartFollowsThePositionAndNeverGoesNegative) {
  ui::element::Arena a;
  struct Case {
    float W;
    double f;
    float played;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The width is cut to whole cells and the fraction kept between 0 and 1: 10.7 becomes 10, so 0.5
  // gives 5 and 3.0 gives the full 10. A width of 0.2 cuts to 0, and negative or NaN input also
  // gives a played part of 0.
  for (const Case& c : {Case{10.7f, 0.5, 5.0f}, Case{10.7f, 3.0, 10.0f}, Case{0.2f, 0.5, 0.0f}, Case{-4, 0.5, 0.0f},
                        Case{nan, 0.5, 0.0f}, Case{10.7f, std::nan(""), 0.0f}}) {
    {
      const PlayerElement bar = progress_bar(a, ui::runtime::dark_theme(), c.W, c.f);
      EXPECT_GE(bar.node().width.value, 0.0f);
      EXPECT_NEAR(bar.child_list()[0].node().width.value, c.played, 1e-4) << c.W << " " << c.f;
    }
    // The inner block ends the element's life before the arena it was built in is reset; the other
    // arena loops in these tests keep the same order.
    a.reset();
  }
}

TEST(PlayerLayers, SeekFeedbackFadesAndGoes) {
  struct Case {
    float now;
    std::optional<float> opacity;
  };
  // The feedback starts at 5.0. It is full at an age of 0.5 s, half at 0.95 and zero at 1.2, where
  // the layer is still there; at 1.21 the layer is gone, leaving the video area as the stack's one
  // child.
  for (const Case& c : {Case{5.5f, 1.0f}, Case{5.95f, 0.5f}, Case{6.2f, 0.0f}, Case{6.21f, std::nullopt}}) {
    Ready r = ready();
    r.chrome_visible = false;
    r.seek_feedback = {{10000, 5.0f}};
    ui::element::Arena a;
    {
      const PlayerElement root = view(a, ui::runtime::dark_theme(), r, 80, 24, c.now, false);
      const auto& stack = root.child_list()[0];
      ASSERT_EQ(stack.child_list().size(), c.opacity ? 2u : 1u) << c.now;
      if (c.opacity) {
        const auto& layer = stack.child_list()[1];
        EXPECT_NEAR(*layer.node().style->opacity, *c.opacity, 1e-4) << c.now;
        EXPECT_TRUE(layer.node().style->layer_exempt);
      }
    }
    a.reset();
  }
  // Seconds are cut toward zero but the sign stays, hence "-0s" for -500 ms. The smallest 64-bit
  // value has no positive counterpart, so a plain negation would overflow; it must still print in
  // full.
  const std::pair<int64_t, const char*> texts[] = {{10000, "+10s"}, {-10000, "-10s"}, {-500, "-0s"},
                                                    {std::numeric_limits<int64_t>::min(), "-9223372036854775s"}};
  for (const auto& [delta, text] : texts) {
    Ready r = ready();
    r.chrome_visible = false;
    r.seek_feedback = {{delta, 9.9f}};
    Screen s;
    s.show(r, 80, 24);
    EXPECT_TRUE(s.has(text)) << s.text();
  }
}

TEST(PlayerLayers, CentreButtonInTheChromeOrAloneAndTheVideoAreaUnderneath) {
  Ready r = ready();
  r.paused = true;
  r.video_frame = synthetic_frame();
  Screen s;
  s.show(r, 80, 24);  // chrome shown and paused: the button sits in the chrome
  EXPECT_EQ(s.press("player-center-toggle"), "toggle");
  EXPECT_TRUE(s.has("paused"));
  const auto top = ui::runtime::hit::top_layer<TestMsg>(s.records);
  const auto* video = s.pointer_record(80, 24);  // the chrome: same size, on top
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(ui::runtime::hit::reachable(*video, top));
  size_t images = 0;
  for (const auto& c : s.scene.commands) images += std::holds_alternative<gfx::scene::cmd::Image>(c);
  EXPECT_EQ(images, 1u);
  // The chrome's middle presses like the video; its release is measured inside the padding.
  const ui::runtime::HitRecord<TestMsg>* middle = nullptr;
  for (const auto& rec : s.records) {
    // 76 is the 80 cells less 4 of padding. The release expected below is 38 of these 76 cells,
    // 0.5, where 38 of 80 would be 0.475.
    if (rec.on_pointer() && rec.rect.w == 76) middle = &rec;
  }
  EXPECT_EQ(fire(middle, PointerPhase::Press, 3), "press");
  EXPECT_EQ(fire(middle, PointerPhase::Release, 38), "release 0.500000");

  r.chrome_visible = false;
  s.show(r, 80, 24);  // hidden chrome: the centre layer alone, the video below still reachable
  EXPECT_EQ(s.press("player-center-toggle"), "toggle");
  EXPECT_FALSE(s.has("paused"));
  const auto top2 = ui::runtime::hit::top_layer<TestMsg>(s.records);
  const auto* area = s.pointer_record(80, 24);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(ui::runtime::hit::reachable(*area, top2));
  EXPECT_EQ(fire(area, PointerPhase::Hover, 1), "activity");  // every move while the chrome is hidden
  EXPECT_EQ(fire(area, PointerPhase::Release, 20), "release 0.250000");
}

TEST(PlayerLayers, ReleaseOnAWindowWithNoWidthGivesZero) {
  Ready r = ready();
  r.chrome_visible = false;
  ui::element::Arena a;
  for (float S : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    {
      // The handler is taken from the element tree without a frame, along root, stack and first
      // child. Dividing x = 5 by these widths would give infinity, a negative value or NaN, so the
      // fraction has to be set to 0.
      const PlayerElement root = view(a, ui::runtime::dark_theme(), r, S, 10, 10, false);
      const auto& area = root.child_list()[0].child_list()[0];
      const auto got = (*area.handlers->on_pointer)(PointerEvent{5, 0, PointerPhase::Release});
      ASSERT_TRUE(got);
      EXPECT_EQ(std::get<msg::VideoRelease>(*got).fraction, 0.0f) << S;
    }
    a.reset();
  }
}

TEST(PlayerChrome, ControlRowHintsFollowTheWidth) {
  struct Case {
    float S;
    bool has_next;
    const char* hint;  // "" for none
  };
  // The hint goes by width: none at 59 cells, a short one at 65, a longer one at 100, which names
  // "n next" when there is a next item. The seek and toggle buttons are there at each of these
  // widths.
  for (const Case& c : {Case{59, false, ""}, Case{65, false, "space pause \xC2\xB7 esc back"},
                        Case{100, true, "arrow keys seek \xC2\xB7 n next \xC2\xB7 f chrome"},
                        Case{100, false, "arrow keys seek \xC2\xB7 f chrome"}}) {
    Ready r = ready();
    r.has_next = c.has_next;
    Screen s;
    s.show(r, c.S, 24);
    if (*c.hint) {
      EXPECT_TRUE(s.has(c.hint)) << s.text();
    } else {
      EXPECT_FALSE(s.has("space pause")) << s.text();
    }
    EXPECT_EQ(s.press("player-next"), c.has_next ? "next" : "");
    EXPECT_EQ(s.press("player-back10"), "seek by -10000");
    EXPECT_EQ(s.press("player-fwd10"), "seek by 10000");
    EXPECT_EQ(s.press("player-toggle"), "toggle");
  }
}

TEST(PlayerChrome, TouchDensityMakesBoxesAndATallerBar) {
  for (bool touch : {false, true}) {
    Screen s;
    s.touch = touch;
    s.show(ready(), 80, 24);
    const auto* toggle = s.record(element_id("player-toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->rect.w, touch ? 4.0f : 1.5f);
    EXPECT_EQ(toggle->rect.h, touch ? 1.5f : 1.0f);
    EXPECT_EQ(s.bar()->rect.h, touch ? 2.5f : 2.0f);
  }
}

TEST(PlayerLayers, SubtitleBoxWidthAndDistanceFromTheBottom) {
  struct Case {
    float S;
    bool chrome;
    float width, bottom;
  };
  // The box is 8 cells narrower than the window, up to a limit of 80: 28 gives 20, 60 gives 52,
  // and 120 gives 80 instead of 112. It keeps 5 cells from the bottom with the chrome shown and 2
  // without.
  for (const Case& c : {Case{28, false, 20, 2}, Case{60, true, 52, 5}, Case{88, false, 80, 2}, Case{120, true, 80, 5}}) {
    Ready r = ready();
    r.chrome_visible = c.chrome;
    r.subtitle = "hello there";
    ui::element::Arena a;
    {
      const PlayerElement root = view(a, ui::runtime::dark_theme(), r, c.S, 24, 10, false);
      const auto& layer = root.child_list()[0].child_list()[1];
      EXPECT_EQ(layer.node().padding.bottom, c.bottom) << c.S;
      EXPECT_EQ(layer.child_list()[0].node().width.value, c.width) << c.S;
    }
    a.reset();
  }
}

TEST(PlayerKeys, TheRootBindsThePlayerKeysWhateverTheScreen) {
  // Compared by index, so the order counts as well as the content. The list is the same on the
  // loading and failure screens, where "n" and "c" are bound too.
  const std::vector<std::pair<KeySpec, std::string>> expected = {
      {KeySpec::named(NamedKey::Escape), "back"},   {KeySpec::character(U' '), "toggle"},
      {KeySpec::named(NamedKey::Left), "seek by -10000"}, {KeySpec::named(NamedKey::Right), "seek by 10000"},
      {KeySpec::character(U'f'), "chrome"},         {KeySpec::character(U'c'), "subs"},
      {KeySpec::character(U'n'), "next"},           {KeySpec::command_char(U'q'), "quit"}};
  for (const PlayerState& st : {PlayerState{Loading{"t", "d", 1}}, PlayerState{Failed{"t", "m", true}}, PlayerState{ready()}}) {
    ui::element::Arena a;
    {
      const auto root = view(a, ui::runtime::dark_theme(), st, 80, 24, 10, false).map([](PlayerMsg m) { return said(m); });
      ASSERT_TRUE(root.handlers);
      const auto& b = root.handlers->key_bindings;
      ASSERT_EQ(b.size(), expected.size());
      for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].first, expected[i].first) << i;
        EXPECT_EQ(b[i].second.text, expected[i].second) << i;
      }
    }
    a.reset();
  }
}

TEST(PlayerScreens, LoadingAndFailure) {
  Screen s;
  s.show(Loading{"Opening", "buffering", 3.6f}, 80, 24);
  EXPECT_TRUE(s.has("4s elapsed")) << s.text();
  EXPECT_TRUE(s.has("Opening"));
  EXPECT_EQ(s.press("player-back"), "back");
  s.show(Loading{"Opening", "buffering", 2.5f}, 80, 24);
  EXPECT_TRUE(s.has("2s elapsed")) << s.text();  // halves go to even
  s.show(Failed{"No video", "the stream ended", true}, 80, 24);
  EXPECT_TRUE(s.has("the stream ended"));
  EXPECT_EQ(s.press("player-retry"), "retry");
  // With a retry button on the screen the back button has the id "player-back-2"; without one it
  // is "player-back".
  EXPECT_EQ(s.press("player-back-2"), "back");
  s.show(Failed{"No video", "gone", false}, 80, 24);
  EXPECT_EQ(s.press("player-retry"), "");
  EXPECT_EQ(s.press("player-back"), "back");
}

// The bars' callbacks on their own, with the values a view captures.
PointerEvent at(float x, PointerPhase p) { return {x, 0.5f, p}; }

TEST(PlayerBars, PhasesTable) {
  const PlayerMsg activity = msg::Activity{}, press = msg::VideoPress{};
  // The arguments are the width, the time of the last activity, the time now and whether the
  // chrome is hidden. Release gives x over the width, 4 / 10 = 0.4, and a drag raises nothing,
  // unlike on the progress bar.
  const auto seek = seek_bar(10, 0, 5, false);
  EXPECT_EQ((*seek)(at(1, PointerPhase::Press)), press);
  EXPECT_EQ((*seek)(at(4, PointerPhase::Release)), PlayerMsg(msg::VideoRelease{0.4f}));
  EXPECT_EQ((*seek)(at(4, PointerPhase::Drag)), std::nullopt);
  EXPECT_EQ((*seek)(at(4, PointerPhase::Hover)), activity);
  EXPECT_EQ((*seek_bar(10, 0, 1, false))(at(4, PointerPhase::Hover)), std::nullopt);  // within the second

  const auto only_hover = hover_bar(0, 5);
  EXPECT_EQ((*only_hover)(at(1, PointerPhase::Press)), std::nullopt);
  EXPECT_EQ((*only_hover)(at(1, PointerPhase::Hover)), activity);
  EXPECT_EQ((*hover_bar(2, 3))(at(1, PointerPhase::Hover)), std::nullopt);

  // While the chrome is hidden every hover reports activity.
  EXPECT_EQ((*seek_bar(10, 2, 3, true))(at(1, PointerPhase::Hover)), activity);
  EXPECT_EQ((*seek_bar(10, 2, 3, false))(at(1, PointerPhase::Hover)), std::nullopt);
  // A width that is not positive releases at 0.
  EXPECT_EQ((*seek_bar(0, 0, 5, false))(at(4, PointerPhase::Release)), PlayerMsg(msg::VideoRelease{0.0f}));
}

TEST(PlayerBars, ScrubTable) {
  // Press and drag map x to the total by its share of the width, so 2.5 of 10 cells in a total of
  // 100 is 25. With no inner handler, release and hover raise nothing.
  const auto scrub = scrub_bar(nullptr, 100, 10);
  struct Case {
    float x;
    int64_t want;
  };
  for (const Case& c : {Case{2.5f, 25}, Case{12, 100}, Case{-1, 0}, Case{10, 100}, Case{0, 0}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ((*scrub)(at(c.x, PointerPhase::Press)), PlayerMsg(msg::SeekTo{c.want}));
    EXPECT_EQ((*scrub)(at(c.x, PointerPhase::Drag)), PlayerMsg(msg::SeekTo{c.want}));
  }
  EXPECT_EQ((*scrub)(at(3, PointerPhase::Release)), std::nullopt);
  EXPECT_EQ((*scrub)(at(3, PointerPhase::Hover)), std::nullopt);

  // Zero width, NaN positions and totals beyond the signed range stay defined.
  EXPECT_EQ(scrub_index(100, 0, 0), 0);
  // With no width, x = 0 gives the start, while 3 lies beyond the end and gives the whole total.
  EXPECT_EQ(scrub_index(100, 3, 0), 100);
  EXPECT_EQ(scrub_index(100, std::nanf(""), 10), 0);
  // The message carries a signed position, so an unsigned total above that range stops at the
  // largest signed value.
  EXPECT_EQ(scrub_index(std::numeric_limits<uint64_t>::max(), 10, 10), std::numeric_limits<int64_t>::max());

  // The scrub has no use for a hover, so the event goes on to the inner handler, whose answer
  // comes back.
  const auto with_inner = scrub_bar(hover_bar(0, 5), 100, 10);
  EXPECT_EQ((*with_inner)(at(3, PointerPhase::Hover)), PlayerMsg(msg::Activity{}));
}

}  // namespace
}  // namespace ui_components::player
