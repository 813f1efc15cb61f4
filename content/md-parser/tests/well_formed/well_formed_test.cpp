// Every writer's output read back by a real XML parser (libxml2) over generated input: the
// Markdown document HTML, the MathML, the formula span, the linear text and the diagram SVG.
// Besides parsing, the element trees keep two rules a parser lets pass: no link inside a link,
// and every MathML layout element has the number of children MathML gives it.
//
// The Markdown HTML is HTML, not XML: its void elements <br> and <hr> are closed before the
// parse. Generated documents hold no raw tag of the allow-list, which the writer passes as the
// author wrote it (balanced or not); every other raw tag is written as text.
//
// The generators draw their random numbers one statement at a time: the order in which a compiler
// evaluates the operands of "+" or a call's arguments is its own, and the documents must be the
// same whichever compiler built the test.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "libdiag/libdiag.h"
#include "md_parser/inline.h"
#include "md_parser/math.h"
#include "md_parser/math_write.h"
#include "md_parser/render.h"
#include "md_parser/render_html.h"

namespace {

using namespace md_parser;
namespace m = md_parser::math;
namespace b = md_parser::block_kind;

// ---- the checks ------------------------------------------------------------------------------

void collect_error(void* errors, xmlErrorPtr error) {
  if (error != nullptr && error->message != nullptr) {
    static_cast<std::string*>(errors)->append(error->message);
  }
}

// Where an element breaks a rule of the tree, or empty.
std::string tree_fault(xmlNodePtr node, int links_open) {
  static const std::map<std::string, int> kChildren{
      {"mfrac", 2}, {"msup", 2}, {"msub", 2}, {"msubsup", 3}, {"mroot", 2},
      {"munder", 2}, {"mover", 2}, {"munderover", 3}};
  for (xmlNodePtr n = node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    if (name == "a" && links_open > 0) return "a link inside a link";
    if (const auto it = kChildren.find(name); it != kChildren.end()) {
      int children = 0;
      for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) ++children;
      }
      if (children != it->second) {
        return "<" + name + "> with " + std::to_string(children) + " children";
      }
    }
    std::string below = tree_fault(n->children, links_open + (name == "a" ? 1 : 0));
    if (!below.empty()) return below;
  }
  return {};
}

// The document's faults: the parser's messages, then the tree's; empty when it is sound.
std::string xml_faults(const std::string& document) {
  std::string errors;
  xmlSetStructuredErrorFunc(&errors, collect_error);
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "out.xml",
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (doc == nullptr) return errors.empty() ? "no document" : errors;
  if (errors.empty()) errors = tree_fault(xmlDocGetRootElement(doc), 0);
  xmlFreeDoc(doc);
  return errors;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// An HTML fragment as an XML document: one root, the void elements closed.
std::string html_document(const std::string& fragment) {
  return "<root>" + replace_all(replace_all(fragment, "<br>", "<br/>"), "<hr>", "<hr/>") +
         "</root>";
}

// Whether a text holds only characters an XML document may: valid UTF-8 without the C0 controls
// (tab, line feed and carriage return aside), U+FFFE and U+FFFF.
bool is_document_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const base::Utf8Step step = base::utf8_next(s, i);
    const char32_t c = step.scalar;
    if (!step.valid || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE ||
        c == 0xFFFF) {
      return false;
    }
    i += step.length;
  }
  return true;
}

// ---- the generators --------------------------------------------------------------------------

