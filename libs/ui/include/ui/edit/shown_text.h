#pragma once
// What a text input showed in the last build, kept by the runtime per input (UiState's
// shown_texts): the text, shared with the application and the hit record, and what was worked
// out from it, kept while the text stays the same and carried over an edit.
//
//   ShownText(text)            a text with nothing worked out yet (also from a std::string or a
//                              C string)
//   index_of()                 its index: the one its text's body was made with
//                              (SharedText::with_index), else made when first asked
//   rows_at(width, font)       a multi-line input's rows at that wrap width and font, made when
//                              first asked or when the width or font changed

#include <memory>
#include <string>
#include <utility>

#include "gfx/geom.h"
#include "ui/edit/shared_text.h"
#include "ui/edit/text_index.h"
#include "ui/edit/text_rows.h"

namespace ui::edit {

struct ShownText {
  SharedText text{};
  std::shared_ptr<const TextIndex> index{};  // of text; none until first asked
  std::shared_ptr<const TextRows> rows{};    // of text, at the width and font they name

  ShownText() = default;
  ShownText(SharedText t) : text(std::move(t)) {}
  ShownText(std::string t) : text(std::move(t)) {}
  ShownText(const char* t) : text(t) {}

  const TextIndex& index_of() {
    if (!index) index = text.made_index();
    if (!index) index = std::make_shared<const TextIndex>(TextIndex::of(text.view()));
    return *index;
  }
  const TextRows& rows_at(float width, gfx::FontId font) {
    if (!rows || rows->width() != width || rows->font() != font) {
      rows = std::make_shared<const TextRows>(TextRows::of(text.view(), index_of(), width, font));
    }
    return *rows;
  }
};

}  // namespace ui::edit
