#pragma once
// Whole-file replacement for files that must never be seen half written.
//
//   if (int err = base::replace_file(path, text)) ... std::strerror(err) ...

#include <string>
#include <string_view>

namespace base {

// Replaces the file at `path` with `bytes`: they go to a temporary file beside it (a name of
// its own per process and call, so concurrent writers never share one), are flushed to disk
// and only then renamed over the old file, so a crash or a full disk leaves the old file whole.
// Returns 0, or the errno of the step that failed; the temporary file is then removed.
int replace_file(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace base
