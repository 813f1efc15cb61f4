#pragma once
// SVG path data (the d attribute of an SVG <path>), as the icons of the UI are written:
//
//   base::Result<Path> p = gfx::svg::parse_path_str("M4 12.5l5.5 5.5L20 6.5");
//
// Commands M L H V C S Q T A Z in either case (lower case is relative), implicit repetition
// (after M the repeated command is L), separators are Unicode White_Space and commas. Arcs
// become cubic curves of at most 90 degrees each. The result is in absolute coordinates.
//
// The text is untrusted: any input yields a path or an error text, never part of a path.
// Positions in error texts count characters (code points) from 0.

#include <cstddef>
#include <span>
#include <string_view>

#include "base/result.h"
#include "gfx/path.h"

namespace gfx::svg {

// Decodes UTF-8 (a malformed sequence reads as U+FFFD) and runs parse_path.
base::Result<Path> parse_path_str(std::string_view text);

// Parses a whole character sequence. Errors, word for word:
//   "path data must start with a command, got 'c'"
//   "unexpected 'c' after Z at char N"
//   "unsupported path command 'c'"
//   "bad number at char N: 'text'"
//   "expected arc flag, got Some('c')" / "expected arc flag, got None"
base::Result<Path> parse_path(std::span<const char32_t> chars);

// Skips separators, then reads one number at pos and advances pos past it: an optional sign,
// then digits, the first decimal point and exponent markers (each may carry a sign). A second
// point or a sign after digits ends the number, so "10-5" reads as 10 and then -5.
base::Result<float> read_number(std::span<const char32_t> chars, std::size_t& pos);

// Skips separators, then reads a single '0' or '1' at pos (flags need no separator between).
base::Result<bool> read_flag(std::span<const char32_t> chars, std::size_t& pos);

}  // namespace gfx::svg
