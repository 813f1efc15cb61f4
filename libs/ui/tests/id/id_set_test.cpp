// The painted-id set against an ordered set: the same answers for every insert and lookup,
// through growth, duplicates, the id 0, the largest ids, clearing and copying.

#include "ui/runtime/id_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <random>
#include <set>
#include <vector>

namespace ui::runtime {
namespace {

using element::ElementId;

// Small ids (0 among them), ids near the top of the range, ids that differ in high bits only,
// and random digests, each kind often inserted more than once.
ElementId pick(std::mt19937_64& rng, int i) {
  switch (i % 4) {
    case 0: return static_cast<ElementId>(rng() % 40);
    case 1: return ~ElementId{0} - rng() % 5;
    case 2: return static_cast<ElementId>(rng() % 64) << 58;
    default: return rng() % 3 == 0 ? static_cast<ElementId>(rng() % 3000) : rng();
  }
}

TEST(IdSet, AgreesWithAnOrderedSet) {
  std::mt19937_64 rng(70);
  IdSet flat;
  std::set<ElementId> ordered;
  for (const int count : {0, 1, 31, 32, 33, 5000, 3}) {
    for (int i = 0; i < count; ++i) {
      const ElementId id = pick(rng, i);
      ASSERT_EQ(flat.insert(id), ordered.insert(id).second) << "id " << id;
    }
    ASSERT_EQ(flat.size(), ordered.size());
    EXPECT_EQ(flat.empty(), ordered.empty());
    for (const ElementId id : ordered) ASSERT_TRUE(flat.contains(id)) << "id " << id;
    for (int i = 0; i < 2000; ++i) {
      const ElementId id = pick(rng, i);
      ASSERT_EQ(flat.contains(id), ordered.contains(id)) << "id " << id;
    }
    const IdSet copy = flat;
    EXPECT_TRUE(copy == flat);
    EXPECT_EQ(copy.size(), flat.size());
    for (const ElementId id : ordered) ASSERT_TRUE(copy.contains(id));
    flat.clear();
    EXPECT_TRUE(flat.empty());
    for (const ElementId id : ordered) ASSERT_FALSE(flat.contains(id)) << "cleared, yet holds " << id;
    ordered.clear();
  }
}

// Ranges insert like single ids; what was already there is left alone.
TEST(IdSet, InsertsARange) {
  IdSet s;
  s.insert(5);
  const ElementId ids[] = {0, 5, 9, 9, ~ElementId{0}};
  s.insert(std::begin(ids), std::end(ids));
  EXPECT_EQ(s.size(), 4u);
  for (const ElementId id : ids) EXPECT_TRUE(s.contains(id));
  EXPECT_FALSE(s.contains(1));
}

// Ranges of every length around the look-ahead window, into empty, small and grown sets, from
// random-access and from list iterators: the same ids as an ordered set given the same ranges.
TEST(IdSet, RangesAgreeWithAnOrderedSet) {
  std::mt19937_64 rng(71);
  for (const std::size_t held : {0u, 3u, 40u, 3000u}) {
    for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 17u, 100u, 5000u}) {
      IdSet flat, from_list;
      std::set<ElementId> ordered;
      for (std::size_t i = 0; i < held; ++i) {
        const ElementId id = pick(rng, static_cast<int>(i));
        flat.insert(id);
        from_list.insert(id);
        ordered.insert(id);
      }
      std::vector<ElementId> range;
      for (std::size_t i = 0; i < length; ++i) range.push_back(pick(rng, static_cast<int>(i)));
      if (!ordered.empty() && length > 0) range[length / 2] = *ordered.begin();  // already held
      flat.insert(range.begin(), range.end());
      const std::list<ElementId> list(range.begin(), range.end());
      from_list.insert(list.begin(), list.end());
      ordered.insert(range.begin(), range.end());
      ASSERT_EQ(flat.size(), ordered.size()) << held << " held, " << length << " inserted";
      EXPECT_TRUE(flat == from_list);
      for (const ElementId id : ordered) ASSERT_TRUE(flat.contains(id)) << "id " << id;
      for (int i = 0; i < 500; ++i) {
        const ElementId id = pick(rng, i);
        ASSERT_EQ(flat.contains(id), ordered.contains(id)) << "id " << id;
      }
    }
  }
}

// Queued ids count only once inserted, then as if inserted one by one; a clear drops what is
// queued with what is held.
TEST(IdSet, QueuedIdsCountOnceInserted) {
  std::mt19937_64 rng(72);
  for (const std::size_t queued : {0u, 1u, 9u, 3000u}) {
    IdSet later, now;
    for (std::size_t i = 0; i < 20; ++i) {
      const ElementId id = pick(rng, static_cast<int>(i));
      later.insert(id);
      now.insert(id);
    }
    std::vector<ElementId> ids;
    for (std::size_t i = 0; i < queued; ++i) ids.push_back(pick(rng, static_cast<int>(i)));
    const std::size_t held = later.size();
    for (std::size_t i = 0; i < ids.size(); ++i) later.insert_later(ids[i]);
    EXPECT_EQ(later.size(), held) << queued << " queued";
    later.insert_pending();
    for (const ElementId id : ids) now.insert(id);
    EXPECT_TRUE(later == now) << queued << " queued";
    later.insert_pending();  // nothing left to insert
    EXPECT_TRUE(later == now);
  }
  IdSet cleared;
  cleared.insert_later(4);
  cleared.clear();
  cleared.insert_pending();
  EXPECT_TRUE(cleared.empty());
}

// Equal sets hold the same ids, whatever order they came in and however far each table grew.
TEST(IdSet, EqualityIsOnTheIdsAlone) {
  IdSet grown;
  for (ElementId id = 1; id <= 500; ++id) grown.insert(id);
  grown.clear();
  IdSet a, b;
  for (const ElementId id : {ElementId{0}, ElementId{3}, ~ElementId{0}, ElementId{1} << 60}) a.insert(id);
  for (const ElementId id : {ElementId{1} << 60, ~ElementId{0}, ElementId{3}, ElementId{0}}) grown.insert(id);
  EXPECT_TRUE(a == grown);
  EXPECT_FALSE(a == b);
  b.insert(3);
  b.insert(~ElementId{0});
  b.insert(ElementId{1} << 60);
  EXPECT_FALSE(a == b) << "the id 0 is missing from one";
  b.insert(0);
  EXPECT_TRUE(a == b);
  b.clear();
  for (const ElementId id : {ElementId{0}, ElementId{4}, ~ElementId{0}, ElementId{1} << 60}) b.insert(id);
  EXPECT_FALSE(a == b) << "same size, one id differs";
}

}  // namespace
}  // namespace ui::runtime
