#pragma once
// The screenshots a view test takes: each shot is a state drawn at a width, written as a PNG in
// the working folder and checked to show a text.
//
//   Shot{state, width, file, must_show}    one screenshot; widths below 60 are the narrow layouts
//   ShowsIn::FirstRow / Anywhere           where the text must show (a page's title row, or any row)
//   expect_screenshots(shots, h, where, view[, lower])
//                                          each shot's view built, lowered at width x h, written
//                                          and checked
// Header-only; include it as "support/screenshots.h".

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "support/view_tree.h"

namespace quarndesk::test {

struct Shot {
  state::AppState state;
  float width = 120;
  const char* file = "";       // the PNG written
  const char* must_show = "";  // a text the drawing shows
};

enum class ShowsIn { FirstRow, Anywhere };

// For every shot: `view(state, width)` builds the shot's Tree, `lower(root, width, height)`
// lays it out into a scene, which is written as the shot's file (a failure to write fails the
// test) and whose text rows must show the shot's text where `where` says.
template <class View, class Lower>
void expect_screenshots(std::span<const Shot> shots, float height, ShowsIn where, View&& view, Lower&& lower) {
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    auto page = view(shot.state, shot.width);
    const Lowered l = lower(*page.root, shot.width, height);
    EXPECT_TRUE(write_screenshot(l.scene, shot.width, height, shot.file));
    const std::vector<std::string> rows = grid(l.scene, shot.width, height);
    const std::string all = joined(rows);
    ASSERT_FALSE(rows.empty());
    const std::string& searched = where == ShowsIn::FirstRow ? rows[0] : all;
    EXPECT_NE(searched.find(shot.must_show), std::string::npos) << all;
  }
}

// The same, each view lowered once as it is built (no transition settled).
template <class View>
void expect_screenshots(std::span<const Shot> shots, float height, ShowsIn where, View&& view) {
  expect_screenshots(shots, height, where, view, [](El& root, float w, float h) { return lowered(root, w, h); });
}

}  // namespace quarndesk::test
