#pragma once
// The lowering memo: what lowering a memoised subtree produced, replayed when the same subtree
// comes again in the same situation.
//
//   MemoScope               the recording of one memoised element while it is painted: the ids
//                           met inside, where its output began, whether anything uncacheable
//                           (a transition, stack, scroll area, canvas, text input) lies inside
//   MemoSituation           what a stored drawing depends on beside its memo key: layout
//                           rectangle, clip, alpha, window focus, hit layer and exempt flag
//   LiveIds                 the ids whose drawing depends on interaction state (focus, hover,
//                           press, a fading hover, a guard that does not count presses yet) and
//                           the payload of the press in progress
//   LowerMemo<Msg>          memo key -> stored commands, hit records, focus entries and ids
//     lookup(key, at, state, scene, hits, painted, scopes)   true after replaying a hit
//     store(scope, at, state, scene, hits)                   keeps what the scope recorded
//     clear()                                                forgets everything
//     stats()                                                hits, misses, stores, evictions
//
// A view marks a subtree whose drawing depends only on its content by giving its root a memo
// key that changes whenever the content does. A stored drawing is replayed when the element has
// the same size, the clip has not moved relative to it, alpha, window focus, layer and exempt
// flag are the same, the palette is the same and nothing inside is live. A moved element's
// commands are replayed inside a translation and its hit records moved along. An element wholly
// outside its clip replays its hit records, focus entries and ids but no commands.
//
// A subtree that holds the drag payload of the press in progress is never replayed nor stored:
// the lowering step must paint it to capture the drag image, whichever element the press itself
// went to. A subtree drawn with a guarded element waiting (focus.h) is never stored, and one
// whose guarded element the last build's guards say does not count now is never replayed, so a
// dimmed or ready look is always painted afresh when it changes.
//
// The memo holds at most kCapacity entries before a store of a new key evicts every entry not
// stored or hit within the last kRecentUses uses. Only the UI thread uses it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/runtime/lower/element_paint.h"
#include "ui/runtime/lower/hit_lists.h"
#include "ui/runtime/theme.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

struct MemoScope {
  std::vector<ElementId> ids{};  // every element lowered inside, in the order met
  std::uint64_t key = 0;
  std::size_t command_start = 0;  // lengths of the output lists when the scope opened
  std::size_t record_start = 0;
  std::size_t focus_start = 0;
  bool uncacheable = false;
};

inline void mark_uncacheable(std::vector<MemoScope>& scopes) {
  for (MemoScope& s : scopes) s.uncacheable = true;
}

struct MemoSituation {
  gfx::Rect rect{};  // the element's layout rectangle
  gfx::Rect clip{};
  float alpha = 1.0f;  // inherited
  bool window_unfocused = false;
  std::int32_t layer = 0;
  bool exempt = false;
};

// The interaction state a memo key does not capture.
class LiveIds {
 public:
  explicit LiveIds(const UiState& s);
  bool any(const std::vector<ElementId>& ids) const;
  // The drag payload of the press in progress, if it carries one.
  const std::optional<std::uint64_t>& payload() const { return payload_; }

 private:
  std::vector<ElementId> live_;  // a handful at most
  std::optional<std::uint64_t> payload_;
};

struct MemoStats {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::uint64_t stores = 0;
  std::uint64_t evictions = 0;  // entries removed for lack of use
};

template <class Msg>
class LowerMemo {
 public:
  static constexpr std::size_t kCapacity = 512;
  static constexpr std::uint64_t kRecentUses = 256;

  // Replays the stored output of `key` into the output lists when it was stored in the same
  // situation and nothing inside is live: ids into `painted` and every open scope, focus entries
  // as they were, hit records and commands moved by how far the element moved. False on a miss,
  // which leaves everything but the use counter as it was.
  bool lookup(std::uint64_t key, const MemoSituation& at, const UiState& state, gfx::Scene& scene,
              HitLists<Msg> hits, IdSet& painted, std::vector<MemoScope>& scopes) {
    ++uses_;
    auto it = entries_.find(key);
    if (it == entries_.end() || !replayable(it->second, at, state)) {
      ++stats_.misses;
      return false;
    }
    Entry& e = it->second;
    ++stats_.hits;
    e.last_use = uses_;
    const float dx = at.rect.x - e.at.rect.x;
    const float dy = at.rect.y - e.at.rect.y;

    painted.insert(e.ids.begin(), e.ids.end());
    for (MemoScope& s : scopes) s.ids.insert(s.ids.end(), e.ids.begin(), e.ids.end());
    hits.focus_order.insert(hits.focus_order.end(), e.focus.begin(), e.focus.end());
    for (const HitRecord<Msg>& r : e.records) {
      HitRecord<Msg>& moved = hits.records.emplace_back(r);
      moved.rect.x += dx;
      moved.rect.y += dy;
    }
    if (!overlaps(at.rect, at.clip)) return true;
    const bool still = dx == 0.0f && dy == 0.0f;
    if (!still) scene.push_transform(gfx::Affine::translate(dx, dy));
    scene.commands.insert(scene.commands.end(), e.commands.begin(), e.commands.end());
    if (!still) scene.pop_transform();
    return true;
  }

