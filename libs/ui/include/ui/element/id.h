#pragma once
// Element ids: identity across frames for an element of a tree that is rebuilt every frame.
//
//   ElementId                        a 64-bit digest of a key chosen by the view or widget
//   element_id(a)                    one text          ("login-submit")
//   element_id(a, b)                 two texts         (modal id, "scrim")
//   element_id(a, b, c)              three texts       (strip, "tab", tab name)
//   element_id(a, n)                 text and number   (one element per list item)
//   element_id(a, b, n)              two texts, number (table id, part, row)
//   siphash13(bytes)                 the digest itself
//
// The digest is SipHash-1-3 with an all-zero 128-bit key over the key's bytes: each text's
// UTF-8 bytes followed by one byte 0xFF, each number as 8 bytes least significant first. The
// 0xFF can never occur inside UTF-8, so ("ab", "c") and ("a", "bc") stay apart. Ids are compared
// with ids computed elsewhere, so they are reproducible bit for bit; there is no collision
// handling (equal digests are the same element to the runtime).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ui::element {

using ElementId = std::uint64_t;

// SipHash-1-3, zero key, fed in pieces: the digest of the concatenation of everything written.
class IdHasher {
 public:
  void write(std::span<const std::uint8_t> bytes);
  void write_text(std::string_view text);  // the bytes, then 0xFF
  void write_number(std::uint64_t n);      // 8 bytes, least significant first
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;    // bytes of the unfinished block, least significant first
  std::size_t tail_len_ = 0;  // 0..7
  std::uint64_t total_ = 0;   // bytes written
};

std::uint64_t siphash13(std::span<const std::uint8_t> bytes);

ElementId element_id(std::string_view a);
ElementId element_id(std::string_view a, std::string_view b);
ElementId element_id(std::string_view a, std::string_view b, std::string_view c);
ElementId element_id(std::string_view a, std::uint64_t n);
ElementId element_id(std::string_view a, std::string_view b, std::uint64_t n);

}  // namespace ui::element
