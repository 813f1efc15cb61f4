#include "base/overloaded.h"
#include "ui_components/markdown.h"

namespace ui_components::markdown {
namespace {

namespace ik = md_parser::inline_kind;
namespace bk = md_parser::block_kind;
using md_parser::MdBlock;
using md_parser::MdInline;

void inline_sources(std::span<const MdInline> nodes, std::vector<std::string>& out) {
  for (const MdInline& n : nodes) {
    std::visit(base::Overloaded{
                   [&](const ik::Emphasis& e) { inline_sources(e.children, out); },
                   [&](const ik::Strong& e) { inline_sources(e.children, out); },
                   [&](const ik::StrongEmphasis& e) { inline_sources(e.children, out); },
                   [&](const ik::Strike& e) { inline_sources(e.children, out); },
                   [&](const ik::Link& l) { inline_sources(l.children, out); },
                   [&](const ik::Image& i) { out.push_back(i.src); },  // its alt text is not searched
                   [](const auto&) {},
               },
               n.value);
  }
}

void block_sources(std::span<const MdBlock> blocks, std::vector<std::string>& out) {
  for (const MdBlock& b : blocks) {
    std::visit(base::Overloaded{
                   [&](const bk::Heading& h) { inline_sources(h.inlines, out); },
                   [&](const bk::Paragraph& p) { inline_sources(p.inlines, out); },
                   [&](const bk::BlockQuote& q) { block_sources(q.blocks, out); },
                   [&](const bk::BulletList& l) {
                     for (const auto& item : l.items) block_sources(item.blocks, out);
                   },
                   [&](const bk::OrderedList& l) {
                     for (const auto& item : l.items) block_sources(item.blocks, out);
                   },
                   [&](const bk::Table& t) {
                     for (const auto& cell : t.header) inline_sources(cell, out);
                     for (const auto& row : t.rows)
                       for (const auto& cell : row) inline_sources(cell, out);
                   },
                   [](const auto&) {},
               },
               b.value);
  }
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
        if (c.tag() != MdInline::Tag::Image) kept.children.push_back(c);
      if (!kept.children.empty()) out.push_back(MdInline{std::move(kept)});
      continue;
    }
    out.push_back(n);
  }
  return out;
}

}  // namespace ui_components::markdown
