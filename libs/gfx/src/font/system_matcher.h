#pragma once
// The system font matcher asked in this process: fontconfig with the query and the answer of
// `fc-match -f %{file} :charset=<hex>`, without starting a process per character. The
// configuration and the font list are loaded once per process, on the first question.

#include <optional>
#include <string>

namespace gfx::font {

// True when fontconfig loaded its configuration; false sends callers to the matcher program.
bool system_matcher_available();
// The file of fontconfig's best match for a font covering c (what fc-match prints), or none
// when the library is unavailable or the match names no file.
std::optional<std::string> system_matcher_file(char32_t c);

}  // namespace gfx::font
