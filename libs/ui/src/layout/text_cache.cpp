#include "layout/text_cache.h"

#include <array>
#include <bit>

#include "ui/element/id.h"

namespace ui::layout {
namespace {

// The same SipHash-1-3 as element ids; numbers go in as little-endian bytes.
void write_le(element::IdHasher& h, std::uint64_t v, std::size_t bytes) {
  std::array<std::uint8_t, 8> b{};
  for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  h.write(std::span<const std::uint8_t>(b.data(), bytes));
}

void write_width_and_font(element::IdHasher& h, float width, FontId font) {
  write_le(h, std::bit_cast<std::uint32_t>(width), 4);
  write_le(h, font, 2);
}

}  // namespace

TextCaches& text_caches() {
  // The UI thread is the only one that measures; a per-thread slot keeps any other thread that
  // does from sharing (and racing on) the UI thread's maps.
  thread_local TextCaches caches;
  return caches;
}

void reset_text_caches_for_test() { text_caches() = TextCaches{}; }

std::uint64_t text_key(std::string_view text, float width, FontId font) {
  element::IdHasher h;
  h.write_text(text);  // the bytes, then 0xFF
  write_width_and_font(h, width, font);
  return h.finish();
}

std::uint64_t chars_key(std::span<const char32_t> chars, float width, FontId font) {
  element::IdHasher h;
  h.write_number(chars.size());
  for (char32_t c : chars) write_le(h, static_cast<std::uint32_t>(c), 4);
  write_width_and_font(h, width, font);
  return h.finish();
}

std::uint64_t advance_key(char32_t c, FontId font) {
  element::IdHasher h;
  write_le(h, static_cast<std::uint32_t>(c), 4);
  write_le(h, font, 2);
  return h.finish();
}

}  // namespace ui::layout
