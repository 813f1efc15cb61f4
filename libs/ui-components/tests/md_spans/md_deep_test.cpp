// Models nested deeper than Markdown HTML writes elements: around the limit the exact spans
// (deeper marks add no flag, their content stays, as the HTML writes them as their content),
// what the parser makes spanned as an unbounded walk spans it, and models 100,000 levels deep
// spanned, searched for images and copied without exhausting the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "md_parser/inline.h"
#include "md_parser/render.h"
#include "ui_components/markdown.h"

namespace {

namespace md = ui_components::markdown;
namespace ik = md_parser::inline_kind;
namespace bk = md_parser::block_kind;
using md::MarkdownSpan;
using md::SpanStyle;
using md_parser::InlineList;
using md_parser::MdBlock;
using md_parser::MdInline;

// The cases count their levels from this constant, so they stay on both sides of the limit when it
// changes. A number written out here could drift and pass without reaching the limit.
constexpr std::size_t kLimit = md_parser::render::kMaxHtmlDepth;
constexpr std::size_t kDeep = 100'000;

// Each letter sets one flag, in whatever order, and "" gives none. Image is 'g', as 'i' is taken
// by italic. A letter not listed is skipped without a failure, so a typo shows up as a wrong
// expected span. The string must not be null.
SpanStyle style(const char* flags) {
  SpanStyle s;
  for (const char* f = flags; *f; ++f) {
    switch (*f) {
      case 'b': s.bold = true; break;
      case 'i': s.italic = true; break;
      case 'c': s.code = true; break;
      case 's': s.strike = true; break;
      case 'l': s.link = true; break;
      case 'm': s.math = true; break;
      case 'g': s.image = true; break;
    }
  }
  return s;
}

MdInline text(std::string s) { return MdInline{ik::Text{std::move(s)}}; }

// Nodes are moved in one by one: a braced list would copy them, and the model's copy follows
// the tree recursively.
InlineList list_of(MdInline first, const std::vector<MdInline>& after = {}) {
  InlineList l;
  l.push_back(std::move(first));
  // The siblings are copied, as nest passes the same `after` to every level. They should stay
  // shallow; the possibly deep node is `first`, which is moved.
  for (const MdInline& a : after) l.push_back(a);
  return l;
}
std::vector<MdInline> nodes_of(MdInline first, std::optional<MdInline> second = std::nullopt) {
  std::vector<MdInline> v;
  v.push_back(std::move(first));
  if (second) v.push_back(std::move(*second));
  return v;
}

MdInline emphasis(InlineList c) { return MdInline{ik::Emphasis{std::move(c)}}; }
MdInline strong(InlineList c) { return MdInline{ik::Strong{std::move(c)}}; }
MdInline strike(InlineList c) { return MdInline{ik::Strike{std::move(c)}}; }
// The default target "/u" is repeated in the expected spans. The case with two links passes its
// own targets, so the one that wins can be told apart.
MdInline link(InlineList c, std::string url = "/u") { return MdInline{ik::Link{std::move(c), std::move(url), std::nullopt}}; }
MdInline image(InlineList alt, std::string src = "i.png") {
  return MdInline{ik::Image{std::move(alt), std::move(src), std::nullopt}};
}

// `depth` nodes made by `wrap`, each holding the next (and `after` behind it), around `inner`;
// built from the inside out, so no step copies or recurses.
MdInline nest(std::size_t depth, MdInline inner, MdInline (*wrap)(InlineList),
              const std::vector<MdInline>& after = {}) {
  // With depth 2 the second pass wraps the result of the first, so the model holds two copies of
  // `after`, and in document order the innermost copy comes first, right behind `inner`. Depth 0
  // returns `inner` unchanged.
  for (std::size_t i = 0; i < depth; ++i) inner = wrap(list_of(std::move(inner), after));
  return inner;
}

MdBlock para(std::vector<MdInline> inlines) { return MdBlock{bk::Paragraph{std::move(inlines)}}; }
MdBlock quote(MdBlock inner, std::optional<MdBlock> after = std::nullopt) {
  bk::BlockQuote q;
  q.blocks.push_back(std::move(inner));
  if (after) q.blocks.push_back(std::move(*after));
  return MdBlock{std::move(q)};
}
// `after` goes into a second item instead of behind `inner` in the first, so a walk has to come
// back out of a deep item and go on with the next one.
MdBlock list(MdBlock inner, std::optional<MdBlock> after = std::nullopt) {
  md_parser::MdListItem item;
  item.blocks.push_back(std::move(inner));
  bk::OrderedList l;
  l.items.push_back(std::move(item));
  if (after) {
    md_parser::MdListItem second;
    second.blocks.push_back(std::move(*after));
    l.items.push_back(std::move(second));
  }
  return MdBlock{std::move(l)};
}

std::vector<MarkdownSpan> spans(std::span<const MdInline> nodes, const md::InlineSpanOptions& options = {}) {
  return md::inline_spans(nodes, SpanStyle{}, options);
}

MarkdownSpan span(std::string t, const char* flags, std::optional<std::string> url = std::nullopt) {
  return MarkdownSpan{std::move(t), std::move(url), style(flags)};
}

std::vector<MarkdownSpan> repeated(const MarkdownSpan& s, std::size_t n) { return std::vector<MarkdownSpan>(n, s); }
std::vector<MarkdownSpan> cat(std::vector<std::vector<MarkdownSpan>> parts) {
  std::vector<MarkdownSpan> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// `make` is a function, not a finished vector, because the table is a braced list and would copy
// the deep models. Each model is built when the loop reaches its case.
struct Case {
  const char* name;
  std::function<std::vector<MdInline>()> make;
  std::vector<MarkdownSpan> want;
};

TEST(MdSpansDeep, MarksPastTheLimitAddNoFlagButKeepTheirContent) {
  const std::size_t n = kLimit;
  // Depth counts marks from the outside, the outermost being 1. nest(n - 1, strong) puts the
  // strong at depth n, the last that adds a flag; nest(n, strong) puts it at n + 1, where its text
  // shows with just the flags of the marks around it.
  const Case cases[] = {
      {"a mark at the limit adds its flag", [&] { return nodes_of(nest(n - 1, strong(list_of(text("x"))), emphasis)); },
       {span("x", "bi")}},
      {"one past the limit adds none", [&] { return nodes_of(nest(n, strong(list_of(text("x"))), emphasis)); },
       {span("x", "i")}},
      {"strong emphasis past the limit neither",
       [&] { return nodes_of(nest(n, MdInline{ik::StrongEmphasis{list_of(text("x"))}}, strike)); },
       {span("x", "s")}},
      {"a link at the limit: flag and target", [&] { return nodes_of(nest(n - 1, link(list_of(text("x"))), emphasis)); },
       {span("x", "il", "/u")}},
      {"a link past the limit: neither", [&] { return nodes_of(nest(n, link(list_of(text("x"))), emphasis)); },
       {span("x", "i")}},
      {"a link past the limit inside one within it: the outer target",
       [&] { return nodes_of(link(list_of(nest(n, link(list_of(text("x")), "/deep"), strike)), "/outer")); },
       {span("x", "ls", "/outer")}},
      {"code and formulas past the limit keep their own flag",
       [&] { return nodes_of(nest(n + 5, MdInline{ik::Code{"c"}}, emphasis, {MdInline{ik::Math{"m"}}})); },
       cat({{span("c", "ic")}, repeated(span("m", "im"), n + 5)})},
      {"an image past the limit shows its alt as plain text, its marks counted from the image",
       [&] {
         // The alt's "a" lies under n + 3 strong marks and the image under n + 3 emphasis marks.
         // Neither depth loses text, and strong inside the alt gives the span no bold.
         InlineList alt = list_of(nest(n + 3, text("a"), strong));
         alt.push_back(text("b"));
         return nodes_of(nest(n + 3, image(std::move(alt)), emphasis));
       },
       {span("ab", "ig")}},
      {"siblings after deep marks follow in order, each with the flags of the marks within the limit",
       [&] {
         // The strong marks sit at depths n, n + 1 and n + 2, the strike at n + 3. Only the first
         // strong adds its flag, yet all three y lie inside it and get "bi". The w sit in the
         // emphasis marks outside it, so they must be free of bold again.
         return nodes_of(nest(n - 1, nest(3, strike(list_of(text("x"))), strong, {text("y")}), emphasis, {text("w")}),
                         text("z"));
       },
       cat({{span("x", "bi")}, repeated(span("y", "bi"), 3), repeated(span("w", "i"), n - 1), {span("z", "")}})},
      {"each of the nodes given counts from none",
       [&] { return nodes_of(nest(n + 1, text("x"), strike), nest(n - 1, strong(list_of(text("y"))), strike)); },
       {span("x", "s"), span("y", "bs")}},
  };
  for (const Case& c : cases) {
    const std::vector<MdInline> nodes = c.make();
    EXPECT_EQ(spans(nodes), c.want) << c.name;
    // The plain text must equal the span texts joined, so the limit may not drop or reorder
    // anything there either.
    EXPECT_EQ(md::plain_text(nodes, {}), md::join_span_texts(c.want)) << c.name;
  }
  // Given flags stay on every span, also past the limit.
  const std::vector<MdInline> bold_past = nodes_of(nest(n + 1, text("x"), emphasis));
  EXPECT_EQ(md::inline_spans(bold_past, style("b"), {}), (std::vector<MarkdownSpan>{span("x", "bi")}));
}

TEST(MdSpansDeep, NestedImagesShowInsideOut) {
  // Each image's alt holds the next; image_alt sees the inner image as it shows.
  std::vector<std::string> seen;
  md::InlineSpanOptions options;
  // Records a copy of the alt text and returns it in brackets, so the brackets tell how many inner
  // images were already replaced by what they show.
  options.image_alt = [&](std::string_view alt) {
    seen.emplace_back(alt);
    std::string shown = "[";
    shown += alt;
    shown += ']';
    return shown;
  };
  for (const std::size_t depth : {std::size_t{1}, std::size_t{3}, kLimit + 8}) {
    seen.clear();
    InlineList innermost = list_of(text("x"));
    innermost.push_back(MdInline{ik::SoftBreak{}});
    const std::vector<MdInline> nodes = nodes_of(nest(depth - 1, image(std::move(innermost)), [](InlineList c) { return image(std::move(c)); }), text("z"));
    const std::string shown = std::string(depth, '[') + "x " + std::string(depth, ']');
    EXPECT_EQ(spans(nodes, options), (std::vector<MarkdownSpan>{span(shown, "g"), span("z", "")})) << depth;
    ASSERT_EQ(seen.size(), depth);
    // Innermost first: with depth 3 the calls get "x ", "[x ]" and "[[x ]]", and the last result,
    // "[[[x ]]]", is the span's text. The space is the soft break. The size check above keeps the
    // index in range.
    for (std::size_t i = 0; i < depth; ++i) EXPECT_EQ(seen[i], std::string(i, '[') + "x " + std::string(i, ']'));
  }
}

// The spans as the unbounded recursive walk gives them (what inline_spans gave before it had a
// limit); for the parser's models, which nest less deep than the limit.
void reference(std::span<const MdInline> nodes, SpanStyle s, const std::string* link,
               std::vector<MarkdownSpan>& out) {
  const auto push = [&](std::string t, SpanStyle st) {
    out.push_back({std::move(t), link ? std::optional<std::string>(*link) : std::nullopt, st});
  };
  for (const MdInline& node : nodes) {
    // A fresh copy for each node, so a flag set for one mark reaches its content but not the
    // siblings after it.
    SpanStyle inner = s;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, ik::Text>) push(x.text, s);
          else if constexpr (std::is_same_v<T, ik::Code>) {
            inner.code = true;
            push(x.text, inner);
          } else if constexpr (std::is_same_v<T, ik::SoftBreak>) push(" ", s);
          else if constexpr (std::is_same_v<T, ik::HardBreak>) push("\n", s);
          else if constexpr (std::is_same_v<T, ik::Html>) {
            if (!x.html.empty()) push(x.html, s);
          } else if constexpr (std::is_same_v<T, ik::Math> || std::is_same_v<T, ik::DisplayMath>) {
            inner.math = true;
            push(x.source, inner);
          } else if constexpr (std::is_same_v<T, ik::Image>) {
            std::vector<MarkdownSpan> alt;
            // Walked with no flags and no link, since only the texts are used; joined, they become
            // one span with the flags and target around the image.
            reference(x.alt, {}, nullptr, alt);
            inner.image = true;
            push(md::join_span_texts(std::move(alt)), inner);
          } else {
            if constexpr (std::is_same_v<T, ik::Emphasis>) inner.italic = true;
            if constexpr (std::is_same_v<T, ik::Strong>) inner.bold = true;
            if constexpr (std::is_same_v<T, ik::StrongEmphasis>) inner.bold = inner.italic = true;
            if constexpr (std::is_same_v<T, ik::Strike>) inner.strike = true;
            const std::string* target = link;
            if constexpr (std::is_same_v<T, ik::Link>) {
              inner.link = true;
              // The outermost link wins: a target already set is kept, so a link inside a link
              // adds no URL of its own.
              if (!target) target = &x.url;
            }
            // One call for each level of nesting, so stack use grows with depth. Do not give this
            // a model of kDeep levels.
            reference(x.children, inner, target, out);
          }
        },
        node.value);
  }
}

