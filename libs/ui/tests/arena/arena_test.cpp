// The frame arena: bump allocation, reuse across frames, the statistics, and the guard against
// resetting it under a live tree.

#include "ui/element/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "counting_new.h"
#include "ui/element/element.h"

namespace ui::element {
namespace {

// Upstream for the arena that counts what it hands out.
class CountingResource final : public std::pmr::memory_resource {
 public:
  std::size_t allocations = 0;
  // Blocks not yet given back, not bytes; zero at the end means the arena returned everything.
  std::size_t live = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t align) override {
    ++allocations;
    ++live;
    return std::pmr::new_delete_resource()->allocate(bytes, align);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
    --live;
    std::pmr::new_delete_resource()->deallocate(p, bytes, align);
  }
  // Equal only to itself: a block freed through another resource would leave live too high.
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

// Trivially destructible, so a message of this type owns nothing outside the arena; the tests use
// std::string for the opposite case.
struct Msg {
  std::uint32_t row = 0;
};

// One frame's tree: a column of 250 rows, each a text, a button and a spacer: 1,001 elements,
// every text formatted fresh, ids on the rows.
Element<Msg> build_tree(Arena& arena, int frame) {
  auto root = column<Msg>(arena).gap(1);
  // A stack buffer keeps the formatting itself off the heap, which the reuse test counts. The
  // longest text there, row 249 of frame 10, takes 30 characters and the terminator.
  char buf[48];
  for (std::uint32_t r = 0; r < 250; ++r) {
    std::snprintf(buf, sizeof buf, "row %u of frame %d, some text", r, frame);
    root = std::move(root).child(row<Msg>(arena)
                                     .id_indexed("row", r)
                                     .child(text<Msg>(arena, buf))
                                     .child(button<Msg>(arena, "open", Msg{r}).width(SizeSpec::fixed(6)))
                                     .child(spacer<Msg>(arena)));
  }
  return root;
}

// Frame 0 makes the arena grow, the reset merges its chunks, and ten more frames of the same shape
// must then fit without a single allocation, seen both at the upstream and on the whole heap.
TEST(Arena, RebuildingAThousandElementTreeAfterWarmUpTouchesNoHeap) {
  CountingResource upstream;
  Arena arena(&upstream, 4096);  // small first chunk: the first frame must grow
  std::size_t first_frame_elements = 0;
  {
    // The scope ends the tree before the reset below, which would stop the program if an element
    // were still alive.
    Element<Msg> tree = build_tree(arena, 0);
    first_frame_elements = arena.live_elements();
  }
  EXPECT_EQ(first_frame_elements, 1001u);
  arena.reset();
  ASSERT_EQ(arena.stats().chunks, 1u) << "the chunks of a growing frame become one";
  // Both baselines are read after the warm-up reset, so whatever that reset takes to merge the
  // chunks is not held against the later frames.
  const std::size_t upstream_before = upstream.allocations;
  const std::size_t heap_before = heap_allocations();
  for (int frame = 1; frame <= 10; ++frame) {
    { Element<Msg> tree = build_tree(arena, frame); }
    arena.reset();
  }
  EXPECT_EQ(heap_allocations() - heap_before, 0u);
  EXPECT_EQ(upstream.allocations - upstream_before, 0u);
  EXPECT_EQ(arena.stats().chunks, 1u);
  // One warm-up reset and ten in the loop.
  EXPECT_EQ(arena.stats().resets, 11u);
  // A peak above the first chunk's 4096 bytes proves that the warm-up really had to grow; without
  // that the test would show nothing about merging.
  EXPECT_GT(arena.stats().peak, 4096u);
  EXPECT_LE(arena.stats().peak, arena.stats().capacity);
}

// Checks the arena's own statistics against the upstream's counts, through growth, a reset and the
// destructor.
TEST(Arena, GrowsByChunksAndGivesThemBackOnlyWhenDropped) {
  CountingResource upstream;
  {
    Arena arena(&upstream, 256);
    EXPECT_EQ(upstream.allocations, 0u) << "nothing is taken before the first use";
    // 100 blocks of 40 bytes are 4000 bytes, far more than the first 256-byte chunk can hold, so
    // several chunks are needed.
    for (int i = 0; i < 100; ++i) (void)arena.allocate(40, 8);
    // A copy taken before the reset, because the capacity afterwards is compared with what this
    // frame used.
    const ArenaStats s = arena.stats();
    EXPECT_GT(s.chunks, 1u);
    EXPECT_GE(s.used, 4000u);
    EXPECT_EQ(s.chunk_allocations, upstream.allocations);
    arena.reset();
    EXPECT_EQ(arena.stats().used, 0u);
    EXPECT_GE(arena.stats().capacity, s.used) << "one chunk as large as the frame's peak";
    // The reset gives the replaced chunks back and keeps a single one; that one goes only with the
    // arena, as the check after the scope shows.
    EXPECT_EQ(upstream.live, 1u);
  }
  EXPECT_EQ(upstream.live, 0u);
}

TEST(Arena, AllocationsAreAlignedAndDisjoint) {
  // The chunk is small on purpose: the 200-byte case cannot fit in it, so the checks also cover
  // blocks from different chunks.
  Arena arena(std::pmr::new_delete_resource(), 128);
  struct Case {
    std::size_t bytes, align;
  } cases[] = {{1, 1}, {3, 2}, {8, 8}, {1, 16}, {5, 64}, {200, 8}, {0, 4}, {7, 32}};
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> taken;
  for (const Case& c : cases) {
    // Compared as integers, since the order of pointers into unrelated blocks is unspecified.
    auto p = reinterpret_cast<std::uintptr_t>(arena.allocate(c.bytes, c.align));
    EXPECT_EQ(p % c.align, 0u) << c.bytes << " bytes aligned to " << c.align;
    // Ranges are half open, so blocks may touch. The zero-byte case must still be aligned, and
    // fails here only if it points strictly inside an earlier block.
    for (const auto& [begin, end] : taken) EXPECT_TRUE(p + c.bytes <= begin || p >= end) << "overlap";
    taken.emplace_back(p, p + c.bytes);
  }
}

TEST(Arena, TextsAreCopiedByteForByte) {
  Arena arena;
  // A hex escape swallows every hex digit after it, so the space or backslash following each one
  // matters when this text is edited.
  std::string owned = "caf\xc3\xa9 \xe5\xad\x97 with a tail longer than any short-string buffer";
  std::string_view copy = arena.copy_text(owned);
  EXPECT_NE(copy.data(), owned.data());
  // Overwrites the source at the same length, so a copy that still shared its bytes would now read
  // as '#' characters.
  owned.assign(owned.size(), '#');
  EXPECT_EQ(copy, "caf\xc3\xa9 \xe5\xad\x97 with a tail longer than any short-string buffer");
  EXPECT_TRUE(arena.copy_text("").empty());
}

// A list element that logs its number when destroyed (a moved-from one logs nothing).
struct ArenaVecProbe {
  int n;
  // Not owned; the log must outlive every probe, so the tests declare it outside the list's scope.
  std::vector<int>* log;
  ArenaVecProbe(int v, std::vector<int>* l) : n(v), log(l) {}
  // Marks the source with -1 so that each number is logged once, by its last holder. Declaring
  // this constructor also removes copying, so a list that copied its elements would not compile.
  ArenaVecProbe(ArenaVecProbe&& o) noexcept : n(o.n), log(o.log) { o.n = -1; }
  ~ArenaVecProbe() {
    if (n >= 0) log->push_back(n);
  }
};

TEST(ArenaVec, GrowsToTwiceItsCapacityFromOneAndDestroysInOrder) {
  using Probe = ArenaVecProbe;
  Arena arena;
  std::vector<int> destroyed;
  {
    ArenaVec<Probe> v(arena);
    std::vector<std::size_t> caps;
    for (int i = 0; i < 5; ++i) {
      // The temporary dies at the end of this statement but was moved from, so it logs nothing.
      v.push_back(Probe(i, &destroyed));
      caps.push_back(v.capacity());
    }
    EXPECT_EQ(caps, (std::vector<std::size_t>{1, 2, 4, 4, 8}));
    EXPECT_TRUE(destroyed.empty()) << "growth moves, it does not drop";
  }
  // Destruction runs from the first element to the last, the reverse of a built-in array.
  EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 3, 4}));
  // A capacity given up front is taken exactly, without the growth from one.
  ArenaVec<int> exact(arena, 3);
  EXPECT_EQ(exact.capacity(), 3u);
  ArenaVec<int> none(arena, 0);
  EXPECT_EQ(none.capacity(), 0u);
}

