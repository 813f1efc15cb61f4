#pragma once
// Where a test finds the source tree (golden files, grammars) and the build tree (programs it
// starts, pictures it leaves for a look). Every test program has them (the build includes this
// header ahead of each test source); the paths live in the test main, the one file that is
// compiled with this checkout's own paths.

namespace quarn::test_paths {
const char* source_dir();
const char* binary_dir();
}  // namespace quarn::test_paths

#define QUARN_SOURCE_DIR (::quarn::test_paths::source_dir())
#define QUARN_BINARY_DIR (::quarn::test_paths::binary_dir())
