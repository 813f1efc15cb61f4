// MathML of a parsed formula, built bottom-up into one buffer with nothing between elements.
#include <span>
#include <string>
#include <string_view>

#include "encoding/html.h"
#include "math/tree.h"
#include "md_parser/math_write.h"

namespace md_parser::math {
namespace {

// Each kind overload writes exactly one element for its node, whatever the input. Elements such as
// msub, mfrac, mroot and munderover rely on that: they tell base from script, or numerator from
// denominator, by the child's position, so a node that wrote two elements or none would shift its
// neighbours.
class MathmlWriter {
 public:
  explicit MathmlWriter(std::string& out) : out_(out) {}

  // The recursion runs through here: visit picks the kind overload for the held type, which calls
  // node again for its children. The call depth follows the tree's height, which the parser
  // limits.
  void node(const MathNode& n) {
    std::visit([this](const auto& k) { kind(k); }, n.value);
  }

 private:
  void open(std::string_view tag) { out_ += '<'; out_ += tag; out_ += '>'; }
  void close(std::string_view tag) { out_ += "</"; out_ += tag; out_ += '>'; }
  void empty(std::string_view tag) { open(tag); close(tag); }
  // The text is escaped but the tag goes in raw, so tags must be literals and anything taken from
  // the formula must come through the text.
  void token(std::string_view tag, std::string_view text) {
    open(tag);
    encoding::append_markup_escaped(out_, text);
    close(tag);
  }
  void mo(std::string_view t) { token("mo", t); }
  void mi(std::string_view t) { token("mi", t); }
  // Writes the start tag alone; the caller must close mfenced. MathML's default puts a comma
  // between the children of an mfenced, so callers write no separators, unlike those that build an
  // mrow.
  void open_fenced(std::string_view open_char, std::string_view close_char) {
    out_ += "<mfenced open=\"";
    encoding::append_markup_escaped(out_, open_char);
    out_ += "\" close=\"";
    encoding::append_markup_escaped(out_, close_char);
    out_ += "\">";
  }
  // E(a, b, ...): the element around the children's MathML.
  template <class... Nodes>
  void element(std::string_view tag, const Nodes&... children) {
    open(tag);
    (node(children), ...);
    close(tag);
  }
  void all(std::span<const MathNode> nodes) {
    for (const MathNode& n : nodes) node(n);
  }
  // "(" a0 "," a1 ... ")" as operator tokens around the arguments.
  void argument_list(std::span<const MathNode> args) {
    mo("(");
    separated(args);
    mo(")");
  }
  void separated(std::span<const MathNode> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) mo(",");
      node(args[i]);
    }
  }

