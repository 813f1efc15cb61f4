#pragma once
// The pieces every statement reader shares: comments, statement texts, labels, the first colon
// outside quotes, dotted names, keywords and name lists. Quotes are plain double-quote
// characters that flip an in-quotes flag; no escape character is recognised.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/cursor.h"

namespace libdiag::parse {

// The line before the first '#' or "//" outside double quotes.
std::string_view strip_comment(std::string_view line);
// strip_comment, then Unicode White_Space trimmed from both ends.
std::string_view statement_text(std::string_view line);
// Offset of the first ':' outside double quotes.
std::optional<size_t> first_colon(std::string_view s);
// Trimmed; a value of two or more bytes in double quotes loses them and turns each backslash-n
// inside into a line feed. Nothing else is unescaped.
std::string label_text(std::string_view s);
// An identifier, then ". identifier" repeatedly (spaces and tabs around the dot allowed and
// dropped); none only when the first identifier is missing. A failed continuation leaves the
// cursor before it.
std::optional<std::string> dotted_name(parser::Cursor& cur);
// One identifier (letter or '_', then letters, digits, '_', '-'), or none with no move.
std::optional<std::string_view> identifier(parser::Cursor& cur);
// The text begins with the keyword and ends there or goes on with tab, space, '"', ':' or '{'.
bool starts_with_keyword(std::string_view text, std::string_view keyword);
// Split at ',', each piece trimmed, empty pieces dropped.
std::vector<std::string> name_list(std::string_view text);
// A cursor over `piece` (a view into the statement text S of a line starting at line_start):
// its base is the line start plus the piece's offset within S, so the line's indentation is
// not counted.
parser::Cursor piece_cursor(std::string_view statement, size_t line_start, std::string_view piece);

}  // namespace libdiag::parse
