// The data table's element view: toolbar, header, windowed body and the completion list.
#include "ui_components/table_view.h"

#include <string>
#include <utility>
#include <variant>

#include "base/overloaded.h"
#include "table/memo.h"
#include "ui_components/card.h"

namespace ui_components::table {
namespace {

using gfx::window::NamedKey;
using ui::element::Arena;
using ui::element::CrossAlign;
using ui::element::Padding;
using ui::element::SizeSpec;
using ui::runtime::Theme;

// Header and body cells both get their width here, which keeps the columns aligned. Any kind other
// than Fixed becomes a flex share. flex_room() adds up the same usable() values for fixed columns,
// so a change to one has to reach the other.
SizeSpec column_size(const ColumnWidth& w) {
  return w.kind == ColumnWidth::Kind::Fixed ? SizeSpec::fixed(w.usable()) : SizeSpec::flex(w.usable());
}

// Zero width, so it takes up height alone: it stands in for the rows outside the window and pushes
// the completion list below the toolbar.
TableElement gap_spacer(Arena& a, float height) {
  return ui::element::spacer<TableMsg>(a).width(SizeSpec::fixed(0)).height(SizeSpec::fixed(height));
}

TableElement fill_spacer(Arena& a) {
  return ui::element::spacer<TableMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1));
}

// The filter input. With `suggest` set it is the suggestion input: its own messages, mapped into
// the table's (taking a completion sets the filter text to the completion's text).
TableElement filter_input(const TableConfig& config, Arena& a, const TableState& state,
                          const std::vector<Completion>& completions) {
  // The plain input already speaks TableMsg, so it needs no mapping and `completions` goes unread.
  if (config.suggest == Suggestions::Off) return ui::element::text_input<TableMsg>(a, state.filter, filter_change());
  // The mapping closure owns copies of the texts, so it does not depend on `completions` outliving
  // this call.
  std::vector<std::string> texts;
  texts.reserve(completions.size());
  for (const Completion& c : completions) texts.push_back(c.text);
  return ui::element::text_input<SuggestionMsg>(a, state.filter, suggestion_change())
      .on_key(suggestion_keys(completion_keys(state, completions.size())))
      .map([texts = std::move(texts)](SuggestionMsg m) -> TableMsg {
        // The closure is not mutable, so a taken text is copied out of `texts` and the list stays
        // whole for a later message. An edited text can be moved, since `m` came in by value.
        return std::visit(base::Overloaded{
                              [](suggestion::Edited& e) -> TableMsg { return FilterText{std::move(e.text)}; },
                              [](suggestion::Highlight& h) -> TableMsg { return HighlightCompletion{h.index}; },
                              [&](suggestion::Take& t) -> TableMsg {
                                // The keys take only a shown completion; anything else closes.
                                if (t.index < texts.size()) return FilterText{texts[t.index]};
                                // With three completions, index 3 ends here. update() then sets
                                // completions_closed, which holds until a FilterText clears it.
                                return CloseCompletions{};
                              },
                              // The filter already runs on the typed text: accepting it leaves
                              // nothing to do but keep the list closed.
                              [](suggestion::Close&) -> TableMsg { return CloseCompletions{}; },
                              [](suggestion::Accept&) -> TableMsg { return CloseCompletions{}; },
                          },
                          m);
      });
}

TableElement toolbar(const TableConfig& config, const ViewContext& cx, const Theme& theme, const TableState& state,
                     size_t shown, size_t total, const std::vector<Completion>& completions) {
  Arena& a = cx.arena;
  // These settings are chained after the choice of input, so both kinds share one id and one focus
  // token. FocusFilter raises that token in update(), which is how "/" gets from a key binding to
  // this input.
  TableElement input = filter_input(config, a, state, completions)
                           .placeholder(kFilterPlaceholder)
                           .width(SizeSpec::flex(1))
                           .id2(config.name, "query")
                           .focus_token(state.focus_token);
  // The height of 3 matches the spacer at the top of completion_layer(), which starts the list
  // right under the toolbar; change both together.
  return ui::element::row<TableMsg>(a)
      .height(SizeSpec::fixed(3))
      .gap(2)
      .cross_align(CrossAlign::Centre)
      .child(std::move(input))
      .child(ui::element::text<TableMsg>(a, counter_text(shown, total)).fg(theme.text_muted));
}

