/*
 * Parses formula sources, lays them out as trees of MathBox and checks positions, sizes and box
 * kinds. Child offsets are relative to the parent, so the helpers first flatten a tree into boxes
 * with absolute coordinates, then search it for a character or a kind. Expected distances are in
 * ems and mostly derived from glyph advances plus fixed gaps. The final tests lay out deeply
 * nested and randomly assembled formulas and check general properties in place of exact positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "md_parser/math.h"
#include "ui_components/math_font.h"
#include "ui_components/math_layout.h"

namespace {

namespace m = ui_components::math;
using m::MathBox;
using Kind = MathBox::Kind;

// A source that does not parse records a failure and yields an empty box, so the test goes on
// without dereferencing a missing tree.
MathBox lay(const std::string& source, float size = 1.0f) {
  auto tree = md_parser::math::parse(source);
  EXPECT_TRUE(tree.ok()) << source;
  return tree.ok() ? m::layout_node(*tree, size) : MathBox{};
}

// Every box of the tree with its top-left corner and baseline in the root's frame.
struct Found {
  // Points into the laid-out tree, so the root must outlive every Found taken from it.
  const MathBox* box;
  float x, y;
  // Baselines, unlike top edges, can be compared between runs of different sizes.
  float baseline() const { return y + box->ascent; }
};

// Visits a box before its children and adds up the offsets on the way down, so the list keeps
// drawing order.
void walk(const MathBox& b, float x, float y, std::vector<Found>& out) {
  out.push_back({&b, x, y});
  for (const m::BoxChild& c : b.children) walk(c.box, x + c.x, y + c.y, out);
}

std::vector<Found> all(const MathBox& root) {
  std::vector<Found> out;
  walk(root, 0, 0, out);
  return out;
}

// The glyph run holding the character (first found, in drawing order).
Found run_with(const MathBox& root, char32_t c) {
  for (const Found& f : all(root)) {
    if (f.box->kind != Kind::Glyphs) continue;
    for (const m::GlyphItem& g : f.box->glyphs) {
      if (g.ch == c) return f;
    }
  }
  // A missing character fails the test without stopping it, and the null box lets the caller test
  // for that.
  ADD_FAILURE() << "no glyph " << static_cast<int>(c);
  return {nullptr, 0, 0};
}

// Gives the boxes without their positions; tests that need a position search all() instead.
std::vector<const MathBox*> of_kind(const MathBox& root, Kind k) {
  std::vector<const MathBox*> out;
  for (const Found& f : all(root)) {
    if (f.box->kind == k) out.push_back(f.box);
  }
  return out;
}

// Widths of the empty glyph runs (the spaces) in order.
std::vector<float> spaces(const MathBox& root) {
  // The layout puts operator spacing in as glyph runs with a width but no glyphs, which is how
  // they are told apart from text.
  std::vector<float> out;
  for (const Found& f : all(root)) {
    if (f.box->kind == Kind::Glyphs && f.box->glyphs.empty()) out.push_back(f.box->width);
  }
  return out;
}

TEST(FormulaLayout, IdentifierIsOneItalicGlyphOneEmTall) {
  const MathBox x = lay("x");
  const Found run = run_with(x, U'x');
  ASSERT_NE(run.box, nullptr);
  ASSERT_EQ(run.box->glyphs.size(), 1u);
  EXPECT_TRUE(run.box->glyphs[0].italic);
  EXPECT_EQ(run.box->height, 1.0f);
  EXPECT_FLOAT_EQ(run.box->ascent, 0.792f);
  EXPECT_FLOAT_EQ(x.height, 1.0f);
  EXPECT_FLOAT_EQ(run.box->width, m::char_advance(U'x', true));
  const MathBox number = lay("12");
  const Found twelve = run_with(number, U'1');
  ASSERT_EQ(twelve.box->glyphs.size(), 2u);
  EXPECT_FALSE(twelve.box->glyphs[0].italic);
  // Glyph positions are relative to the run, so the second digit starts where the advance of the
  // first ends.
  EXPECT_FLOAT_EQ(twelve.box->glyphs[1].x, m::char_advance(U'1', false));
  // Text runs are one size tall whatever the size.
  EXPECT_FLOAT_EQ(lay("x", 2.5f).height, 2.5f);
}

TEST(FormulaLayout, FractionBarAndParts) {
  const MathBox f = lay("a/b");
  const auto rules = of_kind(f, Kind::Rule);
  ASSERT_EQ(rules.size(), 1u);
  const float wa = m::char_advance(U'a', true), wb = m::char_advance(U'b', true);
  // The bar is as wide as the wider part plus 0.2 in all.
  EXPECT_FLOAT_EQ(rules[0]->width, std::max(wa, wb) + 0.2f);
  EXPECT_FLOAT_EQ(rules[0]->height, m::rule_thickness(1.0f));
  // The numerator sits 0.15 above the bar, the denominator 0.15 below it.
  const Found a = run_with(f, U'a'), b = run_with(f, U'b');
  Found bar{nullptr, 0, 0};
  for (const Found& x : all(f)) {
    if (x.box->kind == Kind::Rule) bar = x;
  }
  // Y grows downwards: the numerator's bottom edge is its y plus its height, and the bar's top
  // edge lies below that.
  EXPECT_NEAR(bar.y - (a.y + a.box->height), 0.15f, 1e-5);
  EXPECT_NEAR(b.y - (bar.y + bar.box->height), 0.15f, 1e-5);
  // Parentheses around the numerator are dropped, kept elsewhere.
  const MathBox g = lay("(a+b)/c");
  for (const Found& x : all(g)) {
    if (x.box->kind != Kind::Glyphs) continue;
    for (const auto& item : x.box->glyphs) EXPECT_NE(item.ch, U'(');
  }
  // The temporary tree lives until the end of this statement, long enough for the search and the
  // null check.
  EXPECT_NE(run_with(lay("(a+b)*c"), U'(').box, nullptr);
}

TEST(FormulaLayout, ScriptsSitAboveAndRightOfTheBase) {
  const MathBox s = lay("x^2");
  const Found x = run_with(s, U'x'), two = run_with(s, U'2');
  EXPECT_FLOAT_EQ(two.box->glyphs[0].size, 0.7f);
  EXPECT_NEAR(x.baseline() - two.baseline(), 0.432f, 1e-5);  // max(0.42, 0.792 - 0.36)
  // The exponent follows the advance of x after a gap of 0.02, plus 0.07 because the base is
  // italic.
  EXPECT_NEAR(two.x, m::char_advance(U'x', true) + 0.02f + 0.07f, 1e-5);
  // Nested scripts shrink to 0.7 and then to the floor of 0.5.
  const MathBox n = lay("x^(y^2)");
  EXPECT_FLOAT_EQ(run_with(n, U'y').box->glyphs[0].size, 0.7f);
  // Another step of 0.7 would give 0.49, so the floor takes effect.
  EXPECT_FLOAT_EQ(run_with(n, U'2').box->glyphs[0].size, 0.5f);
  // An upright base gets no italic offset; a subscript sits 0.2 below.
  const MathBox sub = lay("2_1");
  const Found base = run_with(sub, U'2'), low = run_with(sub, U'1');
  EXPECT_NEAR(low.x, m::char_advance(U'2', false) + 0.02f, 1e-5);
  EXPECT_NEAR(low.baseline() - base.baseline(), 0.2f, 1e-5);
}

TEST(FormulaLayout, OperatorSpacing) {
  // Relations take 1/6 em on each side and binary operators 2/9. The two double arrows differ on
  // purpose in this table: Leftarrow is spaced as a binary operator, Rightarrow as a relation.
  const struct { const char* source; float space; char32_t shown; } cases[] = {
      {"a -> b", 0.16666667f, U'\u2192'},
      {"a <= b", 0.16666667f, U'\u2264'},
      {"a + b", 0.22222222f, U'+'},
      {"a - b", 0.22222222f, U'\u2212'},
      {"a * b", 0.22222222f, U'\u00B7'},
      {"a Leftarrow b", 0.22222222f, U'\u21D0'},
      {"a Rightarrow b", 0.16666667f, U'\u21D2'},
  };
  for (const auto& c : cases) {
    const MathBox b = lay(c.source);
    // Exactly two spaces, one on each side: the blanks typed in the source add none.
    EXPECT_EQ(spaces(b), (std::vector<float>{c.space, c.space})) << c.source;
    EXPECT_NE(run_with(b, c.shown).box, nullptr) << c.source;
  }
  const MathBox eq = lay("a = b = c");
  // A chain of two relations has two spaces around each.
  EXPECT_EQ(spaces(eq).size(), 4u);
  EXPECT_FLOAT_EQ(spaces(eq)[0], 0.16666667f);
}

TEST(FormulaLayout, PrimedFunctionName) {
  const MathBox f = lay("f'(x)");
  const Found name = run_with(f, U'f'), prime = run_with(f, U'\u2032');
  EXPECT_TRUE(name.box->glyphs[0].italic);
  EXPECT_FLOAT_EQ(prime.box->glyphs[0].size, 0.7f);
  // A smaller y is higher up, so the prime is raised above the name's baseline.
  EXPECT_LT(prime.baseline(), name.baseline());
  const Found open = run_with(f, U'(');
  EXPECT_GT(open.x, prime.x);
  // The result is the bare name and the number of primes. There is none when no name precedes the
  // primes or when the name starts with a digit.
  EXPECT_EQ(m::split_primes("f''"), (std::pair<std::string_view, std::size_t>{"f", 2}));
  EXPECT_FALSE(m::split_primes("'").has_value());
  EXPECT_FALSE(m::split_primes("2f'").has_value());
}

TEST(FormulaLayout, SumLimitsAndApplications) {
  const MathBox s = lay("sum(i, i:=1, n)");
  const auto variants = of_kind(s, Kind::GlyphVariant);
  ASSERT_EQ(variants.size(), 1u);
  Found sign{nullptr, 0, 0};
  for (const Found& f : all(s)) {
    if (f.box->kind == Kind::GlyphVariant) sign = f;
  }
  // n and 1 each occur in one limit only, so the first match is the right one; i appears in both
  // the body and the lower limit.
  const Found upper = run_with(s, U'n'), lower = run_with(s, U'1');
  EXPECT_LT(upper.y + upper.box->height, sign.y);
  EXPECT_GT(lower.y, sign.y + sign.box->height);
  EXPECT_FLOAT_EQ(upper.box->glyphs[0].size, 0.7f);
  // Two arguments: the sign as a name applied to them.
  const MathBox app = lay("sum(i, 1)");
  // Without an upper limit the sign is an ordinary text glyph, followed by a bracketed argument
  // list with its comma.
  EXPECT_TRUE(of_kind(app, Kind::GlyphVariant).empty());
  EXPECT_NE(run_with(app, U'\u2211').box, nullptr);
  EXPECT_NE(run_with(app, U',').box, nullptr);
  // An integral with limits: the variant with its italic correction.
  EXPECT_EQ(of_kind(lay("int(f, a, b)"), Kind::GlyphVariant).size(), 1u);
}

TEST(FormulaLayout, MatricesAndCommaLists) {
  const MathBox mat = lay("[[1, 2], [3, 4]]");
  const Found one = run_with(mat, U'1'), two = run_with(mat, U'2'), three = run_with(mat, U'3');
  EXPECT_NEAR(one.baseline(), two.baseline(), 1e-5);
  EXPECT_GT(three.y, one.y);
  // Columns are as wide as their content, here one digit, with 0.55 between them.
  EXPECT_NEAR(two.x - one.x, m::char_advance(U'1', false) + 0.55f, 1e-5);
  EXPECT_EQ(of_kind(mat, Kind::GlyphVariant).size(), 2u) << "tall brackets";
  // Rows mixed with a plain item, or rows inside braces, do not form a matrix and keep their
  // commas.
  for (const char* s : {"[[1, 2], 3]", "{[1, 2], [3, 4]}"}) {
    const MathBox l = lay(s);
    EXPECT_NE(run_with(l, U',').box, nullptr) << s;
  }
}

TEST(FormulaLayout, FenceChoosesGlyphVariantOrShape) {
  // Short content: the font's own parenthesis.
  const MathBox small = lay("(x)");
  EXPECT_NE(run_with(small, U'(').box, nullptr);
  EXPECT_TRUE(of_kind(small, Kind::GlyphVariant).empty());
  // Taller than 1.3: a size variant centred on the axis.
  const MathBox tall = lay("(a/b)");
  const auto v = of_kind(tall, Kind::GlyphVariant);
  ASSERT_EQ(v.size(), 2u);
  // The ascent is half the height plus 0.25, which puts the middle of the fence 0.25 above the
  // baseline.
  EXPECT_FLOAT_EQ(v[0]->ascent, v[0]->height / 2 + 0.25f);
  // Past the largest variant: a drawn shape as tall as the content plus 0.1.
  std::string rows = "[";
  // Builds a matrix of 30 one-cell rows, "[[0],[1],...,[29]]", to get content taller than the
  // largest glyph variant.
  for (int i = 0; i < 30; ++i) rows += std::string(i ? "," : "") + "[" + std::to_string(i) + "]";
  rows += "]";
  const MathBox huge = lay(rows);
  const auto shapes = of_kind(huge, Kind::Shape);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]->shape, m::ShapeKind::Bracket);
  EXPECT_EQ(shapes[0]->side, 0);
  EXPECT_EQ(shapes[1]->side, 1);
  // Reaches the matrix by position: the fenced group is the root's first child, and the content is
  // its second child, after the opening bracket. A change in how fences are nested breaks this
  // path.
  const float content = huge.children[0].box.children[1].box.height;
  EXPECT_NEAR(shapes[0]->height, content + 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(shapes[0]->width, 0.65f);
  // Characters without a drawn form stay text.
  const MathBox other = m::layout_delimiter(1.0f, U'x', 50.0f, 25.0f, 0);
  EXPECT_EQ(other.kind, Kind::Glyphs);
}

TEST(FormulaLayout, RadicalsAccentsAndBinomials) {
  const MathBox r = lay("sqrt(x)");
  EXPECT_EQ(of_kind(r, Kind::GlyphVariant).size(), 1u);
  EXPECT_EQ(of_kind(r, Kind::Rule).size(), 1u);
  const MathBox root = lay("root(3, x)");
  EXPECT_FLOAT_EQ(run_with(root, U'3').box->glyphs[0].size, 0.5f);  // max(0.7*0.7, 0.5)
  const MathBox bar = lay("bar(x)");
  ASSERT_EQ(of_kind(bar, Kind::Rule).size(), 1u);
  // The bar spans just the advance of its base, without the extra 0.2 of a fraction bar.
  EXPECT_FLOAT_EQ(of_kind(bar, Kind::Rule)[0]->width, m::char_advance(U'x', true));
  EXPECT_NE(run_with(lay("vec(v)"), U'\u2192').box, nullptr);
  const MathBox b = lay("binom(n, k)");
  const Found n = run_with(b, U'n'), k = run_with(b, U'k');
  EXPECT_NEAR(k.y - (n.y + n.box->height), 0.18f, 1e-5);
}

TEST(FormulaLayout, EmptyEquationAndHelpers) {
  // An equation with no children is built directly as a node, and must give a box of zero size.
  md_parser::math::MathNode empty{md_parser::math::node::Equation{}};
  const MathBox e = m::layout_node(empty, 1.0f);
  EXPECT_EQ(e.width, 0.0f);
  EXPECT_EQ(e.height, 0.0f);
  EXPECT_EQ(e.ascent, 0.0f);
  EXPECT_EQ(m::operator_symbol("*"), "\u00B7");
  // Operators without a symbol of their own come back unchanged.
  EXPECT_EQ(m::operator_symbol(":="), ":=");
  EXPECT_EQ(m::operator_symbol("subseteq"), "\u2286");
  EXPECT_EQ(m::delimiter_pieces("("), std::make_tuple("\u239B", "\u239C", "\u239D"));
  // Unknown delimiters use the plain vertical line for top, middle and bottom alike.
  EXPECT_EQ(m::delimiter_pieces("x"), std::make_tuple("\u2502", "\u2502", "\u2502"));
  // 0.5 * 0.7 would be 0.35, so a size already at the floor stays there.
  EXPECT_FLOAT_EQ(m::script_size(0.5f), 0.5f);
}

TEST(FormulaLayout, DeepestFormulasLayOut) {
  std::string deep = "x";
  // Each pass adds a pair of parentheses and an exponent around the whole, so both the parser and
  // the layout recurse through 120 such levels.
  for (int i = 0; i < 120; ++i) deep = "(" + deep + ")^2";
  auto tree = md_parser::math::parse(deep);
  ASSERT_TRUE(tree.ok());
  const MathBox b = m::layout_node(*tree, 1.0f);
  EXPECT_GT(b.width, 0.0f);
  EXPECT_GT(b.height, 1.0f);
}

// Formulas put together from random pieces: whatever parses lays out with finite,
// non-negative measures, each ascent within its height, children inside their parent's width.
void expect_sound(const MathBox& b, const std::string& source) {
  // Finiteness comes first because an infinite width would pass the comparisons below. A failed
  // assertion leaves only this call, so the caller carries on with the next box.
  ASSERT_TRUE(std::isfinite(b.width) && std::isfinite(b.height) && std::isfinite(b.ascent)) << source;
  EXPECT_GE(b.width, 0.0f) << source;
  EXPECT_GE(b.ascent, 0.0f) << source;
  EXPECT_LE(b.ascent, b.height + 1e-4f) << source;
  for (const m::BoxChild& c : b.children) {
    // Only the right edge is checked against the parent; vertical positions of children are left
    // open.
    EXPECT_LE(c.x + c.box.width, b.width + 1e-3f) << source;
    expect_sound(c.box, source);
  }
}

TEST(FormulaLayout, RandomFormulasHaveSoundBoxes) {
  const char* const pieces[] = {
      "x", "2", "alpha", "(", ")", "[", "]", "{", "}", ",", "+", "-", "*", "/", "^", "_", "=",
      "->", "<=", " in ", "sqrt(", "sum(", "int(", "lim(", "binom(", "root(", "vec(", "abs(",
      "log(", "fact(", "f'(", "matrix(", "!", "'", "Leftarrow", "subsup(", "oint(", "prod(",
  };
  // The fixed seed, with plain remainders in place of a library distribution, gives the same
  // formulas on every platform.
  std::mt19937 rng(11);
  int laid_out = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    // One to eight pieces per formula.
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) source += pieces[rng() % std::size(pieces)];
    auto tree = md_parser::math::parse(source);
    // Many random strings are not formulas; those are skipped and not counted as failures.
    if (!tree.ok()) continue;
    ++laid_out;
    expect_sound(m::layout_node(*tree, 1.0f), source);
  }
  // Guards against an empty success: if the parser began to reject nearly everything, the checks
  // above would hardly run.
  EXPECT_GT(laid_out, 200);
}

}  // namespace
