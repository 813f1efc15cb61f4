#pragma once
// libdiag::render::seq: a sequence diagram as box-drawing text: one slot of M columns per
// actor with its name on the header row and a lifeline under it, then the statements top down
// (arrows, self-message loops, note boxes, dashed frames with an optional else separator).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "canvas/canvas.h"
#include "libdiag/diagram.h"

namespace libdiag::render::seq {

using ActorIndex = std::unordered_map<std::string, size_t>;

// "" without actors; an error when the canvas would be larger than the canvas cap.
base::Result<std::string> render_text(const SeqDiagram& diagram);

// Draws a statement list from `row` down and returns the row after it.
uint64_t draw_statements(const std::vector<SeqStatement>& statements, const ActorIndex& index,
                         const std::vector<uint64_t>& lifelines, canvas::Canvas& canvas, uint64_t row,
                         uint64_t left, uint64_t frame_width);
// Message 2 (4 to itself), note 4, frame 4 + its body (+ 2 + the else body).
uint64_t statement_rows(const SeqStatement& statement);
// The slot width every message label needs: ceil((characters + 3) / actor distance).
uint64_t label_spacing(const std::vector<SeqStatement>& statements, const ActorIndex& index);

}  // namespace libdiag::render::seq
