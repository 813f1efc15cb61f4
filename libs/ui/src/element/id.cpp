/*
 * Hashes texts and numbers into element ids with SipHash-1-3. IdHasher takes its input in pieces:
 * write gathers bytes into eight-byte words and compress mixes in each full one, so splitting the
 * same bytes over several calls does not change the result. The element_id overloads write their
 * parts in order, then call finish.
 */
#include "ui/element/id.h"

#include <bit>

namespace ui::element {
namespace {

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

void IdHasher::compress(std::uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);  // one compression round
  v0_ ^= m;
}

void IdHasher::write(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    // Bytes fill the word from its low end whatever the machine's byte order: 0x01 then 0x02 gives
    // 0x0201.
    tail_ |= std::uint64_t{b} << (8 * tail_len_);
    if (++tail_len_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
  total_ += bytes.size();
}

void IdHasher::write_text(std::string_view text) {
  write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  // 0xFF never occurs in UTF-8, so it marks the end of a text: without it "ab", "c" would hash
  // like "a", "bc".
  const std::uint8_t end = 0xFF;
  write({&end, 1});
}

void IdHasher::write_number(std::uint64_t n) {
  std::uint8_t le[8];
  for (int i = 0; i < 8; ++i) le[i] = static_cast<std::uint8_t>(n >> (8 * i));
  write(le);
}

std::uint64_t IdHasher::finish() const {
  // Works on a copy, so more can be written afterwards. At most seven bytes wait in the tail,
  // which leaves its top byte free for the length.
  IdHasher h = *this;
  // The last block: the remaining bytes, the length modulo 256 in its top byte.
  h.compress(h.tail_ | (h.total_ & 0xFF) << 56);
  h.v2_ ^= 0xFF;
  for (int i = 0; i < 3; ++i) sip_round(h.v0_, h.v1_, h.v2_, h.v3_);
  return h.v0_ ^ h.v1_ ^ h.v2_ ^ h.v3_;
}

std::uint64_t siphash13(std::span<const std::uint8_t> bytes) {
  IdHasher h;
  h.write(bytes);
  return h.finish();
}

ElementId element_id(std::string_view a) {
  IdHasher h;
  h.write_text(a);
  return h.finish();
}

ElementId element_id(std::string_view a, std::string_view b) {
  IdHasher h;
  h.write_text(a);
  h.write_text(b);
  return h.finish();
}

ElementId element_id(std::string_view a, std::string_view b, std::string_view c) {
  IdHasher h;
  h.write_text(a);
  h.write_text(b);
  h.write_text(c);
  return h.finish();
}

ElementId element_id(std::string_view a, std::uint64_t n) {
  IdHasher h;
  h.write_text(a);
  h.write_number(n);
  return h.finish();
}

ElementId element_id(std::string_view a, std::string_view b, std::uint64_t n) {
  IdHasher h;
  h.write_text(a);
  h.write_text(b);
  h.write_number(n);
  return h.finish();
}

}  // namespace ui::element