// Characters no document may hold, and pieces that test escaping.
const std::vector<std::string> kHostile = {
    std::string(1, '\0'), "\x01", "\x1B", "\x7F", "\xFF", "\xC3", "\xED\xA0\x80", "\xEF\xBF\xBE",
    "\xEF\xBF\xBF", "<", ">", "&", "\"", "'", "\r", "\t", "\xC2\xA0", "\xE2\x80\xA8"};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return rng_() % n; }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

  // A formula of the math language, mostly well formed, with a hostile character now and then.
  std::string formula(int depth) {
    static const std::vector<std::string> kAtoms = {"x", "y_1", "alpha", "f'", "3", "2.5", "n",
                                                    "Rightarrow", "a_ij", "infty", "0."};
    static const std::vector<std::string> kOps = {
        "+", "-", "*", "/", "^", "_", "**", "=", "==", "!=", "<=", ">=", ":=", "->", "&&", "||",
        "<", ">", ":", " in ", " pm ", " cup ", " notin ", " approx ", " and ", " \u2264 ",
        " \u21D2 "};
    static const std::vector<std::string> kFunctions = {
        "sqrt", "root", "sub", "sup", "subsup", "vec", "hat", "bar", "sum", "prod", "coprod",
        "int", "oint", "iint", "iiint", "lim", "log", "abs", "norm", "floor", "ceil", "fact",
        "binom", "matrix", "pmatrix", "bmatrix", "vmatrix", "Vmatrix", "sin", "alpha", "f''"};
    std::string s;
    const std::size_t kind = depth <= 0 ? 0 : below(9);
    switch (kind) {
      case 0:
      case 1: s = pick(kAtoms); break;
      case 2: {
        s = formula(depth - 1);
        s += pick(kOps);
        s += formula(depth - 1);
        break;
      }
      case 3: s = "(" + formula(depth - 1) + ")"; break;
      case 4:
      case 5: {
        s = pick(kFunctions) + "(";
        const std::size_t n = below(5);
        for (std::size_t i = 0; i < n; ++i) s += (i > 0 ? ", " : "") + formula(depth - 1);
        s += ")";
        break;
      }
      case 6: {
        const bool braces = below(3) == 0;
        s = braces ? "{" : "[";
        const std::size_t n = below(4);
        for (std::size_t i = 0; i < n; ++i) {
          if (i > 0) s += ", ";
          if (below(2) == 0) s += "[" + formula(depth - 1) + "]";
          else s += formula(depth - 1);
        }
        s += braces ? "}" : "]";
        break;
      }
      case 7: {
        s = below(2) == 0 ? "-" : "not ";
        s += formula(depth - 1);
        break;
      }
      default: {
        s = formula(depth - 1);
        s += pick(std::vector<std::string>{"!", "'", "++", "--"});
      }
    }
    if (below(12) == 0) {
      const std::size_t at = below(s.size() + 1);
      s.insert(at, pick(kHostile));
    }
    return s;
  }

  // Inline Markdown built from pieces of every construct, hostile characters among them. Pieces
  // can meet as a raw tag of the allow-list ("<" before "a_ij ... >"): such a text is drawn again.
  std::string markdown() {
    for (;;) {
      std::string s = markdown_pieces();
      if (render::filter_raw_html(s).find('<') == std::string::npos) return s;
    }
  }

  std::string markdown_pieces() {
    static const std::vector<std::string> kPieces = {
        "word ", "x", "*", "**", "***", "_", "__", "`", "``", "~~", "~", "$", "$$", "[", "]",
        "(", ")", "![", "!", "\\", "\n", "  \n", "[[", "]]", "|", "http://a.b/c?d=1&e ",
        "https://x.y/\"z ", "<http://a.b>", "<me@home>", "<x y=\"1\">", "</x>", "<script>",
        "</style>", "<!-- c -->", "<1 & 2>", "[a](/u \"t\")", "[b](javascript:x)",
        "![i](i.png \"t\")", "[<http://a.b> c](https://d.e)", "[[Page|Label]]", "$x^2$",
        "$$sum(i, i:=1, n)$$", "&amp;", "&#0;", "&#65;", "it's", "\"q\"", " "};
    std::string s;
    const std::size_t n = 1 + below(24);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t roll = below(10);
      if (roll == 0) s += pick(kHostile);
      else if (roll == 1) s += "$" + formula(2) + "$";
      else s += pick(kPieces);
    }
    return s;
  }

  // A graph diagram whose names and labels carry hostile characters.
  std::string diagram() {
    static const std::vector<std::string> kShapes = {"box", "diamond", "circle", "dot", "cyl",
                                                     "cloud", "person"};
    static const std::vector<std::string> kArrows = {"->", "<-", "--", "<->"};
    static const std::vector<std::string> kDirections = {"down", "right", "left", "up"};
    std::string s = "dir: " + pick(kDirections) + "\n";
    const std::size_t nodes = 1 + below(5);
    for (std::size_t i = 0; i < nodes; ++i) {
      s += "n" + std::to_string(i) + "[" + pick(kShapes) + "]: \"";
      s += label() + "\"\n";
    }
    for (std::size_t i = 0; i < nodes; ++i) {
      s += "n" + std::to_string(below(nodes)) + " ";
      s += pick(kArrows) + " n";
      s += std::to_string(below(nodes)) + ": \"";
      s += label() + "\"\n";
    }
    if (below(2) == 0) {
      s += "g: \"" + label() + "\" {\n  m: \"";
      s += label() + "\"\n  m -> n0\n}\n";
    }
    return s;
  }

 private:
  // Diagram texts must be UTF-8 (invalid bytes are a parse error, seen once in a while) and a
  // carriage return ends a line.
  std::string label() {
    std::string s = "l";
    const std::size_t n = below(4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& h = pick(kHostile);
      if (h != "\"" && h != "\r" && (base::utf8_is_valid(h) || below(20) == 0)) s += h;
    }
    return s;
  }

  std::mt19937 rng_;
};

