#pragma once
// Cell arithmetic of the diagram renderers: unsigned, and never wrapping. A subtraction stops
// at 0 (x - 2 at column 1 is column 0) and a sum or product stops at the largest value, so a
// hostile text can make a drawing clip or be refused, never index far outside it.

#include <cstdint>

namespace libdiag::sat {

constexpr uint64_t sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
constexpr uint64_t add(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }
constexpr uint64_t mul(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

}  // namespace libdiag::sat