// The list of completions with the highlighted one in the accent colour and the "tab" hint.
TableElement completion_layer(const TableConfig& config, Arena& a, const Theme& theme,
                              const std::vector<Completion>& completions, size_t highlighted) {
  // Works on a copy and scales the theme's alpha instead of replacing it: 0.8 becomes 0.36.
  gfx::Rgba shade = theme.shadow;
  shade.a *= 0.45f;
  TableElement list = ui::element::column<TableMsg>(a)
                          .width(SizeSpec::fixed(completion_list_width(completions)))
                          .padding(Padding{0, 1, 0, 1})
                          .bg(theme.raised)
                          .border(theme.raised_border)
                          .radius(theme.control_radius)
                          .shadow(shade, CardShadow::blur, CardShadow::dx, CardShadow::dy)
                          .transition(0.12f);
  for (size_t i = 0; i < completions.size(); ++i) {
    TableElement label = ui::element::text<TableMsg>(a, completions[i].label).width(SizeSpec::flex(1));
    if (i == highlighted) label = std::move(label).fg(theme.accent);
    // A press sends the same FilterText as taking the completion by key, so both end in the same
    // branch of update(): the filter is replaced, the selection dropped and the highlight set back
    // to 0.
    TableElement r = ui::element::row<TableMsg>(a)
                         .height(SizeSpec::fixed(1))
                         .gap(1)
                         .id2_indexed(config.name, "suggest", i)
                         .on_press(FilterText{completions[i].text})
                         .child(std::move(label));
    // The label is flex(1) and takes the spare width, so the hint ends up at the right edge of its
    // row.
    if (i == highlighted) r = std::move(r).child(ui::element::text<TableMsg>(a, "tab").fg(theme.text_muted));
    list = std::move(list).child(std::move(r));
  }
  // Exempt from the layer order: the table under the list keeps taking input.
  return ui::element::column<TableMsg>(a)
      .layer_exempt()
      .child(gap_spacer(a, 3))
      .child(ui::element::row<TableMsg>(a).child(std::move(list)).child(fill_spacer(a)))
      .child(fill_spacer(a));
}

}  // namespace

std::vector<TableElement> header_cells(const TableConfig& config, const ViewContext& cx, const Theme& theme,
                                       const TableState& state) {
  std::vector<TableElement> cells;
  cells.reserve(config.columns.size());
  for (size_t i = 0; i < config.columns.size(); ++i) {
    // The index in config.columns is the sort key as well as the id suffix. With column 2 sorted
    // ascending, a press on it sends SortBy{2} and flips the order to descending, while a press on
    // column 1 starts ascending there.
    const bool sorted = state.sort && state.sort->first == i;
    cells.push_back(ui::element::text<TableMsg>(cx.arena, header_title(config, state, i))
                        .bold()
                        .fg(sorted ? theme.accent : theme.text_muted)
                        .width(column_size(config.columns[i].width))
                        .id2_indexed(config.name, "sort", i)
                        .on_press(SortBy{i}));
  }
  return cells;
}