// The inline nodes in every kind of block, so each block writer meets them.
std::vector<MdBlock> blocks_around(const std::vector<MdInline>& nodes, const std::string& text,
                                   const std::string& formula) {
  std::vector<MdBlock> blocks;
  blocks.push_back(MdBlock{b::Heading{2, nodes}});
  blocks.push_back(MdBlock{b::Paragraph{nodes}});
  blocks.push_back(MdBlock{b::BlockQuote{{MdBlock{b::Paragraph{nodes}}, MdBlock{b::ThematicBreak{}}}}});
  blocks.push_back(MdBlock{b::BulletList{{MdListItem{{MdBlock{b::Paragraph{nodes}}}, TaskState::Checked},
                                          MdListItem{{}, TaskState::None}}}});
  blocks.push_back(MdBlock{b::OrderedList{{MdListItem{{MdBlock{b::Paragraph{nodes}},
                                                       MdBlock{b::Paragraph{nodes}}},
                                                      TaskState::Unchecked}}}});
  blocks.push_back(MdBlock{b::Table{{nodes, nodes}, {ColumnAlign::Left}, {{nodes}, {}}}});
  blocks.push_back(MdBlock{b::CodeBlock{text, text}});
  blocks.push_back(MdBlock{b::CodeBlock{formula + "\n\n" + text, "math"}});
  blocks.push_back(MdBlock{b::HtmlBlock{text}});
  blocks.push_back(MdBlock{b::MathBlock{formula}});
  return blocks;
}

// ---- the tests -------------------------------------------------------------------------------

TEST(WellFormed, MarkdownDocuments) {
  Generator gen(11);
  for (int round = 0; round < 600; ++round) {
    const std::string text = gen.markdown();
    const std::vector<MdInline> nodes = inline_::parse_text(text);
    const std::string html =
        render::render_html_with_base(blocks_around(nodes, text, gen.formula(3)), "/b\x01/");
    ASSERT_TRUE(is_document_text(html)) << text;
    const std::string faults = xml_faults(html_document(html));
    ASSERT_EQ(faults, "") << text << "\n=> " << html;
  }
}

TEST(WellFormed, DiagramsInDocuments) {
  Generator gen(12);
  int drawn = 0;
  for (int round = 0; round < 150; ++round) {
    const std::string diagram = gen.diagram();
    const auto svg = libdiag::render_diagram_svg(diagram);
    if (svg && !svg->empty()) {
      ++drawn;
      ASSERT_EQ(xml_faults(*svg), "") << diagram << "\n=> " << *svg;
    }
    const std::vector<MdBlock> blocks{MdBlock{b::CodeBlock{diagram, "diag"}},
                                      MdBlock{b::CodeBlock{"A[" + diagram, "diag"}}};
    const std::string html = render::render_html(blocks);
    ASSERT_EQ(xml_faults(html_document(html)), "") << diagram << "\n=> " << html;
  }
  EXPECT_GT(drawn, 100);  // most generated diagrams parse and are drawn
}

TEST(WellFormed, Formulas) {
  Generator gen(13);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string source = gen.formula(1 + static_cast<int>(gen.below(5)));
    const auto tree = m::parse(source);
    const auto text = m::to_unicode_text(source);
    ASSERT_TRUE(is_document_text(text ? *text : text.error())) << source;
    const bool display = round % 2 == 0;
    const std::string span = render::render_math(source, display);
    ASSERT_EQ(xml_faults(span), "") << source << "\n=> " << span;
    if (!tree) continue;
    ++parsed;
    const std::string mathml = "<math>" + m::to_mathml(*tree) + "</math>";
    ASSERT_EQ(xml_faults(mathml), "") << source << "\n=> " << mathml;
    const auto html = m::to_html(source, display);
    ASSERT_TRUE(html.ok()) << source;
    ASSERT_EQ(xml_faults(*html), "") << source << "\n=> " << *html;
  }
  EXPECT_GT(parsed, 1500);  // the generator mostly writes formulas that parse
}

// The checks themselves catch what they are meant to catch.
TEST(WellFormed, ChecksFindFaults) {
  EXPECT_NE(xml_faults("<math><mroot></mroot></math>"), "");
  EXPECT_NE(xml_faults("<root><a><b><a>x</a></b></a></root>"), "");
  EXPECT_NE(xml_faults(std::string("<root>a\0b</root>", 15)), "");
  EXPECT_NE(xml_faults("<root><?xml version=\"1.0\"?><svg/></root>"), "");
  EXPECT_NE(xml_faults("<root>a & b</root>"), "");
  EXPECT_NE(xml_faults("<root><p></root>"), "");
  EXPECT_EQ(xml_faults(html_document("<p>a<br>b</p><hr><img src=\"x\" alt=\"\" />")), "");
  EXPECT_FALSE(is_document_text("\xEF\xBF\xBE"));
}

}  // namespace
