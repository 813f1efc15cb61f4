/*
 * Gives a JSON value's display text: strings as they are, one-key objects as their key, others as
 * compact JSON.
 */
#include "views/training/value_text.h"

#include "json/write.h"

namespace quarndesk::views::training {

std::string value_text(const json::Value& value) {
  if (const std::string* s = value.as_string()) return *s;
  if (const json::Object* o = value.as_object(); o != nullptr && o->size() == 1)
    return o->begin()->first;
  return json::to_compact(value);
}

}  // namespace quarndesk::views::training
