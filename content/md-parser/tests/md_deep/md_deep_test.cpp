// Models nested deeper than the HTML writer writes elements: around the limit the exact output
// (deeper quotes, lists and marks are their content alone), and models 100,000 levels deep
// written and dropped without exhausting the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "md_parser/inline.h"
#include "md_parser/render_html.h"

namespace {

using namespace md_parser;
namespace k = md_parser::inline_kind;
namespace b = md_parser::block_kind;
using render::kMaxHtmlDepth;
using render::render_html;

constexpr std::size_t kLimit = kMaxHtmlDepth;

MdInline text(std::string s) { return MdInline{k::Text{std::move(s)}}; }
// Nodes are moved in one by one: a braced list would copy them, and a copy follows the tree
// recursively.
MdBlock para(MdInline first, std::optional<MdInline> second = std::nullopt) {
  b::Paragraph p;
  p.inlines.push_back(std::move(first));
  if (second) p.inlines.push_back(std::move(*second));
  return MdBlock{std::move(p)};
}
MdBlock para(std::string s) { return para(text(std::move(s))); }

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// `depth` containers, each holding the next (and `after` behind it), around `inner`; built
// from the inside out, so no step copies or recurses.
MdBlock quotes(std::size_t depth, MdBlock inner) {
  for (std::size_t i = 0; i < depth; ++i) {
    b::BlockQuote q;
    q.blocks.push_back(std::move(inner));
    inner = MdBlock{std::move(q)};
  }
  return inner;
}
MdBlock lists(std::size_t depth, MdBlock inner, TaskState task = TaskState::None) {
  for (std::size_t i = 0; i < depth; ++i) {
    MdListItem item{{}, i == 0 ? task : TaskState::None};
    item.blocks.push_back(std::move(inner));
    b::BulletList list;
    list.items.push_back(std::move(item));
    inner = MdBlock{std::move(list)};
  }
  return inner;
}
MdInline emphases(std::size_t depth, MdInline inner, const std::vector<MdInline>& after = {}) {
  for (std::size_t i = 0; i < depth; ++i) {
    k::Emphasis e;
    e.children.push_back(std::move(inner));
    for (const MdInline& a : after) e.children.push_back(a);
    inner = MdInline{std::move(e)};
  }
  return inner;
}
MdInline link(std::string url, MdInline label) {
  k::Link l;
  l.url = std::move(url);
  l.children.push_back(std::move(label));
  return MdInline{std::move(l)};
}

struct Case {
  const char* name;
  std::function<MdBlock()> make;
  std::string expected;
};

TEST(MdDeep, NestingPastTheLimitIsWrittenAsContent) {
  const std::size_t n = kLimit;
  const std::string quote = "<blockquote>", unquote = "</blockquote>";
  const Case cases[] = {
      {"quotes one less than the limit", [&] { return quotes(n - 1, para("x")); },
       repeat(quote, n - 1) + "<p>x</p>" + repeat(unquote, n - 1)},
      {"quotes at the limit", [&] { return quotes(n, para("x")); },
       repeat(quote, n) + "<p>x</p>" + repeat(unquote, n)},
      {"one quote past the limit is its blocks", [&] { return quotes(n + 1, para("x")); },
       repeat(quote, n) + "<p>x</p>" + repeat(unquote, n)},
      {"quotes past the limit keep every block in order",
       [&] {
         MdBlock q = quotes(2, para("x"));
         std::get<b::BlockQuote>(q.value).blocks.push_back(MdBlock{b::ThematicBreak{}});
         return quotes(n, std::move(q));
       },
       repeat(quote, n) + "<p>x</p><hr>" + repeat(unquote, n)},
      {"lists at the limit", [&] { return lists(n, para("x")); },
       repeat("<ul><li>", n) + "x" + repeat("</li></ul>", n)},
      {"one list past the limit is its items' blocks, first paragraphs included",
       [&] { return lists(n + 1, para("x"), TaskState::Checked); },
       repeat("<ul><li>", n) + "<p>x</p>" + repeat("</li></ul>", n)},
      {"quotes and lists count together",
       [&] { return quotes(n / 2, lists(n / 2, quotes(1, para("x")))); },
       repeat(quote, n / 2) + repeat("<ul><li>", n / 2) + "<p>x</p>" + repeat("</li></ul>", n / 2) +
           repeat(unquote, n / 2)},
      {"marks at the limit", [&] { return para(emphases(n, text("x"))); },
       "<p>" + repeat("<em>", n) + "x" + repeat("</em>", n) + "</p>"},
      {"one mark past the limit is its content", [&] { return para(emphases(n + 1, text("x"))); },
       "<p>" + repeat("<em>", n) + "x" + repeat("</em>", n) + "</p>"},
      {"a block's marks count from the block, not from its quotes",
       [&] { return quotes(n, para(emphases(n, text("x")))); },
       repeat(quote, n) + "<p>" + repeat("<em>", n) + "x" + repeat("</em>", n) + "</p>" + repeat(unquote, n)},
      {"a link within the limit: its text is not linked again",
       [&] { return para(emphases(n - 1, link("/u", text("http://a")))); },
       "<p>" + repeat("<em>", n - 1) + "<a href=\"/u\">http://a</a>" + repeat("</em>", n - 1) + "</p>"},
      {"a link past the limit is its text, whose addresses are linked as in any text",
       [&] { return para(emphases(n, link("/u", text("http://a")))); },
       "<p>" + repeat("<em>", n) + "<a href=\"http://a\">http://a</a>" + repeat("</em>", n) + "</p>"},
      {"an image past the limit is written whole, its alt text flat",
       [&] {
         k::Image image;
         image.src = "i.png";
         image.alt.push_back(emphases(3, text("a")));
         image.alt.push_back(text("b"));
         return para(emphases(n + 3, MdInline{std::move(image)}));
       },
       "<p>" + repeat("<em>", n) + "<img src=\"i.png\" alt=\"ab\" />" + repeat("</em>", n) + "</p>"},
      {"siblings after a deep mark follow it",
       [&] { return para(emphases(n + 3, text("x"), {text("y")}), text("z")); },
       "<p>" + repeat("<em>", n) + "x" + repeat("y", 3) + repeat("y</em>", n) + "z</p>"},
  };
  for (const Case& c : cases) {
    std::vector<MdBlock> doc;
    doc.push_back(c.make());
    EXPECT_EQ(render_html(doc), c.expected) << c.name;
  }
}

// Containers around the deepest node of nodes.
std::size_t depth_of(std::span<const MdInline> nodes) {
  std::size_t deepest = 0;
  for (const MdInline& node : nodes) {
    std::visit(
        [&](const auto& x) {
          if constexpr (requires { x.children; }) deepest = std::max(deepest, 1 + depth_of(x.children));
          else if constexpr (requires { x.alt; }) deepest = std::max(deepest, 1 + depth_of(x.alt));
        },
        node.value);
  }
  return deepest;
}

// What the parser makes is written whole: it nests marks less deep than the writer's limit,
// so no parsed text loses an element to it.
TEST(MdDeep, ParsedTextNeverReachesTheLimit) {
  const auto nested = [](std::string_view open, std::string_view close) {
    return repeat(open, 200) + "x" + repeat(close, 200);
  };
  for (const std::string& source :
       {nested("[", "](/u)"), nested("![", "](i.png)"), nested("[![", "](i.png)](/u)")}) {
    const std::vector<MdInline> nodes = inline_::parse_text(source);
    // Labels nest as deep as the parser goes: one container per nested pass, 31.
    EXPECT_EQ(depth_of(nodes), inline_::kMaxInlineDepth - 1) << source.substr(0, 20);
    EXPECT_LT(depth_of(nodes), kLimit);
    EXPECT_EQ(render::render_inlines(nodes, {}), render::render_inline_text(source, {})) << source.substr(0, 20);
  }
}

// 100,000 levels, far past what recursion reaches (it overflowed at about 10,000 here, at
// 30,000 to 100,000 in a release build): each model is built, written and dropped (dropping
// is iterative too; a million levels take the same path, only longer).
TEST(MdDeep, HundredThousandLevelsWriteAndDrop) {
  constexpr std::size_t kDeep = 100'000;
  const std::size_t n = kLimit;
  {
    std::vector<MdBlock> doc;
    doc.push_back(quotes(kDeep, para("x")));
    EXPECT_EQ(render_html(doc), repeat("<blockquote>", n) + "<p>x</p>" + repeat("</blockquote>", n));
  }
  {
    std::vector<MdBlock> doc;
    doc.push_back(lists(kDeep, para("x")));
    EXPECT_EQ(render_html(doc), repeat("<ul><li>", n) + "<p>x</p>" + repeat("</li></ul>", n));
  }
  {
    std::vector<MdBlock> doc;
    doc.push_back(para(emphases(kDeep, text("x"))));
    EXPECT_EQ(render_html(doc), "<p>" + repeat("<em>", n) + "x" + repeat("</em>", n) + "</p>");
    const auto& deep = std::get<b::Paragraph>(doc[0].value).inlines;
    EXPECT_EQ(render::image_alt_text(deep), "x");
    EXPECT_EQ(render::render_inlines(deep, {}), repeat("<em>", n) + "x" + repeat("</em>", n));
  }
  {
    // Every level has a sibling after it, so the writer keeps every level to come back to.
    std::vector<MdBlock> doc;
    doc.push_back(para(emphases(kDeep, text("x"), {text("y")})));
    EXPECT_EQ(render_html(doc),
              "<p>" + repeat("<em>", n) + "x" + repeat("y", kDeep - n) + repeat("y</em>", n) + "</p>");
  }
  // Dropped without being written: a list item's blocks and a quote inside each other.
  MdBlock mixed = para("x");
  for (std::size_t i = 0; i < kDeep / 2; ++i) mixed = lists(1, quotes(1, std::move(mixed)));
}

}  // namespace
