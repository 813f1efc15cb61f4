#pragma once
// The seam between the clipboard operations and a system clipboard. The program uses SDL's
// (sdl_backend()); tests install a fake with set_backend().
//
//   Failure            what went wrong, by kind, with the system's own words for Unknown
//   describe(f)        the sentence the user reads for a failure
//   Handle             one open connection: read text, write text, read an image
//   Backend            opens handles
//   set_backend(b)     the backend of every handle opened from now on; drops the open handles
//   sdl_backend()      the system clipboard through SDL
//   reset_locks()      forgets handles and poisoned states (tests only: a poisoned lock
//                      otherwise stays poisoned for the life of the process)

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "ui/runtime/clipboard.h"

namespace ui::runtime::clipboard {

struct Failure {
  enum class Kind {
    ContentNotAvailable,  // nothing in the requested format, or empty
    NotSupported,         // this kind of clipboard does not exist here
    Occupied,             // another program holds the clipboard
    ConversionFailure,    // the content could not be converted
    Unknown,              // anything else; `detail` says what
  };
  Kind kind = Kind::Unknown;
  std::string detail{};
};

std::string describe(const Failure& f);

class Handle {
 public:
  virtual ~Handle() = default;
  virtual base::Result<std::string, Failure> get_text() = 0;
  virtual std::optional<Failure> set_text(std::string_view text) = 0;
  virtual base::Result<Image, Failure> get_image() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual base::Result<std::unique_ptr<Handle>, Failure> open() = 0;
};

void set_backend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> sdl_backend();
void reset_locks();

}  // namespace ui::runtime::clipboard
