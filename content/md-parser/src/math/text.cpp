// Linear Unicode text of a parsed formula: x^2 -> x², x_(12) -> x₁₂, a*b -> a · b,
// sum(i, i:=1, n) -> ∑_(i ≔ 1)^(n) i.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/try.h"
#include "base/utf8.h"
#include "math/tree.h"
#include "md_parser/math_write.h"

namespace md_parser::math {
namespace {

// The pieces one after the other (one buffer, no chain of temporaries).
template <class... Parts>
std::string cat(const Parts&... parts) {
  // Each part must convert to string_view, so a single char has to be passed as a string. At least
  // one part is needed, since the sum below has no value for an empty pack.
  std::string out;
  out.reserve((std::string_view(parts).size() + ...));
  (out.append(std::string_view(parts)), ...);
  return out;
}

// Superscript and subscript forms; 0 where a character has none.
char32_t superscript(char32_t c) {
  switch (c) {
    case '(': return U'\u207D';
    case ')': return U'\u207E';
    case '+': return U'\u207A';
    case '-': return U'\u207B';
    case '=': return U'\u207C';
    case '1': return U'\u00B9';
    case '2': return U'\u00B2';
    case '3': return U'\u00B3';
    default: break;
  }
  // The forms of 1, 2 and 3 lie outside this block and are handled above; '4' gives U+2070 + 4 =
  // U+2074. Sending '1' through here would give U+2071, the superscript i.
  if (c == '0' || (c >= '4' && c <= '9')) return U'\u2070' + (c - '0');
  // a..z; q has no superscript form.
  static constexpr char32_t kLetters[26] = {
      U'\u1D43', U'\u1D47', U'\u1D9C', U'\u1D48', U'\u1D49', U'\u1DA0', U'\u1D4D',
      U'\u02B0', U'\u2071', U'\u02B2', U'\u1D4F', U'\u02E1', U'\u1D50', U'\u207F',
      U'\u1D52', U'\u1D56', 0,         U'\u02B3', U'\u02E2', U'\u1D57', U'\u1D58',
      U'\u1D5B', U'\u02B7', U'\u02E3', U'\u02B8', U'\u1DBB'};
  // Capitals are not covered and fall through to 0, as does any character outside the cases above.
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  return 0;
}

char32_t subscript(char32_t c) {
  switch (c) {
    case '(': return U'\u208D';
    case ')': return U'\u208E';
    case '+': return U'\u208A';
    case '-': return U'\u208B';
    case '=': return U'\u208C';
    case 'a': return U'\u2090';
    case 'e': return U'\u2091';
    case 'h': return U'\u2095';
    case 'i': return U'\u1D62';
    case 'j': return U'\u2C7C';
    case 'k': return U'\u2096';
    case 'l': return U'\u2097';
    case 'm': return U'\u2098';
    case 'n': return U'\u2099';
    case 'o': return U'\u2092';
    case 'p': return U'\u209A';
    case 'r': return U'\u1D63';
    case 's': return U'\u209B';
    case 't': return U'\u209C';
    case 'u': return U'\u1D64';
    case 'v': return U'\u1D65';
    case 'x': return U'\u2093';
    default: break;
  }
  // Unlike the superscripts, the ten subscript digits are contiguous: '7' gives U+2087.
  if (c >= '0' && c <= '9') return U'\u2080' + (c - '0');
  return 0;
}

// Writes a tree recursively: text picks the overload of kind for the node, and kind calls text
// again for the children. There are no fields, so each result depends on its node alone. A node
// type added to the variant needs its own kind.
class TextWriter {
 public:
  std::string text(const MathNode& n) {
    return std::visit([this](const auto& k) { return kind(k); }, n.value);
  }

