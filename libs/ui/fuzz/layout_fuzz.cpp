// Any bytes as an element tree (every kind, size rule, padding, gap and alignment, NaN,
// infinite and huge values among them) through measuring and arranging, with and without the
// layout memo: nothing faults under the sanitizers and every box tree has the tree's shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "layout_tree.h"
#include "ui/layout/memo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ui::layout;
  testing::TreeBytes in{std::span<const std::uint8_t>(data, size)};
  ui::element::Arena arena;
  std::uint64_t key = 1;
  const ui::element::Element<int> tree = testing::random_tree<int>(arena, in, true, 6, key);
  const Rect rect{testing::tree_value(in, true), testing::tree_value(in, true), testing::tree_value(in, true),
                  testing::tree_value(in, true)};
  const bool snap = in.next() & 1;
  auto offsets = [&](const ui::element::Node&, const ScrollArea&, float w, float h) {
    return gfx::Vec2{testing::tree_value(in, true) * w, testing::tree_value(in, true) - h};
  };
  (void)intrinsic_size(tree);
  (void)measure(tree, rect.w);
  LayoutMemo memo;
  for (int pass = 0; pass < 2; ++pass) {
    if (!testing::same_shape(tree, arrange_memo(tree, rect, offsets, snap, &memo))) std::abort();
    if (memo.open_marks() != 0) std::abort();
  }
  if (!testing::same_shape(tree, arrange(tree, rect, offsets, snap))) std::abort();
  return 0;
}
