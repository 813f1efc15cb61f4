/*
 * Parses short Markdown texts and compares the inline nodes with strings written by hand. The two
 * dump overloads call each other to turn a tree into one line, and positioned adds byte ranges, so
 * a table row can state a whole result. Later tests check what one expected string cannot show:
 * how deep a tree gets, how the step count grows with the input, and whether a thread's earlier
 * parses change a later result.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "inline/pass.h"
#include "md_parser/inline.h"

namespace {

using namespace md_parser;
namespace k = md_parser::inline_kind;

// Declared early because Writer, inside the single-node overload, calls it for child lists; the
// recursion ends at nodes without children.
std::string dump(const std::vector<MdInline>& nodes);

// A compact spelling of a node: 'text', SB, HB, code('x'), em[..], strong[..], strongem[..],
// strike[..], link(url|title)[..], img(src|title)[..], html('..'), math('..'), dmath('..').
std::string dump(const MdInline& n) {
  struct Writer {
    std::string operator()(const k::Text& t) const { return "'" + t.text + "'"; }
    std::string operator()(const k::SoftBreak&) const { return "SB"; }
    std::string operator()(const k::HardBreak&) const { return "HB"; }
    std::string operator()(const k::Code& c) const { return "code('" + c.text + "')"; }
    std::string operator()(const k::Emphasis& e) const { return "em[" + dump(e.children) + "]"; }
    std::string operator()(const k::Strong& e) const { return "strong[" + dump(e.children) + "]"; }
    std::string operator()(const k::StrongEmphasis& e) const {
      return "strongem[" + dump(e.children) + "]";
    }
    std::string operator()(const k::Strike& e) const { return "strike[" + dump(e.children) + "]"; }
    std::string operator()(const k::Link& l) const {
      // The bar appears only when the optional holds a title, so link(b) has none while link(b|)
      // would have an empty one.
      return "link(" + l.url + (l.title ? "|" + *l.title : "") + ")[" + dump(l.children) + "]";
    }
    std::string operator()(const k::Image& i) const {
      return "img(" + i.src + (i.title ? "|" + *i.title : "") + ")[" + dump(i.alt) + "]";
    }
    std::string operator()(const k::Html& h) const { return "html('" + h.html + "')"; }
    std::string operator()(const k::Math& m) const { return "math('" + m.source + "')"; }
    std::string operator()(const k::DisplayMath& m) const { return "dmath('" + m.source + "')"; }
  };
  // Writer has no catch-all overload, so a kind added to the variant stops this from compiling
  // until it is given a spelling.
  return std::visit(Writer{}, n.value);
}

std::string dump(const std::vector<MdInline>& nodes) {
  std::string s;
  for (const MdInline& n : nodes) {
    if (!s.empty()) s += ' ';
    s += dump(n);
  }
  return s;
}

// The top-level nodes with their ranges: 'a'@0-1 em['b']@1-4.
std::string positioned(const std::string& text) {
  std::string s;
  // Children are printed without ranges. The end is one past the last byte: in "a *b* c" the
  // emphasis opens at byte 2 and its closing asterisk is byte 4, giving 2-5.
  for (const auto& p : inline_::parse_with_positions(text)) {
    if (!s.empty()) s += ' ';
    s += dump(p.node);
    s += '@';
    s += std::to_string(p.start);
    s += '-';
    s += std::to_string(p.end);
  }
  return s;
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

// Ranges describe the source, not the text kept: with two spaces before a line feed, 'a' runs 0-3
// because the dropped blanks belong to it. Where nothing precedes the blanks they get no node, and
// the first range starts at 2. Neighbouring text nodes may stay apart, as in '**a'@0-3 '*'@3-4, so
// merging them in the parser would change these strings.
TEST(MdInline, Examples) {
  // Long runs are the least obvious rows. In *****a*** three asterisks of each run pair up and the
  // two left over become text inside, giving strongem['**a'] over all nine bytes. Six asterisks
  // pair as three and three around nothing, while four stay text.
  const Case cases[] = {
      {"empty", "", ""},
      {"two spaces make a hard break", "a  \nb", "'a'@0-3 HB@3-4 'b'@4-5"},
      {"backslash makes a hard break", "a\\\nb", "'a'@0-2 HB@2-3 'b'@3-4"},
      {"one space makes a soft break", "a \nb", "'a'@0-2 SB@2-3 'b'@3-4"},
      {"carriage return defeats the two spaces", "a  \r\nb", "'a'@0-4 SB@4-5 'b'@5-6"},
      {"only blanks before a line feed", "  \nb", "HB@2-3 'b'@3-4"},
      {"one blank before a line feed", " \nb", "SB@1-2 'b'@2-3"},
      {"escaped asterisks", "\\*x\\*", "'*x*'@0-5"},
      {"backslash before a letter stays", "\\q", "'\\q'@0-2"},
      {"escape inside emphasis", "*a\\*b*", "em['a*b']@0-6"},
      {"code with a backtick inside", "``a`b``", "code('a`b')@0-7"},
      {"code loses one space each side", "` a `", "code('a')@0-5"},
      {"code of two spaces kept", "`  `", "code('  ')@0-4"},
      {"code line feeds become spaces", "`a\nb`", "code('a b')@0-5"},
      {"unclosed backtick", "`a", "'`a'@0-2"},
      {"unclosed strong", "**a*", "'**a'@0-3 '*'@3-4"},
      {"runs of another length skipped", "*a**b*", "em['a' '**b']@0-6"},
      {"underscores around blanks", "_ _", "'_ '@0-2 '_'@2-3"},
      {"four asterisks", "****", "'***'@0-3 '*'@3-4"},
      {"six asterisks", "******", "strongem[]@0-6"},
      {"strong", "**b**", "strong['b']@0-5"},
      {"no flanking rules", "* a *", "em[' a ']@0-5"},
      {"underscore emphasis", "_a_", "em['a']@0-3"},
      {"a longer run closes three at a time", "*****a***", "strongem['**a']@0-9"},
      {"strike", "~~a~~", "strike['a']@0-5"},
      {"single tildes", "~a~", "'~a~'@0-3"},
      {"strike too short", "~~a", "'~~a'@0-3"},
      {"inline math", "$x$", "math('x')@0-3"},
      {"math after a blank", "$ x$", "'$ x'@0-3 '$'@3-4"},
      {"math before a blank", "$x $", "'$x '@0-3 '$'@3-4"},
      {"prices", "$5 and $6", "'$5 and '@0-7 '$6'@7-9"},
      {"display math", "$$a$$", "dmath('a')@0-5"},
      {"display math unclosed", "$$a$", "'$$a'@0-3 '$'@3-4"},
      {"autolink with a scheme", "<a://b>", "link(a://b)['a://b']@0-7"},
      {"autolink of an address", "<me@home>", "link(me@home)['me@home']@0-9"},
      {"raw html", "<b>", "html('<b>')@0-3"},
      {"empty angle brackets", "<>", "html('<>')@0-2"},
      {"angle brackets stop at a line feed", "<a\nb>", "'<a'@0-2 SB@2-3 'b>'@3-5"},
      {"wiki link with a label", "[[Page|Label]]", "link(wiki:Page)['Label']@0-14"},
      {"wiki link trimmed", "[[ Page ]]", "link(wiki:Page)['Page']@0-10"},
      {"wiki link with an empty label", "[[Page| ]]", "link(wiki:Page)['Page']@0-10"},
      {"wiki link without a target", "[[|x]]", "'['@0-1 '[|x]]'@1-6"},
      {"link in angle brackets with a title", "[a](<b c> 't')", "link(b c|t)['a']@0-14"},
      {"link title then junk", "[a](b 'x' y)", "link(b|x)['a']@0-12"},
      {"link title in parentheses", "[a](b (t))", "link(b|t)['a']@0-10"},
      {"link without title", "[a](b)", "link(b)['a']@0-6"},
      {"link with an unclosed title", "[a](b \"t)", "link(b)['a']@0-9"},
      {"brackets alone", "[a]", "'[a]'@0-3"},
      {"unclosed destination", "[a](b", "'[a](b'@0-5"},
      {"nested parentheses in the url", "[a](u(v))", "link(u(v))['a']@0-9"},
      {"escaped bracket in a label", "[a\\]](u)", "link(u)['a]']@0-8"},
      {"label with emphasis", "[*a*](u)", "link(u)[em['a']]@0-8"},
      {"label with brackets", "[a [b] c](u)", "link(u)['a ' '[b] c']@0-12"},
      {"image", "![alt](i.png)", "img(i.png)['alt']@0-13"},
      {"exclamation alone", "!x", "'!x'@0-2"},
      {"failed image leaves a link", "![a]b [c](d)", "'!'@0-1 '[a]b '@1-6 link(d)['c']@6-12"},
      {"ranges around emphasis", "a *b* c", "'a '@0-2 em['b']@2-5 ' c'@5-7"},
      {"ranges count bytes", "\xC3\xA9*x*", "'\xC3\xA9'@0-2 em['x']@2-5"},
      {"invalid bytes read as replacement", "a\xFF" "b", "'a\xEF\xBF\xBD" "b'@0-3"},
  };
  for (const Case& c : cases) EXPECT_EQ(positioned(c.text), c.expected) << c.name;
}

TEST(MdInline, ParseTextDropsRangesAndCellsKeepOrder) {
  EXPECT_EQ(dump(inline_::parse_text("a *b*")), "'a ' em['b']");
  const auto cells = parse_table_cells({"x", "**y**", ""});
  // This check must be fatal, since the lines below index up to cells[2]. An empty cell still
  // takes its place, as an empty node list.
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(dump(cells[0]), "'x'");
  EXPECT_EQ(dump(cells[1]), "strong['y']");
  EXPECT_TRUE(cells[2].empty());
}

TEST(MdInline, LinkTitles) {
  // Blanks before the title are skipped and text after the closing mark is ignored. A bare word or
  // an unclosed quote gives nullopt, which stays distinct from an empty title.
  const struct { const char* source; std::optional<std::string> title; } cases[] = {
      {"", std::nullopt}, {"  ", std::nullopt}, {"\"t\"", "t"}, {"'t' rest", "t"},
      {"(t)", "t"}, {"\"t", std::nullopt}, {"t", std::nullopt}, {" 'a\"b' ", "a\"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_::parse_link_title(c.source), c.title) << c.source;
}

// A list without containers has depth 0 and each container adds one to the deepest list below it,
// so [*a*](u) gives 2. The recursion goes as deep as the tree, so it relies on the parser's own
// limit to spare the stack.
std::size_t depth_of(const std::vector<MdInline>& nodes) {
  std::size_t deepest = 0;
  for (const MdInline& n : nodes) {
    std::size_t d = 0;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // Any kind with a children member is counted, including one added later under that name.
          // An image keeps its nested nodes in alt and needs its own branch; other kinds leave d
          // at 0.
          if constexpr (requires { x.children; }) d = 1 + depth_of(x.children);
          else if constexpr (std::is_same_v<T, k::Image>) d = 1 + depth_of(x.alt);
        },
        n.value);
    deepest = std::max(deepest, d);
  }
  return deepest;
}

TEST(MdInline, NestingIsBoundedAndDeeperMarksAreText) {
  // Must remain a compile-time constant, because the lambdas below read it without capturing it.
  // The depth check proves something only while this number exceeds kMaxInlineDepth.
  const std::size_t levels = 5000;
  const struct { const char* name; std::string text; } cases[] = {
      {"links", std::string(levels, '[') + "x" + [] {
         std::string s;
         for (std::size_t i = 0; i < levels; ++i) s += "](u)";
         return s;
       }()},
      {"emphasis", [] {
         std::string s;
         for (std::size_t i = 0; i < levels; ++i) s += i % 2 ? "_" : "*";
         s += "x";
         // Closes the marks in reverse order of opening; three levels would read *_*x*_*.
         // Alternating the marks keeps neighbours from joining into one longer run. Testing before
         // the decrement lets the unsigned i reach 0 and still end the loop.
         for (std::size_t i = levels; i-- > 0;) s += i % 2 ? "_" : "*";
         return s;
       }()},
      {"emphasis in links", [] {
         std::string s;
         for (std::size_t i = 0; i < levels; ++i) s += "[*";
         s += "x";
         for (std::size_t i = 0; i < levels; ++i) s += "*](u)";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    const auto nodes = inline_::parse_text(c.text);
    EXPECT_FALSE(nodes.empty()) << c.name;
    EXPECT_LE(depth_of(nodes), inline_::kMaxInlineDepth) << c.name;
    // The lower bound rules out meeting the limit by giving up on nesting and returning plain
    // text.
    EXPECT_GE(depth_of(nodes), 2u) << c.name;
  }
}

// Hostile texts: the work grows in proportion to the input (doubling the text at most about
// doubles the characters examined).
TEST(MdInline, UnmatchedMarksStayLinear) {
  const struct { const char* name; std::string unit; } cases[] = {
      {"brackets", "["},
      {"code", "`a "},
      {"asterisks", "*a "},
      {"underscores", "_a "},
      {"blank underscores", "_ "},
      {"dollars", "$a "},
      {"display dollars", "$$a "},
      {"tildes", "~~a "},
      {"angle brackets", "<"},
      {"images", "!["},
      {"wiki", "[[a"},
      {"links without destination", "[a]("},
      {"closed label open destination", "[a](b"},
      {"asterisk run", "*"},
      {"backtick runs", "`a``b"},
      {"mixed", "*_[`$~~<"},
      {"escapes", "\\*\\[*"},
  };
  for (const auto& c : cases) {
    auto steps_for = [&](std::size_t repeats) {
      std::string text;
      for (std::size_t i = 0; i < repeats; ++i) text += c.unit;
      std::size_t steps = 0;
      (void)inline_::parse_counting(text, steps).nodes;
      return std::pair{steps, text.size()};
    };
    const auto [small, small_size] = steps_for(4000);
    const auto [large, large_size] = steps_for(16000);
    // The larger text is four times the smaller, so linear work gives a ratio near 4 and the
    // factor 5 leaves slack; quadratic work would give about 16.
    EXPECT_LE(large, small * 5) << c.name << ": " << small << " then " << large;
    // Growth alone would accept a parse that is linear but costly, so steps per byte are capped
    // too: 16000 single brackets may take at most 640000 steps.
    EXPECT_LE(large, large_size * 40) << c.name;
  }
}


// A thread keeps the parser's buffers from one parse to the next: what a parse finds never
// depends on what the same thread parsed before it (compared with a thread that parsed nothing),
// whether long texts came first (their buffers are given back or kept) or short ones.
TEST(MdInline, ParsesDoNotDependOnEarlierParsesOfTheThread) {
  const std::vector<std::string> texts = {
      std::string(300000, '*') + "a*",
      "*a* b",
      "[a](b) [c](d",
      "`x` ``y`` `z",
      "_a_ __b__ _ c_",
      "$a$ $$b$$ $c",
      "[[w|x]] [[y",
      "**a *b* c** *d",
      "![i *j*](k) [l]",
      "",
      "*",
      std::string(2000, '[') + "a](b)" + std::string(2000, ']'),
      "~~s~~ ~~t",
      "<a href=x> <http://y> <z",
      std::string(70000, '_') + " x_ " + std::string(4000, '`'),
      "a\\*b*\\[c](d)",
  };
  std::vector<std::string> fresh;
  for (const std::string& t : texts) {
    // Joining at once means no two threads touch fresh together and its order matches texts, which
    // the comparisons by index below depend on.
    std::thread([&] { fresh.push_back(dump(inline_::parse_text(t))); }).join();
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(dump(inline_::parse_text(texts[i])), fresh[i]) << "forward, text " << i;
  }
  // The reverse order changes what comes before a text: "*a* b" followed the run of 300000
  // asterisks in the first pass and now follows the links of text 2.
  for (std::size_t i = texts.size(); i-- > 0;) {
    EXPECT_EQ(dump(inline_::parse_text(texts[i])), fresh[i]) << "backward, text " << i;
  }
}

}  // namespace