  void kind(const node::Equation& e) {
    // The parser wraps even a formula without "=" in an Equation, so a lone side is written bare:
    // 2 gives just an mn, while 2=3 gives an mrow of mn, mo, mn.
    if (e.sides.size() == 1) return node(e.sides[0]);
    open("mrow");
    for (std::size_t i = 0; i < e.sides.size(); ++i) {
      if (i > 0) mo("=");
      node(e.sides[i]);
    }
    close("mrow");
  }
  void kind(const node::Unary& u) {
    if (u.prefix) {
      open("mrow");
      mo(u.op == "not" ? std::string_view("\u00AC") : std::string_view(u.op));
      node(*u.operand);
      close("mrow");
    } else if (u.op == "'") {
      // Reached for a mark after a number, a closing bracket or a name such as x_1. In f' the
      // parser reads the apostrophe as part of the name.
      open("msup");
      node(*u.operand);
      mo("\u2032");
      close("msup");
    } else {
      open("mrow");
      node(*u.operand);
      mo(u.op);
      close("mrow");
    }
  }
  void kind(const node::Binary& b) {
    // Scripts and fractions drop the parentheses of their parts; a script's base keeps them.
    if (b.op == "_") return element("msub", *b.left, without_group(*b.right));
    // 2^(1+3) puts the bare sum in the script, while (1+2)^3 keeps its parentheses, since without
    // them only the 2 would seem raised.
    if (b.op == "^" || b.op == "**") return element("msup", *b.left, without_group(*b.right));
    if (b.op == "/") return element("mfrac", without_group(*b.left), without_group(*b.right));
    open("mrow");
    node(*b.left);
    mo(operator_display(b.op));
    node(*b.right);
    close("mrow");
  }
  void kind(const node::Group& g) {
    open("mrow");
    mo("(");
    node(*g.inner);
    mo(")");
    close("mrow");
  }
  void kind(const node::List& l) {
    if (l.braces) {
      open_fenced("{", "}");
      all(l.items);
    } else if (is_matrix(l)) {
      open_fenced("[", "]");
      open("mtable");
      for (const MathNode& row : l.items) {
        open("mtr");
        // The row is dereferenced without a check, so this branch relies on is_matrix accepting
        // only lists whose items are themselves lists.
        for (const MathNode& cell : row.as<node::List>()->items) element("mtd", cell);
        close("mtr");
      }
      close("mtable");
    } else {
      open_fenced("[", "]");
      all(l.items);
    }
    close("mfenced");
  }
  void kind(const node::Number& n) { token("mn", n.text); }
  void kind(const node::Identifier& n) { mi(symbol_for_name(n.name)); }
  void kind(const node::Function& f) { function(f.name, f.args); }

  // Also the fallback for several known functions called with too few arguments. With no arguments
  // the parentheses go too, so f() shows as f alone.
  void generic(std::string_view shown, std::span<const MathNode> args) {
    open("mrow");
    mi(shown);
    if (!args.empty()) argument_list(args);
    close("mrow");
  }
  void fenced_args(std::string_view open_char, std::string_view close_char,
                   std::span<const MathNode> args) {
    open("mrow");
    mo(open_char);
    separated(args);
    mo(close_char);
    close("mrow");
  }
  // One table row, one cell per argument.
  void matrix_row(std::span<const MathNode> args) {
    // matrix(1, 2) gives one row of two cells; a table of several rows comes from the List
    // overload instead.
    open("mtable");
    open("mtr");
    for (const MathNode& a : args) element("mtd", a);
    close("mtr");
    close("mtable");
  }