  // The base's text followed by the script in script characters when each of them has one,
  // otherwise base "^(" script ")" (or "_(").
  std::string scripted(const MathNode& base, const MathNode& script, bool super) {
    std::string out = text(base);
    // The script is mapped from its finished text, not from its nodes. A group's parentheses are
    // dropped first, so x^(12) becomes x¹² and not x⁽¹²⁾.
    const std::string s = text(without_group(script));
    std::string mapped;
    bool all = true;
    // One character without a form ends the loop and rejects the whole script, so forms are never
    // mixed with plain text. x^(n+1) renders its script as "n + 1"; the space has no superscript,
    // and the result is x^(n + 1).
    for (std::size_t i = 0; i < s.size() && all;) {
      const base::Utf8Step step = base::utf8_next(s, i);
      const char32_t m = super ? superscript(step.scalar) : subscript(step.scalar);
      all = m != 0;
      if (all) base::utf8_append(mapped, m);
      i += step.length;
    }
    if (all) return out + mapped;
    out += super ? "^(" : "_(";
    out += s;
    out += ')';
    return out;
  }

  // Unlike scripted, this keeps the limits in plain characters within parentheses, even when they
  // are single digits. A null upper leaves out the "^(" part, as for lim: lim_(x → 0) f.
  std::string limits(std::string_view sign, const MathNode& lower, const MathNode* upper,
                     const MathNode& body) {
    std::string out(sign);
    out += cat("_(", text(without_group(lower)), ")");
    if (upper != nullptr) out += cat("^(", text(without_group(*upper)), ")");
    out += ' ';
    out += text(body);
    return out;
  }

 private:
  std::string joined(std::span<const MathNode> nodes) {
    std::string out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (i > 0) out += ", ";
      out += text(nodes[i]);
    }
    return out;
  }

  // A fraction's part in parentheses when it binds looser than a product.
  std::string fraction_part(const MathNode& n) {
    // A Group matches neither test because it already writes its own parentheses; wrapping it too
    // would double them. An equation with a single side prints like that side, so it needs at
    // least two to be wrapped.
    bool wrap = false;
    if (const auto* b = n.as<node::Binary>()) wrap = operator_precedence(b->op) <= 5;
    if (const auto* e = n.as<node::Equation>()) wrap = e->sides.size() >= 2;
    return wrap ? cat("(", text(n), ")") : text(n);
  }

  std::string kind(const node::Equation& e) {
    std::string out;
    for (std::size_t i = 0; i < e.sides.size(); ++i) {
      if (i > 0) out += " = ";
      out += text(e.sides[i]);
    }
    return out;
  }
  std::string kind(const node::Unary& u) {
    // "not" becomes a sign because the operator is joined to its operand without a space, and a
    // word would run into it.
    if (u.prefix) return (u.op == "not" ? std::string("\u00AC") : u.op) + text(*u.operand);
    if (u.op == "'") return cat(text(*u.operand), "\u2032");
    return text(*u.operand) + u.op;
  }
  std::string kind(const node::Binary& b) {
    // Powers, indices and fractions are settled first, as they are not written in the spaced infix
    // form below.
    if (b.op == "^" || b.op == "**") return scripted(*b.left, *b.right, true);
    if (b.op == "_") return scripted(*b.left, *b.right, false);
    if (b.op == "/") return cat(fraction_part(*b.left), "/", fraction_part(*b.right));
    std::string_view shown = operator_display(b.op);
    // operator_display returns "*" and ":=" unchanged, so this writer sets its own signs for them
    // afterwards.
    if (b.op == "*") shown = "\u00B7";
    if (b.op == ":=") shown = "\u2254";
    return cat(text(*b.left), " ", shown, " ", text(*b.right));
  }
  std::string kind(const node::Group& g) { return cat("(", text(*g.inner), ")"); }
  std::string kind(const node::List& l) {
    return cat(l.braces ? "{" : "[", joined(l.items), l.braces ? "}" : "]");
  }
  std::string kind(const node::Number& n) { return n.text; }
  std::string kind(const node::Identifier& n) { return std::string(symbol_for_name(n.name)); }
  std::string kind(const node::Function& f) { return function(f.name, f.args); }

