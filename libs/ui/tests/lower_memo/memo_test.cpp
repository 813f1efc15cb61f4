// The lowering memo on its own: recorded output stored under a key, looked up in situations
// that match or not, live ids, the pressed drag payload, eviction.
#include "ui/runtime/lower/memo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/scene.h"
#include "ui/runtime/theme.h"
#include "ui/runtime/ui_state.h"

namespace {

using gfx::Rect;
using ui::runtime::FocusEntry;
using ui::runtime::HitRecord;
using ui::runtime::IdSet;
using ui::runtime::UiState;
using ui::runtime::lower::LowerMemo;
using ui::runtime::lower::MemoScope;
using ui::runtime::lower::MemoSituation;

struct Msg {
  std::string text;
  friend bool operator==(const Msg&, const Msg&) = default;
};
using Memo = LowerMemo<Msg>;

constexpr std::uint64_t kKey = 0xC0FFEE;
constexpr ui::runtime::ElementId kCard = 100, kLabel = 101, kButton = 102;
constexpr std::uint64_t kPayload = 7;

// One frame's output lists, as the lowering walk fills them.
struct Output {
  gfx::Scene scene;
  std::vector<HitRecord<Msg>> records;
  std::vector<FocusEntry> focus;
  IdSet painted;
  std::vector<MemoScope> scopes;
  ui::runtime::lower::HitLists<Msg> hits() { return {records, focus}; }

