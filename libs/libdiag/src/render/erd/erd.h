#pragma once
// libdiag::render::erd: the tables of an entity-relationship diagram side by side as two-column
// boxes (field name | type and marks), related fields joined by lines that end in a
// cardinality mark ("─" one to one, ">" one to many, "x" many to many).

#include <cstdint>
#include <string>

#include "base/result.h"
#include "libdiag/diagram.h"

namespace libdiag::render::erd {

// "" without tables; an error when the canvas would be larger than the canvas cap.
base::Result<std::string> render_text(const ErdDiagram& diagram);

// "int PK NN": the type, then each mark in the field's order, single spaces between.
std::string field_descriptor(const ErdField& field);
uint64_t descriptor_width(const ErdField& field);  // in characters

}  // namespace libdiag::render::erd
