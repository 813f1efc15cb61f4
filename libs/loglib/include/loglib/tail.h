#pragma once
// Reading back the newest lines of a log file within a byte budget.
//
//   tail(path, budget)        newest lines first, from path and then "{path}.old" while the
//                             budget allows; a missing path counts as empty
//   tail_lines(path, budget)  the lines of one file and the bytes counted
//
// Blank lines (empty or only white space) are never returned and cost nothing. The walk stops
// at the first line that does not fit, even when older shorter lines would. Only as many
// 64 KiB chunks are read from the end as the budget needs. Invalid UTF-8 becomes U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace loglib {

inline constexpr std::size_t kTailChunkBytes = 65536;

struct TailResult {
  std::vector<std::string> lines;  // newest first
  std::uint64_t total = 0;         // bytes of the lines taken; at least the budget when the
                                   // walk stopped before reaching the file's first chunk
};

base::Result<std::vector<std::string>> tail(const std::string& path, std::uint64_t budget);
base::Result<TailResult> tail_lines(const std::string& path, std::uint64_t budget);
// The pieces between line feeds; the piece after the last line feed is included even when empty.
std::vector<std::string_view> split_lines(std::string_view bytes);

}  // namespace loglib
