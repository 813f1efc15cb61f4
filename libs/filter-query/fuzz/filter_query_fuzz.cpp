// Any bytes: the parser returns a tree or an error whose position lies within the text, and the
// flattened form of a tree is the same whether reached through parse_filter or by hand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "filter_query/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = filter_query::parse_text(text);
  if (!tree.ok() && tree.error().pos > text.size()) std::abort();
  auto parsed = filter_query::parse_filter(text);
  const std::string_view trimmed = base::trim_white_space(text);
  if (parsed.ok() && !trimmed.empty()) {
    auto again = filter_query::parse_text(trimmed);
    if (!again.ok()) std::abort();
    filter_query::ParsedFilter flat;
    filter_query::flatten(*again, flat);
    if (!(flat == *parsed)) std::abort();
  }
  return 0;
}
