// Any bytes through every text measuring and line breaking operation, in the code font and in a
// proportional font: nothing crashes, offsets fall on the lenient reading's character ends,
// wrapped lines hold no line feed and rows cover the characters in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "ui/layout/text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool on_boundary(std::string_view text, std::size_t offset) {
  std::size_t i = 0;
  while (i < offset) i += base::utf8_next(text, i).length;
  return i == offset;
}

void run(std::string_view text, float width, gfx::FontId font) {
  (void)ui::layout::cell_width(text);
  (void)ui::layout::measure_width(text, font);
  (void)ui::layout::measure_block(text, font, width);
  const std::size_t fit = ui::layout::fit_prefix(text, width, font);
  check(fit <= text.size() && on_boundary(text, fit));
  const ui::layout::CharStops stops = ui::layout::char_stops(text, font);
  check(stops->empty() ? text.empty() : stops->back().end == text.size());

  for (const std::string& line : *ui::layout::wrap_to_width(text, width, font))
    check(line.find('\n') == std::string::npos);

  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, i);
    chars.push_back(st.scalar);
    i += st.length;
  }
  std::size_t covered = 0;
  for (const ui::layout::LineRange& r : *ui::layout::layout_lines(chars, width, font)) {
    check(r.start >= covered && r.start <= r.end && r.end <= chars.size());
    covered = r.end;
  }
  check(covered == chars.size());
  check(ui::layout::input_line_count(text, width, font) >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const gfx::FontId proportional = gfx::font::primary_font().value_or(0);
  // The first four bytes are the width (any bit pattern: NaN, infinities, negatives).
  if (size < 4) return 0;
  float width;
  std::memcpy(&width, data, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  run(text, width, 0);
  run(text, width, proportional);
  return 0;
}
