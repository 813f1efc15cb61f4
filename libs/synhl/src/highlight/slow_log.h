#pragma once
// Warnings for a slow parse (100 ms and more) and a slow highlight call (10 ms and more).

#include <chrono>
#include <cstddef>

#include "synhl/lang.h"

namespace synhl::highlight {

void log_slow_parse(lang::LanguageId mode, std::size_t bytes, std::size_t lines, std::chrono::nanoseconds elapsed,
                    bool parsed);
void log_slow_highlight(lang::LanguageId mode, std::size_t first_line, std::size_t count,
                        std::chrono::nanoseconds elapsed, bool tree_sitter);

}  // namespace synhl::highlight
