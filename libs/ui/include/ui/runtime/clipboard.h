#pragma once
// The system clipboard: text in both directions and images out, each operation behind a
// process-wide lock of its own.
//
//   get_text()         the clipboard's current text; an error when it holds none
//   set_text(text)     replaces the clipboard's content with a copy of the text
//   get_image()        the clipboard's current image as RGBA8 bytes with its size
//
// Every error is a sentence a user can read (the application shows it after "copy failed: ").
// Each operation keeps its own handle to the system clipboard, opened on first use and dropped
// after a failure, so a clipboard held by another program is tried afresh on the next call. An
// operation that fails abnormally (an exception escapes the system's clipboard code) poisons its
// lock: from then on it answers "clipboard poisoned", while the other two keep working.
// Safe to call from any thread; the client calls them from the UI thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ui::runtime::clipboard {

struct Image {
  std::vector<std::uint8_t> rgba;  // width x height pixels, 4 bytes each, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

base::Result<std::string> get_text();
base::Status set_text(std::string_view text);
base::Result<Image> get_image();

}  // namespace ui::runtime::clipboard

namespace ui::runtime::platform {

// Installing an application package is a mobile platform's service; here it always fails.
base::Status install_package(std::string_view path);

}  // namespace ui::runtime::platform
