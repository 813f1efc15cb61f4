// The HTML of whole blocks: every block kind, task lists, tables, code with the "math" and
// "diag" forms, the image base passed down, and escaping of every text that reaches the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libdiag/libdiag.h"
#include "md_parser/render_html.h"
#include "render/block_html.h"

namespace {

using namespace md_parser;
namespace k = md_parser::inline_kind;
namespace b = md_parser::block_kind;
using render::render_html;

// The cases compare whole strings, so this has to match the written icon byte for byte. The blank
// between the icon and the item's text is not part of it; the task cases add it in their expected
// text, as in " a</li>".
const std::string kUnchecked =
    "<svg class=\"icon-checkbox\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" aria-hidden=\"true\"><rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" "
    "rx=\"3\"></rect></svg>";
// Repeats the frame of kUnchecked and adds one path for the tick. The two are spelled out
// separately, so a change to the shared attributes has to be made in both.
const std::string kChecked =
    "<svg class=\"icon-checkbox\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" aria-hidden=\"true\"><rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" "
    "rx=\"3\"></rect><path d=\"M8 12l3 3 5-6\"></path></svg>";

// Builds the node directly, with no Markdown parsing, so characters such as "<" or "*" in s reach
// the writer as plain text.
MdInline text(std::string s) { return MdInline{k::Text{std::move(s)}}; }
MdBlock para(std::string s) { return MdBlock{b::Paragraph{{text(std::move(s))}}}; }
// The info is optional because a block may have none at all: std::nullopt still writes a class,
// "language-" with nothing behind it.
MdBlock code(std::string c, std::optional<std::string> info) {
  return MdBlock{b::CodeBlock{std::move(c), std::move(info)}};
}
// One item with a task state is enough to give the whole list the class task-list, while
// task-list-item goes only to items that have a state themselves: the "task list" case has a plain
// "a" beside a checked "b".
MdListItem item(std::vector<MdBlock> blocks, TaskState task = TaskState::None) {
  return MdListItem{std::move(blocks), task};
}

// A case holds a whole document rather than one block, so it can also show that nothing is written
// between neighbouring blocks. The name only appears in the failure message.
struct Case {
  const char* name;
  std::vector<MdBlock> blocks;
  std::string expected;
};

TEST(MdHtml, Blocks) {
  // Several rows fix rules that are easy to break. Heading levels are written as given, so 0 gives
  // h0. A paragraph loses its element only as the first block of an item: {a, b} gives
  // "a<p>b</p>", but {code, b} keeps the p around b. Table rows of one and three cells stay that
  // long under a header of two. The byte in the diagram error counts from zero: in "A[<b>]" the
  // "<" is byte 2.
  const Case cases[] = {
      {"empty document", {}, ""},
      {"heading then paragraph, nothing between",
       {MdBlock{b::Heading{2, {text("A")}}}, para("B")}, "<h2>A</h2><p>B</p>"},
      {"heading level 0", {MdBlock{b::Heading{0, {text("x")}}}}, "<h0>x</h0>"},
      {"heading level 7", {MdBlock{b::Heading{7, {text("x")}}}}, "<h7>x</h7>"},
      {"paragraph text escaped", {para("a<b & \"c\"")}, "<p>a&lt;b &amp; &quot;c&quot;</p>"},
      {"block quote holds blocks",
       {MdBlock{b::BlockQuote{{para("a"), MdBlock{b::ThematicBreak{}}}}}},
       "<blockquote><p>a</p><hr></blockquote>"},
      {"empty block quote", {MdBlock{b::BlockQuote{}}}, "<blockquote></blockquote>"},
      {"thematic break", {MdBlock{b::ThematicBreak{}}}, "<hr>"},
      {"code escaped with its language", {code("a<b", "py")},
       "<pre><code class=\"language-py\">a&lt;b</code></pre>"},
      {"code without info", {code("x", std::nullopt)},
       "<pre><code class=\"language-\">x</code></pre>"},
      {"info text escaped, not trimmed", {code("x", " a\"><script>")},
       "<pre><code class=\"language- a&quot;&gt;&lt;script&gt;\">x</code></pre>"},
      {"Math is ordinary code", {code("a", "Math")},
       "<pre><code class=\"language-Math\">a</code></pre>"},
      {"math code of line feeds only", {code("\n\n\n\n", "math")}, ""},
      {"empty math code", {code("", "math")}, ""},
      {"diag parse error escaped", {code("A[<b>]", "diag")},
       "<pre class=\"diag-error\">expected graph shape, found &lt;b&gt; at byte 2</pre>"},
      {"diag kind without SVG", {code("seq\nA -> B: hi", "diag")},
       "<pre class=\"diag-error\">Diagram rendered empty</pre>"},
      {"empty diag", {code("", "diag")},
       "<pre class=\"diag-error\">Diagram rendered empty</pre>"},
      {"bullet list", {MdBlock{b::BulletList{{item({para("a")}), item({para("b")})}}}},
       "<ul><li>a</li><li>b</li></ul>"},
      {"ordered list without a class or start",
       {MdBlock{b::OrderedList{{item({para("a")})}}}}, "<ol><li>a</li></ol>"},
      {"task list",
       {MdBlock{b::BulletList{{item({para("a")}), item({para("b")}, TaskState::Checked)}}}},
       "<ul class=\"task-list\"><li>a</li><li class=\"task-list-item\">" + kChecked +
           " b</li></ul>"},
      {"unchecked task in an ordered list",
       {MdBlock{b::OrderedList{{item({para("a")}, TaskState::Unchecked)}}}},
       "<ol class=\"task-list\"><li class=\"task-list-item\">" + kUnchecked + " a</li></ol>"},
      {"item with a nested list",
       {MdBlock{b::BulletList{
           {item({para("a"), MdBlock{b::BulletList{{item({para("b")})}}}})}}}},
       "<ul><li>a<ul><li>b</li></ul></li></ul>"},
      {"second paragraph keeps its element",
       {MdBlock{b::BulletList{{item({para("a"), para("b")})}}}},
       "<ul><li>a<p>b</p></li></ul>"},
      {"item not starting with a paragraph",
       {MdBlock{b::BulletList{{item({code("x", "c"), para("b")})}}}},
       "<ul><li><pre><code class=\"language-c\">x</code></pre><p>b</p></li></ul>"},
      {"item without blocks", {MdBlock{b::BulletList{{item({})}}}}, "<ul><li></li></ul>"},
      {"table without rows",
       {MdBlock{b::Table{{{text("x")}}, {ColumnAlign::Right}, {}}}},
       "<table><thead><tr><th>x</th></tr></thead><tbody></tbody></table>"},
      {"table rows keep their own lengths, no alignment written",
       {MdBlock{b::Table{{{text("x")}, {text("y")}},
                         {ColumnAlign::Center, ColumnAlign::Left},
                         {{{text("1")}}, {{text("2")}, {text("3")}, {text("4")}}}}}},
       "<table><thead><tr><th>x</th><th>y</th></tr></thead><tbody><tr><td>1</td></tr>"
       "<tr><td>2</td><td>3</td><td>4</td></tr></tbody></table>"},
      {"empty table", {MdBlock{b::Table{}}},
       "<table><thead><tr></tr></thead><tbody></tbody></table>"},
      {"html block with script escaped", {MdBlock{b::HtmlBlock{"<script>x</script>"}}},
       "&lt;script&gt;x&lt;/script&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_html(c.blocks), c.expected) << c.name;
}

// Headings, table cells and list items each hold inline nodes, and each has to hand them to the
// inline writer together with the image base.
TEST(MdHtml, LinksAndImagesUseTheInlineRules) {
  // The braces follow the field order of the nodes: content first, then the address, then an empty
  // title.
  const std::vector<MdBlock> doc{
      MdBlock{b::Heading{1, {MdInline{k::Link{{text("x")}, "javascript:alert(1)", {}}}}}},
      MdBlock{b::Table{{{MdInline{k::Image{{text("i")}, "a.png", {}}}}},
                       {},
                       {{{MdInline{k::Link{{text("y")}, "https://a/\"b", {}}}}}}}},
      MdBlock{b::BulletList{{item({MdBlock{b::Paragraph{{MdInline{k::Image{{text("j")},
                                                                       "b.png", {}}}}}}})}}},
  };
  // The base goes in front of the image sources, in the header cell and in the list item alike.
  // The refused script address becomes "#" with its label kept, and the quote in the other address
  // is escaped so that it cannot end the attribute.
  EXPECT_EQ(render::render_html_with_base(doc, "/assets/"),
            "<h1><a href=\"#\">x</a></h1>"
            "<table><thead><tr><th><img src=\"/assets/a.png\" alt=\"i\" /></th></tr></thead>"
            "<tbody><tr><td><a href=\"https://a/&quot;b\">y</a></td></tr></tbody></table>"
            "<ul><li><img src=\"/assets/b.png\" alt=\"j\" /></li></ul>");
  // Written after the call with a base, so a base remembered from one call to the next would show
  // here.
  EXPECT_EQ(render_html(doc).find("/assets/"), std::string::npos);
}

// The expected text comes from render_math itself, so this test is about how math code is cut at
// pairs of line feeds and joined again, not about the MathML of a formula.
TEST(MdHtml, MathBlocksAndCode) {
  const std::string a = render::render_math("a", true);
  const std::string bb = render::render_math("b", true);
  // Guards the comparisons below: if render_math gave an empty string or an error for a simple
  // formula, they could still hold without any formula having been written.
  ASSERT_NE(a.find("math-equation"), std::string::npos);
  // Cut at the pair of line feeds into "a" and "b", whose formulas follow each other with no
  // separator.
  EXPECT_EQ(render_html(std::vector{code("a\n\nb", "math")}), a + bb);
  // Three line feeds leave one at the start of the next piece; blank pieces are dropped.
  EXPECT_EQ(render::render_math_block("a\n\n\nb\n\n  \n\n"),
            a + render::render_math("\nb", true));
  // A carriage return between the line feeds does not cut.
  EXPECT_EQ(render::render_math_block("a\n\r\nb"), render::render_math("a\n\r\nb", true));
  EXPECT_EQ(render_html(std::vector{MdBlock{b::MathBlock{"x^2"}}}),
            render::render_math("x^2", true));
  // The blanks before the formula and the line feed after it are gone from data-expression, and
  // its "<" is escaped.
  const std::string bad = render_html(std::vector{code("  \\frac{<\n", "math")});
  // rfind from position 0 can match only at the very start, so this tests a prefix; the wording of
  // the error message is left open.
  EXPECT_EQ(bad.rfind("<span class=\"math-error\" data-expression=\"\\frac{&lt;\">", 0), 0u)
      << bad;
}

// The expected SVG is drawn by the library from the same source, so a change in its layout does
// not break this test; only the embedding is compared.
TEST(MdHtml, DiagramBlocksCarryTheSvg) {
  const std::string html =
      render_html(std::vector{para("p"), code("A -> B: <go>", "diag"), para("q")});
  // The diagram library's document goes in between the neighbouring blocks, without the XML
  // declaration that only the start of a file may carry.
  const auto svg = libdiag::render_diagram_svg("A -> B: <go>");
  // Has to stop the test on failure, since svg is dereferenced in the lines below.
  ASSERT_TRUE(static_cast<bool>(svg));
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Makes sure that the declaration really is there before its length is cut off; otherwise substr
  // would remove the beginning of the SVG itself.
  ASSERT_EQ(svg->rfind(declaration, 0), 0u);
  EXPECT_EQ(html, "<p>p</p>" + svg->substr(declaration.size()) + "<p>q</p>");
  EXPECT_EQ(html.find("<?xml"), std::string::npos);
  // The equality above would also hold if the library left the label unescaped, as both sides
  // carry its output. These checks look at the label itself: "<go>" may appear only in its escaped
  // form.
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("&lt;go&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<go>"), std::string::npos);
  EXPECT_EQ(html.find("diag-error"), std::string::npos);
}

}  // namespace