  // Writes the call in its own notation when it has enough arguments, and otherwise breaks out of
  // the switch to the plain name(arguments) form. sqrt(x) gives √x, but sqrt(x, y) stays sqrt(x,
  // y).
  std::string function(std::string_view name, std::span<const MathNode> a) {
    const std::size_t n = a.size();
    auto call = [&](std::string_view shown) {
      std::string out(shown);
      // A name without arguments gets no empty parentheses.
      if (n > 0) out += cat("(", joined(a), ")");
      return out;
    };
    // Primes are split off before the symbol lookup, which would not find a name that still
    // carries them: alpha''(x) looks up alpha and gives α′′(x).
    if (auto primes = split_primes(name)) {
      std::string shown(symbol_for_name(primes->first));
      for (std::size_t i = 0; i < primes->second; ++i) shown += "\u2032";
      return call(shown);
    }
    auto fenced = [&](std::string_view open, std::string_view close) {
      return std::string(open) + joined(a) + std::string(close);
    };
    switch (function_kind(name)) {
      case FunctionKind::Sqrt:
        if (n == 1) {
          // A number or a name reads clearly after the root sign; anything else needs parentheses
          // to show how far the root reaches, as in √(x + 1).
          const bool bare = a[0].as<node::Number>() || a[0].as<node::Identifier>();
          return bare ? cat("\u221A", text(a[0])) : cat("\u221A(", text(a[0]), ")");
        }
        break;
      case FunctionKind::Sub:
        if (n >= 2) return scripted(a[0], a[1], false);
        break;
      case FunctionKind::Sup:
        if (n >= 2) return scripted(a[0], a[1], true);
        break;
      case FunctionKind::Subsup:
        // The upper script stays in the "^(" form even when it could be mapped: subsup(x, 1, 2)
        // gives x₁^(2).
        if (n >= 3) return cat(scripted(a[0], a[1], false), "^(", text(without_group(a[2])), ")");
        break;
      case FunctionKind::BigOperator:
        // The body is the first argument and the limits follow, while limits takes the body last.
        // With fewer than three arguments the sign is written like a function name: ∑(a, b).
        if (n >= 3) return limits(symbol_for_name(name), a[1], &a[2], a[0]);
        break;
      case FunctionKind::Integral:
        // Each argument count is handled here: int(f, a, b) gives ∫_(a)^(b) f, int(f, D) gives
        // ∫_(D) f, int(f) gives ∫ f, and no argument gives the bare sign.
        if (n >= 2) return limits(symbol_for_name(name), a[1], n >= 3 ? &a[2] : nullptr, a[0]);
        if (n == 1) return cat(symbol_for_name(name), " ", text(a[0]));
        return std::string(symbol_for_name(name));
      case FunctionKind::Lim:
        // Here the condition comes first and the body second, the reverse of sums and integrals.
        if (n >= 2) return limits("lim", a[0], nullptr, a[1]);
        break;
      case FunctionKind::Log:
        if (n >= 2) {
          // The name is wrapped in a node so that scripted can attach the base: log(2, x) gives
          // log₂(x). With one argument it is an ordinary call.
          const MathNode log{node::Identifier{"log"}};
          return cat(scripted(log, a[0], false), "(", text(a[1]), ")");
        }
        break;
      case FunctionKind::Abs:
        if (n >= 1) return fenced("|", "|");
        break;
      case FunctionKind::Norm:
        if (n >= 1) return fenced("\u2016", "\u2016");
        break;
      case FunctionKind::Floor:
        if (n >= 1) return fenced("\u230A", "\u230B");
        break;
      case FunctionKind::Ceil:
        if (n >= 1) return fenced("\u2308", "\u2309");
        break;
      case FunctionKind::Fact:
        if (n >= 1) return cat(text(a[0]), "!");
        break;
      case FunctionKind::Binom:
        if (n >= 2) return cat("C(", text(a[0]), ", ", text(a[1]), ")");
        break;
      default: break;
    }
    // Kinds without a case, such as Vec or Matrix, also end here. The name still goes through the
    // symbol table, so Gamma(x) gives Γ(x).
    return call(symbol_for_name(name));
  }
};

}  // namespace

std::string to_text(const MathNode& node) { return TextWriter().text(node); }

base::Result<std::string> to_unicode_text(std::string_view source) {
  // A failed parse returns its error from here, before any text is written.
  return to_text(BASE_TRY(parse(source)));
}

}  // namespace md_parser::math