// Counts levels of nodes that hold others, as children or as alt text: plain text gives 0, strong
// around emphasis around text gives 2. It recurses too, so it suits the parsed models, not the
// deep ones.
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

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MdSpansDeep, ParsedTextSpansAsTheUnboundedWalk) {
  const auto nested = [](std::string_view open, std::string_view close) {
    return repeat(open, 200) + "x `c` $m$" + repeat(close, 200);
  };
  for (const std::string& source :
       {nested("[a ", " b](/u)"), nested("![a ", "](i.png)"), nested("[![", "](i.png)](/u)"),
        nested("*a [b ~~c **d ", "** e~~ f](/v) g*"), nested("***a [_b_ ", "](/w)***"),
        repeat("*a **b ~~c [d](/x) ", 40) + repeat("~~ **", 40)}) {
    const std::vector<MdInline> nodes = md_parser::inline_::parse_text(source);
    // The comparison rests on this: past the limit inline_spans leaves out flags that the
    // reference walk still adds, and the two would rightly differ.
    EXPECT_LT(depth_of(nodes), kLimit) << source.substr(0, 24);
    std::vector<MarkdownSpan> want;
    reference(nodes, style("c"), nullptr, want);
    EXPECT_EQ(md::inline_spans(nodes, style("c"), {}), want) << source.substr(0, 24);
  }
  // The sources reach the parser's deepest nesting.
  EXPECT_EQ(depth_of(md_parser::inline_::parse_text(nested("[a ", " b](/u)"))), md_parser::inline_::kMaxInlineDepth - 1);
}

