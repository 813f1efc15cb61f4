/*
 * Exercises opening a shared library and binding a function by name, on success and on failure. It
 * needs a system where libc.so.6 can be loaded.
 */
#include "base/dynamic_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DynamicLibrary, BindsWhatTheLibraryHasAndNamesWhatIsMissing) {
  base::Result<void*> libc = base::open_library("libc.so.6");
  ASSERT_TRUE(libc) << libc.error();

  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(base::bind_symbol(*libc, "libc.so.6", "strlen", length));
  ASSERT_NE(length, nullptr);
  // Calling through the pointer shows that it leads to a working strlen, not merely to some
  // address.
  EXPECT_EQ(length("quarn"), 5u);

  int (*absent)(int) = nullptr;
  base::Status s = base::bind_symbol(*libc, "libc.so.6", "no_such_function_here", absent);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "libc.so.6 has no no_such_function_here");
  EXPECT_EQ(absent, nullptr) << "a missing symbol leaves the pointer as it was";
}

TEST(DynamicLibrary, ALibraryThatCannotBeLoadedSaysWhy) {
  base::Result<void*> h = base::open_library("libquarn-no-such-library.so.9");
  ASSERT_FALSE(h);
  // rfind from position 0 matches a prefix only; the rest of the message is not pinned beyond the
  // library name.
  EXPECT_EQ(h.error().rfind("cannot load ", 0), 0u) << h.error();
  EXPECT_NE(h.error().find("libquarn-no-such-library.so.9"), std::string::npos) << h.error();
}

}  // namespace
