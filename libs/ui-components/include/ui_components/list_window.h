#pragma once
// A long list of rows of one height, built the way the table builds its body: only the rows
// near the part of the list in view become elements, and spacers stand for the rest, so the
// list keeps the height of all its rows (the scroll bar, the total height and every row's place
// are those of the whole list).
//
//   list_window(report, n, row_height, gap)   the rows [first, end) to build and the heights
//                                             of the spacers above and below them
//   list_height(n, row_height, gap)           the height of all n rows with their gaps
//   windowed_column<Msg>(arena, spec, n, report, row, to_msg)
//                                             the list's element; row(i) builds row i
//
// How the list learns what is in view: beside the rows stands a probe, a spacer of no width as
// tall as the list, whose scroll report (ui::element::ScrollMetrics) after every build says
// which part of the list the clip lets through: offset_y is how far the list's top lies above
// the visible part, visible_h that part's height. This holds whether the list is the whole
// content of a scroll container or sits among other content of a scrolled page. The owner
// keeps the last report in its state (to_msg turns it into the owner's message) and hands it
// back every frame; a report comes only when the part in view changed, and the frame that got
// it builds again with the new window before it is shown.
//
// A list of at most kBuiltWhole rows is built whole, as a plain column with the gap: no probe,
// no spacers, and the rows keep the heights they take.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/element/element.h"

namespace ui_components::list {

inline constexpr std::size_t kBuiltWhole = 64;
// Rows built beyond each edge of the part in view: a report a row off at either edge (its float
// offset rounded far down a long list) still leaves the screen covered.
inline constexpr std::size_t kMarginRows = 1;

struct ListWindow {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last built row; first <= end <= n
  float above = 0.0f;   // the spacer before the first built row; 0 when first is 0 (no spacer)
  float below = 0.0f;   // the spacer after the last; 0 when end is n (no spacer)
  bool operator==(const ListWindow&) const = default;
};

// Rows are row_height high with gap between them (a row's stride is the sum). Without a report:
// the first kBuiltWhole rows. With one: the rows that overlap [offset_y, offset_y + visible_h)
// and kMarginRows more at each end. A spacer stands for k rows with k * stride - gap, so with
// the column's gap around it every built row sits where it sits in the whole list. A NaN or
// negative offset or height reads as 0; a row height that is not a positive finite number as 1;
// a negative or NaN gap as 0.
ListWindow list_window(const std::optional<ui::element::ScrollMetrics>& report, std::size_t n, float row_height,
                       float gap);

// n rows and the n - 1 gaps between them (0 for no row), cleaned as list_window cleans them.
float list_height(std::size_t n, float row_height, float gap);

// The probe's element id and the list's rows.
struct ListSpec {
  std::string_view id;
  float row_height = 1.0f;
  float gap = 0.0f;
};

// n <= kBuiltWhole: column(gap) of row(0) .. row(n - 1). Longer: a row holding the column
// (flex width) of [spacer above], the window's rows (each fixed at row_height), [spacer below],
// and the probe (fixed width 0, fixed height of the whole list, id spec.id) whose reports become
// to_msg(metrics).
template <class Msg, class Row, class ToMsg>
ui::element::Element<Msg> windowed_column(ui::element::Arena& arena, const ListSpec& spec, std::size_t n,
                                          const std::optional<ui::element::ScrollMetrics>& report, Row&& row,
                                          ToMsg to_msg) {
  namespace el = ui::element;
  using el::SizeSpec;
  auto rows = el::column<Msg>(arena).gap(spec.gap);
  if (n <= kBuiltWhole) {
    for (std::size_t i = 0; i < n; ++i) rows = std::move(rows).child(row(i));
    return rows;
  }
  const ListWindow w = list_window(report, n, spec.row_height, spec.gap);
  auto gap_spacer = [&](float h) {
    return el::spacer<Msg>(arena).width(SizeSpec::fixed(0)).height(SizeSpec::fixed(h));
  };
  if (w.first > 0) rows = std::move(rows).child(gap_spacer(w.above));
  for (std::size_t i = w.first; i < w.end; ++i) {
    rows = std::move(rows).child(row(i).height(SizeSpec::fixed(spec.row_height)));
  }
  if (w.end < n) rows = std::move(rows).child(gap_spacer(w.below));
  auto probe = gap_spacer(list_height(n, spec.row_height, spec.gap)).id(spec.id).on_scroll([to_msg](el::ScrollMetrics m) -> std::optional<Msg> {
    return to_msg(m);
  });
  return el::row<Msg>(arena).child(std::move(rows).width(SizeSpec::flex(1))).child(std::move(probe));
}

}  // namespace ui_components::list
