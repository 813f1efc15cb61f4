#pragma once
// The system clipboard's text, behind one process-wide lock per direction.

#include <string>
#include <string_view>

#include "base/result.h"

namespace ui::runtime::clipboard {

// Replaces the clipboard's content with the text; the error is the clipboard's own words.
base::Status set_text(std::string_view text);
// The clipboard's current text; an error when it holds none or cannot be read.
base::Result<std::string> get_text();

}  // namespace ui::runtime::clipboard
