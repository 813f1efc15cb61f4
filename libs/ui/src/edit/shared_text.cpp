#include "ui/edit/shared_text.h"

namespace ui::edit {

const std::string& SharedText::empty_text() {
  static const std::string kEmpty;
  return kEmpty;
}

}  // namespace ui::edit
