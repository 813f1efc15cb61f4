// The whole entry point on any bytes: the first two bytes pick the text limits, the rest is the
// diagram. Every call must give a rendering or an error text, never crash, hang, recurse
// without bound or allocate without bound (text canvases are capped).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/fatal.h"
#include "base/utf8.h"
#include "libdiag/libdiag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint64_t max_width = data[0] == 255 ? INT64_MAX : data[0];
  const uint64_t max_height = data[1] == 255 ? INT64_MAX : data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  auto svg = libdiag::render_diagram_svg(text);
  auto drawing = libdiag::render_diagram_text(text, max_width, max_height);
  auto geometry = libdiag::render_graph_geometry(text);
  if (svg.ok() != geometry.ok()) base::fatal("diag_entry_fuzz: svg and geometry disagree on the parse");
  if (svg.ok() && svg->empty() != !geometry->has_value()) base::fatal("diag_entry_fuzz: svg without geometry");
  if (svg.ok() && !base::utf8_is_valid(*svg)) base::fatal("diag_entry_fuzz: svg is not utf-8");
  if (drawing.ok() && !base::utf8_is_valid(*drawing)) base::fatal("diag_entry_fuzz: drawing is not utf-8");
  if (!drawing.ok() && drawing.error().empty()) base::fatal("diag_entry_fuzz: empty error");
  return 0;
}
