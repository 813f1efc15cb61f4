/*
 * Checks the HTML written for inline nodes and for raw HTML, byte for byte in tables of cases and
 * by general rules for random documents. Nodes built by hand go through render_inline; Markdown
 * sources are parsed by inline_::parse_text and written by render_inlines; raw HTML goes straight
 * to filter_raw_html. Two tests join random pieces under fixed seeds, so each run sees the same
 * documents: one holds the output to the rules in expect_safe, the other compares the direct text
 * writer with parsing followed by rendering. The tests share only the small node builders, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "md_parser/inline.h"
#include "md_parser/render.h"

namespace {

using namespace md_parser;
namespace k = md_parser::inline_kind;
using render::render_inline;

// The string is not parsed as Markdown, but the writer still looks for bare addresses in it, so a
// Text node can come out with a link inside.
MdInline text(std::string s) { return MdInline{k::Text{std::move(s)}}; }
// Takes the address first and the label second, the reverse of the field order in k::Link, whose
// children come first.
MdInline link(std::string url, std::string label) {
  return MdInline{k::Link{{text(std::move(label))}, std::move(url), std::nullopt}};
}
// The default alt text is why the expected strings carry alt="i" wherever a case sets only the
// source.
MdInline image(std::string src, std::vector<MdInline> alt = {text("i")}) {
  return MdInline{k::Image{std::move(alt), std::move(src), std::nullopt}};
}

struct Case {
  const char* name;
  MdInline node;
  std::string expected;
};

TEST(MdHtmlInline, Nodes) {
  // The math errors show the trimmed source, " 1 + " as "1 +", and count positions from zero: in
  // "a<b)" the ")" is at 3.
  const Case cases[] = {
      {"address with closing punctuation", text("see https://a/c)."),
       "see <a href=\"https://a/c\">https://a/c</a>)."},
      {"escaping", text("x <y> & \"z\" it's"), "x &lt;y&gt; &amp; &quot;z&quot; it&#039;s"},
      {"line feed", text("a\nb"), "a<br>b"},
      {"scheme alone", text("http://."), "<a href=\"http://\">http://</a>."},
      {"address inside a word", text("xhttp://a"), "x<a href=\"http://a\">http://a</a>"},
      {"trailing marks written after the link", text("(https://a/b?x=1&y=2!?)"),
       "(<a href=\"https://a/b?x=1&amp;y=2\">https://a/b?x=1&amp;y=2</a>!?)"},
      {"address ends at a bracket", text("[https://a]"), "[<a href=\"https://a\">https://a</a>]"},
      {"address ends at a no-break space", text("https://a\xC2\xA0z"),
       "<a href=\"https://a\">https://a</a>\xC2\xA0z"},
      {"upper-case scheme is text", text("HTTP://x"), "HTTP://x"},
      {"soft break", MdInline{k::SoftBreak{}}, "<br>"},
      {"hard break", MdInline{k::HardBreak{}}, "<br>"},
      {"code", MdInline{k::Code{"a<b"}}, "<code>a&lt;b</code>"},
      {"emphasis", MdInline{k::Emphasis{{text("a")}}}, "<em>a</em>"},
      {"strong", MdInline{k::Strong{{text("a")}}}, "<strong>a</strong>"},
      {"strong emphasis", MdInline{k::StrongEmphasis{{text("a")}}}, "<strong><em>a</em></strong>"},
      {"strike", MdInline{k::Strike{{text("a")}}}, "<strike>a</strike>"},
      {"link keeps leading blanks", link("  /docs", "d"), "<a href=\"  /docs\">d</a>"},
      {"ftp link", link("ftp://x", "f"), "<a href=\"#\">f</a>"},
      {"upper-case scheme link", link("HTTP://x", "f"), "<a href=\"#\">f</a>"},
      {"script link", link(" javascript:alert(1)", "j"), "<a href=\"#\">j</a>"},
      {"address without mailto", link("me@home", "m"), "<a href=\"#\">m</a>"},
      {"mailto", link("mailto:me@home", "m"), "<a href=\"mailto:me@home\">m</a>"},
      {"fragment", link("#top", "t"), "<a href=\"#top\">t</a>"},
      {"wiki link kept for the host", link("wiki:Page", "P"), "<a href=\"wiki:Page\">P</a>"},
      {"quote in an address", link("https://a/\"onmouseover=x", "q"),
       "<a href=\"https://a/&quot;onmouseover=x\">q</a>"},
      {"title never written",
       MdInline{k::Link{{text("t")}, "/x", std::string("tip")}}, "<a href=\"/x\">t</a>"},
      {"image without base", image("img.png"), "<img src=\"img.png\" alt=\"i\" />"},
      {"image alt text and escaping", image("a.png", {text("a\""), MdInline{k::Strong{{text("b")}}}}),
       "<img src=\"a.png\" alt=\"a&quot;b\" />"},
      {"raw html filtered", MdInline{k::Html{"<img src=x onerror=alert(1)>"}}, "<img>"},
      {"math", MdInline{k::Math{"x"}},
       "<span class=\"math-equation\" data-expression=\"x\" data-editable=\"true\" "
       "contenteditable=\"false\"><math><mi>x</mi></math><span class=\"math-edit-icon\" "
       "style=\"display: none;\">\u270F\uFE0F</span></span>"},
      {"math error", MdInline{k::Math{" 1 + "}},
       "<span class=\"math-error\" data-expression=\"1 +\">Error: Expected primary "
       "expression but found end of input</span>"},
      {"math error names a control character", MdInline{k::Math{std::string("a\x01", 2)}},
       "<span class=\"math-error\" data-expression=\"a\uFFFD\">Error: Unexpected trailing "
       "token at position 1: U+0001</span>"},
      {"math error escaped", MdInline{k::DisplayMath{"a<b)"}},
       "<span class=\"math-error\" data-expression=\"a&lt;b)\">Error: Unexpected trailing "
       "token at position 3: )</span>"},
  };
  // With no image base, the sources are expected exactly as the nodes give them.
  for (const Case& c : cases) EXPECT_EQ(render_inline(c.node, std::nullopt), c.expected) << c.name;
}

// A link's own text is never linked a second time: an autolink shows its address once, and
// addresses or links inside a label stay text of the outer link.
TEST(MdHtmlInline, LinkTextIsNotLinkedAgain) {
  // Holds Markdown instead of a node, because autolinks and nested labels have to arrive in the
  // shape the parser gives them.
  struct Source {
    const char* name;
    std::string markdown;
    std::string expected;
  };
  // Being inside a link has to hold through emphasis and nested links, yet end with the link: in
  // the last row the address behind "[a](/x)" is linked again. The mail row gets "#" because its
  // address carries no "mailto:".
  const Source sources[] = {
      {"autolink", "<http://a.b>", "<a href=\"http://a.b\">http://a.b</a>"},
      {"autolink of an address with a path", "<https://a.b/c?d=1&e>",
       "<a href=\"https://a.b/c?d=1&amp;e\">https://a.b/c?d=1&amp;e</a>"},
      {"autolink of a mail address", "<me@home>", "<a href=\"#\">me@home</a>"},
      {"autolink in a label", "[see <http://a.b>](/x)", "<a href=\"/x\">see http://a.b</a>"},
      {"bare address in a label", "[go to https://a.b now](/x)",
       "<a href=\"/x\">go to https://a.b now</a>"},
      {"address under emphasis in a label", "[*http://a.b*](/x)",
       "<a href=\"/x\"><em>http://a.b</em></a>"},
      {"wiki link in a label", "[a [[Page]]](/x)", "<a href=\"/x\">a Page</a>"},
      {"image in a link keeps its source", "[![http://i](http://a/i.png)](/x)",
       "<a href=\"/x\"><img src=\"http://a/i.png\" alt=\"http://i\" /></a>"},
      {"address after a link is linked", "[a](/x) http://b.c",
       "<a href=\"/x\">a</a> <a href=\"http://b.c\">http://b.c</a>"},
  };
  for (const Source& c : sources) {
    EXPECT_EQ(render::render_inlines(inline_::parse_text(c.markdown), std::nullopt), c.expected)
        << c.name;
  }
  // Models a host builds itself hold the same rule: a link in a link writes its text only.
  const MdInline nested{k::Link{{text("a "), link("https://b", "b https://c")}, "/x", std::nullopt}};
  // The inner link loses its own address, and the address within its label is not linked either,
  // so both levels add nothing but their text.
  EXPECT_EQ(render_inline(nested, std::nullopt), "<a href=\"/x\">a b https://c</a>");
}

// No output carries a character that an XML or HTML document may not hold; each becomes U+FFFD.
TEST(MdHtmlInline, CharactersNoDocumentHoldsBecomeReplacements) {
  // Built by count, since a string made from the literal "\0" would stop at the zero and be empty.
  const std::string nul(1, '\0');
  const std::string r = "\uFFFD";
  // Each invalid byte gets a replacement of its own, so "a\xFF\xC3" ends in two, while a
  // noncharacter of three bytes gets one for the whole character. The delete character \x7F is
  // kept. In a raw HTML attribute the reference "&#0;" is decoded first and then replaced, just
  // like the control byte behind it.
  const Case cases[] = {
      {"null in text", text("a" + nul + "b"), "a" + r + "b"},
      {"controls in text", text("\x01\x1B[0m\x7F"), r + r + "[0m\x7F"},
      {"invalid UTF-8 in text", text("a\xFF\xC3"), "a" + r + r},
      {"noncharacter in text", text("\uFFFE\uFFFF"), r + r},
      {"null in a bare address", text("http://a" + nul + "b"),
       "<a href=\"http://a" + r + "b\">http://a" + r + "b</a>"},
      {"null in code", MdInline{k::Code{"x" + nul}}, "<code>x" + r + "</code>"},
      {"null in a link address", link("/a" + nul, "t"), "<a href=\"/a" + r + "\">t</a>"},
      {"control in an image", image("i\x02.png", {text("a\x03")}),
       "<img src=\"i" + r + ".png\" alt=\"a" + r + "\" />"},
      {"null in raw html text", MdInline{k::Html{"<1" + nul + ">"}}, "&lt;1" + r + "&gt;"},
      {"null in a raw html attribute", MdInline{k::Html{"<b title=\"a&#0;b\x01\">"}},
       "<b title=\"a" + r + "b" + r + "\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_inline(c.node, std::nullopt), c.expected) << c.name;
  // Searches for the opening tag only, because the wrapper around a formula is already compared in
  // full for inline math above.
  EXPECT_NE(render_inline(MdInline{k::DisplayMath{"x"}}, std::nullopt).find("<math display=\"block\">"),
            std::string::npos);
}

TEST(MdHtmlInline, ImageBase) {
  // The base is put only before a source with neither a scheme nor a leading slash. It is joined
  // as it stands, with no slash added, and the result is escaped: "x&y/" and " a b.png" give
  // "x&amp;y/ a b.png", blanks included.
  const struct { const char* src; std::optional<std::string_view> base; const char* address; } cases[] = {
      {"img.png", "/assets/", "/assets/img.png"},
      {"img.png", std::nullopt, "img.png"},
      {"data:image/png;base64,AA", "/assets/", "data:image/png;base64,AA"},
      {"https://x/i.png", "/assets/", "https://x/i.png"},
      {"/i.png", "https://cdn/", "/i.png"},
      {" a b.png", "x&y/", "x&amp;y/ a b.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_inline(image(c.src), c.base),
              std::string("<img src=\"") + c.address + "\" alt=\"i\" />")
        << c.src;
  }
  // The base reaches images inside other nodes.
  const MdInline nested{k::Emphasis{{image("i.png")}}};
  EXPECT_EQ(render_inline(nested, "/b/"), "<em><img src=\"/b/i.png\" alt=\"i\" /></em>");
}

TEST(MdHtmlInline, AltTextIsPlain) {
  // Each kind leaves something different behind: breaks a line feed, code and math their source, a
  // link its label "c" and not "u", an image its own alt text "d", and raw HTML its tag as text.
  const std::vector<MdInline> alt = {
      text("a"), MdInline{k::SoftBreak{}}, MdInline{k::Code{"b"}}, MdInline{k::Math{"x^2"}},
      link("u", "c"), image("s", {text("d")}), MdInline{k::Html{"<i>"}},
      MdInline{k::Strike{{text("e"), MdInline{k::HardBreak{}}}}}};
  // The result is not escaped, as the "<i>" shows, so whoever writes it into an attribute has to
  // do that, as render_inline does in the image rows of Nodes.
  EXPECT_EQ(render::image_alt_text(alt), "a\nbx^2cd<i>e\n");
}

TEST(MdHtmlInline, RawHtmlAllowList) {
  // A refused tag is escaped and stays readable, while an allowed one is rebuilt in lower case
  // with quoted values. Attribute values are decoded before the address rule sees them: "&#106;"
  // is "j", so "&#106;avascript:" is refused like the plain spelling. Of a repeated attribute only
  // the first counts, even when it is dropped; the second href does not take its place.
  const struct { const char* name; const char* html; const char* expected; } cases[] = {
      {"script escaped", "<SCRIPT>x</SCRIPT>", "&lt;SCRIPT&gt;x&lt;/SCRIPT&gt;"},
      {"closing style escaped", "</style>", "&lt;/style&gt;"},
      {"script after an allowed tag", "<span>x</span><script>", "<span>x</span>&lt;script&gt;"},
      {"script after text", "text <script>", "text &lt;script&gt;"},
      {"unknown tag", "<scripts>", "&lt;scripts&gt;"},
      {"event handler dropped", "<img src=x onerror=alert(1)>", "<img>"},
      {"image address kept", "<img src=\"https://a/b.png\" alt=\"A\" />",
       "<img src=\"https://a/b.png\" alt=\"A\">"},
      {"script address dropped", "<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"encoded script address dropped", "<a href=\"&#106;avascript:alert(1)\">x</a>", "<a>x</a>"},
      {"hex encoded", "<a href='&#x6A;avascript:x'>", "<a>"},
      {"entity colon stays text", "<a href=\"/x&colon;y\">", "<a href=\"/x&amp;colon;y\">"},
      {"references decoded then escaped", "<a href=\"https://x?a=1&amp;b=2\">",
       "<a href=\"https://x?a=1&amp;b=2\">"},
      {"single-quoted title", "<a href=\"/docs\" title='t\"q'>", "<a href=\"/docs\" title=\"t&quot;q\">"},
      {"wiki address", "<a href=wiki:Page>", "<a href=\"wiki:Page\">"},
      {"svg escaped", "<svg onload=alert(1)>", "&lt;svg onload=alert(1)&gt;"},
      {"iframe escaped", "<iframe srcdoc=\"<script>x</script>\">",
       "&lt;iframe srcdoc=&quot;&lt;script&gt;x&lt;/script&gt;&quot;&gt;"},
      {"style dropped", "<div style=\"background:url(javascript:x)\" class=c>",
       "<div class=\"c\">"},
      {"repeated attribute", "<a href=\"javascript:x\" href=\"https://ok\">", "<a>"},
      {"valueless attribute", "<details open>", "<details open>"},
      {"self-closing", "<br/>", "<br>"},
      {"comment dropped", "a<!-- <script> -->b", "ab"},
      {"unclosed comment is text", "<!-- x", "&lt;!-- x"},
      {"unclosed tag is text", "<b", "&lt;b"},
      {"unclosed attribute is text", "<a title=\"x>y", "&lt;a title=\"x&gt;y"},
      {"stray brackets and a bare ampersand", "a > b & c < 1", "a &gt; b &amp; c &lt; 1"},
      {"references kept", "&amp; &#39; &#x27; &nbsp;", "&amp; &#39; &#x27; &nbsp;"},
      {"unfinished references are text", "&amp &#39 &#; &1;", "&amp;amp &amp;#39 &amp;#; &amp;1;"},
      {"reference to a null or a control is text", "&#0;&#x1;&#xFFFE;&#65;",
       "&amp;#0;&amp;#x1;&amp;#xFFFE;&#65;"},
      {"doctype", "<!DOCTYPE html>", "&lt;!DOCTYPE html&gt;"},
      {"upper-case tag rebuilt", "<B CLASS=x>", "<b class=\"x\">"},
      {"leading blanks", "  <em>x</em>", "  <em>x</em>"},
  };
  for (const auto& c : cases) EXPECT_EQ(render::filter_raw_html(c.html), c.expected) << c.name;
}

// Whatever the document, the HTML written has only well-formed allowed tags: every "<" opens a
// tag of lower-case name with quoted attribute values, no handler or style attribute, and every
// address attribute passes the link rule.
void expect_safe(const std::string& html, const std::string& source) {
  // The groups are the closing slash, the name, all attributes together and the self-closing
  // slash. A value may not contain a raw "<" or ">", so the first ">" is the end of the tag.
  // Static, since compiling a regex is slow and this function runs for hundreds of documents.
  static const std::regex kTag(R"re(<(/?)([a-z0-9]+)((?: [a-z-]+(?:="[^"<>]*")?)*)( /)?>)re");
  // Group 2 is empty for an attribute without a value, such as "open".
  static const std::regex kAttr(R"re( ([a-z-]+)(?:="([^"]*)")?)re");
  std::size_t at = 0;
  // Text between tags is skipped, which means that a "<" left unescaped in text is taken for a tag
  // and fails to match.
  while ((at = html.find('<', at)) != std::string::npos) {
    std::smatch m;
    // A string with a name, because m keeps iterators into it that are read further down. The
    // window of 2000 bytes bounds the work for each tag, and a longer tag would fail the match.
    const std::string rest = html.substr(at, 2000);
    // match_continuous ties the match to the "<" at the front; without it the search could skip a
    // malformed tag and accept a later one. A failure leaves this function only, so the calling
    // test goes on with its next document.
    ASSERT_TRUE(std::regex_search(rest, m, kTag, std::regex_constants::match_continuous))
        << source << "\n=> " << html.substr(at, 80);
    const std::string attrs = m[3];
    for (auto it = std::sregex_iterator(attrs.begin(), attrs.end(), kAttr);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      EXPECT_FALSE(name.starts_with("on")) << source;
      EXPECT_NE(name, "style") << source;
      if (name == "href" || name == "src") {
        const std::string value = (*it)[2];
        // Markdown images keep any source (a browser runs no script from an image address).
        if (m[2] == "img") continue;
        // "#" is what the writer puts in place of a refused address. This checks that addresses
        // pass the rule; what the rule itself lets through is pinned by the link rows in Nodes.
        EXPECT_TRUE(value == "#" || render::is_allowed_link(value)) << source << " => " << value;
      }
    }
    // A match is at least three bytes long, as in "<b>", so the loop always moves forward.
    at += m.length(0);
  }
}

TEST(MdHtmlInline, HostileDocumentsWriteOnlySafeTags) {
  // Whole hostile constructs stand beside single marks, so that random joins can open a quote, a
  // label or a code span in one piece and have a later piece land inside it.
  const std::vector<std::string> pieces = {
      "<script>alert(1)</script>", "<img src=x onerror=alert(1)>", "<a href=\"javascript:x\">",
      "[x](javascript:alert(1))", "[x](  JaVaScRiPt:x)", "<svg/onload=alert(1)>", "<",
      ">", "\"", "'", "*", "_", "`", "$", "[", "]", "(", ")", "!", "\\", "~~", "\n",
      "<b onmouseover=x>", "<a href='&#106;avascript:x'>", "<iframe src=//evil>",
      "<<script>>", "<!-- x -->", "<a href=\"/ok\" onclick=\"x\">", "https://a/\"<x>",
      "<style>*{}</style>", "<math><mi>x</mi></math>", "$x<script>$", "[[a|<b>]]",
      "<img src=\"data:text/html,<script>\">", "![a](javascript:alert(1))", "<object data=x>",
      "<form action=javascript:x>", "<base href=//evil>", "<meta http-equiv=refresh>",
      "<a href=\"\x01javascript:x\">", "<a\thref=javascript:x>", "<A HREF=\"jav&#x09;ascript:x\">",
  };
  // The fixed seed makes a failure repeat on the next run, and the message carries the document
  // that caused it.
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::string doc;
    // Gives 1 to 8 pieces: a draw of 15 leaves 7, so 8 pieces.
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) doc += pieces[rng() % pieces.size()];
    // The same document is tried in both roles, as Markdown and as raw HTML, since the two take
    // different paths to the output.
    expect_safe(render::render_inlines(inline_::parse_text(doc), std::nullopt), doc);
    expect_safe(render::filter_raw_html(doc), doc);
  }
  // The random rounds need not draw each piece on its own, so each is tried alone here.
  for (const std::string& p : pieces) expect_safe(render::filter_raw_html(p), p);
}

// Text written straight to HTML gives the bytes of the nodes' HTML, whatever the construct and
// however they nest: inside alt texts, links inside links, long delimiter runs, unclosed marks.
TEST(MdHtmlInline, TextStraightToHtmlMatchesTheNodes) {
  // Mostly halves of constructs, so that joins leave marks unclosed or close them across other
  // pieces. Invalid bytes and a null are included because both paths have to replace them alike.
  const std::vector<std::string> pieces = {
      "a", " ", "\n", "  \n", "\\\n", "\\*", "*", "**", "***", "_", "__", "~~", "`", "``", "$",
      "$$", "[", "]", "(", ")", "![", "](", "](/x)", "](i.png \"t\")", "[[", "]]", "|", "<", ">",
      "<b>", "</b>", "<http://a.b>", "<me@home>", "http://c.d/e", "&", "\"", "x\xFF", "\xC3",
      "\xE2\x80\x94", std::string(1, '\0'), "x^2", "<!-- c -->", "<script>", "!", "#", "\t",
  };
  // Shapes that random joins would hardly reach: links and images nested in each other, runs of
  // 10,000 marks, and backtick runs of 3000 and 2999 whose lengths do not match.
  const std::vector<std::string> fixed = {
      "",
      "*a* **b** ***c*** _d_ __e__ ~~f~~ `g` $x^2$ $$y$$",
      "![a *b* [c](/d) ![e](f.png) `g` $h$ <i> \\\n j](k.png)",
      "[a [b](/c) <http://d> [[e|f]] http://g](/h)",
      "![[a](/b)](c.png) [![d](e.png)](/f) [[W|![x](y.png)]]",
      "**a *b* c** *a **b** c* ***a* b** *a **b***",
      std::string(10000, '*'),
      std::string(10000, '['),
      std::string(3000, '`') + "a" + std::string(2999, '`'),
      "$1 + $ and $$ 2 = $$ $a)$",
      "x  \ny\\\nz\n",
  };
  const std::optional<std::string_view> bases[] = {std::nullopt, "/assets/"};
  // Parsing and then rendering serves as the reference here, so a mistake common to both paths
  // would not show; the exact output is pinned by the tests above. A failed ASSERT leaves only the
  // lambda, and the next document is still checked. The message is cut to 200 bytes because of the
  // very long documents.
  auto check = [&](const std::string& doc) {
    for (const auto& base : bases) {
      ASSERT_EQ(render::render_inline_text(doc, base),
                render::render_inlines(inline_::parse_text(doc), base))
          << doc.substr(0, 200);
    }
  };
  for (const std::string& doc : fixed) check(doc);
  for (const std::string& doc : pieces) check(doc);
  // 3000 documents of 1 to 16 pieces, each compared with and without a base.
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string doc;
    const int n = 1 + static_cast<int>(rng() % 16);
    for (int i = 0; i < n; ++i) doc += pieces[rng() % pieces.size()];
    check(doc);
  }
  // Appending leaves what the buffer held before.
  std::string out = "<p>";
  // The buffer goes from 3 bytes to 13: "<p>" stays in front and the 10 bytes of "<em>a</em>"
  // follow.
  render::append_inline_text(out, "*a*", std::nullopt);
  EXPECT_EQ(out, "<p><em>a</em>");
}

}  // namespace