TEST(ArenaVec, ReserveSizesTheListOnceAndKeepsWhatItHolds) {
  // (held before, reserve to, pushed after) -> capacity after the reserve, after the pushes
  struct Case {
    std::size_t held, reserve, pushed, cap_reserved, cap_end;
  } cases[] = {
      {0, 0, 0, 0, 0},   // nothing asked: no storage
      {0, 5, 5, 5, 5},   // filled to the size it was given: never regrown
      {0, 5, 6, 5, 10},  // one past it: the usual doubling
      {3, 2, 0, 4, 4},   // less than it holds: unchanged
      {3, 9, 6, 9, 9},   // grown with elements in it
      {1, 1, 1, 1, 2},
  };
  using Probe = ArenaVecProbe;
  // For example, {0, 5, 6} reserves 5, fills it with five pushes, and the sixth doubles it to 10;
  // {3, 9, 6} ends at exactly 9 and takes no further block.
  for (const Case& c : cases) {
    Arena arena;
    std::vector<int> destroyed;
    {
      ArenaVec<Probe> v(arena);
      int next = 0;
      for (std::size_t i = 0; i < c.held; ++i) v.push_back(Probe(next++, &destroyed));
      const std::size_t used = arena.stats().used;
      v.reserve(c.reserve);
      EXPECT_EQ(v.capacity(), c.cap_reserved) << c.held << " held, reserve " << c.reserve;
      if (c.reserve <= c.held) {
        EXPECT_EQ(arena.stats().used, used) << "no block taken for nothing";
      }
      const std::size_t used_reserved = arena.stats().used;
      for (std::size_t i = 0; i < c.pushed; ++i) v.push_back(Probe(next++, &destroyed));
      EXPECT_EQ(v.capacity(), c.cap_end) << c.held << " held, reserve " << c.reserve << ", " << c.pushed << " pushed";
      if (c.held + c.pushed <= c.cap_reserved) {
        EXPECT_EQ(arena.stats().used, used_reserved) << "filled in place";
      }
      ASSERT_EQ(v.size(), c.held + c.pushed);
      // A moved-from probe holds -1, so this also catches a list that kept the old elements after
      // growing.
      for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].n, static_cast<int>(i));
      EXPECT_TRUE(destroyed.empty()) << "reserving moves, it does not drop";
    }
    // The log must hold each number once and in order; a missed or repeated destruction changes
    // it.
    std::vector<int> in_order(c.held + c.pushed);
    for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = static_cast<int>(i);
    EXPECT_EQ(destroyed, in_order);
  }
}

