#pragma once
// File helpers of the grammar home. Error texts are "{path}: {reason}".

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace synhl::grammar::files {

// Whether path exists. Only a missing path counts as absent; any other failure to read its
// metadata (permissions, I/O) is an error, so callers never mistake it for absence.
base::Result<bool> exists(const std::filesystem::path& path);
base::Result<std::string> read_text(const std::filesystem::path& path);
// Writes through "{path}.tmp-{pid}-{n}" and a rename, so a reader sees the old or the new
// text and never a part.
base::Status write_atomic(const std::filesystem::path& path, std::string_view text);
base::Status create_dirs(const std::filesystem::path& path);
std::string error_text(const std::filesystem::path& path, const std::error_code& ec);

}  // namespace synhl::grammar::files
