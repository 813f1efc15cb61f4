#include "ui/density/density.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"

namespace ui::density {

namespace {
// Initialised by the first caller; concurrent first callers wait for it.
const bool& touch_flag() {
  static const bool flag = read_env();
  return flag;
}
}  // namespace

bool read_env() {
  const char* raw = std::getenv("UI_DENSITY");
  if (raw == nullptr) return false;
  const std::string_view value(raw);
  if (base::utf8_valid_up_to(value) != value.size()) return false;
  return value == "touch";
}

void touch_once() { (void)touch_flag(); }

bool is_touch() {
  touch_once();
  return touch_flag();
}

float touch_size(float x) { return is_touch() ? std::fmax(x, 1.5f) : x; }

}  // namespace ui::density
