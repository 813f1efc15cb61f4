#pragma once
// The message-free values an element carries: size rules, padding, alignment, its style and the
// runs of a rich text.
//
//   SizeSpec       Content | Fixed(cells) | Flex(weight), per axis
//   Padding        top, right, bottom, left (cells)
//   Align          main-axis placement: Start, Centre, End
//   CrossAlign     cross-axis placement: Stretch, Centre, End
//   Shadow         colour, blur, offset (cells)
//   ElementStyle   optional colours, text scale, opacity, animation, font, radius and flags
//   TextSpan       one run of a rich text: arena text, optional colours, flags

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/geom.h"

namespace ui::element {

struct SizeSpec {
  enum class Tag : std::uint32_t { Content = 0, Fixed = 1, Flex = 2 };
  Tag tag = Tag::Content;
  float value = 0.0f;  // Fixed: cells; Flex: weight; Content: ignored

  static constexpr SizeSpec content() { return {Tag::Content, 0.0f}; }
  static constexpr SizeSpec fixed(float cells) { return {Tag::Fixed, cells}; }
  static constexpr SizeSpec flex(float weight) { return {Tag::Flex, weight}; }
  friend bool operator==(const SizeSpec&, const SizeSpec&) = default;
};

struct Padding {
  float top = 0.0f, right = 0.0f, bottom = 0.0f, left = 0.0f;
  static constexpr Padding all(float p) { return {p, p, p, p}; }
  friend bool operator==(const Padding&, const Padding&) = default;
};

// How a column's or row's children share free space along the main axis when none is flex.
enum class Align : std::uint8_t { Start = 0, Centre = 1, End = 2 };
// Stretch widens container and scroll children across the cross axis and leaves the others
// at its start.
enum class CrossAlign : std::uint8_t { Stretch = 0, Centre = 1, End = 2 };

struct Shadow {
  gfx::Rgba colour{};
  float blur = 0.0f;
  float dx = 0.0f, dy = 0.0f;  // offset in cells
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct ElementStyle {
  std::optional<gfx::Rgba> fg{};          // texts; absent: the theme's text colour
  std::optional<gfx::Rgba> bg{};          // filled over the rect with `radius`
  std::optional<gfx::Rgba> border{};      // outline with `radius`
  std::optional<Shadow> shadow{};         // painted under the background
  std::optional<float> text_scale{};      // factor on text size, measuring and drawing
  std::optional<float> opacity{};         // 0..1, the element and its subtree
  std::optional<float> transition{};      // seconds: fade in, slide in, glide, fade out
  std::optional<gfx::Vec2> slide_from{};  // cells; only with `transition`
  std::optional<gfx::FontId> font{};      // absent: 0, or what inherit_font gives
  float radius = 0.0f;                    // corners of background, border, shadow, hover
  bool bold = false;
  bool italic = false;
  bool muted = false;
  bool underline = false;
  bool accent = false;        // buttons and labels in the theme's accent
  bool disabled = false;      // disabled colours, no hover, never focusable, most input off
  bool focusable = false;     // a container in the Tab order with a focus ring
  bool layer_exempt = false;  // on a direct child of a stack: input reaches it above layers
  friend bool operator==(const ElementStyle&, const ElementStyle&) = default;
};

// One run of a rich text. Its flags are or-ed with the element's flags of the same name.
struct TextSpan {
  std::string_view text{};            // arena text once inside an element
  std::optional<gfx::Rgba> colour{};  // absent: the element's foreground
  std::optional<gfx::Rgba> background{};
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool muted = false;
  bool strikethrough = false;  // drawn as a line across the run (Markdown spans)
};

}  // namespace ui::element
