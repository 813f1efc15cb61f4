/*
 * Holds the finder's logic apart from drawing: update applies a message to the state and may
 * return an event for the caller to act on, and plan works out what to show from the state and the
 * sources. Results of finished sources are numbered in one run across sources, and selection,
 * activation and locate all use that number. plan and locate must walk the sources in the same
 * order, or a row would open the wrong result.
 */
#include "ui_components/finder.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/overloaded.h"
#include "ui_components/palette.h"

namespace ui_components::finder {
namespace {

const std::vector<FinderResult>* results_of(const FinderSource& s) {
  const Done* d = std::get_if<Done>(&s.status);
  return d ? &d->results : nullptr;
}

}  // namespace

std::optional<FinderEvent> update(FinderState& state, FinderMsg msg) {
  return std::visit(base::Overloaded{
                        [&](Query& q) -> std::optional<FinderEvent> {
                          // Runs even when the text is unchanged, so the selection returns to the
                          // top without a new search being asked for.
                          state.selected = 0;
                          if (q.text == state.query) return std::nullopt;
                          state.query = q.text;
                          return Search{std::move(q.text)};
                        },
                        [&](Select& s) -> std::optional<FinderEvent> {
                          // Stored without a range check; plan limits it to the results present at
                          // the time.
                          state.selected = s.position;
                          return std::nullopt;
                        },
                        [&](Activate& a) -> std::optional<FinderEvent> {
                          state.open = false;
                          return Open{a.position};
                        },
                        [&](Close&) -> std::optional<FinderEvent> {
                          state.open = false;
                          return std::nullopt;
                        },
                    },
                    msg);
}

size_t total_results(std::span<const FinderSource> sources) {
  size_t n = 0;
  for (const FinderSource& s : sources)
    if (const auto* r = results_of(s)) n += r->size();
  return n;
}

// Turns a running position into a source index and an index within it. With 3 results, a pending
// source and 2 results, position 4 becomes 4 - 3 = 1, so {2, 1}. A position past the end gives
// nullopt.
std::optional<std::pair<size_t, size_t>> locate(std::span<const FinderSource> sources, size_t position) {
  for (size_t i = 0; i < sources.size(); ++i) {
    const auto* r = results_of(sources[i]);
    if (!r) continue;
    if (position < r->size()) return std::pair{i, position};
    position -= r->size();
  }
  return std::nullopt;
}

FinderPlan plan(const FinderState& state, std::span<const FinderSource> sources, bool searching, float width,
                float height) {
  FinderPlan p;
  p.total = total_results(sources);
  // Avoids wrapping below zero when there are no results. With 5 results and a stored selection of
  // 9, shown is 4, up goes to 3 and down stays at 4.
  const size_t last = p.total == 0 ? 0 : p.total - 1;
  p.shown = std::min(state.selected, last);
  p.up = Select{p.shown == 0 ? 0 : p.shown - 1};
  p.down = Select{std::min(p.shown + 1, last)};
  if (p.total > 0) p.enter = Activate{p.shown};
  p.card_width = std::fmin(std::fmax(width - 8.0f, 20.0f), 72.0f);  // fmax/fmin: a NaN size gives 20

  p.empty_state = base::trim_white_space(state.query).empty() && p.total == 0;
  // The list, hint and counter are left at their defaults, so a caller must check empty_state
  // first.
  if (p.empty_state) return p;

  float y = 0;
  size_t position = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    const FinderSource& s = sources[i];
    // A failure takes up height but no position, so the keys step over it.
    if (const Failed* f = std::get_if<Failed>(&s.status)) {
      p.lines.push_back({FinderLine::Kind::Failure, i, 0, 0, y, "\xE2\x9C\x95 " + s.name + ": failed: " + f->error});
      y += kLineHeight;
      continue;
    }
    const auto* results = results_of(s);
    if (!results || results->empty()) continue;
    p.lines.push_back({FinderLine::Kind::Header, i, 0, 0, y, s.name});
    y += kLineHeight;
    for (size_t r = 0; r < results->size(); ++r, ++position) {
      if (position == p.shown) p.keep_visible_y = y;
      p.lines.push_back({FinderLine::Kind::Row, i, r, position, y, {}});
      y += kRowHeight;
    }
  }
  p.content_height = y;
  // The list scrolls once it outgrows the space: content 30 high in a height of 24 gets 14. The
  // limit never drops below 3, even for a NaN height.
  if (y > 0) p.list_height = std::fmin(y, std::fmax(height - 10.0f, 3.0f));

  const bool any_pending =
      std::any_of(sources.begin(), sources.end(), [](const FinderSource& s) { return std::holds_alternative<Pending>(s.status); });
  p.no_matches = !searching && !any_pending && p.total == 0;
  p.hint = p.card_width < 44.0f ? "esc close" : palette::kHint;
  p.counter = searching && p.total == 0 ? "searching\xE2\x80\xA6" : std::to_string(p.total) + " results";
  return p;
}

}  // namespace ui_components::finder
