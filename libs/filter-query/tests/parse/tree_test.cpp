// The shape of the tree: precedence, associativity, and what deep or long input does.
#include <gtest/gtest.h>

#include <string>

#include "filter_query/parse.h"

namespace {

using namespace filter_query;

// A compact print of a tree: And(a,b), Or(..), Not(..), field op value, FieldOp as "f op ?".
std::string show(const FilterExpr& e) {
  // The operator's text goes between field and value without spaces, so "price < 10" prints as
  // price<10.
  if (const auto* c = std::get_if<Compare>(&e.node)) return c->field + std::string(op_text(c->op)) + value_text(c->value);
  if (const auto* t = std::get_if<Term>(&e.node)) return t->text;
  if (const auto* f = std::get_if<FieldOp>(&e.node)) return f->field + std::string(op_text(f->op)) + "?";
  // Both children are printed inside brackets, which makes the grouping visible. The recursion
  // goes as deep as the tree, so this suits only the small trees of the table.
  if (const auto* a = std::get_if<And>(&e.node)) return "And(" + show(*a->left) + "," + show(*a->right) + ")";
  if (const auto* o = std::get_if<Or>(&e.node)) return "Or(" + show(*o->left) + "," + show(*o->right) + ")";
  // Not is the one alternative left. std::get throws on another, so a new node type needs its own
  // branch above.
  const auto& n = std::get<Not>(e.node);
  return "Not(" + show(*n.operand) + ")";
}

// Not binds tightest, then And (written or implied by two words side by side), then Or, and chains
// group to the left. A trailing and/or is dropped. Keywords count only as whole words: orange and
// android stay terms.
TEST(FilterTree, PrecedenceAndAssociativity) {
  struct Case { const char* text; const char* tree; };
  const Case cases[] = {
      {"a b c", "And(And(a,b),c)"},
      {"a or b or c", "Or(Or(a,b),c)"},
      {"a b or c", "Or(And(a,b),c)"},
      {"a or b c", "Or(a,And(b,c))"},
      {"a || b && c", "Or(a,And(b,c))"},
      {"(a or b) c", "And(Or(a,b),c)"},
      {"not a b", "And(Not(a),b)"},
      {"!(a or b)", "Not(Or(a,b))"},
      {"!!a", "Not(Not(a))"},
      {"NOT a", "Not(a)"},
      {"x NOT y", "And(x,Not(y))"},
      {"a:1 OR b:2", "Or(a:1,b:2)"},
      {"a AND b", "And(a,b)"},
      {"a and", "a"},
      {"a:", "a:?"},
      {"a: b", "a:b"},
      {"price < 10 and", "price<10"},
      {"orange or", "orange"},
      {"android", "android"},
  };
  for (const auto& c : cases) {
    auto r = parse_text(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().to_text();
    EXPECT_EQ(show(*r), c.tree) << c.text;
  }
}

TEST(FilterTree, NestingBeyondTheLimitIsAnErrorNotACrash) {
  const std::string ok = std::string(kMaxNesting, '(') + "a" + std::string(kMaxNesting, ')');
  EXPECT_TRUE(parse_text(ok).ok());
  const std::string deep = std::string(kMaxNesting + 1, '(') + "a" + std::string(kMaxNesting + 1, ')');
  auto r = parse_text(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().expected, "nesting at most 256 deep");
  // Openers sit at 0, 1, 2 and so on, so the first one over the limit is at offset kMaxNesting.
  EXPECT_EQ(r.error().pos, kMaxNesting);
  // Far beyond any stack: pasted junk of a hundred thousand openers or negations.
  EXPECT_FALSE(parse_text(std::string(100000, '(')).ok());
  // With the closing a this would be a valid expression, as "!!a" is, so the depth limit alone
  // makes it fail.
  EXPECT_FALSE(parse_text(std::string(100000, '!') + "a").ok());
  std::string nots;
  for (int i = 0; i < 50000; ++i) nots += "not ";
  EXPECT_FALSE(parse_text(nots + "a").ok());
}

TEST(FilterTree, LongChainsAreBoundedAndReleasedWithoutRecursion) {
  std::string words;
  // Exactly kMaxOperands words, the longest chain accepted; the one extra word below tips it over.
  for (size_t i = 0; i < kMaxOperands; ++i) words += "w ";
  auto r = parse_text(words);
  ASSERT_TRUE(r.ok());
  ParsedFilter flat;
  flatten(*r, flat);
  EXPECT_EQ(flat.terms.size(), kMaxOperands);

  auto over = parse_text(words + "one-more");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().expected, "at most 4096 words and comparisons");

  // A deep tree built by hand (as a caller could) is still released iteratively.
  FilterExpr chain(Term{"x"});
  // Each step moves the whole tree into a new left child, so x ends up 200000 levels down.
  // Flattening gives 1 + 200000 terms, with that deepest leaf first.
  for (int i = 0; i < 200000; ++i)
    chain = FilterExpr(And{std::make_unique<FilterExpr>(std::move(chain)), std::make_unique<FilterExpr>(Term{"y"})});
  ParsedFilter big;
  flatten(chain, big);
  EXPECT_EQ(big.terms.size(), 200001u);
  EXPECT_EQ(big.terms.front(), "x");
}

}  // namespace
