#pragma once
// Formula layout: a parsed formula (md_parser/math.h) as a tree of boxes at a font size.
// x grows right, y down; every box has a baseline `ascent` below its top and `height` in all.
// The math axis lies 0.25 S above the baseline (S = the size being laid out); script size
// s(S) = max(0.7 S, 0.5); rule thickness T(S) = 0.05 S + 0.012. Metrics come from the math font
// (ui_components/math_font.h); without it every advance is 0.6 em, symbols show their names
// in italic and tall signs are drawn shapes.
//
//   layout_node(node, S)    the entry: the box of a formula
//   layout_text             a run of glyphs, always 1 em tall with 0.792 em above the baseline
//   group_box               children placed by (x, baseline offset)
//   layout_row, place_on_baseline, matrix_column_widths, layout_symbol, layout_args, layout_scripts, layout_under_over, layout_fenced,
//   layout_delimiter, layout_function, layout_radical, layout_root, layout_binom,
//   layout_big_operator, layout_integral, layout_matrix, layout_application, layout_accent
//   operator_symbol, delimiter_pieces
//
// Layout cannot fail and is a pure function of the node, the size and the font; it recurses
// over the tree, whose depth the parser bounds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "md_parser/math.h"
#include "md_parser/math_write.h"

namespace ui_components::math {

enum class ShapeKind : std::uint8_t {
  Radical, Integral, ContourIntegral, Sum, Product, Parenthesis, Bracket, Brace, Floor, Ceiling,
  Bar, DoubleBar
};

struct GlyphItem {
  char32_t ch = 0;
  float x = 0.0f;  // glyph origin from the box's left edge
  float size = 0.0f;
  bool italic = false;
  friend bool operator==(const GlyphItem&, const GlyphItem&) = default;
};

struct BoxChild;

struct MathBox {
  enum class Kind : std::uint8_t { Glyphs, Rule, GlyphVariant, Shape, Composite };
  Kind kind = Kind::Composite;
  std::vector<GlyphItem> glyphs;  // Glyphs: every glyph on the baseline
  std::uint16_t glyph = 0;        // GlyphVariant: glyph id, its scale and its top (ascent x scale)
  float scale = 0.0f;
  float top = 0.0f;
  ShapeKind shape = ShapeKind::Radical;  // Shape: drawn inside the box
  std::uint8_t side = 0;                 // 0 opening or single, 1 closing
  float thickness = 0.0f;
  std::vector<BoxChild> children;  // Composite, in drawing order
  float width = 0.0f;
  float height = 0.0f;
  float ascent = 0.0f;

  float depth() const { return height - ascent; }
};

struct BoxChild {
  float x = 0.0f;  // child's top-left corner from the composite's top-left corner
  float y = 0.0f;
  MathBox box;
};
using PlacedBox = BoxChild;

// A child placed by baseline: x from the left, b the child's baseline below the group's.
struct Placed {
  float x = 0.0f;
  float b = 0.0f;
  MathBox box;
};

inline float script_size(float s) { return s * 0.7f > 0.5f ? s * 0.7f : 0.5f; }
inline float rule_thickness(float s) { return 0.05f * s + 0.012f; }

MathBox layout_node(const md_parser::math::MathNode& node, float size);
std::vector<MathBox> layout_nodes(std::span<const md_parser::math::MathNode> nodes, float size);
MathBox layout_text(float size, std::string_view text, bool italic);
MathBox group_box(std::vector<Placed> children);
// Boxes left to right on one baseline (the largest ascent, at least 0): x the widths before.
MathBox layout_row(std::vector<MathBox> boxes);
// Each (x, y, box) moved down to y + baseline - box ascent, so its baseline lies at `baseline`.
std::vector<PlacedBox> place_on_baseline(std::vector<PlacedBox> boxes, float baseline);
// For each column first..end-1 the largest width of a box at that index in any row (0 when no
// row reaches it; NaN widths are passed over).
std::vector<float> matrix_column_widths(std::span<const std::vector<MathBox>> rows,
                                        std::size_t first, std::size_t end);
MathBox layout_symbol(float size, std::string_view display, std::string_view written);
MathBox layout_args(std::span<const md_parser::math::MathNode> nodes, float size);
MathBox layout_scripts(float size, MathBox base, std::optional<MathBox> sup,
                       std::optional<MathBox> sub);
MathBox layout_under_over(float size, MathBox base, std::optional<MathBox> over,
                          std::optional<MathBox> under);
MathBox layout_fenced(float size, char32_t open, char32_t close, MathBox content);
MathBox layout_delimiter(float size, char32_t ch, float content_height, float content_ascent,
                         std::uint8_t side);
MathBox layout_function(float size, std::string_view name,
                        std::span<const md_parser::math::MathNode> args);
MathBox layout_radical(float size, MathBox radicand);
MathBox layout_root(float size, const md_parser::math::MathNode& index,
                    const md_parser::math::MathNode& radicand);
MathBox layout_binom(float size, const md_parser::math::MathNode& a,
                     const md_parser::math::MathNode& b);
MathBox layout_big_operator(float size, char32_t sign, const md_parser::math::MathNode& body,
                            const md_parser::math::MathNode& lower,
                            const md_parser::math::MathNode& upper);
MathBox layout_integral(float size, char32_t sign,
                        std::span<const md_parser::math::MathNode> args);
MathBox layout_matrix(float size, std::span<const md_parser::math::MathNode> rows);
MathBox layout_application(float size, MathBox name, std::span<const md_parser::math::MathNode> args);
MathBox layout_accent(float size, std::string_view name, MathBox base);

// "f''" -> ("f", 2): shared with the math writers.
using md_parser::math::split_primes;

// "*" -> "·", otherwise md_parser::math::operator_display.
std::string operator_symbol(std::string_view op);
// Top, middle and bottom pieces of a tall delimiter ("(" -> ⎛ ⎜ ⎝); "│" three times otherwise.
std::tuple<std::string, std::string, std::string> delimiter_pieces(std::string_view ch);

}  // namespace ui_components::math
