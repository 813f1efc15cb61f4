#pragma once
// Matching typed text against candidate strings. Stateless, never fails, allocates only
// temporaries. Each operation reads text its own way:
//
//   is_subsequence(pattern, candidate)  every pattern character occurs in order in the candidate,
//                        comparing each character's full lower-case mapping on its own (no
//                        context: a capital sigma is always σ; U+0130 is "i" + U+0307).
//                        Allocates nothing.
//   score(candidate, pattern)  none when the candidate does not match. Both texts are lower-cased
//                        whole (context rules included); a contiguous hit scores 10000 minus its
//                        byte offset (negative past 10000 bytes), otherwise each pattern
//                        character adds 100 minus its byte gap (at least 0) from where the
//                        previous one ended. An empty pattern scores 0.
//   edit_distance(query, candidates)  the candidate fewest word edits (insert, delete, replace
//                        a whole word; words split at Unicode White_Space, compared byte for
//                        byte) from the query, and that count; the earliest wins a tie; none for
//                        no candidates. The result borrows the caller's text.
//
// Bytes that are not UTF-8 never fail: each stands for one character of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fuzzy {

bool is_subsequence(std::string_view pattern, std::string_view candidate);

std::optional<int32_t> score(std::string_view candidate, std::string_view pattern);

struct Closest {
  std::string_view candidate;  // a view of the caller's candidate
  size_t distance = 0;         // word edits
};

std::optional<Closest> edit_distance(std::string_view query, std::span<const std::string_view> candidates);
std::optional<Closest> edit_distance(std::string_view query, std::span<const std::string> candidates);

}  // namespace fuzzy
