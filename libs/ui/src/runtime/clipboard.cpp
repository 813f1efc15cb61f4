#include "ui/runtime/clipboard.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/try.h"
#include "runtime/clipboard_backend.h"

namespace ui::runtime::clipboard {
namespace {

constexpr const char* kPoisoned = "clipboard poisoned";

// SDL keeps one clipboard per video connection. A handle holds a reference on the video
// subsystem (the window layer usually holds one already), so the clipboard stays reachable
// while the handle lives.
class SdlHandle final : public Handle {
 public:
  SdlHandle() = default;
  SdlHandle(const SdlHandle&) = delete;
  SdlHandle& operator=(const SdlHandle&) = delete;
  // When nothing else uses SDL any more (no window), it is shut down completely, which also
  // releases what it set up beside the video connection.
  ~SdlHandle() override {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // SDL answers an empty text both for an empty clipboard and for a failure, so whether there
  // is text at all is asked first.
  base::Result<std::string, Failure> get_text() override {
    if (!SDL_HasClipboardText()) return base::Fail{Failure{Failure::Kind::ContentNotAvailable, {}}};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return base::Fail{Failure{Failure::Kind::Unknown, SDL_GetError()}};
    std::string out(text);
    SDL_free(text);
    return out;
  }

  std::optional<Failure> set_text(std::string_view text) override {
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) return Failure{Failure::Kind::Unknown, SDL_GetError()};
    return std::nullopt;
  }

  // SDL 2 offers no image clipboard.
  base::Result<Image, Failure> get_image() override {
    return base::Fail{Failure{Failure::Kind::NotSupported, {}}};
  }
};

class SdlBackend final : public Backend {
 public:
  base::Result<std::unique_ptr<Handle>, Failure> open() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return base::Fail{Failure{Failure::Kind::Unknown, SDL_GetError()}};
    return std::unique_ptr<Handle>(std::make_unique<SdlHandle>());
  }
};

// The backend handles are opened from. Changed only by tests, before or between calls.
std::mutex g_backend_lock;
std::shared_ptr<Backend> g_backend;

std::shared_ptr<Backend> current_backend() {
  std::lock_guard lock(g_backend_lock);
  if (!g_backend) g_backend = sdl_backend();
  return g_backend;
}

// One lock per operation, guarding that operation's handle and its poisoned state.
struct Guarded {
  std::mutex lock;
  std::unique_ptr<Handle> handle;
  bool poisoned = false;
};
Guarded g_text_read;
Guarded g_text_write;
Guarded g_image_read;

// Runs `request` on the guarded handle, opening it first when there is none. A failure drops
// the handle; an exception poisons the lock for good. The lock is held only around the
// system's clipboard code, never around a call back into the program.
template <class T, class Request>
base::Result<T> with_handle(Guarded& g, Request request) {
  std::lock_guard lock(g.lock);
  if (g.poisoned) return base::Err(kPoisoned);
  try {
    if (!g.handle) {
      base::Result<std::unique_ptr<Handle>, Failure> opened = current_backend()->open();
      if (!opened) return base::Err(describe(opened.error()));
      g.handle = std::move(*opened);
    }
    base::Result<T, Failure> got = request(*g.handle);
    if (!got) {
      g.handle.reset();
      return base::Err(describe(got.error()));
    }
    return std::move(*got);
  } catch (...) {
    g.handle.reset();
    g.poisoned = true;
    return base::Err(kPoisoned);
  }
}

void reset(Guarded& g) {
  std::lock_guard lock(g.lock);
  g.handle.reset();
  g.poisoned = false;
}

}  // namespace

std::string describe(const Failure& f) {
  switch (f.kind) {
    case Failure::Kind::ContentNotAvailable:
      return "The clipboard contents were not available in the requested format or the clipboard is empty.";
    case Failure::Kind::NotSupported:
      return "The selected clipboard is not supported with the current system configuration.";
    case Failure::Kind::Occupied:
      return "The native clipboard is not accessible due to being held by another party.";
    case Failure::Kind::ConversionFailure:
      return "The image or the text that was about the be transferred to/from the clipboard could not be "
             "converted to the appropriate format.";
    case Failure::Kind::Unknown: break;
  }
  return "Unknown error while interacting with the clipboard: " + f.detail;
}

base::Result<std::string> get_text() {
  return with_handle<std::string>(g_text_read, [](Handle& h) { return h.get_text(); });
}

base::Status set_text(std::string_view text) {
  const auto write = [text](Handle& h) -> base::Result<bool, Failure> {
    if (std::optional<Failure> f = h.set_text(text)) return base::Fail{std::move(*f)};
    return true;
  };
  BASE_TRY(with_handle<bool>(g_text_write, write));
  return {};
}

base::Result<Image> get_image() {
  return with_handle<Image>(g_image_read, [](Handle& h) { return h.get_image(); });
}

void set_backend(std::shared_ptr<Backend> backend) {
  {
    std::lock_guard lock(g_backend_lock);
    g_backend = std::move(backend);
  }
  for (Guarded* g : {&g_text_read, &g_text_write, &g_image_read}) {
    std::lock_guard lock(g->lock);
    g->handle.reset();
  }
}

std::shared_ptr<Backend> sdl_backend() { return std::make_shared<SdlBackend>(); }

void reset_locks() {
  reset(g_text_read);
  reset(g_text_write);
  reset(g_image_read);
}

}  // namespace ui::runtime::clipboard

namespace ui::runtime::platform {

base::Status install_package(std::string_view) { return base::Err("APK installs are only available on Android"); }

}  // namespace ui::runtime::platform
