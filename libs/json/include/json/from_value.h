#pragma once
// Reading a typed record from a value tree that was buffered whole first (for example a frame
// whose tag member may come after its fields). The value is written compact and read by the same
// rules as a reply text, so every record rule and error text holds; positions in errors refer to
// that compact text.

#include "json/decode.h"
#include "json/write.h"

namespace json {

template <class T, class Codec = Decode<T>>
base::Result<T> from_value(const Value& v) {
  return from_text<T, Codec>(to_compact(v));
}

}  // namespace json
