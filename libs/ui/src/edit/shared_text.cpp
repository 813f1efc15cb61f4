/*
 * Builds a text together with its index in one shared body, and answers with static empty values
 * when there is no body.
 */
#include "ui/edit/shared_text.h"

namespace ui::edit {

const std::string& SharedText::empty_text() {
  static const std::string kEmpty;
  return kEmpty;
}

SharedText SharedText::with_index(std::string text, std::shared_ptr<const TextIndex> index) {
  auto body = std::make_shared<Body>(std::move(text));
  body->index = std::move(index);
  SharedText out;
  out.body_ = std::move(body);
  return out;
}

const std::shared_ptr<const TextIndex>& SharedText::made_index() const {
  // Static, because the caller gets a reference.
  static const std::shared_ptr<const TextIndex> kNone;
  return body_ ? body_->index : kNone;
}

}  // namespace ui::edit
