/*
 * Converts between raw bytes and padded Base64 text. Both directions work through a 24-bit number
 * per group, three bytes on one side and four 6-bit characters on the other. Encoding indexes the
 * alphabet; decoding uses its inverse, built at compile time, and stops with an error at the first
 * bad group.
 */
#include "api/base64.h"

#include <array>
#include <cstdint>

namespace quarndesk::api {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks every byte outside the alphabet, '=' included, so the decoder refuses padding wherever
// it doesn't accept it explicitly.
constexpr std::array<int8_t, 256> make_reverse() {
  std::array<int8_t, 256> r{};
  for (auto& v : r) v = -1;
  for (int i = 0; i < 64; ++i) r[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return r;
}
constexpr std::array<int8_t, 256> kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Goes through uint8_t because char may be signed: 0xFF would otherwise widen to 0xFFFFFFFF and
  // overwrite its neighbours' bits.
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // Zero to two bytes remain. "M" (0x4D) gives v = 0x4D0000, whose top two sextets are 19 and 16:
  // "TQ==".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

base::Result<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return base::Err("invalid base64: length is not a multiple of 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + static_cast<size_t>(k)];
      if (c == '=' && last && k >= 2) {
        ++pad;
        v[k] = 0;
        continue;
      }
      // A data character after padding ("ab=c") is as wrong as a character outside the set.
      if (pad > 0 || kReverse[static_cast<uint8_t>(c)] < 0)
        return base::Err("invalid base64: unexpected character at index " + std::to_string(i + static_cast<size_t>(k)));
      v[k] = kReverse[static_cast<uint8_t>(c)];
    }
    // "TQ==" gives 0x4D0000 and decodes to "M"; "TR==" gives 0x4D1000, whose leftover bit gets it
    // refused.
    uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    // Bits below the last whole byte must be zero, so each text has exactly one decoding.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0))
      return base::Err("invalid base64: trailing bits are not zero");
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace quarndesk::api
