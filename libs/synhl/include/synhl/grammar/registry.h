#pragma once
// The process-wide grammar registry: loaded grammars, their query texts, and the builds under way.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "synhl/grammar/build.h"

namespace synhl::grammar {

// Records the phase of a build under way (replacing an earlier one).
void set_phase(std::string_view name, BuildPhase phase);
// The phases of the builds under way at this moment.
std::vector<std::pair<std::string, BuildPhase>> build_phases();

}  // namespace synhl::grammar