// 100,000 levels, far past what recursion reaches (the recursive walks overflowed the stack at
// about 10,000 here).
TEST(MdSpansDeep, HundredThousandMarksSpanAndCopy) {
  {
    // The innermost strong adds nothing; every level's sibling keeps the limit's flags.
    const std::vector<MdInline> nodes = nodes_of(nest(kDeep, strong(list_of(text("x"))), emphasis, {text("y")}));
    EXPECT_EQ(spans(nodes), cat({{span("x", "i")}, repeated(span("y", "i"), kDeep)}));
    EXPECT_EQ(md::plain_text(nodes, {}), "x" + std::string(kDeep, 'y'));
  }
  {
    // Images in each other's alt: the innermost text shows for the outermost image.
    const std::vector<MdInline> nodes = nodes_of(nest(kDeep, text("x"), [](InlineList alt) { return image(std::move(alt)); }), text("y"));
    EXPECT_EQ(spans(nodes), (std::vector<MarkdownSpan>{span("x", "g"), span("y", "")}));
  }
  {
    // The copy without the top-level image: as deep as the original, its image kept.
    const std::vector<MdInline> nodes =
        nodes_of(image(list_of(text("top"))), nest(kDeep, image(list_of(text("a")), "b.png"), strike));
    const std::vector<MdInline> copy = md::without_images(nodes);
    // The top-level image is gone and the strike marks remain. ASSERT stops the test here, since
    // the next line reads the first element.
    ASSERT_EQ(copy.size(), 1u);
    const MdInline* level = &copy[0];
    std::size_t strikes = 0;
    // Goes down by pointer in a loop, as a recursive check would itself exhaust the stack. It ends
    // at the first node that is not a strike.
    while (const auto* s = std::get_if<ik::Strike>(&level->value)) {
      ASSERT_EQ(s->children.size(), 1u);
      level = &s->children[0];
      ++strikes;
    }
    EXPECT_EQ(strikes, kDeep);
    const auto* img = std::get_if<ik::Image>(&level->value);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->src, "b.png");
    EXPECT_EQ(md::plain_text(img->alt, {}), "a");
  }
}

