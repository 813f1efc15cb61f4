/*
 * Checks the writers that turn a math source or its parsed tree into linear Unicode text, MathML
 * and an HTML span. The small helpers mathml and text run one source and hand back the output,
 * which the tables compare in full, so a change of spacing or element order fails a case. The
 * remaining tests cover parse errors passed on by the writers and trees nested as deeply as the
 * parser allows.
 */
#include <gtest/gtest.h>

#include <string>

#include "md_parser/math.h"
#include "md_parser/math_write.h"

namespace {

namespace m = md_parser::math;

// Uses EXPECT because a gtest ASSERT cannot return from a function with a result. After a failed
// parse the empty string is returned, which matches no expected value, so the table row fails as
// well.
std::string mathml(const std::string& source) {
  auto tree = m::parse(source);
  EXPECT_TRUE(tree.ok()) << source << ": " << (tree.ok() ? "" : tree.error());
  return tree.ok() ? m::to_mathml(*tree) : std::string();
}

// Takes the source directly, since to_unicode_text does its own parsing and returns a parse error
// in its result.
std::string text(const std::string& source) {
  auto t = m::to_unicode_text(source);
  EXPECT_TRUE(t.ok()) << source;
  return t.ok() ? *t : std::string();
}

struct Case {
  const char* source;
  const char* expected;
};

// Scripts use Unicode characters where the whole script can be written that way, as in x^(-1);
// otherwise they stay as "^(...)", as in x^q. x_1 is left alone because it is a single identifier,
// while x_(12) has a real subscript. Functions get their layout only with fitting arguments: sum
// with three becomes a sum with bounds, but sum(i, 1) is the symbol followed by its argument list.
TEST(MathWriteText, LinearForms) {
  const Case cases[] = {
      {"x^2", "x\u00B2"},
      {"x^(n+1)", "x^(n + 1)"},
      {"x_(12)", "x\u2081\u2082"},
      {"x^q", "x^(q)"},
      {"x^(-1)", "x\u207B\u00B9"},
      {"alpha^2", "\u03B1\u00B2"},
      {"x_1", "x_1"},
      {"a*b", "a \u00B7 b"},
      {"a:=b", "a \u2254 b"},
      {"a==b", "a \u2261 b"},
      {"a in B", "a \u2208 B"},
      {"a -> b", "a \u2192 b"},
      {"p and q", "p \u2227 q"},
      {"a Rightarrow b", "a \u21D2 b"},
      {"(a+b)/c", "(a + b)/c"},
      {"a+b/c", "a + b/c"},
      {"a-b/(c+d)", "a - b/(c + d)"},
      {"(a+b)/(c+d)", "(a + b)/(c + d)"},
      {"a^2/b", "a\u00B2/b"},
      {"sqrt(x)", "\u221Ax"},
      {"sqrt(x+1)", "\u221A(x + 1)"},
      {"sqrt(x, y)", "sqrt(x, y)"},
      {"sum(i, i:=1, n)", "\u2211_(i \u2254 1)^(n) i"},
      {"sum(i, 1)", "\u2211(i, 1)"},
      {"int(f, a)", "\u222B_(a) f"},
      {"int(f, a, b)", "\u222B_(a)^(b) f"},
      {"int(f)", "\u222B f"},
      {"int()", "\u222B"},
      {"lim(x->0, f(x))", "lim_(x \u2192 0) f(x)"},
      {"log(2, x)", "log\u2082(x)"},
      {"subsup(x, i, (2))", "x\u1D62^(2)"},
      {"f''(x)", "f\u2032\u2032(x)"},
      {"f'", "f'"},
      {"binom(n, k)", "C(n, k)"},
      {"fact(n)", "n!"},
      {"abs(x, y)", "|x, y|"},
      {"norm(v)", "\u2016v\u2016"},
      {"floor(x)", "\u230Ax\u230B"},
      {"ceil(x)", "\u2308x\u2309"},
      {"alpha(x)", "\u03B1(x)"},
      {"sin(x)", "sin(x)"},
      {"f()", "f"},
      {"a = b = c", "a = b = c"},
      {"not p", "\u00ACp"},
      {"-x", "-x"},
      {"n!", "n!"},
      {"(x)'", "(x)\u2032"},
      {"[1, 2]", "[1, 2]"},
      {"{a}", "{a}"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.source), c.expected) << c.source;
}

// The message and position are those that m::parse gives for the same source.
TEST(MathWriteText, ErrorsPassThrough) {
  EXPECT_EQ(m::to_unicode_text("2x").error(), "Unexpected trailing token at position 1: x");
  EXPECT_EQ(m::to_unicode_text("[1, 2").error(), "Expected ']'");
}

// Brackets that only group are dropped where the layout already groups, as in the parts of a
// fraction or a subscript, but the base of a power keeps them. A list becomes a table when its
// items are all lists, even if one is empty; [1,[2]] is mixed and stays a plain fence. Some
// operators differ from the text writer: "*" and ":=" are written as typed here, while the text
// form uses a centred dot and U+2254.
TEST(MathWriteMathml, Elements) {
  const Case cases[] = {
      // A one-sided equation is its side alone.
      {"a", "<mi>a</mi>"},
      {"a = b", "<mrow><mi>a</mi><mo>=</mo><mi>b</mi></mrow>"},
      {"(a+b)^2",
       "<msup><mrow><mo>(</mo><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mo>)</mo></mrow>"
       "<mn>2</mn></msup>"},
      {"(a+b)/(c)", "<mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mi>c</mi></mfrac>"},
      {"x_(i)", "<msub><mi>x</mi><mi>i</mi></msub>"},
      {"[[1,2],[3,4]]",
       "<mfenced open=\"[\" close=\"]\"><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd>"
       "</mtr><mtr><mtd><mn>3</mn></mtd><mtd><mn>4</mn></mtd></mtr></mtable></mfenced>"},
      {"[[1],[]]",
       "<mfenced open=\"[\" close=\"]\"><mtable><mtr><mtd><mn>1</mn></mtd></mtr><mtr></mtr>"
       "</mtable></mfenced>"},
      {"[1,[2]]",
       "<mfenced open=\"[\" close=\"]\"><mn>1</mn><mfenced open=\"[\" close=\"]\"><mn>2</mn>"
       "</mfenced></mfenced>"},
      {"{a, b}", "<mfenced open=\"{\" close=\"}\"><mi>a</mi><mi>b</mi></mfenced>"},
      {"[]", "<mfenced open=\"[\" close=\"]\"></mfenced>"},
      {"sum(x)", "<mo>\u2211</mo>"},
      {"sum(i, i:=1, n)",
       "<mrow><munderover><mo>\u2211</mo><mrow><mi>i</mi><mo>:=</mo><mn>1</mn></mrow><mi>n</mi>"
       "</munderover><mi>i</mi></mrow>"},
      {"lim(x)", "<mi>lim</mi>"},
      {"lim(n, a)", "<mrow><munder><mo>lim</mo><mi>n</mi></munder><mi>a</mi></mrow>"},
      // A root needs its index and radicand; with fewer it is written as a plain function,
      // like every named function whose arguments do not fit its layout.
      {"root(x)", "<mrow><mi>root</mi><mo>(</mo><mi>x</mi><mo>)</mo></mrow>"},
      {"root()", "<mrow><mi>root</mi></mrow>"},
      {"root(3, x)", "<mroot><mi>x</mi><mn>3</mn></mroot>"},
      {"sqrt(x, y)", "<msqrt><mi>x</mi><mi>y</mi></msqrt>"},
      {"int(f, a)", "<mrow><msub><mo>\u222B</mo><mi>a</mi></msub><mi>f</mi></mrow>"},
      {"oint(f, a, b)",
       "<mrow><msubsup><mo>\u222E</mo><mi>a</mi><mi>b</mi></msubsup><mi>f</mi></mrow>"},
      {"int(f)", "<mrow><mo>\u222B</mo><mi>f</mi></mrow>"},
      {"int()", "<mo>\u222B</mo>"},
      {"a<b", "<mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi></mrow>"},
      {"a && b", "<mrow><mi>a</mi><mo>\u2227</mo><mi>b</mi></mrow>"},
      {"a * b", "<mrow><mi>a</mi><mo>*</mo><mi>b</mi></mrow>"},
      {"a := b", "<mrow><mi>a</mi><mo>:=</mo><mi>b</mi></mrow>"},
      {"x cup y", "<mrow><mi>x</mi><mo>\u222A</mo><mi>y</mi></mrow>"},
      {"not p", "<mrow><mo>\u00AC</mo><mi>p</mi></mrow>"},
      {"(x)'", "<msup><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow><mo>\u2032</mo></msup>"},
      {"n!", "<mrow><mi>n</mi><mo>!</mo></mrow>"},
      {"f''(x)",
       "<mrow><msup><mi>f</mi><mo>\u2032\u2032</mo></msup><mo>(</mo><mi>x</mi><mo>)</mo></mrow>"},
      {"g'", "<mi>g&#039;</mi>"},
      {"alpha(x, y)",
       "<mrow><mi>\u03B1</mi><mo>(</mo><mi>x</mi><mo>,</mo><mi>y</mi><mo>)</mo></mrow>"},
      {"sin()", "<mrow><mi>sin</mi></mrow>"},
      {"abs(x)", "<mrow><mo>|</mo><mi>x</mi><mo>|</mo></mrow>"},
      {"abs()", "<mrow><mo>|</mo><mo>|</mo></mrow>"},
      {"norm(a, b)", "<mrow><mo>\u2016</mo><mi>a</mi><mo>,</mo><mi>b</mi><mo>\u2016</mo></mrow>"},
      {"fact()", "<mrow></mrow>"},
      {"fact(n)", "<mrow><mi>n</mi><mo>!</mo></mrow>"},
      {"binom(n, k)",
       "<mfenced open=\"(\" close=\")\"><mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>"
       "</mfenced>"},
      {"binom(n)", "<mi>binom</mi>"},
      {"vec(v)", "<mover><mi>v</mi><mo>\u2192</mo></mover>"},
      {"bar(x)", "<mover><mi>x</mi><mo>\u00AF</mo></mover>"},
      {"hat()", "<mrow><mi>hat</mi></mrow>"},
      {"log(2, x, y)",
       "<mrow><msub><mi>log</mi><mn>2</mn></msub><mo>(</mo><mi>x</mi><mo>)</mo></mrow>"},
      {"sub(x, 1)", "<msub><mi>x</mi><mn>1</mn></msub>"},
      {"subsup(x, 1, 2)", "<msubsup><mi>x</mi><mn>1</mn><mn>2</mn></msubsup>"},
      {"matrix(a, b)", "<mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr></mtable>"},
      {"Vmatrix(a)",
       "<mfenced open=\"\u2016\" close=\"\u2016\"><mtable><mtr><mtd><mi>a</mi></mtd></mtr>"
       "</mtable></mfenced>"},
      {"vmatrix()", "<mfenced open=\"|\" close=\"|\"><mtable><mtr></mtr></mtable></mfenced>"},
  };
  for (const Case& c : cases) EXPECT_EQ(mathml(c.source), c.expected) << c.source;
}

// The data-expression attribute holds the trimmed source with markup escaped, so "  a<b  " is
// stored as a&lt;b. The display form differs from the inline one in two places: a block style on
// the span and a display attribute on the math element.
TEST(MathWriteHtml, InlineAndDisplaySpans) {
  auto inline_span = m::to_html("  a<b  ", false);
  ASSERT_TRUE(inline_span.ok());
  EXPECT_EQ(*inline_span,
            "<span class=\"math-equation\" data-expression=\"a&lt;b\" data-editable=\"true\" "
            "contenteditable=\"false\"><math><mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi></mrow>"
            "</math><span class=\"math-edit-icon\" style=\"display: none;\">\u270F\uFE0F</span>"
            "</span>");
  auto display = m::to_html("x", true);
  ASSERT_TRUE(display.ok());
  EXPECT_EQ(*display,
            "<span class=\"math-equation\" data-expression=\"x\" data-editable=\"true\" "
            "contenteditable=\"false\" style=\"display: block;\"><math display=\"block\">"
            "<mi>x</mi></math><span class=\"math-edit-icon\" style=\"display: none;\">"
            "\u270F\uFE0F</span></span>");
  // The source keeps its own spelling; only the tree is written in symbols.
  auto arrow = m::to_html("a \u2264 b", false);
  ASSERT_TRUE(arrow.ok());
  // The parser reads U+2264 as "<=", so finding the original character here shows that the
  // attribute is filled from the source and not from the tree.
  EXPECT_NE(arrow->find("data-expression=\"a \u2264 b\""), std::string::npos);
  EXPECT_EQ(m::to_html("x^", false).error(), "Expected primary expression but found end of input");
}

TEST(MathWriteDepth, DeepestParsableTreesAreWritten) {
  // Nesting as deep as the parser accepts is written without trouble by every writer.
  std::string deep;
  std::size_t levels = 0;
  // Finds the limit by trial, adding one pair of brackets at a time up to 399. On the first
  // refusal, deep and levels still hold the last source that parsed.
  for (std::size_t n = 1; n < 400; ++n) {
    std::string s = std::string(n, '(') + "x" + std::string(n, ')');
    if (!m::parse(s).ok()) break;
    deep = s;
    levels = n;
  }
  // Guards the checks below: if parsing had failed early, deep would be empty or too shallow to
  // prove anything about the writers.
  ASSERT_GT(levels, 100u);
  auto tree = m::parse(deep);
  ASSERT_TRUE(tree.ok());
  // The linear text of nested brackets around x is the source itself, so a level lost or added by
  // the writer would show.
  EXPECT_EQ(m::to_text(*tree), deep);
  EXPECT_NE(m::to_mathml(*tree).find("<mi>x</mi>"), std::string::npos);
  std::string chain = "x";
  // Each step puts another power above the chain so far and hangs a subscript in its exponent, so
  // the writer meets nested scripts and not just brackets.
  for (int i = 0; i < 200; ++i) chain += "^(x_(y))";
  // Whether 200 steps fit depends on the parser's depth limit, so the text is checked only when
  // the chain is accepted.
  if (auto t = m::parse(chain); t.ok()) {
    EXPECT_FALSE(m::to_text(*t).empty());
  }
}

}  // namespace
