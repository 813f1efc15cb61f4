#include "json/string_list.h"

#include <algorithm>

namespace json {

StringList::StringList(std::initializer_list<std::string_view> strings) {
  std::size_t bytes = 0;
  for (const std::string_view s : strings) bytes += s.size();
  reserve(strings.size(), bytes);
  for (const std::string_view s : strings) push_back(s);
}

bool StringList::push_back(std::string_view s) {
  if (s.size() > kMaxBytes - bytes_.size()) return false;
  bytes_.append(s);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return true;
}

void StringList::reserve(std::size_t count, std::size_t bytes) {
  bytes_.reserve(std::min(bytes, kMaxBytes));
  ends_.reserve(count);
}

void StringList::shrink_to_fit() {
  bytes_.shrink_to_fit();
  ends_.shrink_to_fit();
}

namespace {

// How many strings the array at the reader's position holds and the bytes of their text
// between the quotes (what they take decoded, or more when they hold escapes), from a walk
// that only checks the text. Stops at the first element that is not a string, or at a fault:
// the reading that follows finds it and names it.
struct Extent {
  std::size_t count = 0;
  std::size_t bytes = 0;
};

Extent measure(const Reader& r) {
  Extent out;
  Reader look(r.text().substr(r.offset()));
  if (look.peek() != '[' || !look.enter_array("a sequence")) return out;
  bool first = true, has = false;
  while (look.next_element(first, has) && has && look.peek() == '"') {
    const std::size_t at = look.offset();
    if (!look.skip_value()) break;
    ++out.count;
    out.bytes += look.offset() - at - 2;
  }
  return out;
}

}  // namespace

bool Decode<StringList>::read(Reader& r, StringList& out) {
  out = StringList();
  const Extent extent = measure(r);
  if (!r.enter_array("a sequence")) return false;
  out.reserve(extent.count, extent.bytes);
  bool first = true, has = false;
  for (;;) {
    if (!r.next_element(first, has)) return false;
    if (!has) break;
    std::string_view s;
    if (!r.read_string_view(s)) return false;
    if (!out.push_back(s)) return r.fail("a list of strings of more than 4 GiB");
  }
  // Escapes leave reserved bytes unused (a list written without them fills what it reserved);
  // a copy to give back a few of them is not worth it.
  if (out.bytes() < extent.bytes - extent.bytes / 8) out.shrink_to_fit();
  return true;
}

}  // namespace json
