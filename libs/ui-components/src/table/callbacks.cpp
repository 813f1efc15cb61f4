// The callbacks the table view puts into its elements' slots.
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ui_components/table_view.h"

namespace ui_components::table {

ui::element::SharedFn<TableMsg(std::string)> filter_change() {
  // Built once on the first call and shared from then on, which works because the lambda captures
  // nothing.
  static const auto fn = ui::element::share_fn<TableMsg(std::string)>(
      [](std::string text) -> TableMsg { return FilterText{std::move(text)}; });
  return fn;
}

ui::element::ScrollCallback<TableMsg> body_scroll() {
  static const auto fn = ui::element::share_fn<std::optional<TableMsg>(ui::element::ScrollMetrics)>(
      [](ui::element::ScrollMetrics m) -> std::optional<TableMsg> { return Scrolled{m}; });
  return fn;
}

ui::element::SharedFn<SuggestionMsg(std::string)> suggestion_change() {
  static const auto fn = ui::element::share_fn<SuggestionMsg(std::string)>(
      [](std::string text) -> SuggestionMsg { return suggestion::Edited{std::move(text)}; });
  return fn;
}

// Unlike the shared callbacks above, this one is made anew per call, since it carries the snapshot
// of one list; a view with a changed list or highlight needs a new one.
ui::element::KeyCallback<SuggestionMsg> suggestion_keys(ListKeys keys) {
  return ui::element::share_fn<std::optional<SuggestionMsg>(const gfx::window::InputEvent&)>(
      [keys](const gfx::window::InputEvent& e) -> std::optional<SuggestionMsg> {
        // Named keys only: characters and texts go to the text.
        const auto* key = std::get_if<gfx::window::ev::Key>(&e);
        if (!key) return std::nullopt;
        // The choices are the same as for the suggest box, only the messages differ: with index 1
        // of three items highlighted, Down gives Highlight{2} and Enter gives Take{1}.
        const auto out = keys.on(suggest_key_of(key->key.key));
        if (!out) return std::nullopt;
        switch (out->act) {
          case ListKeys::Act::Move: return suggestion::Highlight{out->index};
          case ListKeys::Act::Take: return suggestion::Take{out->index};
          case ListKeys::Act::Close: return suggestion::Close{};
          case ListKeys::Act::Accept: return suggestion::Accept{};
        }
        return std::nullopt;
      });
}

ListKeys completion_keys(const TableState& state, size_t n) {
  // Open is passed as true, so the list counts as shown whenever it has items and
  // completions_closed is not set.
  return ListKeys::capture(n, state.completion, true, state.completions_closed);
}

}  // namespace ui_components::table
