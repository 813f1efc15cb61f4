// The palette: every field of both palettes written as the shortest decimals that read back as
// the stored floats, so the check is bit for bit.

#include "ui/runtime/theme.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace ui::runtime {
namespace {

std::string shortest(float v) {
  char buf[32];
  // Without a format or precision, to_chars writes the fewest digits that read back as the same
  // float, so 0.05f gives "0.05" and 1.0f gives "1". It adds no terminating null, hence the string
  // is built up to r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string text_of(const gfx::Rgba& c) {
  std::string out = "(";
  for (const float v : {c.r, c.g, c.b, c.a}) {
    // Past the opening bracket the length exceeds 1, so a comma goes before the second and later
    // components.
    if (out.size() > 1) out += ", ";
    out += shortest(v);
  }
  out += ')';
  return out;
}

// The pointer to member lets one loop read the same colour from either palette, next to the text
// expected for each.
struct Row {
  const char* name;
  gfx::Rgba Theme::*field;
  const char* dark;
  const char* light;
};

// Rows must stay in the order Theme declares its colours, because the layout test below uses the
// row index as the field's position. A new colour needs its row at the matching place.
const Row kRows[] = {
    {"background", &Theme::background, "(0.05, 0.055, 0.08, 1)", "(0.96, 0.96, 0.97, 1)"},
    {"text", &Theme::text, "(0.85, 0.86, 0.88, 1)", "(0.12, 0.13, 0.16, 1)"},
    {"text_muted", &Theme::text_muted, "(0.5, 0.52, 0.56, 1)", "(0.45, 0.47, 0.52, 1)"},
    {"accent", &Theme::accent, "(0.35, 0.6, 0.95, 1)", "(0.15, 0.4, 0.85, 1)"},
    {"control", &Theme::control, "(0.16, 0.18, 0.24, 1)", "(0.88, 0.89, 0.92, 1)"},
    {"control_hover", &Theme::control_hover, "(0.19, 0.22, 0.3, 1)", "(0.83, 0.85, 0.9, 1)"},
    {"control_selected", &Theme::control_selected, "(0.22, 0.26, 0.36, 1)", "(0.78, 0.81, 0.88, 1)"},
    {"field", &Theme::field, "(0.125, 0.135, 0.185, 1)", "(0.925, 0.93, 0.955, 1)"},
    {"raised_border", &Theme::raised_border, "(0.19, 0.21, 0.28, 1)", "(0.78, 0.8, 0.85, 1)"},
    {"card", &Theme::card, "(0.085, 0.095, 0.13, 1)", "(1, 1, 1, 1)"},
    {"raised", &Theme::raised, "(0.12, 0.13, 0.18, 1)", "(0.9, 0.92, 0.96, 1)"},
    {"overlay", &Theme::overlay, "(0.12, 0.13, 0.18, 1)", "(1, 1, 1, 1)"},
    {"overlay_border", &Theme::overlay_border, "(0.19, 0.21, 0.28, 1)", "(0.9, 0.905, 0.925, 1)"},
    {"success", &Theme::success, "(0.3, 0.8, 0.5, 1)", "(0.1, 0.55, 0.3, 1)"},
    {"amber", &Theme::amber, "(0.9, 0.75, 0.4, 1)", "(0.7, 0.5, 0.05, 1)"},
    {"error", &Theme::error, "(0.92, 0.45, 0.45, 1)", "(0.8, 0.2, 0.2, 1)"},
    {"hover_overlay", &Theme::hover_overlay, "(0.85, 0.88, 0.95, 0.14)", "(0.1, 0.15, 0.3, 0.1)"},
    {"press_overlay", &Theme::press_overlay, "(0.85, 0.88, 0.95, 0.22)", "(0.1, 0.15, 0.3, 0.17)"},
    {"shadow", &Theme::shadow, "(0, 0, 0, 0.35)", "(0.1, 0.12, 0.18, 0.25)"},
};

TEST(Theme, EveryColourOfBothPalettesIsExact) {
  for (const Row& row : kRows) {
    EXPECT_EQ(text_of(dark_theme().*row.field), row.dark) << "dark " << row.name;
    EXPECT_EQ(text_of(light_theme().*row.field), row.light) << "light " << row.name;
  }
}

TEST(Theme, NineteenColoursThenTheRadiusInThatOrder) {
  // Stops the build when a field is added or padding appears, so the table cannot silently fall
  // behind the struct.
  static_assert(sizeof(Theme) == 19 * sizeof(gfx::Rgba) + sizeof(float));
  // Declaration order is the field order: each row's member sits one colour after the last.
  const Theme& t = dark_theme();
  const auto* base = reinterpret_cast<const unsigned char*>(&t);
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    // For example "accent" is row 3, so it must start 3 * sizeof(gfx::Rgba) bytes into the theme.
    // Two swapped fields of the same type would pass the size check but fail here.
    const auto* at = reinterpret_cast<const unsigned char*>(&(t.*kRows[i].field));
    EXPECT_EQ(static_cast<std::size_t>(at - base), i * sizeof(gfx::Rgba)) << kRows[i].name;
  }
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&t.control_radius) - base,
            static_cast<std::ptrdiff_t>(19 * sizeof(gfx::Rgba)));
}

TEST(Theme, TheRadiusIsTheSameInBothAndTheFlagPicksThePalette) {
  EXPECT_EQ(shortest(dark_theme().control_radius), "0.4");
  EXPECT_EQ(shortest(light_theme().control_radius), "0.4");
  // Addresses are compared, not values: theme_for must hand out the very objects the two accessors
  // return, with true meaning light.
  EXPECT_EQ(&theme_for(false), &dark_theme());
  EXPECT_EQ(&theme_for(true), &light_theme());
  EXPECT_NE(dark_theme(), light_theme());
}

}  // namespace
}  // namespace ui::runtime