  void function(std::string_view name, std::span<const MathNode> a) {
    // Primes are split off before the kind is looked up, so sqrt'(2) is written as a primed name
    // with 2 in parentheses, not as a root.
    if (auto primes = split_primes(name)) {
      open("mrow");
      open("msup");
      mi(symbol_for_name(primes->first));
      std::string marks;
      for (std::size_t i = 0; i < primes->second; ++i) marks += "\u2032";
      mo(marks);
      close("msup");
      if (!a.empty()) argument_list(a);
      close("mrow");
      return;
    }
    const std::size_t n = a.size();
    // A case either writes its one element and returns, or breaks to the generic form below. It
    // must not break after writing anything, or the generic form would follow a half-written
    // element.
    switch (function_kind(name)) {
      case FunctionKind::Sqrt:
        open("msqrt");
        // An msqrt treats any number of children as one row, so no mrow is needed around them.
        all(a);
        close("msqrt");
        return;
      // The call has the index first but mroot takes the radicand first, hence the swap: root(3,
      // 8) writes 8, then 3.
      case FunctionKind::Root:
        // An mroot holds exactly the radicand and the index; with fewer arguments the call is
        // written in the generic form, as sub, sup or log are.
        if (n >= 2) return element("mroot", a[1], a[0]);
        break;
      case FunctionKind::Sub:
        if (n >= 2) return element("msub", a[0], a[1]);
        break;
      case FunctionKind::Sup:
        if (n >= 2) return element("msup", a[0], a[1]);
        break;
      case FunctionKind::Subsup:
        if (n >= 3) return element("msubsup", a[0], a[1], a[2]);
        break;
      case FunctionKind::Vec:
      case FunctionKind::Hat:
      case FunctionKind::Bar:
        if (n >= 1) {
          const std::string_view accent =
              name == "vec" ? "\u2192" : name == "hat" ? "^" : "\u00AF";
          open("mover");
          node(a[0]);
          mo(accent);
          close("mover");
          return;
        }
        break;
      case FunctionKind::BigOperator:
        if (n <= 2) return mo(symbol_for_name(name));
        // The body is the first argument: (5, 1, 3) sets 1 below the sign, 3 above it and 5 after
        // it.
        open("mrow");
        open("munderover");
        mo(symbol_for_name(name));
        node(a[1]);
        node(a[2]);
        close("munderover");
        node(a[0]);
        close("mrow");
        return;
      case FunctionKind::Integral:
        if (n == 0) return mo(symbol_for_name(name));
        open("mrow");
        // The body comes first here too. Three arguments give both bounds, two only the lower one,
        // and one gives none.
        if (n >= 3) {
          open("msubsup");
          mo(symbol_for_name(name));
          node(a[1]);
          node(a[2]);
          close("msubsup");
        } else if (n == 2) {
          open("msub");
          mo(symbol_for_name(name));
          node(a[1]);
          close("msub");
        } else {
          mo(symbol_for_name(name));
        }
        node(a[0]);
        close("mrow");
        return;
      case FunctionKind::Lim:
        if (n < 2) return mi("lim");
        // The order differs from sums and integrals: the first argument goes under the sign and
        // the body is second.
        open("mrow");
        open("munder");
        mo("lim");
        node(a[0]);
        close("munder");
        node(a[1]);
        close("mrow");
        return;
      case FunctionKind::Log:
        // log(2, 8) sets 2 as the subscript and 8 in parentheses; log(8) takes the generic form.
        if (n >= 2) {
          open("mrow");
          open("msub");
          mi("log");
          node(a[0]);
          close("msub");
          mo("(");
          node(a[1]);
          mo(")");
          close("mrow");
          return;
        }
        break;
      case FunctionKind::Abs: return fenced_args("|", "|", a);
      case FunctionKind::Norm: return fenced_args("\u2016", "\u2016", a);
      case FunctionKind::Floor: return fenced_args("\u230A", "\u230B", a);
      case FunctionKind::Ceil: return fenced_args("\u2308", "\u2309", a);
      case FunctionKind::Fact:
        // The empty mrow holds the place, so a fraction with this call as its numerator still has
        // two children.
        if (n == 0) return empty("mrow");
        open("mrow");
        node(a[0]);
        mo("!");
        close("mrow");
        return;
      case FunctionKind::Binom:
        if (n < 2) return mi("binom");
        open_fenced("(", ")");
        // Written by hand because open takes no attributes; the zero thickness hides the fraction
        // bar.
        out_ += "<mfrac linethickness=\"0\">";
        node(a[0]);
        node(a[1]);
        close("mfrac");
        close("mfenced");
        return;
      case FunctionKind::Matrix: return matrix_row(a);
      case FunctionKind::FencedMatrix: {
        // Case matters: v gives single bars, V double ones. The name must not be empty, which
        // holds for parsed names, as they start with a letter.
        const char kind = name.front();  // pmatrix, bmatrix, vmatrix, Vmatrix
        if (kind == 'p') open_fenced("(", ")");
        else if (kind == 'b') open_fenced("[", "]");
        else if (kind == 'v') open_fenced("|", "|");
        else open_fenced("\u2016", "\u2016");
        matrix_row(a);
        close("mfenced");
        return;
      }
      case FunctionKind::Other: break;
    }
    generic(symbol_for_name(name), a);
  }

  std::string& out_;
};

}  // namespace

// Appends after whatever out already holds and adds no math element; append_html writes that
// around the call.
void append_mathml(std::string& out, const MathNode& node) { MathmlWriter(out).node(node); }

std::string to_mathml(const MathNode& node) {
  std::string out;
  append_mathml(out, node);
  return out;
}

}  // namespace md_parser::math
