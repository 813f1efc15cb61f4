/*
 * Checks the helpers that prepare parsed markdown for display: listing image sources, separating a
 * paragraph's images from its text, turning highlighted code spans into runs, and sizing table
 * columns. The small builders text(), image(), link() and para() make the parsed nodes by hand, so
 * no markdown is parsed here. The image helpers differ in how deep they look: the source list
 * walks the whole document, while the paragraph helpers stop at the top level or one link down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_components/markdown.h"

namespace {

namespace md = ui_components::markdown;
namespace ik = md_parser::inline_kind;
namespace bk = md_parser::block_kind;
using md_parser::MdBlock;
using md_parser::MdInline;

MdInline text(std::string t) { return MdInline{ik::Text{std::move(t)}}; }
MdInline image(std::string src) { return MdInline{ik::Image{{text("alt of " + src)}, std::move(src), std::nullopt}}; }
MdInline link(std::vector<MdInline> children, std::string url) {
  return MdInline{ik::Link{std::move(children), std::move(url), std::string("title")}};
}
MdBlock para(std::vector<MdInline> inlines) { return MdBlock{bk::Paragraph{std::move(inlines)}}; }

TEST(ImageSources, DocumentOrderThroughEveryContainer) {
  std::vector<MdBlock> doc;
  doc.push_back(MdBlock{bk::Heading{1, {image("h.png")}}});
  doc.push_back(MdBlock{bk::BlockQuote{{para({text("q"), image("q.png")})}}});
  bk::OrderedList list;
  list.items.push_back({{para({image("li.png")})}, md_parser::TaskState::None});
  doc.push_back(MdBlock{std::move(list)});
  bk::Table table;
  // The header cells are visited before the body rows, and the cells of a row from left to right.
  table.header = {{text("a")}, {image("head.png")}};
  table.rows = {{{image("body.png")}, {text("b")}}};
  doc.push_back(MdBlock{std::move(table)});
  EXPECT_EQ(md::image_sources(doc),
            (std::vector<std::string>{"h.png", "q.png", "li.png", "head.png", "body.png"}));
}

TEST(ImageSources, NestingCodeAndDuplicates) {
  std::vector<MdBlock> doc;
  // An image inside another image's alt text is not listed; only the outer one is.
  MdInline alt_nested{ik::Image{{image("in-alt.png")}, "outer.png", std::nullopt}};
  // The walk goes through the link and the emphasis within it. A source used twice is listed
  // twice, so a caller that wants each one once must filter the list.
  doc.push_back(para({link({MdInline{ik::Emphasis{{image("deep.png")}}}}, "u"), alt_nested, image("deep.png")}));
  // Code, HTML and math blocks hold raw text, which is not searched for anything that looks like
  // an image.
  doc.push_back(MdBlock{bk::CodeBlock{"![x](code.png)", std::string("md")}});
  doc.push_back(MdBlock{bk::HtmlBlock{"<img src=html.png>"}});
  doc.push_back(MdBlock{bk::MathBlock{"x"}});
  EXPECT_EQ(md::image_sources(doc), (std::vector<std::string>{"deep.png", "outer.png", "deep.png"}));
  EXPECT_TRUE(md::image_sources(std::vector<MdBlock>{para({text("none")})}).empty());
}

TEST(ParagraphImages, WithLinksRefsAndWithout) {
  const std::vector<MdInline> nodes{image("A"), link({text("see"), image("B")}, "L"),
                                    MdInline{ik::Emphasis{{image("C")}}}};
  const auto with = md::images_with_links(nodes);
  // A and B are found, but C is not, because it sits inside emphasis.
  ASSERT_EQ(with.size(), 2u);
  EXPECT_EQ(with[0].image->src, "A");
  EXPECT_EQ(with[0].link, nullptr);
  EXPECT_EQ(with[1].image->src, "B");
  ASSERT_NE(with[1].link, nullptr);
  EXPECT_EQ(*with[1].link, "L");
  // References point into the argument.
  EXPECT_EQ(with[0].image, &std::get<ik::Image>(nodes[0].value));

  // Stricter than the call above: B is left out as well, because it stands inside a link.
  const auto refs = md::image_refs(nodes);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->src, "A");

  // The link loses B but keeps its text, and C stays because emphasis is left as it was.
  EXPECT_EQ(md::without_images(nodes),
            (std::vector<MdInline>{link({text("see")}, "L"), MdInline{ik::Emphasis{{image("C")}}}}));
}

TEST(ParagraphImages, EmptiedLinksAreDropped) {
  // The first link has nothing left once its image goes. The second was empty from the start and
  // is dropped too.
  const std::vector<MdInline> nodes{link({image("only")}, "a"), link({}, "b"), link({text("x"), text("y")}, "c")};
  EXPECT_EQ(md::without_images(nodes), (std::vector<MdInline>{nodes[2]}));
}

TEST(CodeRun, ForegroundBytesOverTwoFiftyFive) {
  synhl::highlight::StyledSpan span{"let", {}};
  span.style.fg = synhl::highlight::Rgb{255, 128, 0};
  span.style.bg = synhl::highlight::Rgb{1, 2, 3};
  span.style.italic = true;
  const md::CodeRun r = md::code_run(span);
  EXPECT_EQ(r.text, "let");
  ASSERT_TRUE(r.colour);
  EXPECT_FLOAT_EQ(r.colour->r, 1.0f);
  // 128 / 255 is about 0.50196. Alpha is set to 1, as the source colour has none.
  EXPECT_FLOAT_EQ(r.colour->g, 0.5019608f);
  EXPECT_FLOAT_EQ(r.colour->b, 0.0f);
  EXPECT_FLOAT_EQ(r.colour->a, 1.0f);
  EXPECT_TRUE(r.italic);
  EXPECT_FALSE(r.bold || r.underline);

  synhl::highlight::StyledSpan bg_only{"", {}};
  bg_only.style.bg = synhl::highlight::Rgb{9, 9, 9};
  const md::CodeRun plain = md::code_run(bg_only);
  // A background alone gives the run no colour.
  EXPECT_FALSE(plain.colour);
  EXPECT_EQ(plain.text, "");
}

TEST(ColumnRules, MinimumsAndShrink) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each minimum is the given width but at least 4, and NaN also becomes 4.
  EXPECT_EQ(md::column_minimums(std::vector<float>{2.5f, 7.0f, nan}), (std::vector<float>{4, 7, 4}));
  EXPECT_TRUE(md::column_minimums(std::vector<float>{}).empty());
  const std::vector<float> w{4, 8, 12};
  // Each width is multiplied by available / total and rounded down, but never below 1. For 12 of
  // 24 cells that halves them; for 3 it gives 0.5, 1 and 1.5, which become 1, 1 and 1; for 13 it
  // gives about 2.2, 4.3 and 6.5, so one cell stays unused.
  EXPECT_EQ(md::shrink_columns(w, 24, 12), (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(md::shrink_columns(w, 24, 3), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(md::shrink_columns(w, 24, 13), (std::vector<float>{2, 4, 6}));  // may sum below
  EXPECT_EQ(md::shrink_columns(std::vector<float>{0}, 0, 5), (std::vector<float>{1}));  // 0/0 is NaN
}

}  // namespace