  MemoScope& open(std::uint64_t key) {
    return scopes.emplace_back(MemoScope{{}, key, scene.commands.size(), records.size(), focus.size(), false});
  }
  MemoScope close() {
    MemoScope s = std::move(scopes.back());
    scopes.pop_back();
    return s;
  }
  void paint_id(ui::runtime::ElementId id) {
    painted.insert(id);
    for (MemoScope& s : scopes) s.ids.push_back(id);
  }
};

// What painting a card at `r` leaves: a background, a label and a button with a record each,
// the button in the focus order and carrying the drag payload.
void paint_card(Output& o, Rect r) {
  o.paint_id(kCard);
  o.scene.fill_rect(r, {0.1f, 0.1f, 0.1f, 1});
  o.paint_id(kLabel);
  gfx::scene::cmd::Text t;
  t.text = "card";
  t.pos = {r.x + 1, r.y};
  o.scene.text(t);
  o.records.push_back(HitRecord<Msg>{.id = kLabel, .rect = {r.x + 1, r.y, 4, 1}});
  o.paint_id(kButton);
  o.records.push_back(HitRecord<Msg>{.drag_payload = kPayload, .press = Msg{"open"}, .id = kButton,
                                     .rect = {r.x + 1, r.y + 1, 6, 1}, .in_focus_order = true});
  o.focus.push_back(FocusEntry{kButton, 0});
}

const MemoSituation kAt{{2, 2, 10, 3}, {0, 0, 40, 20}, 1.0f, false, 0, false};

// Paints the card inside a scope and stores it, as a miss of the lowering step does.
void paint_and_store(Memo& memo, const UiState& s, const MemoSituation& at = kAt, std::uint64_t key = kKey) {
  Output o;
  o.open(key);
  paint_card(o, at.rect);
  memo.store(o.close(), at, s, o.scene, o.hits());
}

struct Replay {
  bool hit = false;
  Output out;
};
Replay replay(Memo& memo, const UiState& s, const MemoSituation& at = kAt, std::uint64_t key = kKey) {
  Replay r;
  r.hit = memo.lookup(key, at, s, r.out.scene, r.out.hits(), r.out.painted, r.out.scopes);
  return r;
}

struct SituationCase {
  const char* name;
  std::function<void(MemoSituation&, UiState&)> change;
  bool hit;
  friend void PrintTo(const SituationCase& c, std::ostream* os) { *os << c.name; }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<SituationCase> situation_cases() {
  return {
      {"unchanged", [](MemoSituation&, UiState&) {}, true},
      {"moved with its clip", [](MemoSituation& a, UiState&) { a.rect.y += 3; a.clip.y += 3; }, true},
      {"moved under a fixed clip", [](MemoSituation& a, UiState&) { a.rect.y += 3; }, false},
      {"clip moved alone", [](MemoSituation& a, UiState&) { a.clip.x += 1; }, false},
      {"clip resized", [](MemoSituation& a, UiState&) { a.clip.w -= 0.5f; }, false},
      {"wider", [](MemoSituation& a, UiState&) { a.rect.w += 1; }, false},
      {"lower", [](MemoSituation& a, UiState&) { a.rect.h -= 1; }, false},
      {"other alpha", [](MemoSituation& a, UiState&) { a.alpha = 0.5f; }, false},
      {"window lost focus", [](MemoSituation& a, UiState&) { a.window_unfocused = true; }, false},
      {"other layer", [](MemoSituation& a, UiState&) { a.layer = 1; }, false},
      {"exempt now", [](MemoSituation& a, UiState&) { a.exempt = true; }, false},
      {"light palette", [](MemoSituation&, UiState& s) { s.palette = ui::runtime::light_theme(); }, false},
      {"NaN position", [](MemoSituation& a, UiState&) { a.rect.x = kNaN; }, false},
      {"focus inside", [](MemoSituation&, UiState& s) { s.focus = kButton; }, false},
      {"focus elsewhere", [](MemoSituation&, UiState& s) { s.focus = 999; }, true},
      {"hovered inside", [](MemoSituation&, UiState& s) { s.hovered = kLabel; }, false},
      {"pointer captured inside", [](MemoSituation&, UiState& s) { s.pressed = kCard; }, false},
      {"press target inside", [](MemoSituation&, UiState& s) { s.press_state = ui::runtime::Gesture{.target = kButton}; },
       false},
      {"hover fading out", [](MemoSituation&, UiState& s) { s.hover_amounts[kButton] = 0.3f; }, false},
      {"hover faded", [](MemoSituation&, UiState& s) { s.hover_amounts[kButton] = 0.004f; }, true},
      // The press went to an element outside, but its payload is the button's: the drag image
      // must be captured from a fresh painting.
      {"pressed payload inside",
       [](MemoSituation&, UiState& s) { s.press_state = ui::runtime::Gesture{.target = 999, .payload = kPayload}; },
       false},
      {"other payload pressed",
       [](MemoSituation&, UiState& s) { s.press_state = ui::runtime::Gesture{.target = 999, .payload = 8}; }, true},
  };
}

class Lookup : public ::testing::TestWithParam<SituationCase> {};

TEST_P(Lookup, HitsOnlyInTheSameSituation) {
  Memo memo;
  UiState s;
  paint_and_store(memo, s);
  MemoSituation at = kAt;
  GetParam().change(at, s);
  const Replay r = replay(memo, s, at);
  EXPECT_EQ(r.hit, GetParam().hit);
  if (!r.hit) {
    // A miss leaves the output alone and keeps the entry for the store that follows.
    EXPECT_TRUE(r.out.scene.commands.empty());
    EXPECT_TRUE(r.out.records.empty());
    EXPECT_TRUE(r.out.painted.empty());
    EXPECT_TRUE(memo.contains(kKey));
  }
  EXPECT_EQ(memo.stats().hits + memo.stats().misses, 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, Lookup, ::testing::ValuesIn(situation_cases()));

TEST(Replay, InPlaceCopiesCommandsRecordsFocusAndIds) {
  Memo memo;
  UiState s;
  Output fresh;
  fresh.open(kKey);
  paint_card(fresh, kAt.rect);
  memo.store(fresh.close(), kAt, s, fresh.scene, fresh.hits());

  Replay r;
  r.out.open(999);  // an enclosing memoised element still recording
  r.hit = memo.lookup(kKey, kAt, s, r.out.scene, r.out.hits(), r.out.painted, r.out.scopes);
  ASSERT_TRUE(r.hit);
  EXPECT_EQ(r.out.scene.commands.size(), fresh.scene.commands.size());
  EXPECT_EQ(r.out.focus, fresh.focus);
  EXPECT_EQ(r.out.painted, fresh.painted);
  EXPECT_EQ(r.out.scopes[0].ids, (std::vector<ui::runtime::ElementId>{kCard, kLabel, kButton}));
  ASSERT_EQ(r.out.records.size(), 2u);
  EXPECT_EQ(r.out.records[1].press, std::optional<Msg>(Msg{"open"}));
  EXPECT_EQ(r.out.records[1].rect, fresh.records[1].rect);
}

TEST(Replay, AMovedCardIsTranslatedAndItsRecordsMoveAlong) {
  Memo memo;
  UiState s;
  paint_and_store(memo, s);
  MemoSituation at = kAt;
  at.rect.y += 3;
  at.clip.y += 3;
  const Replay r = replay(memo, s, at);
  ASSERT_TRUE(r.hit);
  const auto& cmds = r.out.scene.commands;
  ASSERT_EQ(cmds.size(), 4u);
  const auto* push = std::get_if<gfx::scene::cmd::PushTransform>(&cmds.front());
  ASSERT_TRUE(push);
  EXPECT_EQ(push->transform, gfx::Affine::translate(0, 3));
  EXPECT_TRUE(std::holds_alternative<gfx::scene::cmd::PopTransform>(cmds.back()));
  // The stored commands themselves are as painted at the old place.
  EXPECT_EQ(std::get<gfx::scene::cmd::FillRect>(cmds[1]).rect, kAt.rect);
  EXPECT_EQ(r.out.records[0].rect, (Rect{3, 5, 4, 1}));
  EXPECT_EQ(r.out.records[1].rect, (Rect{3, 6, 6, 1}));
}

TEST(Replay, WhollyOutsideTheClipReplaysRecordsButNoCommands) {
  Memo memo;
  UiState s;
  const MemoSituation outside{{50, 2, 10, 3}, {0, 0, 40, 20}, 1.0f, false, 0, false};
  paint_and_store(memo, s, outside);
  const Replay r = replay(memo, s, outside);
  ASSERT_TRUE(r.hit);
  EXPECT_TRUE(r.out.scene.commands.empty());
  EXPECT_EQ(r.out.records.size(), 2u);
  EXPECT_EQ(r.out.focus.size(), 1u);
  EXPECT_EQ(r.out.painted.size(), 3u);
}

TEST(Store, AnUncacheableScopeRemovesTheEntry) {
  Memo memo;
  UiState s;
  paint_and_store(memo, s);
  Output o;
  MemoScope& scope = o.open(kKey);
  paint_card(o, kAt.rect);
  scope.uncacheable = true;  // e.g. a transition met inside
  memo.store(o.close(), kAt, s, o.scene, o.hits());
  EXPECT_FALSE(memo.contains(kKey));
  EXPECT_FALSE(replay(memo, s).hit);
}

TEST(Store, NothingIsStoredWhileAnIdInsideIsLiveAndTheOlderEntryHitsAgainAfter) {
  Memo memo;
  UiState s;
  paint_and_store(memo, s, kAt);

  // Hovered: the card is painted (with a hover highlight) at another width, and not stored.
  s.hovered = kButton;
  MemoSituation wide = kAt;
  wide.rect.w = 12;
  paint_and_store(memo, s, wide);
  EXPECT_EQ(memo.stats().stores, 1u);
  EXPECT_FALSE(replay(memo, s).hit);

  s.hovered.reset();
  s.hover_amounts[kButton] = 0.5f;  // fading out: still live
  EXPECT_FALSE(replay(memo, s).hit);
  s.hover_amounts[kButton] = 0.0f;
  EXPECT_TRUE(replay(memo, s).hit);  // the entry from before the hover
}

TEST(Store, NotWhileItsPayloadIsPressed) {
  Memo memo;
  UiState s;
  s.press_state = ui::runtime::Gesture{.payload = kPayload};
  paint_and_store(memo, s);
  EXPECT_FALSE(memo.contains(kKey));
  s.press_state.reset();
  paint_and_store(memo, s);
  EXPECT_TRUE(memo.contains(kKey));
}

TEST(Store, NestedScopesEachKeepTheirWholeSubtree) {
  Memo memo;
  UiState s;
  // Frame 1: the outer panel holds the card; both are stored.
  {
    Output o;
    o.open(1);
    o.paint_id(1000);
    o.scene.fill_rect({0, 0, 20, 10}, {0, 0, 0, 1});
    o.open(kKey);
    paint_card(o, kAt.rect);
    memo.store(o.close(), kAt, s, o.scene, o.hits());
    memo.store(o.close(), MemoSituation{{0, 0, 20, 10}, {0, 0, 40, 20}}, s, o.scene, o.hits());
  }
  // Frame 2: the panel's content changed (new key), the card is replayed inside it; the panel's
  // recording covers the replayed ids and commands.
  Output o;
  MemoScope& outer = o.open(2);
  o.paint_id(1000);
  o.scene.fill_rect({0, 0, 20, 10}, {0, 0, 0, 1});
  ASSERT_TRUE(memo.lookup(kKey, kAt, s, o.scene, o.hits(), o.painted, o.scopes));
  EXPECT_EQ(outer.ids, (std::vector<ui::runtime::ElementId>{1000, kCard, kLabel, kButton}));
  memo.store(o.close(), MemoSituation{{0, 0, 20, 10}, {0, 0, 40, 20}}, s, o.scene, o.hits());

  const Replay r = replay(memo, s, MemoSituation{{0, 0, 20, 10}, {0, 0, 40, 20}}, 2);
  ASSERT_TRUE(r.hit);
  EXPECT_EQ(r.out.scene.commands.size(), 3u);
  EXPECT_EQ(r.out.records.size(), 2u);
}

TEST(Evict, ANewKeyAtCapacityDropsWhatWasNotUsedLately) {
  Memo memo;
  UiState s;
  for (std::uint64_t k = 0; k < Memo::kCapacity; ++k) paint_and_store(memo, s, kAt, k);  // key k: use k + 1
  ASSERT_EQ(memo.size(), Memo::kCapacity);
  ASSERT_TRUE(replay(memo, s, kAt, 3).hit);  // use 513
  // A store for a key already held never evicts.
  paint_and_store(memo, s, kAt, 10);  // use 514
  EXPECT_EQ(memo.size(), Memo::kCapacity);
  EXPECT_EQ(memo.stats().evictions, 0u);

  // A new key: every entry last used before use 514 - 256 = 258 goes.
  paint_and_store(memo, s, kAt, 9999);
  EXPECT_TRUE(memo.contains(3));      // hit at 513
  EXPECT_TRUE(memo.contains(10));     // stored again at 514
  EXPECT_FALSE(memo.contains(4));     // use 5
  EXPECT_FALSE(memo.contains(256));   // use 257
  EXPECT_TRUE(memo.contains(257));    // use 258
  EXPECT_TRUE(memo.contains(511));
  EXPECT_TRUE(memo.contains(9999));
  // Kept: 257..511, 3 and 10, and the new key.
  EXPECT_EQ(memo.size(), 255u + 2u + 1u);
  EXPECT_EQ(memo.stats().evictions, Memo::kCapacity - 257u);
}

TEST(Clear, ForgetsEverything) {
  Memo memo;
  UiState s;
  paint_and_store(memo, s);
  memo.clear();
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_FALSE(replay(memo, s).hit);
}

}  // namespace