TEST(MdSpansDeep, HundredThousandBlocksGiveTheirImages) {
  // Quotes and lists in turn; every hundredth level has a paragraph with an image after the
  // level inside it (every thousandth deep in emphasis).
  MdBlock doc_root = para(nodes_of(image(list_of(text("a")), "0")));
  // Expected in document order: the innermost image comes first, because each level's paragraph
  // stands behind the block it wraps. That gives "0", "100", "200" and so on up to "100000".
  std::vector<std::string> want{"0"};
  for (std::size_t i = 1; i <= kDeep; ++i) {
    std::optional<MdBlock> after;
    if (i % 100 == 0) {
      // The level number is the image source, so a missing or misplaced image can be read off the
      // result. At 1000, 2000 and so on the image lies in 40 emphasis marks, elsewhere directly in
      // the paragraph.
      after = para(nodes_of(nest(i % 1000 ? 0 : 40, image(list_of(text("a")), std::to_string(i)), emphasis)));
      want.push_back(std::to_string(i));
    }
    // Odd levels are quotes, even ones lists. Multiples of 100 are even, so these paragraphs each
    // land in the second item of a list. Only the chosen branch runs, so doc_root is moved once a
    // round.
    doc_root = i % 2 ? quote(std::move(doc_root), std::move(after)) : list(std::move(doc_root), std::move(after));
  }
  std::vector<MdBlock> doc;
  doc.push_back(std::move(doc_root));
  EXPECT_EQ(md::image_sources(doc), want);
}

}  // namespace
