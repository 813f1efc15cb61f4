/*
 * Reads a log level from JSON in either of two forms: a string such as "warn", or an object with
 * one key and a null value, such as {"warn":null}. read_level() picks the form from the next
 * character and hands the name to level_by_name(), which sets the output or fails the reader.
 */
#include "loglib/level_json.h"

#include <string>

namespace loglib {
namespace {

bool level_by_name(json::Reader& reader, std::string_view name, LogLevel& out) {
  for (LogLevel l : {LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
    // The comparison is exact, so "WARN" is rejected here although parse_level() takes it.
    if (name == level_name(l)) {
      out = l;
      return true;
    }
  }
  return reader.fail("unknown variant `" + std::string(name) +
                     "`, expected one of `trace`, `debug`, `info`, `warn`, `error`");
}

}  // namespace

bool read_level(json::Reader& reader, LogLevel& out) {
  const int next = reader.peek();
  if (next == '"') {
    std::string name;
    return reader.read_string(name, "enum LogLevel") && level_by_name(reader, name, out);
  }
  if (next != '{') return reader.fail_invalid_type("enum LogLevel");
  if (!reader.enter_object("enum LogLevel")) return false;
  bool first = true;
  bool has = false;
  std::string_view key;
  if (!reader.next_key(first, has, key)) return false;
  if (!has) return reader.fail("invalid type: map, expected variant identifier");
  const std::string name(key);
  if (!level_by_name(reader, name, out) || !reader.colon()) return false;
  // A unit variant carries nothing: its value must be null.
  bool was_null = false;
  if (!reader.take_null(was_null)) return false;
  if (!was_null) return reader.fail_invalid_type("unit variant");
  // This call has to find the end of the object: {"warn":null,"info":null} fails although out is
  // already set.
  if (!reader.next_key(first, has, key)) return false;
  if (has) return reader.fail("invalid type: map, expected enum LogLevel");
  return true;
}

}  // namespace loglib
