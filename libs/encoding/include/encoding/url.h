#pragma once
// URL-oriented encodings. Pure functions: no state, safe from any thread, each one pass over its
// input into a fresh result.
//
//   hex_encode(bytes)       two lower-case hex digits per byte, high nibble first
//   form_encode(text)       A-Z a-z 0-9 - . _ ~ kept, space -> "+", every other byte -> %XX
//   percent_encode(text)    the same, but space -> "%20"
//   percent_decode(text)    "+" -> space, %XX -> the byte; the decoded bytes must be UTF-8.
//                           Errors: "Invalid percent encoding" (a "%" without two hex digits),
//                           "invalid utf-8 sequence of {n} bytes from index {i}" or
//                           "incomplete utf-8 byte sequence from index {i}" (indices count
//                           bytes of the decoded buffer). No partial result on failure.
//   is_url(text)            scheme "://" rest: scheme [A-Za-z][A-Za-z0-9+.-]*, rest non-empty
//                           and free of white space; the text is trimmed first

#include <string>
#include <string_view>

#include "base/result.h"

namespace encoding::url {

std::string hex_encode(std::string_view bytes);
std::string form_encode(std::string_view text);
std::string percent_encode(std::string_view text);
base::Result<std::string> percent_decode(std::string_view text);
bool is_url(std::string_view text);

}  // namespace encoding::url
