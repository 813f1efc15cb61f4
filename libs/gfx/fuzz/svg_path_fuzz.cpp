// Icon path data is text the parser must survive whatever it holds: every input either parses
// into a bounded path or yields a non-empty error text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gfx/path.h"
#include "gfx/svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = gfx::svg::parse_path_str(text);
  if (r.ok()) {
    // At most one command per input byte, and an arc (the widest) makes at most five pieces.
    if (r->size() > 5 * size + 1) std::abort();
    // Flattened, a path stays within the cap on points however many arcs it holds.
    std::size_t points = 0;
    for (const auto& line : gfx::path::flatten(*r, gfx::Affine::identity(), 0.05f)) points += line.size();
    if (points > 65536) std::abort();
  } else if (r.error().empty()) {
    std::abort();
  }
  return 0;
}
