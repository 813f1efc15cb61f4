#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/overloaded.h"
#include "ui_components/markdown.h"

namespace ui_components::markdown {
namespace {

namespace ik = md_parser::inline_kind;
namespace bk = md_parser::block_kind;
using md_parser::MdBlock;
using md_parser::MdInline;

// The sources of images among the nodes, through marks and links at any depth (not into an
// image's alt).
void inline_sources(std::span<const MdInline> nodes, std::vector<std::string>& out) {
  md_parser::walk_inlines(nodes, [&](const MdInline& n) {
    return std::visit(
        base::Overloaded{
            [](const ik::Emphasis& e) { return &e.children; },
            [](const ik::Strong& e) { return &e.children; },
            [](const ik::StrongEmphasis& e) { return &e.children; },
            [](const ik::Strike& e) { return &e.children; },
            [](const ik::Link& l) { return &l.children; },
            [&](const ik::Image& i) -> const md_parser::InlineList* {
              out.push_back(i.src);  // its alt text is not searched
              return nullptr;
            },
            [](const auto&) -> const md_parser::InlineList* { return nullptr; },
        },
        n.value);
  });
}

// The same through blocks: quotes and list items at any depth, inline content as above.
void block_sources(std::span<const MdBlock> blocks, std::vector<std::string>& out) {
  struct Pending {
    std::span<const MdBlock> blocks;
    std::span<const md_parser::MdListItem> items;  // after the blocks
  };
  std::vector<Pending> rest;
  Pending cur{blocks, {}};
  for (;;) {
    if (cur.blocks.empty()) {
      if (!cur.items.empty()) {
        cur.blocks = cur.items.front().blocks;
        cur.items = cur.items.subspan(1);
        continue;
      }
      if (rest.empty()) return;
      cur = rest.back();
      rest.pop_back();
      continue;
    }
    const MdBlock& b = cur.blocks.front();
    cur.blocks = cur.blocks.subspan(1);
    Pending inner;
    std::visit(base::Overloaded{
                   [&](const bk::Heading& h) { inline_sources(h.inlines, out); },
                   [&](const bk::Paragraph& p) { inline_sources(p.inlines, out); },
                   [&](const bk::BlockQuote& q) { inner.blocks = q.blocks; },
                   [&](const bk::BulletList& l) { inner.items = l.items; },
                   [&](const bk::OrderedList& l) { inner.items = l.items; },
                   [&](const bk::Table& t) {
                     for (const auto& cell : t.header) inline_sources(cell, out);
                     for (const auto& row : t.rows)
                       for (const auto& cell : row) inline_sources(cell, out);
                   },
                   [](const auto&) {},
               },
               b.value);
    if (inner.blocks.empty() && inner.items.empty()) continue;
    // A list with nothing left to come back to is not kept: a chain of quotes takes no memory.
    if (!cur.blocks.empty() || !cur.items.empty()) rest.push_back(cur);
    cur = inner;
  }
}

// The child list of a node that nests (an image's alt included).
md_parser::InlineList* children_of(MdInline& node) {
  return std::visit(
      [](auto& x) -> md_parser::InlineList* {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ik::Image>) return &x.alt;
        else if constexpr (requires { x.children; }) return &x.children;
        else return nullptr;
      },
      node.value);
}

// A copy of the node without its children, and the children it leaves out (null for a leaf).
std::pair<MdInline, const md_parser::InlineList*> shell_of(const MdInline& node) {
  return std::visit(
      [](const auto& x) -> std::pair<MdInline, const md_parser::InlineList*> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ik::Image>) return {MdInline{ik::Image{{}, x.src, x.title}}, &x.alt};
        else if constexpr (std::is_same_v<T, ik::Link>) return {MdInline{ik::Link{{}, x.url, x.title}}, &x.children};
        else if constexpr (requires { x.children; }) return {MdInline{T{}}, &x.children};
        else return {MdInline{x}, nullptr};
      },
      node.value);
}

// A deep copy built without recursion (the model's own copy follows the tree on the call
// stack): each node is copied without its children, which are copied into it in order.
MdInline copy_of(const MdInline& node) {
  struct Building {
    std::span<const MdInline> nodes;  // children still to copy into it
    MdInline copy;
  };
  auto [root, children] = shell_of(node);
  if (!children) return std::move(root);
  MdInline done;
  md_parser::walk_inline_frames(
      Building{*children, std::move(root)},
      [](const MdInline& next, Building& into) -> std::optional<Building> {
        auto [copy, grandchildren] = shell_of(next);
        if (grandchildren && !grandchildren->empty()) return Building{*grandchildren, std::move(copy)};
        children_of(into.copy)->push_back(std::move(copy));
        return std::nullopt;
      },
      [&](Building& built, Building* outer) {
        if (outer) children_of(outer->copy)->push_back(std::move(built.copy));
        else done = std::move(built.copy);
      },
      [](const Building&) { return true; });
  return done;
}

}  // namespace

std::vector<std::string> image_sources(std::span<const MdBlock> blocks) {
  std::vector<std::string> out;
  block_sources(blocks, out);
  return out;
}

std::vector<ImageWithLink> images_with_links(std::span<const MdInline> nodes) {
  std::vector<ImageWithLink> out;
  for (const MdInline& n : nodes) {
    if (const auto* img = std::get_if<ik::Image>(&n.value)) {
      out.push_back({img, nullptr});
    } else if (const auto* link = std::get_if<ik::Link>(&n.value)) {
      for (const MdInline& c : link->children)
        if (const auto* inner = std::get_if<ik::Image>(&c.value)) out.push_back({inner, &link->url});
    }
  }
  return out;
}

std::vector<ImageRef> image_refs(std::span<const MdInline> nodes) {
  std::vector<ImageRef> out;
  for (const MdInline& n : nodes)
    if (const auto* img = std::get_if<ik::Image>(&n.value)) out.push_back(img);
  return out;
}

std::vector<MdInline> without_images(std::span<const MdInline> nodes) {
  std::vector<MdInline> out;
  for (const MdInline& n : nodes) {
    if (n.tag() == MdInline::Tag::Image) continue;
    if (const auto* link = std::get_if<ik::Link>(&n.value)) {
      ik::Link kept{{}, link->url, link->title};
      for (const MdInline& c : link->children)
        if (c.tag() != MdInline::Tag::Image) kept.children.push_back(copy_of(c));
      if (!kept.children.empty()) out.push_back(MdInline{std::move(kept)});
      continue;
    }
    out.push_back(copy_of(n));
  }
  return out;
}

}  // namespace ui_components::markdown
