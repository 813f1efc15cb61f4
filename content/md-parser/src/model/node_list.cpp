// Dropping a tree without recursion: before a node goes, the nodes of its child lists are moved
// to a list of pending nodes, so each node is destroyed with empty child lists and the work
// stays in this loop. A chain (a node with one nesting child, and so on) hands its child list
// over whole, without moving nodes one by one.
#include <type_traits>
#include <variant>

#include "md_parser/model.h"

namespace md_parser {
namespace {

namespace k = inline_kind;
namespace b = block_kind;

// The child list of a node that has one.
InlineList* children_of(MdInline& node) {
  return std::visit(
      [](auto& x) -> InlineList* {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, k::Image>) return &x.alt;
        else if constexpr (requires { x.children; }) return &x.children;
        else return nullptr;
      },
      node.value);
}

// Moves the nodes of `from` to the end of `pending`.
template <class Node>
void take(std::vector<Node>& from, std::vector<Node>& pending) {
  if (from.empty()) return;
  if (pending.empty()) {
    pending.swap(from);
    return;
  }
  for (Node& n : from) pending.push_back(std::move(n));
  from.clear();  // moved-from nodes: their own lists are empty
}

void take_children(MdInline& node, std::vector<MdInline>& pending) {
  if (InlineList* list = children_of(node)) take<MdInline>(*list, pending);
}

void take_children(MdBlock& node, std::vector<MdBlock>& pending) {
  if (auto* q = std::get_if<b::BlockQuote>(&node.value)) return take<MdBlock>(q->blocks, pending);
  std::vector<MdListItem>* items = nullptr;
  if (auto* l = std::get_if<b::BulletList>(&node.value)) items = &l->items;
  if (auto* l = std::get_if<b::OrderedList>(&node.value)) items = &l->items;
  if (!items) return;
  for (MdListItem& item : *items) take<MdBlock>(item.blocks, pending);
}

// The nodes of `list` lose their children to a pending list, which is emptied the same way.
// Inline content of blocks is dropped by its own InlineList destructors, a constant depth below.
template <class Node>
void drop_children(std::vector<Node>& list) {
  std::vector<Node> pending;
  for (Node& node : list) take_children(node, pending);
  while (!pending.empty()) {
    Node node = std::move(pending.back());
    pending.pop_back();
    take_children(node, pending);
  }
}

// Moving a node must never copy its subtree (vector growth would copy a whole tree per node).
static_assert(std::is_nothrow_move_constructible_v<MdInline>);
static_assert(std::is_nothrow_move_constructible_v<MdBlock>);
static_assert(std::is_nothrow_move_constructible_v<MdListItem>);

}  // namespace

InlineList::~InlineList() {
  if (!empty()) drop_children<MdInline>(*this);
}

BlockList::~BlockList() {
  if (!empty()) drop_children<MdBlock>(*this);
}

}  // namespace md_parser
