/*
 * Parses TOML text into a table, turning the parser's exception into an error value whose text
 * ends with line and column.
 */
#include "toml_doc.h"

#include <string>

namespace synhl::grammar {

base::Result<toml::table> parse_toml(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& e) {
    const toml::source_position pos = e.source().begin;
    return base::Err(std::string(e.description()) + " at line " + std::to_string(pos.line) + ", column " +
                     std::to_string(pos.column));
  }
}

}  // namespace synhl::grammar