  // Keeps what `scope` recorded (the output from its starts to the current ends) for its key.
  // An uncacheable scope removes the key's entry instead; a scope with a live id inside stores
  // nothing and leaves an older entry in place.
  void store(const MemoScope& scope, const MemoSituation& at, const UiState& state, const gfx::Scene& scene,
             HitLists<Msg> hits) {
    if (scope.uncacheable) {
      entries_.erase(scope.key);
      return;
    }
    const LiveIds live(state);
    if (live.any(scope.ids)) return;
    const auto first = hits.records.begin() + static_cast<std::ptrdiff_t>(scope.record_start);
    if (live.payload() && holds_payload(first, hits.records.end(), *live.payload())) return;
    if (std::any_of(first, hits.records.end(), [](const HitRecord<Msg>& r) { return r.more().guard_waiting; })) return;
    if (entries_.size() >= kCapacity && !entries_.contains(scope.key)) evict();
    ++uses_;
    ++stats_.stores;
    Entry& e = entries_.insert_or_assign(scope.key, Entry{}).first->second;
    e.at = at;
    e.commands.assign(scene.commands.begin() + static_cast<std::ptrdiff_t>(scope.command_start), scene.commands.end());
    e.records.assign(hits.records.begin() + static_cast<std::ptrdiff_t>(scope.record_start), hits.records.end());
    e.focus.assign(hits.focus_order.begin() + static_cast<std::ptrdiff_t>(scope.focus_start), hits.focus_order.end());
    e.ids = scope.ids;
    e.last_use = uses_;
    e.theme = state.palette;
  }

  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  bool contains(std::uint64_t key) const { return entries_.contains(key); }
  std::uint64_t uses() const { return uses_; }
  const MemoStats& stats() const { return stats_; }

 private:
  struct Entry {
    MemoSituation at{};
    std::vector<gfx::SceneCmd> commands{};
    std::vector<HitRecord<Msg>> records{};
    std::vector<FocusEntry> focus{};
    std::vector<ElementId> ids{};
    std::uint64_t last_use = 0;
    Theme theme{};
  };

  template <class It>
  static bool holds_payload(It first, It last, std::uint64_t payload) {
    return std::any_of(first, last, [&](const HitRecord<Msg>& r) { return r.drag_payload == payload; });
  }

  // Same size, the clip in the same place relative to the element, the same alpha, focus,
  // layer, exempt flag and palette, nothing inside live or carrying the pressed payload.
  // Floats compare exactly, so a NaN anywhere never matches.
  static bool replayable(const Entry& e, const MemoSituation& at, const UiState& state) {
    const float dx = at.rect.x - e.at.rect.x;
    const float dy = at.rect.y - e.at.rect.y;
    const gfx::Rect& c = at.clip;
    if (!(e.at.rect.w == at.rect.w && e.at.rect.h == at.rect.h && e.at.clip.x == c.x - dx &&
          e.at.clip.y == c.y - dy && e.at.clip.w == c.w && e.at.clip.h == c.h && e.at.alpha == at.alpha &&
          e.at.window_unfocused == at.window_unfocused && e.at.layer == at.layer && e.at.exempt == at.exempt &&
          e.theme == state.palette)) {
      return false;
    }
    const LiveIds live(state);
    if (live.any(e.ids)) return false;
    return !(live.payload() && holds_payload(e.records.begin(), e.records.end(), *live.payload()));
  }

  // Removes every entry whose last store or hit lies more than kRecentUses uses back.
  void evict() {
    const std::uint64_t threshold = uses_ >= kRecentUses ? uses_ - kRecentUses : 0;
    stats_.evictions += std::erase_if(entries_, [&](const auto& kv) { return kv.second.last_use < threshold; });
  }

  std::unordered_map<std::uint64_t, Entry, IdHash> entries_;
  std::uint64_t uses_ = 0;
  MemoStats stats_;
};

}  // namespace ui::runtime::lower
