// Focus and scroll notifications, the pending test the frame cycle's reuse depends on, and the
// cursor shape over the last build's records.

#include "ui/runtime/notify.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui/runtime/cursor.h"

namespace ui::runtime {
namespace {

using Msg = std::string;
using Records = std::vector<HitRecord<Msg>>;
using element::ScrollMetrics;
using gfx::window::CursorKind;

// The span only borrows the vector, so the records must outlive the call that reads them. A
// temporary, as in view({}), lasts until the end of the full expression and is long enough.
std::span<const HitRecord<Msg>> view(const Records& r) { return std::span<const HitRecord<Msg>>(r); }

// The full extent starts out equal to the visible size, so nothing is hidden until a test changes
// one of the two.
HitRecord<Msg> record(ElementId id, gfx::Rect rect, HitKind kind = HitKind::Plain) {
  HitRecord<Msg> r;
  r.id = id;
  r.rect = rect;
  r.kind = kind;
  r.extent_w = rect.w;
  r.extent_h = rect.h;
  return r;
}

// A scroll container whose on_scroll reports the metrics it was called with and counts calls.
struct Scroller {
  std::vector<ScrollMetrics> calls;
  // The callback keeps a pointer to this Scroller, so the Scroller must outlive the records it
  // makes and must not be moved. content_h replaces the extent set by record, which gives the
  // container something to scroll. With with_message false the call is still counted but no
  // message comes back.
  HitRecord<Msg> make(ElementId id, gfx::Rect rect, float content_h, bool with_message = true) {
    HitRecord<Msg> r = record(id, rect, HitKind::Scroll);
    r.extent_h = content_h;
    r.own_extras().on_scroll = element::share_fn<std::optional<Msg>(ScrollMetrics)>(
        [this, id, with_message](ScrollMetrics m) -> std::optional<Msg> {
          calls.push_back(m);
          if (!with_message) return std::nullopt;
          return "scrolled " + std::to_string(id) + " to " + std::to_string(static_cast<int>(m.offset_y));
        });
    return r;
  }
};

// Runs one round into a new vector, so the result holds only that round's messages. What was
// announced is remembered in s, which is why repeated calls must share the same state.
std::vector<Msg> scroll_round(UiState& s, const Records& records) {
  std::vector<Msg> out;
  scroll_notifications(s, view(records), out);
  return out;
}

// The focus counterpart of scroll_round, with the memory of the last announced focus in s.
std::vector<Msg> focus_round(UiState& s, const Records& records) {
  std::vector<Msg> out;
  focus_notifications(s, view(records), out);
  return out;
}

TEST(ScrollNotifications, AnnouncedOnceThenOnlyOnChange) {
  Scroller sc;
  UiState s;
  Records records{sc.make(1, {0, 0, 20, 10}, 30)};
  EXPECT_TRUE(notifications_pending(s, view(records))) << "never announced";
  EXPECT_EQ(scroll_round(s, records), std::vector<Msg>{"scrolled 1 to 0"});
  ASSERT_EQ(sc.calls.size(), 1u);
  // The order is offset x and y, content width and height, then visible width and height: content
  // 20 by 30 seen through 20 by 10.
  EXPECT_EQ(sc.calls[0], (ScrollMetrics{0, 0, 20, 30, 20, 10}));
  EXPECT_FALSE(notifications_pending(s, view(records)));
  EXPECT_TRUE(scroll_round(s, records).empty()) << "unchanged metrics are not announced again";
  EXPECT_EQ(sc.calls.size(), 1u);

  // The records are the same as before; a change in the state alone is enough to make a
  // notification due.
  s.scroll_offsets[1] = {0, 7};
  EXPECT_TRUE(notifications_pending(s, view(records)));
  EXPECT_EQ(scroll_round(s, records), std::vector<Msg>{"scrolled 1 to 7"});

  records[0].extent_h = 40;  // the content grew
  EXPECT_EQ(scroll_round(s, records).size(), 1u);
  EXPECT_EQ(sc.calls.back().content_h, 40.0f);
}

TEST(ScrollNotifications, AClipThatChangesTheVisibleSizeIsAnnounced) {
  Scroller sc;
  UiState s;
  Records records{sc.make(1, {0, 0, 20, 10}, 30)};
  scroll_round(s, records);
  // Only the visible rect shrinks, from 10 rows to 6. The content height stays 30 and the offset
  // 0.
  records[0].rect = {0, 0, 20, 6};  // the parent's clip now cuts the container
  EXPECT_TRUE(notifications_pending(s, view(records)));
  EXPECT_EQ(scroll_round(s, records).size(), 1u);
  EXPECT_EQ(sc.calls.back().visible_h, 6.0f);
}

TEST(ScrollNotifications, ACallbackWithoutMessageIsStillRemembered) {
  Scroller sc;
  UiState s;
  Records records{sc.make(1, {0, 0, 20, 10}, 30, false)};
  EXPECT_TRUE(scroll_round(s, records).empty());
  EXPECT_EQ(sc.calls.size(), 1u);
  // The metrics are remembered because the callback ran, not because it gave a message. Otherwise
  // an element without a message would stay pending in every frame.
  EXPECT_FALSE(notifications_pending(s, view(records)));
}

TEST(ScrollNotifications, NaNMetricsAreAnnouncedEveryTime) {
  Scroller sc;
  UiState s;
  Records records{sc.make(1, {0, 0, 20, 10}, std::numeric_limits<float>::quiet_NaN())};
  scroll_round(s, records);
  // The remembered metrics contain NaN, which is unequal to itself, so the comparison finds a
  // change each time.
  EXPECT_TRUE(notifications_pending(s, view(records)));
  scroll_round(s, records);
  EXPECT_EQ(sc.calls.size(), 2u);
}

TEST(ScrollNotifications, RecordOrderAndRecordsWithoutCallback) {
  Scroller sc;
  UiState s;
  Records records{sc.make(2, {0, 0, 20, 10}, 30), record(3, {0, 10, 5, 5}), sc.make(1, {0, 20, 20, 10}, 12)};
  // Messages follow the order of the records, not of the ids: 2 comes before 1.
  EXPECT_EQ(scroll_round(s, records), (std::vector<Msg>{"scrolled 2 to 0", "scrolled 1 to 0"}));
  // A record without a callback leaves no trace in the remembered metrics.
  EXPECT_FALSE(s.notified_scroll.contains(3));
}

// An element that is no scroll container reports the part of it in view: the offset is what
// the clip hides above and left of it, whatever scroll_offsets holds for its id.
TEST(ScrollNotifications, AnElementThatDoesNotScrollReportsThePartInView) {
  std::vector<ScrollMetrics> calls;
  // Every probe has id 4, so each round is compared with what the round before remembered for that
  // id. The callback refers to the local calls vector, which outlives all the records made here.
  auto probe = [&](HitKind kind, gfx::Vec2 hidden, gfx::Rect visible, float full_h) {
    HitRecord<Msg> r = record(4, visible, kind);
    r.hidden = hidden;
    r.extent_h = full_h;
    r.own_extras().on_scroll = element::share_fn<std::optional<Msg>(ScrollMetrics)>([&](ScrollMetrics m) -> std::optional<Msg> {
      calls.push_back(m);
      return std::nullopt;
    });
    return r;
  };
  UiState s;
  // A stored offset for the same id that a plain element must ignore; the last part of the test
  // expects it for a scroll container.
  s.scroll_offsets[4] = {0, 99};
  scroll_round(s, {probe(HitKind::Plain, {0, 12}, {0, 0, 20, 8}, 50)});
  ASSERT_EQ(calls.size(), 1u);
  // The offset is the hidden 12, not the stored 99, and the content height is the full 50 although
  // only 8 rows are visible.
  EXPECT_EQ(calls[0], (ScrollMetrics{0, 12, 20, 50, 20, 8}));
  // Scrolled further: the report changes and is announced.
  const Records further{probe(HitKind::Plain, {0, 20}, {0, 0, 20, 8}, 50)};
  EXPECT_TRUE(notifications_pending(s, view(further)));
  scroll_round(s, further);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].offset_y, 20.0f);
  // A scroll container keeps reporting its own offset.
  s.notified_scroll.clear();
  scroll_round(s, {probe(HitKind::Scroll, {0, 20}, {0, 0, 20, 8}, 50)});
  ASSERT_EQ(calls.size(), 3u);
  // Reported as stored, although 50 rows of content in a view of 8 could scroll by only 42: this
  // round does not clamp the offset.
  EXPECT_EQ(calls[2].offset_y, 99.0f);
}

