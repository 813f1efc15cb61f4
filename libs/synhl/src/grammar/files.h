#pragma once
// File helpers of the grammar home. Error texts are "{path}: {reason}".
//
// The home may be synced or shared, so whatever lies at a path is checked before it is read:
// only a regular file (a symlink is followed) of at most the caller's cap, opened without
// waiting. A FIFO would otherwise hold seed() and every load for ever, and a symlink to
// /dev/zero would fill memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace synhl::grammar::files {

// Caps on what is read from the home (the README states them).
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;  // grammars.toml
inline constexpr std::size_t kMaxQueryBytes = 1 << 20;     // one query file
inline constexpr std::size_t kMaxRecordBytes = 4096;       // .sha256, seed-hash and fetch records

// Whether path exists. Only a missing path counts as absent; any other failure to read its
// metadata (permissions, I/O) is an error, so callers never mistake it for absence.
base::Result<bool> exists(const std::filesystem::path& path);
// The whole file; none when nothing is at the path. Errors: "{path}: not a regular file",
// "{path}: larger than {max_bytes} bytes", or the system's reason.
base::Result<std::optional<std::string>> read_if_present(const std::filesystem::path& path, std::size_t max_bytes);
// The same, a missing file being an error too.
base::Result<std::string> read_text(const std::filesystem::path& path, std::size_t max_bytes);
// Writes through "{path}.tmp-{pid}-{n}" and a rename, so a reader sees the old or the new
// text and never a part.
base::Status write_atomic(const std::filesystem::path& path, std::string_view text);
base::Status create_dirs(const std::filesystem::path& path);
std::string error_text(const std::filesystem::path& path, const std::error_code& ec);

}  // namespace synhl::grammar::files