// Trees whose elements a list ends without their destructors (nothing outside the arena) mixed
// with elements that hold callbacks, shared payloads, heap messages or a scroll child: once the
// tree ends, every element has left the arena's count (so a reset goes through) and every share
// the tree held is released.
template <class M>
void end_mixed_trees(M message) {
  // Its use count is the measure of the test: a callback that is never destroyed keeps a share,
  // and the count stays high.
  auto held = std::make_shared<int>(0);  // captured by every callback of the trees
  auto paint = [held](gfx::Scene&, float, float, float) {};
  auto key = [held](const gfx::window::InputEvent&) { return std::optional<M>(); };
  struct Case {
    const char* name;
    std::size_t elements;
    bool shares;  // holds a share of `held`
    // The second arena is there for trees whose children were built elsewhere; only the last case
    // uses it.
    std::function<Element<M>(Arena&, Arena&)> build;
  };
  const std::vector<Case> cases = {
      {"plain containers and leaves", 7, false,
       [&](Arena& a, Arena&) {
         return column<M>(a).child(row<M>(a).child(text<M>(a, "x")).child(spacer<M>(a))).child(
             wrap<M>(a).child(button<M>(a, "b", message)).child(toggle<M>(a, "t", true, message)));
       }},
      {"a callback deep under plain elements", 4, true,
       [&](Arena& a, Arena&) {
         return column<M>(a).child(row<M>(a).child(text<M>(a, "x").on_key(key))).child(spacer<M>(a));
       }},
      {"plain children under an element with callbacks", 4, true,
       [&](Arena& a, Arena&) {
         return column<M>(a).on_key(key).child(row<M>(a).child(text<M>(a, "x")).child(spacer<M>(a)));
       }},
      {"shared payloads, a change callback and a scroll child", 8, true,
       [&](Arena& a, Arena&) {
         return column<M>(a)
             .child(canvas<M>(a, paint))
             .child(icon<M>(a, "M0 0 L1 1", 0.0f))
             .child(image<M>(a, *gfx::Bitmap::from_rgba(1, 1, gfx::bitmap::Bytes(4, 255))))
             .child(text_input<M>(a, "v", [held, message](std::string) { return message; }))
             .child(scroll<M>(a, column<M>(a).child(text<M>(a, "in a scroll area"))));
       }},
      {"lists grown one child at a time, moved-from elements left behind", 41, true,
       [&](Arena& a, Arena&) {
         auto outer = column<M>(a);
         // One column, 8 rows and 32 texts make 41. Growing the lists leaves moved-from elements
         // in the old blocks, and those must not be counted.
         for (int i = 0; i < 8; ++i) {
           auto inner = row<M>(a);
           for (int j = 0; j < 4; ++j) inner = std::move(inner).child(j == 2 ? text<M>(a, "k").on_key(key) : text<M>(a, "t"));
           outer = std::move(outer).child(std::move(inner));
         }
         return outer;
       }},
      {"a mapped subtree", 3, true,
       [&](Arena& a, Arena&) {
         return column<M>(a).child(
             row<M>(a).child(text<M>(a, "x").on_key(key)).map([](M m) { return m; }));
       }},
      {"children built in another arena", 4, false,
       [&](Arena& a, Arena& other) {
         return column<M>(a).child(text<M>(other, "o")).child(text<M>(a, "a")).child(text<M>(other, "p"));
       }},
  };
  // Three here: `held` itself and one each in `paint` and `key`. The build functions capture by
  // reference and add none.
  const long outside = held.use_count();  // the shares of `paint` and `key` themselves
  for (const Case& c : cases) {
    Arena arena;
    Arena other;
    {
      // Declared inside the arenas' scope, so the tree ends first and the arenas can be checked
      // empty afterwards.
      Element<M> tree = c.build(arena, other);
      EXPECT_EQ(arena.live_elements() + other.live_elements(), c.elements) << c.name;
      // Tests both ways: a tree marked as sharing must hold a share, and a plain one must not.
      EXPECT_EQ(held.use_count() > outside, c.shares) << c.name;
    }
    EXPECT_EQ(arena.live_elements(), 0u) << c.name;
    EXPECT_EQ(other.live_elements(), 0u) << c.name;
    EXPECT_EQ(held.use_count(), outside) << c.name << ": a share outlived the tree";
    // Also a check: a reset with an element still counted stops the program.
    arena.reset();
    other.reset();
  }
}

