// Any bytes must parse to a model or to one error whose byte offset lies within the text,
// never crash, hang or recurse without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/fatal.h"
#include "libdiag/parse.h"
#include "parse/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto d = libdiag::parse::parse_diagram_detailed(text);
  if (!d) {
    const auto& e = d.error();
    if (e.expected.empty() || e.byte > size) base::fatal("diag_parse_fuzz: error without a place");
  }
  auto shown = libdiag::parse::parse_diagram(text);
  if (shown.ok() != d.ok()) base::fatal("diag_parse_fuzz: the two parse forms disagree");
  return 0;
}
