/*
 * Keeps the drawing as one row-major array of scalar values and turns it into UTF-8 at the end.
 * The size is checked before the array is allocated; after that, drawing calls write straight into
 * cells and a later write replaces an earlier one, so callers draw in back-to-front order.
 * Outlines are put together from single cells and straight runs, and text is decoded on the way in
 * and encoded again on the way out.
 */
#include "canvas/canvas.h"

#include "base/utf8.h"
#include "saturate.h"

namespace libdiag::canvas {

base::Result<Canvas> Canvas::create(uint64_t width, uint64_t height) {
  // Saturating, since a plain product of 2^33 x 2^31 would wrap to 0 and pass the cap.
  if (sat::mul(width, height) > kMaxCells) {
    return base::Err("diagram too large: " + std::to_string(width) + " x " + std::to_string(height) +
                     " cells, the limit is " + std::to_string(kMaxCells));
  }
  return Canvas(width, height);
}

void Canvas::set(uint64_t x, uint64_t y, char32_t c) {
  if (inside(x, y)) cells_[y * width_ + x] = c;
}

void Canvas::hline(uint64_t x, uint64_t y, uint64_t count, char32_t c) {
  if (y >= height_) return;
  // An x past the edge stops at i = 0, and a huge count stops at the row's end, before x + i can
  // wrap.
  for (uint64_t i = 0; i < count && x + i < width_; ++i) cells_[y * width_ + x + i] = c;
}

void Canvas::vline(uint64_t x, uint64_t y, uint64_t count, char32_t c) {
  // Without this, a column past the right edge would land in a later row.
  if (x >= width_) return;
  for (uint64_t i = 0; i < count && y + i < height_; ++i) cells_[(y + i) * width_ + x] = c;
}

void Canvas::box(uint64_t x, uint64_t y, uint64_t w, uint64_t h, char32_t horizontal, char32_t vertical) {
  // Smaller sizes would make the unsigned w - 2 or h - 2 wrap.
  if (w < 2 || h < 2) return;
  const uint64_t right = sat::add(x, w - 1), bottom = sat::add(y, h - 1);
  set(x, y, U'┌');
  set(right, y, U'┐');
  set(x, bottom, U'└');
  set(right, bottom, U'┘');
  hline(sat::add(x, 1), y, w - 2, horizontal);
  hline(sat::add(x, 1), bottom, w - 2, horizontal);
  vline(x, sat::add(y, 1), h - 2, vertical);
  vline(right, sat::add(y, 1), h - 2, vertical);
}

void Canvas::draw_box(uint64_t x, uint64_t y, uint64_t w, uint64_t h) { box(x, y, w, h, U'─', U'│'); }
void Canvas::draw_dashed_box(uint64_t x, uint64_t y, uint64_t w, uint64_t h) { box(x, y, w, h, U'-', U':'); }

void Canvas::put_text(uint64_t x, uint64_t y, std::string_view text) {
  if (y >= height_) return;
  // pos counts bytes while x counts cells.
  for (size_t pos = 0; pos < text.size() && x < width_; ++x) {
    const base::Utf8Step st = base::utf8_next(text, pos);
    cells_[y * width_ + x] = st.scalar;
    pos += st.length;
  }
}

std::string Canvas::to_text() const {
  // A zero width passes create with any height, and there are no cells to index.
  if (width_ == 0) return {};  // every row empty (however many there are)
  std::string out;
  size_t kept = 0;  // length of out up to the last row that was not empty
  for (uint64_t y = 0; y < height_; ++y) {
    const char32_t* row = &cells_[y * width_];
    uint64_t end = width_;
    while (end > 0 && row[end - 1] == U' ') --end;
    if (y > 0) out += '\n';
    for (uint64_t x = 0; x < end; ++x) base::utf8_append(out, row[x]);
    if (end > 0) kept = out.size();
  }
  // Rows "ab", "", "c", "" build "ab\n\nc\n" with kept at 5, which leaves "ab\n\nc".
  out.resize(kept);
  return out;
}

std::string take_chars(std::string_view text, uint64_t n) {
  size_t pos = 0;
  for (uint64_t i = 0; i < n && pos < text.size(); ++i) pos += base::utf8_next(text, pos).length;
  return std::string(text.substr(0, pos));
}

std::string chars_to_string(const std::vector<char32_t>& chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) base::utf8_append(out, c);
  return out;
}

uint64_t char_count(std::string_view text) { return base::utf8_count(text); }

}  // namespace libdiag::canvas
