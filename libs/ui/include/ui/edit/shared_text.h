#pragma once
// A text that the application, the element tree, the hit records and the edit state hold
// together without copying it: a value of megabytes (a strategy's configuration) costs each
// frame a reference count, not a copy.
//
//   SharedText(text)           takes the text over into a new body (explicit); assigning a
//                              std::string, a string view or a C string makes a new body too
//   str() view()               the bytes (UTF-8 as given; never re-encoded); also by conversion
//   size() empty()
//   same(other)                the same body: equal without reading a byte
//   a == b, a == "text"        byte equality, the same body first
//   SharedText::with_index(text, index)   a body that carries its text's index, made with the
//                              text off the UI thread, so the input that first shows a long text
//                              does not read it whole in that frame (null: none)
//   made_index()               that index, or null for a body made without one
//
// A body never changes once made, so copies may be handed to other threads.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ui/edit/text_index.h"

namespace ui::edit {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string text) : body_(std::make_shared<const Body>(std::move(text))) {}
  explicit SharedText(std::string_view text) : SharedText(std::string(text)) {}
  explicit SharedText(const char* text) : SharedText(std::string(text)) {}

  SharedText& operator=(std::string text) { return *this = SharedText(std::move(text)); }
  SharedText& operator=(std::string_view text) { return *this = SharedText(text); }
  SharedText& operator=(const char* text) { return *this = SharedText(text); }

  static SharedText with_index(std::string text, std::shared_ptr<const TextIndex> index);

  const std::string& str() const { return body_ ? body_->text : empty_text(); }
  std::string_view view() const { return str(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  std::size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }

  // The same body (two empty texts without one are the same too).
  bool same(const SharedText& other) const { return body_ == other.body_; }
  const std::shared_ptr<const TextIndex>& made_index() const;

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.same(b) || a.view() == b.view(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }

 private:
  struct Body {
    explicit Body(std::string t) : text(std::move(t)) {}
    std::string text;
    std::shared_ptr<const TextIndex> index;  // of text, when made with it
  };
  static const std::string& empty_text();

  std::shared_ptr<const Body> body_;
};

}  // namespace ui::edit