// Yields one cell per configured column even when data_index is out of range, so such a row still
// lines up with the header, with empty texts.
std::vector<TableElement> row_cells(const TableConfig& config, const ViewContext& cx, const Theme& theme,
                                    const TableRows& rows, size_t data_index, bool selected) {
  // One buffer is passed to each cell() call of the row, so a view pointing into it holds only
  // until the next turn of the loop.
  std::string scratch;
  std::vector<TableElement> cells;
  cells.reserve(config.columns.size());
  for (size_t k = 0; k < config.columns.size(); ++k) {
    const std::string_view text = data_index < rows.size() ? rows.cell(data_index, k, scratch) : std::string_view();
    const TableColumn& column = config.columns[k];
    TableElement cell = ui::element::text<TableMsg>(cx.arena, text).width(column_size(column.width));
    if (column.font == ColumnFont::Cells) cell = std::move(cell).font(gfx::FontId{0});
    if (selected) cell = std::move(cell).fg(theme.accent);
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::vector<TableElement> row_cells(const TableConfig& config, const ViewContext& cx, const Theme& theme,
                                    std::span<const Row> rows, size_t data_index, bool selected) {
  return row_cells(config, cx, theme, TextRows(rows), data_index, selected);
}

// `data_index` names the row in the data, `position` its place in the shown order. Data row 7
// shown at position 2 has an id built from 7, which stays with it when sorting moves it; a press
// sends Select{2}, or Open{7} once it is selected.
TableElement row(const TableConfig& config, const ViewContext& cx, const Theme& theme, const TableRows& rows,
                 size_t data_index, size_t position, bool selected) {
  // Unless the config opens on press, the first press selects and a press on the selected row
  // opens it. row_press_over() in window.cpp applies the same rule and has to stay in step.
  const bool opens = selected || config.row_press == RowPress::Opens;
  TableMsg press = opens ? TableMsg{Open{data_index}} : TableMsg{Select{position}};
  TableElement r = ui::element::row<TableMsg>(cx.arena)
                       .height(SizeSpec::fixed(cx.row_height()))
                       .gap(kColumnGap)
                       .id2_indexed(config.name, "row", data_index)
                       .on_press(std::move(press))
                       .children(row_cells(config, cx, theme, rows, data_index, selected));
  // Returning here lets the selection's background win over the stripe.
  if (selected) return std::move(r).bg(theme.raised);
  // Parity comes from the position in the whole shown list, not in the window, so the stripes stay
  // with their rows while scrolling.
  if (position % 2 == 1) {
    gfx::Rgba stripe = theme.card;
    stripe.a *= 0.45f;
    return std::move(r).bg(stripe);
  }
  return r;
}

TableElement row(const TableConfig& config, const ViewContext& cx, const Theme& theme, std::span<const Row> rows,
                 size_t data_index, size_t position, bool selected) {
  return row(config, cx, theme, TextRows(rows), data_index, position, selected);
}

TableElement view(const TableConfig& config, const ViewContext& cx, const Theme& theme, const TableState& state,
                  const TableRows& rows) {
  Arena& a = cx.arena;
  // The handle stays named for the whole function because `shown` refers into what it points to;
  // the completions below follow the same pattern.
  const auto shown_list = shown_rows(config, state, rows);
  const ShownOrder& shown = *shown_list;
  const size_t n = shown.size();
  // Clamped for this build without touching the state: a stored selection of 9 with 4 shown rows
  // highlights position 3, and with no rows nothing is selected.
  const auto selection = effective_selection(state, n);
  const auto completion_list = state_completions(config, state, rows);
  const std::vector<Completion>& completions = *completion_list;
  const float h = cx.row_height();
  // While the body's vertical bar shows, header and rows are laid out beside its strip, so no
  // cell lies under the bar and the columns stay aligned. Without a bar nothing is reserved.
  const bool bar = body_bar_shows(state.scroll, n, h);
  // flex_room() subtracts the same strip when the bar shows, so its result matches this layout
  // only while both use it.
  const Padding beside_bar{0, bar ? ui::element::kScrollBarStrip : 0, 0, 0};

  // The header is a sibling of the scrolling body, not part of it, so it stays put while the rows
  // move.
  TableElement header = ui::element::row<TableMsg>(a)
                            .height(SizeSpec::fixed(h))
                            .gap(kColumnGap)
                            .children(header_cells(config, cx, theme, state));
  if (bar) header = std::move(header).padding(beside_bar);

  // Windowing counts the drawn row height, so the window, the spacers and the keep-visible
  // rectangle agree with what is on screen under either density.
  const RowWindow window = body_window(state.scroll, n, h);
  const WindowCells window_cells(config, state, rows, shown, window);
  // The spacers keep the content as tall as if all rows were drawn. With n = 100, h = 2, offset 10
  // and a visible height of 20 the window is [5, 16): 10 above, 22 of rows and 168 below make 200,
  // which is n * h.
  TableElement rows_column = ui::element::column<TableMsg>(a).gap(0).child(gap_spacer(a, static_cast<float>(window.first) * h));
  // `selection == p` compares an optional with a number, so with no selection no row matches.
  for (size_t p = window.first; p < window.end; ++p) {
    rows_column = std::move(rows_column).child(row(config, cx, theme, window_cells, shown[p], p, selection == p));
  }
  // body_window() caps end at n, so this unsigned subtraction cannot wrap.
  rows_column = std::move(rows_column).child(gap_spacer(a, static_cast<float>(n - window.end) * h));
  if (bar) rows_column = std::move(rows_column).padding(beside_bar);

  TableElement body = ui::element::scroll<TableMsg>(a, std::move(rows_column))
                          .height(SizeSpec::flex(1))
                          .id2(config.name, "body")
                          .on_scroll(body_scroll());
  // A value comes back only while `follow` is set: Select sets it and Scrolled clears it, so a
  // selection made by key is brought into view but scrolling away from it is not undone. Position
  // 12 at h = 2 asks for y = 24, measured from the top of the content.
  if (const auto y = keep_visible_y(state, n, h)) {
    body = std::move(body).scroll_request(ui::element::ScrollMode::Reveal, gfx::Rect{0.0f, *y, 1.0f, h});
  }

  // Up and Down stop at the ends. With position 4 of 10 selected they select 3 and 5 and Enter
  // opens shown[4]; with no selection both select 0.
  const NavKeys keys = nav_keys(state, shown);
  // Select raises rows_focus_token, so pressing a row moves the focus here and the arrow keys then
  // act on the rows.
  TableElement nav = ui::element::column<TableMsg>(a)
                         .height(SizeSpec::flex(1))
                         .focusable()
                         .id2(config.name, "nav")
                         .focus_token(state.rows_focus_token)
                         .bind_key(NamedKey::Up, keys.up)
                         .bind_key(NamedKey::Down, keys.down)
                         .bind_char(U'/', FocusFilter{});
  // `enter` is empty when nothing is selected, and the key then stays unbound here.
  if (keys.enter) nav = std::move(nav).bind_key(NamedKey::Enter, *keys.enter);
  nav = std::move(nav).child(std::move(body));

  // The table fills the height it is given; its body scrolls within it. "/" is bound on the
  // table itself too: a binding of a focusable element answers only while it has the focus,
  // one of the table's reaches the filter from wherever the focus is, unless a text field
  // takes the key.
  TableElement table = ui::element::column<TableMsg>(a)
                           .height(SizeSpec::flex(1))
                           .gap(1)
                           .bind_char(U'/', FocusFilter{})
                           .child(toolbar(config, cx, theme, state, n, rows.size(), completions))
                           .child(std::move(header))
                           .child(std::move(nav));
  // filter_input() makes the same call with the same arguments, so the keys it binds and the list
  // drawn here agree on the highlighted entry.
  const ListKeys list = completion_keys(state, completions.size());
  if (!list.shown) return table;
  // The list comes after the table in the stack, so it overlays the table instead of pushing the
  // rows down.
  return ui::element::stack<TableMsg>(a)
      .height(SizeSpec::flex(1))
      .child(std::move(table))
      .child(completion_layer(config, a, theme, completions, list.selected));
}

// The TextRows wrapper is a temporary that lasts until the inner call returns.
TableElement view(const TableConfig& config, const ViewContext& cx, const Theme& theme, const TableState& state,
                  std::span<const Row> rows) {
  return view(config, cx, theme, state, TextRows(rows));
}

TableElement view(const TableProps& props) {
  return view(props.config, props.cx, props.theme, props.state, props.rows);
}

}  // namespace ui_components::table
