#pragma once
// Reading a LogLevel from configuration data: "info", or {"info": null}.
// Errors (through the reader, with its position): "invalid type: {found}, expected enum LogLevel",
// "unknown variant `{name}`, expected one of `trace`, `debug`, `info`, `warn`, `error`", and
// "invalid type: {found}, expected variant identifier" for an object without a member.

#include "json/reader.h"
#include "loglib/level.h"

namespace loglib {

bool read_level(json::Reader& reader, LogLevel& out);

}  // namespace loglib
