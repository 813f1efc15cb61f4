#pragma once
// A long note for the table and filter benchmarks: words in mixed case with accented letters
// (none when `ascii`), deterministic, `bytes` long at most (never ending inside a character).

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench_support {

inline std::string long_note(std::size_t bytes, bool ascii = false) {
  static constexpr const char* kWords[] = {"Quarterly", "margin", "ERROR", "momentum", "Exchange", "a", "server"};
  static constexpr const char* kAccented[] = {"r\xC3\xA9" "equilibrage", "\xC3\x89" "cart", "ouvert"};
  std::string out;
  out.reserve(bytes + 16);
  std::uint32_t x = 12345;
  while (out.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    const std::uint32_t r = x >> 8;
    out += !ascii && r % 11 == 0 ? kAccented[r % 3] : kWords[r % 7];
    out += ' ';
  }
  while (out.size() > bytes) out.pop_back();
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0) out.pop_back();
  return out;
}

}  // namespace bench_support