TEST(ScrollNotifications, APrunedEntryIsAnnouncedAgain) {
  Scroller sc;
  UiState s;
  Records records{sc.make(1, {0, 0, 20, 10}, 30)};
  scroll_round(s, records);
  s.notified_scroll.clear();  // what the build does to an element absent for one build
  EXPECT_EQ(scroll_round(s, records).size(), 1u);
}

// Records with focus messages: "<id> lost" and "<id> gained".
HitRecord<Msg> focusable(ElementId id, bool lost = true, bool gained = true) {
  // The id also serves as the row, so records with different ids do not overlap.
  HitRecord<Msg> r = record(id, {0, static_cast<float>(id), 10, 1}, HitKind::Button);
  if (lost) r.own_extras().focus_lost = std::to_string(id) + " lost";
  if (gained) r.own_extras().focus_gained = std::to_string(id) + " gained";
  return r;
}

TEST(FocusNotifications, Table) {
  struct Case {
    std::string name;
    std::optional<ElementId> notified, focus;
    std::vector<Msg> expected;
  };
  // Id 1 appears twice, and only its first record has messages; id 3 is present but has none; id
  // 99 has no record at all.
  const Records records{focusable(1), focusable(2), focusable(3, false, false), focusable(1, false, false)};
  const Case cases[] = {
      {"nothing focused, nothing told", std::nullopt, std::nullopt, {}},
      {"unchanged focus", 1, 1, {}},
      {"a move gives the old one's lost before the new one's gained", 1, 2, {"1 lost", "2 gained"}},
      {"focus taken away", 1, std::nullopt, {"1 lost"}},
      {"first focus", std::nullopt, 2, {"2 gained"}},
      {"an element without messages stays silent", 3, 2, {"2 gained"}},
      {"the first record with the id speaks", 2, 1, {"2 lost", "1 gained"}},
      {"an element not painted in this build sends nothing", 2, 99, {"2 lost"}},
      {"nor does one that left", 99, 1, {"1 gained"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiState s;
    s.notified_focus = c.notified;
    s.focus = c.focus;
    // No record here has a scroll callback, so the answer depends on the focus alone.
    EXPECT_EQ(notifications_pending(s, view(records)), c.notified != c.focus);
    EXPECT_EQ(focus_round(s, records), c.expected);
    // The new focus is remembered even when no message was sent, which is what makes the second
    // round silent.
    EXPECT_EQ(s.notified_focus, c.focus);
    EXPECT_FALSE(notifications_pending(s, view(records)));
    EXPECT_TRUE(focus_round(s, records).empty()) << "announced once";
  }
}

TEST(FocusNotifications, AFocusWithoutRecordIsNotAnnouncedLater) {
  UiState s;
  s.focus = 7;
  // This round finds no record for id 7 but remembers it as announced, so the record in the next
  // round comes too late.
  EXPECT_TRUE(focus_round(s, {}).empty());
  EXPECT_TRUE(focus_round(s, Records{focusable(7)}).empty()) << "painted in a later build: still nothing";
}

TEST(NotificationsPending, FalseWithoutRecordsAndMatchingFocus) {
  UiState s;
  EXPECT_FALSE(notifications_pending(s, view({})));
  s.focus = 3;
  // With no records to ask, a focus that differs from the remembered one is still pending.
  EXPECT_TRUE(notifications_pending(s, view({})));
}

// ---- cursor shape --------------------------------------------------------------------------------

struct Scene {
  Records records;
  UiState state;
  void build() { state.hit_grid = hit::HitGrid::build(view(records), 120, 40); }
  // Leaves the pointer where it was put, so the state carries over to the next query.
  CursorKind at(gfx::Vec2 p) {
    state.pointer = p;
    return cursor_kind(state, view(records));
  }
};

HitRecord<Msg> on_layer(HitRecord<Msg> r, std::int32_t layer, bool exempt = false) {
  r.layer = layer;
  r.layer_exempt = exempt;
  return r;
}

TEST(CursorKind, Table) {
  // Its kind is plain, so only the press message can turn the cursor into a pointer.
  HitRecord<Msg> pressable = record(6, {40, 0, 10, 2});
  pressable.press = "go";
  HitRecord<Msg> own_cursor = record(7, {60, 0, 10, 2}, HitKind::Button);
  // A button would give the pointer by its kind; asking for the default shape shows that an
  // element's own cursor goes first.
  own_cursor.cursor = static_cast<std::uint8_t>(CursorKind::Default);
  HitRecord<Msg> text_with_cursor = record(11, {100, 20, 10, 2}, HitKind::TextBlock);
  text_with_cursor.cursor = static_cast<std::uint8_t>(CursorKind::Pointer);

  Scene sc;
  // Later records lie above earlier ones. At 5, 1 the button covers the input and wins, but a text
  // block does not hide the toggle below it: at 25, 0.5 the toggle still decides.
  sc.records = {
      record(1, {0, 0, 20, 2}, HitKind::TextInput),
      record(2, {0, 0, 10, 2}, HitKind::Button),  // painted above the input's left half
      record(3, {20, 0, 10, 2}, HitKind::Toggle),
      record(4, {20, 0, 10, 1}, HitKind::TextBlock),  // a label inside the toggle
      record(5, {0, 10, 30, 2}, HitKind::TextBlock),
      pressable,
      own_cursor,
      record(8, {80, 0, 10, 2}, HitKind::Canvas),
      record(9, {0, 20, 100, 20}, HitKind::Scroll),
      record(10, {10, 25, 10, 2}, HitKind::TextBlock),  // text inside the scroll container
      text_with_cursor,
  };
  sc.build();
  struct Case {
    std::string name;
    gfx::Vec2 p;
    CursorKind expected;
  };
  // Rects exclude their right edge: the text at x 0 with width 30 no longer contains x 30, so that
  // point is empty background.
  const Case cases[] = {
      {"a button painted above a text input", {5, 1}, CursorKind::Pointer},
      {"the text input where nothing covers it", {15, 1}, CursorKind::Text},
      {"a label inside a toggle: the toggle decides", {25, 0.5f}, CursorKind::Pointer},
      {"plain text with nothing clickable around", {5, 11}, CursorKind::Text},
      {"empty background", {50, 15}, CursorKind::Default},
      {"anything with a press message", {45, 1}, CursorKind::Pointer},
      {"an element's own cursor before its kind", {65, 1}, CursorKind::Default},
      {"a canvas without press", {85, 1}, CursorKind::Default},
      {"text inside a scroll container", {12, 26}, CursorKind::Text},
      {"the scroll container itself", {50, 30}, CursorKind::Default},
      {"a text's own cursor", {105, 21}, CursorKind::Pointer},
      {"the right edge is outside", {30, 11}, CursorKind::Default},
      {"outside the viewport", {-5, -5}, CursorKind::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sc.at(c.p), c.expected);
  }
}

TEST(CursorKind, DefaultWithoutPointer) {
  Scene sc;
  // The input fills the whole viewport, so any position inside it would give the text cursor; only
  // the absent pointer explains the default.
  sc.records = {record(1, {0, 0, 120, 40}, HitKind::TextInput)};
  sc.build();
  sc.state.pointer.reset();
  EXPECT_EQ(cursor_kind(sc.state, view(sc.records)), CursorKind::Default);
}

TEST(CursorKind, TextWhileASelectionIsDraggedOut) {
  Scene sc;
  sc.records = {record(1, {0, 0, 10, 2}, HitKind::Button)};
  sc.build();
  sc.state.selection = TextSelection{};
  EXPECT_EQ(sc.at({5, 1}), CursorKind::Pointer) << "a selection alone changes nothing";
  // Selection and press together count as dragging. The text cursor then holds everywhere, over
  // the button and over the empty background alike.
  sc.state.press_state = Gesture{};
  EXPECT_EQ(sc.at({5, 1}), CursorKind::Text);
  EXPECT_EQ(sc.at({50, 30}), CursorKind::Text);
}

TEST(CursorKind, LowerLayersDoNotCountUnderAModal) {
  // It is on layer 0 like the first two records, so the exemption is the only thing that lets it
  // count below the scrim.
  HitRecord<Msg> exempt_button = on_layer(record(3, {30, 0, 10, 2}, HitKind::Button), 0, true);
  Scene sc;
  sc.records = {
      on_layer(record(1, {0, 0, 10, 2}, HitKind::Button), 0),
      on_layer(record(2, {10, 0, 10, 2}, HitKind::TextInput), 0),
      exempt_button,
      on_layer(record(4, {0, 0, 120, 40}), 1),  // the scrim
      on_layer(record(5, {50, 10, 10, 2}, HitKind::Button), 1),
  };
  sc.build();
  // The scrim covers the whole viewport on layer 1, which rules out ordinary records on layer 0.
  // The scrim itself is plain and has no press message, so the default remains.
  EXPECT_EQ(sc.at({5, 1}), CursorKind::Default) << "a button under the scrim";
  EXPECT_EQ(sc.at({15, 1}), CursorKind::Default) << "a text input under the scrim";
  EXPECT_EQ(sc.at({35, 1}), CursorKind::Pointer) << "layer-exempt records still count";
  EXPECT_EQ(sc.at({55, 11}), CursorKind::Pointer) << "the modal's own button";
}

TEST(CursorKind, OverflowRecordsAreFoundToo) {
  // A record reaching beyond the viewport sits in the grid's overflow list.
  Scene sc;
  // The button spans x 100 to 140 and y 30 to 50, while the grid covers 120 by 40. The points at
  // 110, 35 and 130, 45 therefore test the same record from inside and outside the grid.
  sc.records = {record(1, {100, 30, 40, 20}, HitKind::Button), record(2, {0, 0, 4, 1}, HitKind::TextBlock)};
  sc.build();
  EXPECT_EQ(sc.at({110, 35}), CursorKind::Pointer);
  EXPECT_EQ(sc.at({130, 45}), CursorKind::Pointer) << "outside the grid, in the overflow";
  // A record that lies wholly in the grid is still found beside one in the overflow.
  EXPECT_EQ(sc.at({1, 0.5f}), CursorKind::Text);
}

}  // namespace
}  // namespace ui::runtime
