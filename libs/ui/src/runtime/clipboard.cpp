#include "ui/runtime/clipboard.h"

#include <SDL.h>

#include <mutex>

namespace ui::runtime::clipboard {
namespace {

std::mutex& write_lock() {
  static std::mutex m;
  return m;
}
std::mutex& read_lock() {
  static std::mutex m;
  return m;
}

std::string sdl_error(const char* fallback) {
  const char* e = SDL_GetError();
  return (e && *e) ? std::string(e) : std::string(fallback);
}

}  // namespace

// The clipboard belongs to the window system's connection, which the window layer opens;
// without it SDL answers with its own error text, which the caller shows.
base::Status set_text(std::string_view text) {
  std::lock_guard lock(write_lock());
  const std::string copy(text);
  if (SDL_SetClipboardText(copy.c_str()) != 0) return base::Err(sdl_error("the clipboard cannot be opened"));
  return {};
}

base::Result<std::string> get_text() {
  std::lock_guard lock(read_lock());
  if (!SDL_HasClipboardText()) return base::Err("the clipboard holds no text");
  char* t = SDL_GetClipboardText();
  if (!t) return base::Err(sdl_error("the clipboard cannot be opened"));
  std::string out(t);
  SDL_free(t);
  return out;
}

}  // namespace ui::runtime::clipboard
