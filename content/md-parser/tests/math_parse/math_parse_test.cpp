/*
 * Checks what m::parse accepts, the tree it builds and the exact wording of its errors, mostly by
 * running tables of literal cases. Trees are compared through sexpr, which walks a MathNode
 * recursively and flattens it to one line, so a wrong grouping shows up as a readable difference.
 * Other tests build very long or deep sources by repetition to probe the depth limit, and parse
 * the same sources on fresh and on reused threads to show that no state carries over. The levels
 * checked for operator_precedence at the end account for many of the groupings in the tree table.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "md_parser/math.h"

namespace {

namespace m = md_parser::math;

// A compact, unambiguous spelling of a tree: (op left right), (pre op x), (post op x),
// (group x), [items] / {items}, (call name args...), (= sides...).
std::string sexpr(const m::MathNode& n) {
  // A visitor with one overload for each alternative of the node variant. The overloads call sexpr
  // again for their children, so the recursion follows the tree down to numbers and identifiers.
  // If the variant gains an alternative that no overload accepts, std::visit stops compiling,
  // which is the reminder to extend this struct.
  struct Writer {
    std::string operator()(const m::node::Equation& e) const {
      // The root is an Equation even when the source has no "=", so a single side is spelled
      // without a wrapper: "a" gives a, while "a = b = c" gives (= a b c).
      if (e.sides.size() == 1) return sexpr(e.sides[0]);
      std::string s = "(=";
      for (const auto& side : e.sides) s.append(" ").append(sexpr(side));
      return s + ")";
    }
    std::string operator()(const m::node::Unary& u) const {
      return std::string(u.prefix ? "(pre " : "(post ") + u.op + " " + sexpr(*u.operand) + ")";
    }
    std::string operator()(const m::node::Binary& b) const {
      return "(" + b.op + " " + sexpr(*b.left) + " " + sexpr(*b.right) + ")";
    }
    std::string operator()(const m::node::Group& g) const { return "(group " + sexpr(*g.inner) + ")"; }
    std::string operator()(const m::node::List& l) const {
      std::string s = l.braces ? "{" : "[";
      for (size_t i = 0; i < l.items.size(); ++i) s.append(i ? " " : "").append(sexpr(l.items[i]));
      return s + (l.braces ? "}" : "]");
    }
    std::string operator()(const m::node::Function& f) const {
      std::string s = "(call " + f.name;
      for (const auto& a : f.args) s.append(" ").append(sexpr(a));
      return s + ")";
    }
    // The "#" tells a number from an identifier, and the text follows as the node stores it, so
    // "3." shows as #3. with its trailing point.
    std::string operator()(const m::node::Number& x) const { return "#" + x.text; }
    std::string operator()(const m::node::Identifier& x) const { return x.name; }
  };
  return std::visit(Writer{}, n.value);
}

struct TreeCase {
  const char* source;
  const char* tree;
};

// Operators of equal level group from the left, powers included: "^" and "*" are both level 6, so
// a*b^2 becomes (a*b)^2 and 2^3^2 becomes (2^3)^2. A minus sign binds before the power, so -x^2 is
// (-x)^2. Names take in underscores, digits and primes, which is why x_1^2 has one identifier as
// its base, while x_(i)^2 goes through the "_" operator at level 7.
TEST(MathParse, TreesAndAssociativity) {
  const TreeCase cases[] = {
      {"a", "a"},
      {"a = b = c", "(= a b c)"},
      {"1 + 2 = 3", "(= (+ #1 #2) #3)"},
      {"a <= b", "(<= a b)"},
      {"a \u2264 b", "(<= a b)"},
      {"a \u2260 b", "(!= a b)"},
      {"a\u2260b", "(!= a b)"},
      {"a != b", "(!= a b)"},
      {"n! = 1", "(= (post ! n) #1)"},
      {"2^3^2", "(^ (^ #2 #3) #2)"},
      {"a*b^2", "(^ (* a b) #2)"},
      {"a ** b ** c", "(** (** a b) c)"},
      {"a + b * c", "(+ a (* b c))"},
      {"a - b - c", "(- (- a b) c)"},
      {"a / b * c", "(* (/ a b) c)"},
      {"x_1^2", "(^ x_1 #2)"},
      {"x_(i)^2", "(^ (_ x (group i)) #2)"},
      {"x_(i+1)", "(_ x (group (+ i #1)))"},
      {"a_ij_k + f' + alpha2", "(+ (+ a_ij_k f') alpha2)"},
      {"x in A", "(in x A)"},
      {"x notin A", "(notin x A)"},
      {"A cup B cap C", "(cup A (cap B C))"},
      {"a == b && c || d", "(|| (&& (== a b) c) d)"},
      {"p and q or r", "(or (and p q) r)"},
      {"a -> b", "(-> a b)"},
      {"a \u2192 b", "(-> a b)"},
      {"a \u21D2 b", "(Rightarrow a b)"},
      {"a \u27FA b \u2261 c", "(equiv (Leftrightarrow a b) c)"},
      {"x := 1 + 2", "(:= x (+ #1 #2))"},
      {"x : A -> B", "(-> (: x A) B)"},
      {"a < b > c", "(> (< a b) c)"},
      {"sqrt (x)", "(call sqrt x)"},
      {"f(a; b)", "(call f a b)"},
      {"f(a, b)", "(call f a b)"},
      {"f()", "(call f)"},
      {"f ( )", "(call f)"},
      {"f'(x)", "(call f' x)"},
      {"sum(f(i), i:=1, n)", "(call sum (call f i) (:= i #1) n)"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[[a, b], [c, d]]", "[[a b] [c d]]"},
      {"{1, x}", "{#1 x}"},
      {"(x)!", "(post ! (group x))"},
      {"x'", "x'"},
      {"(x)'", "(post ' (group x))"},
      {"x++ + y--", "(+ (post ++ x) (post -- y))"},
      {"-x", "(pre - x)"},
      {"-x^2", "(^ (pre - x) #2)"},
      {"not x", "(pre not x)"},
      {"not(x)", "(pre not (group x))"},
      {"nothing", "nothing"},
      {"!x", "(pre ! x)"},
      {"++x", "(pre ++ x)"},
      {"3.", "#3."},
      {"3.14 * 10", "(* #3.14 #10)"},
      {"x\n+\ty", "(+ x y)"},
      {"  a  ", "a"},
  };
  for (const auto& c : cases) {
    const auto r = m::parse(c.source);
    // ASSERT rather than EXPECT, because the lines below dereference the result and a failed parse
    // has no tree. The first source that fails to parse therefore ends the whole table.
    ASSERT_TRUE(r.ok()) << c.source << ": " << r.error();
    // sexpr hides a one-sided Equation, so the root's type needs a check of its own.
    EXPECT_EQ(r->tag(), m::MathNode::Tag::Equation) << c.source;
    EXPECT_EQ(sexpr(*r), c.tree) << c.source;
  }
}

TEST(MathParse, UnicodeRelationsGiveTheSameTreeAsAscii) {
  const auto a = m::parse("a \u2264 b");
  const auto b = m::parse("a <= b");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b);
  const auto c = m::parse("a < b");
  ASSERT_TRUE(c.ok());
  // The counterpart of the check above: an equality that held for all trees would pass there and
  // fail here.
  EXPECT_FALSE(*a == *c);
}

// The source is a std::string because one case holds a null character, at which a C string would
// end. The name identifies the case in failure output, since a source may be empty or unprintable.
struct ErrorCase {
  const char* name;
  std::string source;
  std::string error;
};

TEST(MathParse, ErrorsNameWhatWasExpected) {
  // Built by count, since constructing a string from the literal "\0" would give an empty one.
  const std::string nul(1, '\0');
  const ErrorCase cases[] = {
      {"word operator must match whole", "x inA", "Unexpected trailing token at position 2: i"},
      {"no implicit multiplication", "2x", "Unexpected trailing token at position 1: x"},
      {"position after trimming", "  2x", "Unexpected trailing token at position 1: x"},
      {"position in the prepared text", "a \u2264 b c", "Unexpected trailing token at position 7: c"},
      {"subscripted name is no call", "x_1(y)", "Unexpected trailing token at position 3: ("},
      {"prefix and postfix do not combine", "-x!", "Unexpected trailing token at position 2: !"},
      {"one postfix only", "x!!", "Unexpected trailing token at position 2: !"},
      {"unclosed list", "[1, 2", "Expected ']'"},
      {"unclosed braces", "{1", "Expected '}'"},
      {"equals inside a group", "(a = b)", "Expected ')'"},
      {"equals inside arguments", "f(a = b)", "Expected ')'"},
      {"equals inside a list", "[a = b]", "Expected ']'"},
      {"unclosed call", "f(a", "Expected ')'"},
      {"empty argument", "f(a,)", "Expected primary expression but found )"},
      {"empty source", "", "Expected primary expression but found end of input"},
      {"blank source", " \t\n", "Expected primary expression but found end of input"},
      {"missing right operand", "1 +", "Expected primary expression but found end of input"},
      {"unclosed group at the end", "(", "Expected primary expression but found end of input"},
      // Characters that HTML or XML text cannot carry are named by code point, so the message
      // stays printable wherever it is shown.
      {"a null character is no end of input", "1 + " + nul + "x",
       "Expected primary expression but found U+0000"},
      {"a control character as the token", "a\x01", "Unexpected trailing token at position 1: U+0001"},
      {"escape character", "\x1B[31m", "Expected primary expression but found U+001B"},
      {"a noncharacter", "a \uFFFF", "Unexpected trailing token at position 2: U+FFFF"},
      {"a tab stays itself", "a\t!", "Unexpected trailing token at position 2: !"},
      {"greek typed directly", "\u03B1 + 1", "Expected primary expression but found \u03B1"},
      {"leading point", ".5", "Expected primary expression but found ."},
      {"two minus signs", "--x", "Expected primary expression but found -"},
      {"double equals at the top", "a = = b", "Expected primary expression but found ="},
      {"invalid utf-8 reads as replacement", "a + \xFF", "Expected primary expression but found \uFFFD"},
  };
  for (const auto& c : cases) {
    const auto r = m::parse(c.source);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

// Reserves the full size first, so the sources of 100000 pieces are built without regrowing the
// buffer. A count of 0 gives an empty string.
std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Pieces appended in turn (chains of string temporaries draw a false overlap warning from
// g++ 12 in release builds).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) out += part;
  return out;
}

TEST(MathParse, NestingIsBoundedWithAnErrorNotACrash) {
  const size_t n = 100000;
  // The unclosed "[" and "-(" sources must report the depth and not a missing bracket or operand,
  // so the limit has to take effect before the end of the input is reached. The last two have no
  // brackets at all: a left-grouping chain puts each new operator above the previous ones, so its
  // tree is as deep as the chain is long.
  const std::string hostile[] = {
      repeat("(", n) + "x" + repeat(")", n),
      repeat("[", n),
      repeat("{", n) + repeat("}", n),
      repeat("f(", n) + "x" + repeat(")", n),
      repeat("-(", n) + "x",
      cat({"x", repeat(" + x", n)}),
      cat({"x", repeat("^2", n)}),
  };
  for (const auto& source : hostile) {
    const auto r = m::parse(source);
    // Only the first 20 characters are shown on failure, as each source runs to at least 100000.
    ASSERT_FALSE(r.ok()) << source.substr(0, 20);
    EXPECT_EQ(r.error(), "nesting too deep") << source.substr(0, 20);
  }
}

TEST(MathParse, DepthLimitCountsTreeLevels) {
  // Each group adds a level above the leaf; the Equation takes the last one.
  const size_t deepest = m::kMaxMathDepth - 2;
  // The count for the deepest accepted source is one leaf, kMaxMathDepth - 2 groups and one
  // Equation, which makes exactly kMaxMathDepth. One more pair of brackets goes over it.
  const auto ok = m::parse(repeat("(", deepest) + "x" + repeat(")", deepest));
  EXPECT_TRUE(ok.ok()) << ok.error();
  const auto too_deep = m::parse(repeat("(", deepest + 1) + "x" + repeat(")", deepest + 1));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "nesting too deep");
  // A chain of operators is as deep as it is long.
  EXPECT_TRUE(m::parse(cat({"x", repeat("+x", deepest)})).ok());
  EXPECT_FALSE(m::parse(cat({"x", repeat("+x", deepest + 1)})).ok());
  // A prefix or postfix operator is a level of its own.
  const auto groups = [&](std::size_t n) { return repeat("(", n) + "x" + repeat(")", n); };
  // With deepest - 1 groups there is room for one operator: leaf, groups, operator and Equation
  // again add up to kMaxMathDepth. With deepest groups the same operator is one level too many,
  // whether it stands before or after its operand.
  const struct { std::string source; bool ok; } unary[] = {
      {cat({"-", groups(deepest - 1)}), true},    {cat({"-", groups(deepest)}), false},
      {cat({groups(deepest - 1), "!"}), true},    {cat({groups(deepest), "!"}), false},
      {cat({"not ", groups(deepest - 1)}), true}, {cat({groups(deepest), "'"}), false},
  };
  for (const auto& c : unary) {
    const auto r = m::parse(c.source);
    EXPECT_EQ(r.ok(), c.ok) << c.source.substr(0, 8) << "..." << c.source.size();
    if (!r.ok()) {
      EXPECT_EQ(r.error(), "nesting too deep");
    }
  }
}

// A parse's tree or error never depends on what the thread parsed before, failed parses that
// stopped inside a chain of operators included (compared with a thread that parsed nothing).
TEST(MathParse, ParsesDoNotDependOnEarlierParsesOfTheThread) {
  const std::string sources[] = {
      "a + b * (c +",
      "x^2 + y^2",
      "1 + 2 * 3 ^ 4 - 5 / 6",
      "f(a, b + c * ",
      "[[a, b], [c, d]] + -x! * y'",
      cat({"x", repeat(" + x * y", 300)}),
      "sum(f(i), i:=1, n) = a < b && c || d",
      "p -> q Rightarrow r <= s",
      "(a + b",
      "a + b c",
      "sqrt(b^2 - 4*a*c) / (2*a)",
      "",
  };
  // Turns either outcome into one string, so trees and errors are compared alike; the prefix keeps
  // an error message from passing as a tree.
  const auto shown = [](const std::string& source) {
    const auto r = m::parse(source);
    return r.ok() ? sexpr(*r) : "error: " + r.error();
  };
  std::vector<std::string> fresh;
  for (const std::string& source : sources) {
    // Each source gets a new thread, and with it new thread-local state. Joining at once means
    // that only one thread at a time touches fresh, and that its entries keep the order of
    // sources.
    std::thread([&] { fresh.push_back(shown(source)); }).join();
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(sources); ++i) {
      // The second pass runs backwards, so a source follows its left neighbour in the first pass
      // and its right neighbour in the second. With 12 sources, k goes from 0 to 11 and then from
      // 11 to 0.
      const std::size_t k = pass == 0 ? i : std::size(sources) - 1 - i;
      EXPECT_EQ(shown(sources[k]), fresh[k]) << sources[k].substr(0, 40);
    }
  }
}

// Level 7 binds tightest. Level 0 has two meanings: it belongs to the loosest operators, such as
// "->" and "=", and it is also the answer for text that is no binary operator, such as "", "!" or
// "*+". A caller cannot tell from 0 alone that an operator is unknown.
TEST(MathParse, PrecedenceLevels) {
  struct Case { const char* op; int level; };
  const Case cases[] = {{"_", 7}, {"**", 6}, {"^", 6}, {"/", 6}, {"pm", 5}, {"-", 5},
                        {":=", 4}, {">=", 4}, {"!=", 3}, {"wedge", 2}, {"&&", 2},
                        {"vee", 1}, {"||", 1}, {"->", 0}, {"Rightarrow", 0}, {"=", 0},
                        {"unknown", 0}, {"*", 6}, {"+", 5}, {"mp", 5}, {"<", 4}, {">", 4},
                        {"<=", 4}, {"==", 3}, {"and", 2}, {"cap", 2}, {"or", 1}, {"cup", 1},
                        {"", 0}, {"!", 0}, {"a", 0}, {"*+", 0}, {"__", 0}};
  for (const auto& c : cases) EXPECT_EQ(m::operator_precedence(c.op), c.level) << c.op;
}

}  // namespace
