// The library's public face: parse, then render by kind. Parse errors come back as their
// message; the renderers fail only when a text drawing would exceed the canvas cap.
#include "libdiag/libdiag.h"

#include "base/try.h"
#include "libdiag/parse.h"
#include "render/render.h"

namespace libdiag {

base::Result<std::string> render_diagram_svg(std::string_view text) {
  return render::render_svg(BASE_TRY(parse::parse_diagram(text)));
}

base::Result<std::string> render_diagram_text(std::string_view text, uint64_t max_width, uint64_t max_height) {
  return render::render_text(BASE_TRY(parse::parse_diagram(text)), max_width, max_height);
}

base::Result<std::optional<SvgGeometry>> render_graph_geometry(std::string_view text) {
  return render::render_geometry(BASE_TRY(parse::parse_diagram(text)));
}

}  // namespace libdiag
