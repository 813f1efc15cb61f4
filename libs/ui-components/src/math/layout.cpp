/*
 * Turns a parsed formula into nested, positioned boxes. layout_node picks a routine by node kind;
 * that routine lays out its operands through layout_node again and joins the results with
 * layout_row, group_box or positions of its own. Here y grows downward, a box's ascent is the
 * distance from its top to its baseline, and a Placed child's b shifts its baseline, negative for
 * up. Tall constructs are mostly centred on the axis, a quarter of size above the baseline. Signs
 * that must grow use a font variant if size_variant finds one and a drawn shape otherwise.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "base/utf8.h"
#include "md_parser/math_write.h"
#include "ui_components/math_font.h"
#include "ui_components/math_layout.h"

namespace ui_components::math {
namespace {

namespace mp = md_parser::math;
namespace node = md_parser::math::node;
using mp::MathNode;

constexpr float kThin = 0.16666667f;
constexpr float kMedium = 0.22222222f;

MathBox space(float w) {
  MathBox b;
  b.kind = MathBox::Kind::Glyphs;
  b.width = w;
  return b;
}

MathBox text_box(float size, char32_t c) {
  std::string s;
  base::utf8_append(s, c);
  return layout_text(size, s, false);
}

// Drops one pair of parentheses where position already shows the grouping: fraction operands,
// exponents and subscripts. (a+b)/2 puts a+b over the rule without brackets; a group directly
// inside the dropped one still gets its own.
const MathNode& without_group(const MathNode& n) {
  if (const auto* g = n.as<node::Group>()) return *g->inner;
  return n;
}

// Whether every character other than the space has a glyph (a text of spaces always has).
bool all_glyphs(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    if (step.scalar != U' ' && !has_glyph(step.scalar)) return false;
    i += step.length;
  }
  return true;
}

bool is_relation(std::string_view op) {
  static constexpr std::array<std::string_view, 16> kRelations{
      "<", "=", ">", "==", "!=", "<=", ">=", ":=", "->", "in", "notin", "equiv", "approx",
      "subseteq", "supseteq", "Rightarrow"};
  return std::find(kRelations.begin(), kRelations.end(), op) != kRelations.end();
}

// Both sides of a pair map to one shape, and the side number given to shape_box tells them apart.
// On nullopt layout_delimiter ends with a plain text glyph.
std::optional<ShapeKind> fence_shape(char32_t c) {
  switch (c) {
    case U'(': case U')': return ShapeKind::Parenthesis;
    case U'[': case U']': return ShapeKind::Bracket;
    case U'{': case U'}': return ShapeKind::Brace;
    case U'\u230A': case U'\u230B': return ShapeKind::Floor;
    case U'\u2308': case U'\u2309': return ShapeKind::Ceiling;
    case U'|': return ShapeKind::Bar;
    case U'\u2016': return ShapeKind::DoubleBar;
    default: return std::nullopt;
  }
}

// Leaves ascent to the caller: delimiters and big signs are centred on the axis, while a radical
// sign is placed by its bottom edge.
MathBox variant_box(const SizeVariant& v, float size) {
  MathBox b;
  b.kind = MathBox::Kind::GlyphVariant;
  b.glyph = v.glyph;
  b.scale = size;
  b.top = v.ascent * size;
  b.width = v.advance * size;
  b.height = v.height * size;
  return b;
}

MathBox shape_box(ShapeKind shape, std::uint8_t side, float thickness) {
  MathBox b;
  b.kind = MathBox::Kind::Shape;
  b.shape = shape;
  b.side = side;
  b.thickness = thickness;
  return b;
}

// The glyph run a script attaches to: the box itself, or inside a composite the child
// reaching furthest right (the later one on a tie), followed down.
const MathBox* last_run(const MathBox& box) {
  const MathBox* b = &box;
  while (b->kind == MathBox::Kind::Composite) {
    const BoxChild* best = nullptr;
    for (const BoxChild& c : b->children) {
      if (best == nullptr || c.x + c.box.width >= best->x + best->box.width) best = &c;
    }
    if (best == nullptr) return nullptr;
    b = &best->box;
  }
  return b;
}

MathBox rule(float width, float thickness) {
  MathBox r;
  r.kind = MathBox::Kind::Rule;
  r.width = width;
  r.height = thickness;
  // The baseline runs through the middle of the rule, so a rule placed at the axis has half its
  // thickness on each side of it.
  r.ascent = thickness / 2;
  return r;
}

MathBox fraction(float size, const MathNode& left, const MathNode& right) {
  MathBox num = layout_node(without_group(left), size);
  MathBox den = layout_node(without_group(right), size);
  const float w = std::max(num.width, den.width);
  // Operands narrower than size get a longer rule: at size 1, a width of 0.5 gives a rule of 0.7,
  // which overhangs by 0.1 on each side.
  const float r = w < size ? w + 0.2f * size : w;
  const float t = rule_thickness(size);
  const float axis = -0.25f * size;
  std::vector<Placed> parts;
  // Gaps run from the rule's edge to the box edge, so the numerator's depth and the denominator's
  // ascent enter the shifts. At size 1, with a rule 0.04 thick and a numerator 0.2 deep, num_b is
  // -0.25 - 0.02 - 0.15 - 0.2 = -0.62. Shifts and x offsets must be worked out before the boxes
  // are moved into parts.
  const float num_b = axis - t / 2 - 0.15f * size - num.depth();
  const float den_b = axis + t / 2 + 0.15f * size + den.ascent;
  const float num_x = (r - num.width) / 2, den_x = (r - den.width) / 2;
  parts.push_back({num_x, num_b, std::move(num)});
  parts.push_back({0.0f, axis, rule(r, t)});
  parts.push_back({den_x, den_b, std::move(den)});
  return group_box(std::move(parts));
}

MathBox binary(float size, const node::Binary& b) {
  if (b.op == "/") return fraction(size, *b.left, *b.right);
  if (b.op == "^" || b.op == "**") {
    return layout_scripts(size, layout_node(*b.left, size),
                          layout_node(without_group(*b.right), script_size(size)), std::nullopt);
  }
  if (b.op == "_") {
    return layout_scripts(size, layout_node(*b.left, size), std::nullopt,
                          layout_node(without_group(*b.right), script_size(size)));
  }
  const std::string display = b.op == "-" ? std::string("\u2212") : operator_symbol(b.op);
  // Falls back to the operator as typed when the font lacks part of its symbol. The view points
  // into display or the node, and both outlive the layout_text call.
  const std::string_view shown = all_glyphs(display) ? std::string_view(display) : b.op;
  const float w = (is_relation(b.op) ? kThin : kMedium) * size;
  std::vector<MathBox> row;
  row.push_back(layout_node(*b.left, size));
  row.push_back(space(w));
  row.push_back(layout_text(size, shown, false));
  row.push_back(space(w));
  row.push_back(layout_node(*b.right, size));
  return layout_row(std::move(row));
}

MathBox unary(float size, const node::Unary& u) {
  MathBox operand = layout_node(*u.operand, size);
  if (u.prefix) {
    const std::string display = u.op == "-" ? "\u2212" : u.op == "not" ? "\u00AC" : u.op;
    std::vector<MathBox> row;
    row.push_back(layout_symbol(size, display, u.op));
    row.push_back(std::move(operand));
    return layout_row(std::move(row));
  }
  if (u.op == "'") {
    return layout_scripts(size, std::move(operand),
                          layout_text(script_size(size), "\u2032", false), std::nullopt);
  }
  std::vector<MathBox> row;
  row.push_back(std::move(operand));
  row.push_back(layout_text(size, u.op, false));
  return layout_row(std::move(row));
}

MathBox list(float size, const node::List& l) {
  if (l.braces) return layout_fenced(size, U'{', U'}', layout_args(l.items, size));
  // A bracketed list is a matrix only if it has items and each is itself a bracketed list:
  // [[1,2],[3,4]] is one, while [1,[2]] is set as a comma-separated list. Rows may differ in
  // length.
  bool matrix = !l.items.empty();
  for (const MathNode& item : l.items) {
    const auto* row = item.as<node::List>();
    matrix = matrix && row != nullptr && !row->braces;
  }
  if (matrix) return layout_fenced(size, U'[', U']', layout_matrix(size, l.items));
  return layout_fenced(size, U'[', U']', layout_args(l.items, size));
}

MathBox equation(float size, const node::Equation& e) {
  std::vector<MathBox> row;
  for (std::size_t i = 0; i < e.sides.size(); ++i) {
    if (i > 0) {
      row.push_back(space(kThin * size));
      row.push_back(layout_text(size, "=", false));
      row.push_back(space(kThin * size));
    }
    row.push_back(layout_node(e.sides[i], size));
  }
  return layout_row(std::move(row));
}

}  // namespace

// ---- building blocks ---------------------------------------------------------------------------

MathBox layout_text(float size, std::string_view text, bool italic) {
  MathBox b;
  b.kind = MathBox::Kind::Glyphs;
  float x = 0.0f;
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    b.glyphs.push_back(GlyphItem{step.scalar, x, size, italic});
    x += char_advance(step.scalar, italic) * size;
    i += step.length;
  }
  b.width = x;
  b.height = size;
  b.ascent = 0.792f * size;
  return b;
}

// Places children by baseline around a common origin, then converts to top-left offsets. The
// extents start at 0, so the origin's baseline stays inside the box even if the children lie above
// it. A single child with ascent 0.5 and height 0.6 at b = -1 gives ascent 1.5, depth 0 and y = -1
// + 1.5 - 0.5 = 0.
MathBox group_box(std::vector<Placed> children) {
  MathBox g;
  g.kind = MathBox::Kind::Composite;
  float ascent = 0.0f, depth = 0.0f, width = 0.0f;
  for (const Placed& c : children) {
    ascent = std::max(ascent, c.box.ascent - c.b);
    depth = std::max(depth, c.b + c.box.height - c.box.ascent);
    width = std::max(width, c.x + c.box.width);
  }
  g.ascent = ascent;
  g.width = width;
  g.height = ascent + depth;
  for (Placed& c : children) {
    const float y = c.b + ascent - c.box.ascent;
    g.children.push_back(BoxChild{c.x, y, std::move(c.box)});
  }
  return g;
}

MathBox layout_row(std::vector<MathBox> boxes) {
  std::vector<PlacedBox> row;
  row.reserve(boxes.size());
  float x = 0.0f, baseline = 0.0f;
  for (MathBox& b : boxes) {
    const float w = b.width;
    baseline = std::max(baseline, b.ascent);
    row.push_back(PlacedBox{x, 0.0f, std::move(b)});
    x += w;
  }
  MathBox g;
  g.kind = MathBox::Kind::Composite;
  float width = 0.0f, depth = 0.0f;
  for (const PlacedBox& c : row) {
    width = std::max(width, c.x + c.box.width);
    // c.y is still 0 here, so this is the box's own depth. place_on_baseline must come after this
    // loop, since it changes y and takes over the row.
    depth = std::max(depth, c.y + c.box.height - c.box.ascent);
  }
  g.children = place_on_baseline(std::move(row), baseline);
  g.width = width;
  g.ascent = baseline;
  g.height = baseline + depth;
  return g;
}

std::vector<PlacedBox> place_on_baseline(std::vector<PlacedBox> boxes, float baseline) {
  for (PlacedBox& b : boxes) b.y = b.y + baseline - b.box.ascent;
  return boxes;
}

std::vector<float> matrix_column_widths(std::span<const std::vector<MathBox>> rows,
                                        std::size_t first, std::size_t end) {
  std::vector<float> out;
  for (std::size_t c = first; c < end; ++c) {
    float w = 0.0f;
    for (const auto& row : rows) {
      if (c < row.size() && row[c].width > w) w = row[c].width;
    }
    out.push_back(w);
  }
  return out;
}

// Shows the written name in italics when the font cannot show display. Otherwise only a single
// Latin letter or lowercase Greek letter is italic, so x slants while sin, digits and capital
// Greek stay upright.
MathBox layout_symbol(float size, std::string_view display, std::string_view written) {
  if (!all_glyphs(display)) return layout_text(size, written, true);
  bool italic = false;
  if (base::utf8_count(display) == 1) {
    const char32_t c = base::utf8_next(display, 0).scalar;
    italic = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= U'\u03B1' && c <= U'\u03C9');
  }
  return layout_text(size, display, italic);
}

MathBox layout_args(std::span<const MathNode> nodes, float size) {
  std::vector<MathBox> row;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) row.push_back(layout_text(size, ", ", false));
    row.push_back(layout_node(nodes[i], size));
  }
  return layout_row(std::move(row));
}

std::string operator_symbol(std::string_view op) {
  if (op == "*") return "\u00B7";
  return std::string(mp::operator_display(op));
}

std::vector<MathBox> layout_nodes(std::span<const MathNode> nodes, float size) {
  std::vector<MathBox> out;
  for (const MathNode& n : nodes) out.push_back(layout_node(n, size));
  return out;
}

MathBox layout_node(const MathNode& n, float size) {
  if (const auto* e = n.as<node::Equation>()) return equation(size, *e);
  if (const auto* u = n.as<node::Unary>()) return unary(size, *u);
  if (const auto* b = n.as<node::Binary>()) return binary(size, *b);
  if (const auto* g = n.as<node::Group>()) {
    return layout_fenced(size, U'(', U')', layout_node(*g->inner, size));
  }
  if (const auto* l = n.as<node::List>()) return list(size, *l);
  if (const auto* f = n.as<node::Function>()) return layout_function(size, f->name, f->args);
  if (const auto* num = n.as<node::Number>()) return layout_text(size, num->text, false);
  // The other kinds are ruled out above, so the node must be an Identifier; std::get throws
  // std::bad_variant_access for anything else. A new node kind needs its own branch before this.
  const auto& id = std::get<node::Identifier>(n.value);
  return layout_symbol(size, mp::symbol_for_name(id.name), id.name);
}

// ---- fences and delimiters ---------------------------------------------------------------------

MathBox layout_fenced(float size, char32_t open, char32_t close, MathBox content) {
  // Taken before content is moved into the row, because the closing delimiter needs them too.
  const float h = content.height, a = content.ascent;
  std::vector<MathBox> row;
  row.push_back(layout_delimiter(size, open, h, a, 0));
  row.push_back(std::move(content));
  row.push_back(layout_delimiter(size, close, h, a, 1));
  return layout_row(std::move(row));
}

// Tries a plain glyph for short content, then a taller font variant, then a drawn shape, and last
// a plain glyph whatever the height. side is 0 for the opening fence and 1 for the closing one,
// and matters only to the drawn shape.
MathBox layout_delimiter(float size, char32_t ch, float content_height, float content_ascent,
                         std::uint8_t side) {
  const MathFont* font = math_font();
  if (content_height <= 1.3f * size && font != nullptr && font->glyph_index(ch) != 0) {
    return text_box(size, ch);
  }
  const float target = content_height + 0.1f * size;
  if (const auto v = size_variant(ch, target / size)) {
    MathBox b = variant_box(*v, size);
    b.ascent = v->height * size / 2 + 0.25f * size;  // centred on the axis
    return b;
  }
  if (const auto shape = fence_shape(ch)) {
    MathBox b = shape_box(*shape, side, rule_thickness(size));
    b.height = target;
    // Half of the extra 0.1 goes above the content and half below, so a drawn fence follows the
    // content's position rather than the axis.
    b.ascent = content_ascent + 0.05f * size;
    b.width = std::clamp(0.14f * target, 0.3f * size, 0.65f * size);
    return b;
  }
  return text_box(size, ch);
}

// ---- functions ----------------------------------------------------------------------------------

MathBox layout_application(float size, MathBox name, std::span<const MathNode> args) {
  if (args.empty()) return name;
  std::vector<MathBox> row;
  row.push_back(std::move(name));
  row.push_back(layout_fenced(size, U'(', U')', layout_args(args, size)));
  return layout_row(std::move(row));
}

// Chooses a layout by name and argument count. A known name with too few arguments matches no
// branch and ends as an ordinary application, so sub(a) shows its name with a in parentheses. The
// count checks also guard the indexing of a, so a new branch needs one.
MathBox layout_function(float size, std::string_view name, std::span<const MathNode> a) {
  const float s = script_size(size);
  if (const auto primes = mp::split_primes(name)) {
    std::string marks;
    for (std::size_t i = 0; i < primes->second; ++i) marks += "\u2032";
    MathBox base = layout_symbol(size, mp::symbol_for_name(primes->first), primes->first);
    return layout_application(
        size, layout_scripts(size, std::move(base), layout_text(s, marks, false), std::nullopt), a);
  }
  const std::size_t n = a.size();
  auto fenced = [&](char32_t open, char32_t close) {
    return layout_fenced(size, open, close, layout_args(a, size));
  };
  if (name == "sub" && n >= 2) {
    return layout_scripts(size, layout_node(a[0], size), std::nullopt, layout_node(a[1], s));
  }
  if (name == "sup" && n >= 2) {
    return layout_scripts(size, layout_node(a[0], size), layout_node(a[1], s), std::nullopt);
  }
  if (name == "subsup" && n >= 3) {
    // Arguments come as base, subscript, superscript, but layout_scripts takes the superscript
    // first, hence a[2] before a[1].
    return layout_scripts(size, layout_node(a[0], size), layout_node(a[2], s),
                          layout_node(a[1], s));
  }
  if (name == "sum" && n >= 3) return layout_big_operator(size, U'\u2211', a[0], a[1], a[2]);
  if (name == "prod" && n >= 3) return layout_big_operator(size, U'\u220F', a[0], a[1], a[2]);
  if ((name == "int" || name == "iint" || name == "iiint") && n >= 1) {
    return layout_integral(size, U'\u222B', a);
  }
  if (name == "oint" && n >= 1) return layout_integral(size, U'\u222E', a);
  if (name == "lim" && n >= 2) {
    std::vector<MathBox> row;
    row.push_back(layout_under_over(size, layout_text(size, "lim", false), std::nullopt,
                                    layout_node(a[0], s)));
    row.push_back(space(kThin * size));
    row.push_back(layout_node(a[1], size));
    return layout_row(std::move(row));
  }
  if (name == "log" && n >= 2) {
    // The first argument is the logarithm's base, set as a subscript, and the rest go in
    // parentheses: log(2, x) gives log with a low 2, then (x).
    MathBox log = layout_scripts(size, layout_text(size, "log", false), std::nullopt,
                                 layout_node(a[0], s));
    return layout_application(size, std::move(log), a.subspan(1));
  }
  if (name == "abs" && n >= 1) return fenced(U'|', U'|');
  if (name == "norm" && n >= 1) return fenced(U'\u2016', U'\u2016');
  if (name == "floor" && n >= 1) return fenced(U'\u230A', U'\u230B');
  if (name == "ceil" && n >= 1) return fenced(U'\u2308', U'\u2309');
  if (name == "fact" && n >= 1) {
    std::vector<MathBox> row;
    row.push_back(layout_node(a[0], size));
    row.push_back(layout_text(size, "!", false));
    return layout_row(std::move(row));
  }
  if (name == "binom" && n >= 2) return layout_binom(size, a[0], a[1]);
  if (name == "sqrt" && n >= 1) return layout_radical(size, layout_args(a, size));
  if (name == "root" && n >= 2) return layout_root(size, a[0], a[1]);
  if ((name == "vec" || name == "hat" || name == "bar") && n >= 1) {
    return layout_accent(size, name, layout_node(a[0], size));
  }
  return layout_application(size, layout_symbol(size, mp::symbol_for_name(name), name), a);
}

// ---- scripts, limits, big operators ----------------------------------------------------------

MathBox layout_under_over(float size, MathBox base, std::optional<MathBox> over,
                          std::optional<MathBox> under) {
  const float g = 0.12f * size;
  const float w = std::max({base.width, over ? over->width : 0.0f, under ? under->width : 0.0f});
  std::vector<Placed> parts;
  if (over) {
    const float b = -base.ascent - g - over->depth();
    const float x = (w - over->width) / 2;
    parts.push_back({x, b, std::move(*over)});
  }
  if (under) {
    const float b = base.depth() + g + under->ascent;
    const float x = (w - under->width) / 2;
    parts.push_back({x, b, std::move(*under)});
  }
  const float x = (w - base.width) / 2;
  parts.push_back({x, 0.0f, std::move(base)});
  return group_box(std::move(parts));
}

MathBox layout_scripts(float size, MathBox base, std::optional<MathBox> sup,
                       std::optional<MathBox> sub) {
  float d = 0.0f;
  // An italic last glyph leans towards the scripts, so they move right by 0.07 of its size. run
  // points into base, so this must be done before base is moved.
  if (const MathBox* run = last_run(base);
      run != nullptr && run->kind == MathBox::Kind::Glyphs && !run->glyphs.empty() &&
      run->glyphs.back().italic) {
    d = 0.07f * run->glyphs.back().size;
  }
  const float x = base.width + 0.02f * size + d;
  // The shifts have a minimum and otherwise follow the edges of a tall base. Plain text at size 1
  // gives max(0.42, 0.792 - 0.36) = 0.432 up and max(0.2, 0.208 - 0.08) = 0.2 down; a base with
  // ascent 2 raises the superscript by 1.64.
  const float sup_b = -std::max(0.42f * size, base.ascent - 0.36f * size);
  const float sub_b = std::max(0.2f * size, base.depth() - 0.08f * size);
  std::vector<Placed> parts;
  parts.push_back({0.0f, 0.0f, std::move(base)});
  if (sup) parts.push_back({x, sup_b, std::move(*sup)});
  if (sub) parts.push_back({x, sub_b, std::move(*sub)});
  return group_box(std::move(parts));
}

// Takes the integrand in a[0], then an optional lower and upper limit, set beside the sign. It
// needs at least one argument, which layout_function checks before calling.
MathBox layout_integral(float size, char32_t sign, std::span<const MathNode> a) {
  MathBox sign_box;
  float w, h, k;
  if (const auto v = size_variant(sign, 2.0f)) {
    sign_box = variant_box(*v, size);
    sign_box.ascent = v->height * size / 2 + 0.25f * size;
    w = sign_box.width;
    h = sign_box.height;
    k = v->italic_correction * size;
  } else {
    sign_box = shape_box(sign == U'\u222E' ? ShapeKind::ContourIntegral : ShapeKind::Integral, 0,
                         rule_thickness(size) * 1.15f);
    w = sign_box.width = 0.75f * size;
    h = sign_box.height = 2.1f * size;
    sign_box.ascent = 1.3f * size;
    k = 0.15f * size;
  }
  std::vector<MathBox> row;
  if (a.size() == 1) {
    row.push_back(std::move(sign_box));
  } else {
    const float s = script_size(size);
    const float ascent = sign_box.ascent;
    std::vector<Placed> parts;
    parts.push_back({0.0f, 0.0f, std::move(sign_box)});
    // k allows for the sign's slant: the upper limit moves right by it and the lower one left.
    // With the drawn sign at size 1, the upper limit starts at 0.15 + 0.75 = 0.9 with its baseline
    // 0.8 up, and the lower at 0.75 - 0.15 - 0.1 = 0.5 with its baseline 0.7 down.
    if (a.size() >= 3) parts.push_back({k + w, 0.5f * size - ascent, layout_node(a[2], s)});
    parts.push_back({std::max(w - k - 0.1f * size, 0.0f), h - ascent - 0.1f * size,
                     layout_node(a[1], s)});
    row.push_back(group_box(std::move(parts)));
  }
  row.push_back(space(kThin * size));
  row.push_back(layout_node(a[0], size));
  return layout_row(std::move(row));
}

MathBox layout_big_operator(float size, char32_t sign, const MathNode& body,
                            const MathNode& lower, const MathNode& upper) {
  MathBox sign_box;
  if (const auto v = size_variant(sign, 1.35f)) {
    sign_box = variant_box(*v, size);
    sign_box.ascent = sign_box.height / 2 + 0.25f * size;
  } else {
    sign_box = shape_box(sign == U'\u2211' ? ShapeKind::Sum : ShapeKind::Product, 0,
                         rule_thickness(size) * 1.25f);
    sign_box.width = 1.05f * size;
    sign_box.height = 1.45f * size;
    // 0.725 is half of the 1.45 height, so the drawn sign is centred on the axis just as the font
    // glyph is.
    sign_box.ascent = 0.25f * size + 0.725f * size;
  }
  const float s = script_size(size);
  std::vector<MathBox> row;
  row.push_back(layout_under_over(size, std::move(sign_box), layout_node(upper, s),
                                  layout_node(lower, s)));
  row.push_back(space(kThin * size));
  row.push_back(layout_node(body, size));
  return layout_row(std::move(row));
}

// ---- radicals, binomials, accents, matrices --------------------------------------------------

MathBox layout_radical(float size, MathBox radicand) {
  const float t = rule_thickness(size);
  const float g = 0.12f * size;
  const float h_needed = g + radicand.height + t;
  MathBox bar = rule(0.15f * size + radicand.width, t);
  // The tops of bar and sign must meet at ascent + gap + thickness above the baseline. The shift
  // stops half a thickness short of that because a rule's baseline is its middle.
  const float bar_b = -(radicand.ascent + g + t / 2);
  std::vector<Placed> parts;
  if (const auto v = size_variant(U'\u221A', h_needed / size)) {
    MathBox sign = variant_box(*v, size);
    sign.ascent = sign.height;
    const float w = sign.width, h = sign.height;
    // With ascent equal to height the sign is placed by its bottom edge, and this shift brings its
    // top level with the bar. At size 1, a radicand with ascent 0.8 and a bar 0.04 thick put the
    // top at 0.96, so a sign 1.2 high shifts down by 0.24.
    parts.push_back({0.0f, h - (radicand.ascent + g + t), std::move(sign)});
    parts.push_back({w - 0.04f * size, bar_b, std::move(bar)});
    parts.push_back({w + 0.02f * size, 0.0f, std::move(radicand)});
  } else {
    MathBox sign = shape_box(ShapeKind::Radical, 0, t);
    const float w = sign.width = 0.42f * size + 0.06f * radicand.height;
    sign.height = h_needed;
    // The drawn sign is exactly as tall as needed: its top meets the bar and its bottom is level
    // with the radicand's, so it is placed without a shift.
    sign.ascent = h_needed - radicand.depth();
    parts.push_back({0.0f, 0.0f, std::move(sign)});
    parts.push_back({w - 0.04f * size, bar_b, std::move(bar)});
    parts.push_back({w + 0.06f * size, 0.0f, std::move(radicand)});
  }
  return group_box(std::move(parts));
}

MathBox layout_root(float size, const MathNode& index, const MathNode& radicand) {
  MathBox r = layout_radical(size, layout_node(radicand, size));
  // The index baseline sits 0.1 of size below the radical's top. The radical starts only 0.12 of
  // size in, so a wider index overlaps the sign's box.
  const float c = r.ascent - 0.1f * size;
  std::vector<Placed> parts;
  parts.push_back({0.0f, -c, layout_node(index, std::max(script_size(size) * 0.7f, 0.5f))});
  parts.push_back({0.12f * size, 0.0f, std::move(r)});
  return group_box(std::move(parts));
}

// Stacks the two without a rule and centres them on the axis. Children are placed by top edge
// here, not by baseline: two boxes 1 high at size 1 make a stack 2.18 high with ascent 1.34, and
// the lower starts at y = 1.18.
MathBox layout_binom(float size, const MathNode& a, const MathNode& b) {
  MathBox top = layout_node(a, size);
  MathBox bottom = layout_node(b, size);
  const float w = std::max(top.width, bottom.width);
  MathBox stack;
  stack.kind = MathBox::Kind::Composite;
  stack.width = w;
  stack.height = top.height + 0.18f * size + bottom.height;
  stack.ascent = 0.25f * size + stack.height / 2;
  const float bottom_y = top.height + 0.18f * size;
  const float top_x = (w - top.width) / 2, bottom_x = (w - bottom.width) / 2;
  stack.children.push_back(BoxChild{top_x, 0.0f, std::move(top)});
  stack.children.push_back(BoxChild{bottom_x, bottom_y, std::move(bottom)});
  return layout_fenced(size, U'(', U')', std::move(stack));
}

MathBox layout_accent(float size, std::string_view name, MathBox base) {
  MathBox accent = name == "bar" ? rule(base.width, rule_thickness(size))
                                 : layout_text(script_size(size), name == "vec" ? "\u2192" : "^",
                                               false);
  // An accent wider than its base starts at the left edge; a negative x would stick out of the
  // box, as group_box measures width only to the right.
  const float x = std::max(base.width - accent.width, 0.0f) / 2;
  const float b = -(base.ascent + 0.12f * size + accent.depth());
  std::vector<Placed> parts;
  parts.push_back({x, b, std::move(accent)});
  parts.push_back({0.0f, 0.0f, std::move(base)});
  return group_box(std::move(parts));
}

// Lays out all cells before placing any, because a column's width depends on every row. Cells are
// centred in their column and share a baseline within their row.
MathBox layout_matrix(float size, std::span<const MathNode> rows) {
  std::vector<std::vector<MathBox>> cells;
  std::size_t columns = 0;
  for (const MathNode& r : rows) {
    const auto* items = r.as<node::List>();
    cells.push_back(items ? layout_nodes(items->items, size) : std::vector<MathBox>{});
    columns = std::max(columns, cells.back().size());
  }
  const std::vector<float> col_width = matrix_column_widths(cells, 0, columns);
  const float gap_x = 0.55f * size, gap_y = 0.35f * size;
  MathBox m;
  m.kind = MathBox::Kind::Composite;
  float y = 0.0f;
  for (auto& row : cells) {
    float ascent = 0.0f, depth = 0.0f;
    for (const MathBox& cell : row) {
      ascent = std::max(ascent, cell.ascent);
      depth = std::max(depth, cell.depth());
    }
    float x = 0.0f;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const float cx = x + (col_width[c] - row[c].width) / 2;
      const float cy = y + ascent - row[c].ascent;
      x += col_width[c] + gap_x;
      m.children.push_back(BoxChild{cx, cy, std::move(row[c])});
    }
    y += ascent + depth + gap_y;
  }
  float width = 0.0f;
  for (float w : col_width) width += w;
  // The guard keeps columns - 1 from wrapping round at zero. Columns 1 and 0.5 wide at size 1 give
  // 1.5 + 0.55 = 2.05.
  if (columns > 0) width += gap_x * static_cast<float>(columns - 1);
  m.width = width;
  // y still includes a gap after the last row, which comes off here; with no rows that would go
  // negative, so it is held at 0.
  m.height = std::max(y - gap_y, 0.0f);
  m.ascent = 0.25f * size + m.height / 2;
  return m;
}

// Returns the top, middle and bottom characters for building a tall fence from text. Input not
// listed, a plain bar included, gets the same vertical line for all three.
std::tuple<std::string, std::string, std::string> delimiter_pieces(std::string_view ch) {
  if (ch == "(") return {"\u239B", "\u239C", "\u239D"};
  if (ch == ")") return {"\u239E", "\u239F", "\u23A0"};
  if (ch == "[") return {"\u23A1", "\u23A2", "\u23A3"};
  if (ch == "]") return {"\u23A4", "\u23A5", "\u23A6"};
  if (ch == "{") return {"\u23A7", "\u23A8", "\u23A9"};
  if (ch == "}") return {"\u23AB", "\u23AC", "\u23AD"};
  if (ch == "\u2016") return {"\u2016", "\u2016", "\u2016"};
  return {"\u2502", "\u2502", "\u2502"};
}

}  // namespace ui_components::math