TEST(Arena, EveryElementOfAnEndedTreeLeavesTheCountWithPlainMessages) { end_mixed_trees(Msg{7}); }
TEST(Arena, EveryElementOfAnEndedTreeLeavesTheCountWithHeapMessages) {
  // Longer than the usual in-string buffers, so each message owns heap memory that only its
  // destructor frees.
  end_mixed_trees(std::string("a message long enough to live on the heap, not in the string itself"));
}

// EXPECT_DEATH runs its block in a child process and matches the message on stderr, so the stop
// does not end the test run.
TEST(ArenaDeath, ResetOrDropUnderALiveTreeStops) {
  EXPECT_DEATH(
      {
        Arena arena;
        Element<Msg> e = text<Msg>(arena, "still here");
        arena.reset();
      },
      "frame arena reset while elements built in it are alive");
  // Here reset belongs to the unique_ptr and destroys the arena, so this covers the destructor's
  // guard, not Arena::reset.
  EXPECT_DEATH(
      {
        auto arena = std::make_unique<Arena>();
        Element<Msg> e = text<Msg>(*arena, "still here");
        arena.reset();
      },
      "frame arena dropped while elements built in it are alive");
}

TEST(ArenaDeath, ACountBeyondTheAddressSpaceStops) {
  Arena arena;
  // With a 64-bit size, (2^62 - 1) * 8 bytes wraps round to 2^64 - 8, so the count has to be
  // checked before it is multiplied.
  EXPECT_DEATH((void)arena.allocate_array<std::uint64_t>(SIZE_MAX / 4), "capacity overflow");
}

}  // namespace
}  // namespace ui::element
