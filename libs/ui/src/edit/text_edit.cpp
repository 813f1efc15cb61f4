#include "ui/edit/text_edit.h"

#include <algorithm>

#include "base/utf8.h"
#include "ui/edit/caret.h"
#include "ui/runtime/clipboard.h"

namespace ui::edit {
namespace {

using gfx::window::NamedKey;

constexpr Edit kIgnored{false, false};
constexpr Edit kMoved{true, false};
constexpr Edit kChanged{true, true};

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string utf8_of(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) base::utf8_append(out, c);
  return out;
}

// Caret moves: with Shift the anchor stays, or is set where the caret was; without, it goes.
Edit move_to(Field& f, std::size_t to, bool shift) {
  if (shift) {
    if (!f.anchor) f.anchor = f.caret;
  } else {
    f.anchor.reset();
  }
  f.caret = std::min(to, f.text.size());
  return kMoved;
}

Edit insert_at_caret(Field& f, std::u32string_view chars) {
  const std::size_t c = f.delete_selection();
  f.text.insert(f.text.begin() + static_cast<std::ptrdiff_t>(c), chars.begin(), chars.end());
  f.caret = c + chars.size();
  return kChanged;
}

Edit remove_range(Field& f, std::size_t from, std::size_t to) {
  f.text.erase(from, to - from);
  f.caret = from;
  f.anchor.reset();
  return kChanged;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> Field::selection() const {
  if (!anchor) return std::nullopt;
  const std::size_t a = std::min(*anchor, text.size());
  const std::size_t c = std::min(caret, text.size());
  if (a == c) return std::nullopt;
  return std::pair{std::min(a, c), std::max(a, c)};
}

std::size_t Field::delete_selection() {
  if (auto sel = selection()) {
    text.erase(sel->first, sel->second - sel->first);
    caret = sel->first;
  } else {
    caret = std::min(caret, text.size());
  }
  anchor.reset();
  return caret;
}

std::string Field::selected_utf8() const {
  auto sel = selection();
  if (!sel) return {};
  return utf8_of(std::u32string_view(text).substr(sel->first, sel->second - sel->first));
}

std::string Field::utf8() const { return utf8_of(text); }

std::u32string chars_of(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const base::Utf8Step step = base::utf8_next(utf8, pos);
    out.push_back(step.scalar);
    pos += step.length;
  }
  return out;
}

std::u32string insertable(std::string_view s, bool multi_line) {
  std::u32string kept = chars_of(s);
  std::erase_if(kept, [&](char32_t c) { return c == U'\n' ? !multi_line : is_control(c); });
  return kept;
}

Edit insert_text(Field& f, std::string_view s, const FieldKind& k) {
  const std::u32string kept = insertable(s, k.multi_line);
  if (kept.empty()) return kIgnored;
  return insert_at_caret(f, kept);
}

// The whole text from outside (a platform text field): filtered like every other insertion, so
// no control character reaches the application through this road either.
Edit replace_text(Field& f, std::string_view s, std::uint64_t caret, const FieldKind& k) {
  f.text = insertable(s, k.multi_line);
  f.caret = static_cast<std::size_t>(std::min<std::uint64_t>(caret, f.text.size()));
  f.anchor.reset();
  return kChanged;
}

Edit type_char(Field& f, char32_t c) {
  if (is_control(c)) return kMoved;  // consumed, nothing typed
  return insert_at_caret(f, std::u32string_view(&c, 1));
}

Edit plain_key(Field& f, NamedKey key, bool shift, const FieldKind& k) {
  f.caret = std::min(f.caret, f.text.size());
  const std::size_t n = f.text.size();
  switch (key) {
    case NamedKey::Enter:
      if (!k.multi_line || (!shift && k.enter_submits)) return kIgnored;
      return insert_at_caret(f, U"\n");
    case NamedKey::Backspace:
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      if (f.caret == 0) return kIgnored;
      return remove_range(f, f.caret - 1, f.caret);
    case NamedKey::Delete:
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      if (f.caret >= n) return kIgnored;
      f.text.erase(f.caret, 1);
      f.anchor.reset();
      return kChanged;
    case NamedKey::Left:
      if (auto sel = f.selection(); sel && !shift) {
        f.caret = sel->first;
        f.anchor.reset();
        return kMoved;
      }
      return move_to(f, f.caret == 0 ? 0 : f.caret - 1, shift);
    case NamedKey::Right:
      if (auto sel = f.selection(); sel && !shift) {
        f.caret = sel->second;
        f.anchor.reset();
        return kMoved;
      }
      return move_to(f, f.caret + 1, shift);
    case NamedKey::Home: return move_to(f, line_start(f.text, f.caret), shift);
    case NamedKey::End: return move_to(f, line_end(f.text, f.caret), shift);
    case NamedKey::Up:
    case NamedKey::Down:
      if (!k.multi_line) return kIgnored;
      return move_to(f, vertical_move(f.text, f.caret, key == NamedKey::Up ? -1 : 1, k.wrap_width, k.font), shift);
    default: return kIgnored;  // Tab, Escape, paging, Insert, function and media keys
  }
}

Edit word_key(Field& f, NamedKey key, bool shift) {
  f.caret = std::min(f.caret, f.text.size());
  switch (key) {
    case NamedKey::Backspace: {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = prev_word_boundary(f.text, f.caret);
      if (b == f.caret) return kMoved;
      return remove_range(f, b, f.caret);
    }
    case NamedKey::Delete: {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = next_word_boundary(f.text, f.caret);
      if (b == f.caret) return kMoved;
      const std::size_t at = f.caret;
      remove_range(f, at, b);
      return kChanged;
    }
    case NamedKey::Left: return move_to(f, prev_word_boundary(f.text, f.caret), shift);
    case NamedKey::Right: return move_to(f, next_word_boundary(f.text, f.caret), shift);
    default: return kIgnored;
  }
}

Edit command_char(Field& f, char32_t c, const FieldKind& k) {
  f.caret = std::min(f.caret, f.text.size());
  switch (c) {
    case U'x':
      if (!f.selection()) return kIgnored;
      // A password never leaves the field; and the selection is only deleted once the clipboard
      // holds it, so a busy clipboard loses nothing.
      if (k.masked || !runtime::clipboard::set_text(f.selected_utf8())) return kMoved;
      f.delete_selection();
      return kChanged;
    case U'c':
      if (!f.selection()) return kIgnored;
      if (!k.masked) static_cast<void>(runtime::clipboard::set_text(f.selected_utf8()));
      return kMoved;
    case U'v': {
      base::Result<std::string> pasted = runtime::clipboard::get_text();
      if (!pasted) return kMoved;
      const Edit e = insert_text(f, *pasted, k);
      return Edit{true, e.changed};
    }
    case U'a':
      f.anchor = 0;
      f.caret = f.text.size();
      return kMoved;
    case U'w': {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = prev_word_boundary(f.text, f.caret);
      if (b >= f.caret) return kMoved;
      return remove_range(f, b, f.caret);
    }
    default: return kIgnored;
  }
}

}  // namespace ui::edit
