// The command palette's and the finder's modals, laid out and lowered as a frame build does,
// read back as a character grid and as hit records (messages mapped to text for reading).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/theme.h"
#include "ui_components/finder.h"
#include "ui_components/palette.h"

namespace ui_components {
namespace {

using gfx::window::NamedKey;
using ui::element::element_id;
using ui::element::KeySpec;
using ui::test::LowerHarness;
using ui::test::TestMsg;

const ui::runtime::Theme& theme() { return ui::runtime::dark_theme(); }

// The numbers mean different things. A palette activation carries the item's index in the full
// list, so row 1 of the query "sav" activates item 2, while a finder activation carries a position
// counted across the sources. The overloads let said_as read either.
size_t index_of(const palette::Activate& a) { return a.item; }
size_t index_of(const finder::Activate& a) { return a.position; }

// A message as a line of text: "query ...", "select n", "activate n" or "close".
template <class Query, class Select, class Activate, class M>
TestMsg said_as(const M& m) {
  // A message that is none of the three named types falls through to "close", so a new kind of
  // message would also read as "close" until it gets a branch here.
  if (const auto* q = std::get_if<Query>(&m)) return {"query " + q->text};
  if (const auto* s = std::get_if<Select>(&m)) return {"select " + std::to_string(s->position)};
  if (const auto* a = std::get_if<Activate>(&m)) return {"activate " + std::to_string(index_of(*a))};
  return {"close"};
}
TestMsg said(const palette::PaletteMsg& m) { return said_as<palette::Query, palette::Select, palette::Activate>(m); }
TestMsg said(const finder::FinderMsg& m) { return said_as<finder::Query, finder::Select, finder::Activate>(m); }

// Two frames a second apart, so the modal's fade and slide have settled in the second.
template <class Build>
void show(LowerHarness& h, Build build, float w, float ht) {
  // The build runs once per frame, so it must give the same tree both times and must not move from
  // what it captures. The generic lambda picks the said overload from the element's message type,
  // so both modals share this function.
  for (int i = 0; i < 2; ++i) h.frame([&](ui::element::Arena& a) { return build(a).map([](auto m) { return said(m); }); }, w, ht, 1.0f);
}

// The grid row that holds `text`, or -1.
int row_of(const std::vector<std::string>& grid, const std::string& text) {
  for (size_t r = 0; r < grid.size(); ++r) {
    if (grid[r].find(text) != std::string::npos) return static_cast<int>(r);
  }
  return -1;
}

// Lists the input's keys in the order they are bound, which the expected lists must follow. A
// missing record gives an empty list, and a key outside the four named ones shows as "?" instead
// of being dropped.
std::vector<std::pair<std::string, std::string>> bindings(const LowerHarness& h, std::string_view input_id) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto* r = h.record(element_id(input_id));
  if (!r) return out;
  const std::pair<NamedKey, const char*> names[] = {
      {NamedKey::Escape, "Escape"}, {NamedKey::Up, "Up"}, {NamedKey::Down, "Down"}, {NamedKey::Enter, "Enter"}};
  for (const auto& [key, msg] : r->key_bindings()) {
    std::string name = "?";
    for (const auto& [k, n] : names) {
      if (key == KeySpec::named(k)) name = n;
    }
    out.emplace_back(name, msg.text);
  }
  return out;
}

using Bindings = std::vector<std::pair<std::string, std::string>>;

// ---- command palette ------------------------------------------------------------------------

std::vector<palette::PaletteItem> items() {
  std::vector<palette::PaletteItem> v;
  // The order matters to the tests: "Quit" at 9 is the last of ten rows and "Reload" at 10 the
  // first without one. The last label uses octal escapes because they end after three digits,
  // whereas a hex escape would take the "d" that follows as another digit.
  const char* labels[] = {"Open File", "Save",     "Save As", "Close Tab", "Toggle Theme", "Go to Line",
                          "Find",      "Replace",  "Settings", "Quit",     "Reload",       "\303\211diter"};
  for (const char* l : labels) v.push_back({l, ""});
  v[9].detail = "ctrl+q";
  return v;
}

void show_palette(LowerHarness& h, palette::PaletteState s, const std::vector<palette::PaletteItem>& it, float w = 60,
                  float ht = 30) {
  show(h, [&](ui::element::Arena& a) { return palette::overlay(s, a, {theme(), it, w, ht}); }, w, ht);
}

TEST(PaletteView, ClosedIsAZeroSizeSpacer) {
  ui::element::Arena a;
  const auto it = items();
  palette::PaletteState s;
  // A default state is closed. view then gives nothing, while overlay still gives an element, one
  // without width or height, so a caller can place its result without a check of its own.
  EXPECT_FALSE(palette::view(s, a, theme(), it, 60, 30));
  const auto e = palette::overlay(s, a, {theme(), it, 60, 30});
  EXPECT_EQ(e.tag(), ui::element::KindTag::Spacer);
  EXPECT_EQ(e.node().width, ui::element::SizeSpec::fixed(0));
  EXPECT_EQ(e.node().height, ui::element::SizeSpec::fixed(0));
}

TEST(PaletteView, OpenWithAnEmptyQueryShowsTenRowsHintAndItemCount) {
  LowerHarness h;
  const auto it = items();
  show_palette(h, {"", 0, true}, it);
  const auto g = h.grid();
  const int input = row_of(g, "search\xE2\x80\xA6");
  ASSERT_GE(input, 0);
  EXPECT_GE(input, 2);  // the card hangs 2 cells below the top edge
  EXPECT_GE(row_of(g, "Open File"), 0);
  const int quit = row_of(g, "Quit");  // the tenth match
  ASSERT_GE(quit, 0);
  EXPECT_EQ(row_of(g, "Reload"), -1);  // the eleventh gets no row
  EXPECT_NE(g[static_cast<size_t>(quit)].find("ctrl+q"), std::string::npos);  // detail at the row's end
  const int footer = row_of(g, "move \xC2\xB7 enter open \xC2\xB7 esc close");
  ASSERT_GT(footer, quit);
  EXPECT_NE(g[static_cast<size_t>(footer)].find("12"), std::string::npos);

  // Each arrow's message already holds the row it leads to, worked out from the selection when the
  // frame is built. At row 0 Up stays at 0.
  EXPECT_EQ(bindings(h, "palette-input"),
            (Bindings{{"Escape", "close"}, {"Up", "select 0"}, {"Down", "select 1"}, {"Enter", "activate 0"}}));
  const auto* row7 = h.record(element_id("palette-item", 7));
  ASSERT_NE(row7, nullptr);
  EXPECT_EQ(row7->press, TestMsg{"activate 7"});
  // Ten rows of 1.5 cells in the list.
  const auto* list = h.record(element_id("palette-rows"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rect.h, 15.0f);
  // The card: 52 cells wide in a 60-cell window, dismissal closes.
  bool card = false;
  // The card is known by its dismissal message, not by an id. The flag makes the test fail if no
  // record carries that message, since the width check inside the loop would then never run.
  for (const auto& r : h.records) {
    if (r.dismiss() == TestMsg{"close"}) {
      card = true;
      EXPECT_EQ(r.rect.w, 52.0f);
    }
  }
  EXPECT_TRUE(card);
}

TEST(PaletteView, AQueryNarrowsTheRowsAndTheCounter) {
  LowerHarness h;
  const auto it = items();
  // "sav" matches "Save" at index 1 and "Save As" at index 2, so selected row 1 stands for item 2:
  // the arrows speak in rows and Enter in items.
  show_palette(h, {"sav", 1, true}, it);
  const auto g = h.grid();
  EXPECT_GE(row_of(g, "Save As"), 0);
  EXPECT_EQ(row_of(g, "Open File"), -1);
  EXPECT_GE(row_of(g, "2 of 12"), 0);
  // The second match is highlighted; Down stops there, Enter opens item 2.
  EXPECT_EQ(bindings(h, "palette-input"),
            (Bindings{{"Escape", "close"}, {"Up", "select 0"}, {"Down", "select 1"}, {"Enter", "activate 2"}}));
  EXPECT_EQ(h.record(element_id("palette-rows"))->rect.h, 3.0f);
}

TEST(PaletteView, NoMatchesReplacesTheListAndUnbindsEnter) {
  LowerHarness h;
  const auto it = items();
  // The stored selection of 3 has no row to point at. Up and Down both fall back to 0, and Enter
  // is left out of the bindings instead of naming an item that isn't shown.
  show_palette(h, {"zzz", 3, true}, it);
  const auto g = h.grid();
  EXPECT_GE(row_of(g, "no matches"), 0);
  EXPECT_GE(row_of(g, "0 of 12"), 0);
  EXPECT_EQ(h.record(element_id("palette-rows")), nullptr);
  EXPECT_EQ(bindings(h, "palette-input"), (Bindings{{"Escape", "close"}, {"Up", "select 0"}, {"Down", "select 0"}}));
}

// A stored selection beyond the built rows shows as the last row: Enter opens what is
// highlighted, never an entry without a row.
TEST(PaletteView, ASelectionPastTheRowsActsOnTheLastRow) {
  LowerHarness h;
  const auto it = items();
  // Index 11 is a real item, but the list has ten rows, so the selection counts as 9: Up leads to
  // 8, while Down and Enter stay with 9.
  show_palette(h, {"", 11, true}, it);
  EXPECT_EQ(bindings(h, "palette-input"),
            (Bindings{{"Escape", "close"}, {"Up", "select 8"}, {"Down", "select 9"}, {"Enter", "activate 9"}}));
}

TEST(PaletteView, ANarrowWindowGetsTheNarrowestCardAndAShortList) {
  LowerHarness h;
  const auto it = items();
  show_palette(h, {"", 0, true}, it, 20, 12);
  for (const auto& r : h.records) {
    if (r.dismiss()) { EXPECT_EQ(r.rect.w, 20.0f); }
  }
  EXPECT_EQ(h.record(element_id("palette-rows"))->rect.h, 3.0f);  // max(12 - 10, 3)
}

// ---- finder ---------------------------------------------------------------------------------

using finder::Done;
using finder::Failed;
using finder::FinderResult;
using finder::FinderSource;
using finder::Pending;

struct FinderCase {
  finder::FinderState state{"rel", 0, true};
  std::vector<FinderSource> sources;
  bool searching = false;
  float width = 80;
};

void show_finder(LowerHarness& h, const FinderCase& c, float ht = 30) {
  show(h,
       [&](ui::element::Arena& a) {
         return finder::overlay(c.state, a, {theme(), c.sources, c.width, ht, c.searching, 0.5f});
       },
       c.width, ht);
}

// Positions run on across the sources: 0 to 2 are the files, 3 and 4 the symbols. The rows leave
// different fields empty, so that rows with and without the second or third text take part.
std::vector<FinderSource> two_sources() {
  return {{"files", Done{{{"release.md", "docs", "2 KB"}, {"relay.cpp", "", ""}, {"reload.h", "src", ""}}}},
          {"symbols", Done{{{"RELIANCE", "NSE", ""}, {"RELAXO", "", "BSE"}}}}};
}

TEST(FinderView, ClosedIsAZeroSizeSpacer) {
  ui::element::Arena a;
  const auto src = two_sources();
  finder::FinderState s;
  EXPECT_FALSE(finder::view(s, a, theme(), src, false, 80, 30, 0));
  EXPECT_EQ(finder::overlay(s, a, {theme(), src, 80, 30, false, 0}).tag(), ui::element::KindTag::Spacer);
}

TEST(FinderView, ResultsUnderTheirSourcesNumberedAcrossSources) {
  LowerHarness h;
  FinderCase c;
  // Position 2 is "reload.h", the last file, so Down has to cross into the next source and select
  // 3, "RELIANCE".
  c.state.selected = 2;
  c.sources = two_sources();
  show_finder(h, c);
  const auto g = h.grid();
  const int files = row_of(g, "files");
  const int symbols = row_of(g, "symbols");
  ASSERT_GE(files, 0);
  ASSERT_GT(symbols, files);
  EXPECT_GT(row_of(g, "reload.h"), files);
  EXPECT_GT(row_of(g, "RELAXO"), symbols);
  EXPECT_GE(row_of(g, "5 results"), 0);
  EXPECT_GE(row_of(g, "move \xC2\xB7 enter open"), 0);
  EXPECT_EQ(bindings(h, "finder-input"),
            (Bindings{{"Escape", "close"}, {"Up", "select 1"}, {"Down", "select 3"}, {"Enter", "activate 2"}}));
  EXPECT_EQ(h.record(element_id("finder-row", 4))->press, TestMsg{"activate 4"});
  // Two headers of 1 and five rows of 1.5 cells.
  EXPECT_EQ(h.record(element_id("finder-rows"))->rect.h, 9.5f);
}

TEST(FinderView, AFailedSourceSaysSoAndNoMatchesFollowsWhenNothingRuns) {
  LowerHarness h;
  FinderCase c;
  // One source has failed and the other has finished with nothing, so none is still pending and
  // "no matches" may be shown. The failure keeps its own line above it.
  c.sources = {{"web", Failed{"timeout"}}, {"files", Done{}}};
  show_finder(h, c);
  const auto g = h.grid();
  const int failure = row_of(g, "\xE2\x9C\x95 web: failed: timeout");
  ASSERT_GE(failure, 0);
  EXPECT_GT(row_of(g, "no matches"), failure);
  EXPECT_GE(row_of(g, "0 results"), 0);
  EXPECT_EQ(bindings(h, "finder-input"), (Bindings{{"Escape", "close"}, {"Up", "select 0"}, {"Down", "select 0"}}));
}

TEST(FinderView, WhileSearchingNoNoMatchesAndTheCounterSaysSearching) {
  LowerHarness h;
  FinderCase c;
  c.sources = {{"files", Pending{}}};
  c.searching = true;
  show_finder(h, c);
  const auto g = h.grid();
  EXPECT_EQ(row_of(g, "no matches"), -1);
  EXPECT_GE(row_of(g, "searching\xE2\x80\xA6"), 0);
}

TEST(FinderView, ABlankQueryWithoutResultsShowsTheEmptyStateOnly) {
  LowerHarness h;
  FinderCase c;
  // Three spaces count as no query. The empty state then wins over the running search: there is
  // neither a footer nor the "searching" counter, although searching is set.
  c.state.query = "   ";
  c.sources = {{"files", Pending{}}};
  c.searching = true;
  show_finder(h, c);
  const auto g = h.grid();
  EXPECT_GE(row_of(g, "type to search"), 0);
  EXPECT_EQ(row_of(g, "esc close"), -1);  // no footer
  EXPECT_EQ(row_of(g, "searching"), -1);
  // The progress line (1 cell and the gap) stands between the input and the empty state.
  LowerHarness idle;
  // The second harness carries nothing over from the first, so the two rows come from separate
  // layouts that differ in this flag alone.
  c.searching = false;
  show_finder(idle, c);
  EXPECT_EQ(row_of(g, "type to search") - row_of(idle.grid(), "type to search"), 2);
}

TEST(FinderView, ANarrowCardHintsOnlyEscape) {
  LowerHarness h;
  FinderCase c;
  c.sources = two_sources();
  c.width = 40;
  show_finder(h, c);
  const auto g = h.grid();
  const int footer = row_of(g, "5 results");
  ASSERT_GE(footer, 0);
  EXPECT_NE(g[static_cast<size_t>(footer)].find("esc close"), std::string::npos);
  EXPECT_EQ(g[static_cast<size_t>(footer)].find("move"), std::string::npos);
}

// The footer's two texts as drawn: the palette's in the text colour dimmed, the finder's in the
// secondary colour at full strength.
std::vector<gfx::scene::cmd::Text> footer_texts(const LowerHarness& h, const std::string& hint, const std::string& counter) {
  // Compares whole texts, not substrings, and copies the commands out of the scene. Two results
  // are meant as one hint and one counter; a text split over several commands would not be found.
  std::vector<gfx::scene::cmd::Text> out;
  for (const auto& c : h.scene.commands) {
    if (const auto* t = std::get_if<gfx::scene::cmd::Text>(&c); t && (t->text == hint || t->text == counter)) out.push_back(*t);
  }
  return out;
}

TEST(PaletteView, HintAndCounterAreDimmed) {
  LowerHarness h;
  const auto it = items();
  show_palette(h, {"o", 0, true}, it);
  // The counter comes from plan with the same state, items and 60 by 30 window that show_palette
  // uses by default, so the test need not know how many labels match "o". If one set of arguments
  // changes, the other must follow.
  const std::string counter = palette::plan({"o", 0, true}, it, 60, 30).counter;
  const auto texts = footer_texts(h, palette::kHint, counter);
  ASSERT_EQ(texts.size(), 2u) << counter;
  for (const auto& t : texts) {
    EXPECT_TRUE(t.dim) << t.text;
    EXPECT_EQ(t.color, theme().text) << t.text;
  }

  LowerHarness f;
  FinderCase c;
  c.sources = two_sources();
  show_finder(f, c);
  const auto finder = footer_texts(f, palette::kHint, "5 results");
  ASSERT_EQ(finder.size(), 2u);
  for (const auto& t : finder) {
    EXPECT_FALSE(t.dim) << t.text;
    EXPECT_EQ(t.color, theme().text_muted) << t.text;
  }
}

}  // namespace
}  // namespace ui_components
