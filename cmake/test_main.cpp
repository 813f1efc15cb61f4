// The main of every test program: GoogleTest's own, plus one switch.
//
//   --area=NAME   runs only the cases defined in the files of tests/NAME/ (ctest runs each
//                 folder of a program as one entry); --gtest_filter narrows it further.
//   --process-per-case
//                 runs each selected case in a child process of its own, one after the other,
//                 for cases that rely on process-wide state being fresh (a folder with a file
//                 PROCESS_PER_CASE); the failed ones are listed at the end.
//
// It also defines where the tests find the source and build trees (test_paths.h): here, in the
// one file that sees the configured paths, so that every test source compiles the same in every
// checkout and a shared compiler cache serves them all.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "test_paths.h"

namespace quarn::test_paths {
const char* source_dir() { return QUARN_TEST_SOURCE_DIR; }
const char* binary_dir() { return QUARN_TEST_BINARY_DIR; }
}  // namespace quarn::test_paths

namespace {

// A GoogleTest pattern: '*' any run of characters, '?' any one.
bool glob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_glob(std::string_view patterns, std::string_view name) {
  while (true) {
    const size_t colon = patterns.find(':');
    if (glob(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

// GoogleTest's filter: positive patterns, then optionally '-' and negative ones.
bool passes(std::string_view filter, std::string_view name) {
  const size_t dash = filter.find('-');
  const std::string_view positive = filter.substr(0, dash);
  if (!any_glob(positive.empty() ? "*" : positive, name)) return false;
  return dash == std::string_view::npos || !any_glob(filter.substr(dash + 1), name);
}

// The file lies in tests/<area>/ (paths may be absolute or relative to the build).
bool in_area(std::string_view file, std::string_view area) {
  const std::string folder = "tests/" + std::string(area) + "/";
  const size_t at = file.find(folder);
  return at != std::string_view::npos && (at == 0 || file[at - 1] == '/');
}

// The names of the cases the current filter selects, in the order they would run.
std::vector<std::string> selected_cases() {
  const std::string filter = GTEST_FLAG_GET(filter);
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  std::vector<std::string> names;
  for (int s = 0; s < all.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *all.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if (passes(filter, name)) names.push_back(name);
    }
  }
  return names;
}

// Runs each selected case in a forked child; 0 when all passed.
int run_each_in_own_process() {
  std::vector<std::string> failed;
  const std::vector<std::string> names = selected_cases();
  for (const std::string& name : names) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (pid == 0) {
      GTEST_FLAG_SET(filter, name);
      std::exit(RUN_ALL_TESTS());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(name);
  }
  std::printf("[==========] %zu cases, each in a process of its own: %zu failed\n", names.size(), failed.size());
  for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string area;
  bool process_per_case = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--process-per-case") {
      process_per_case = true;
    } else if (arg.rfind("--area=", 0) == 0) {
      area = arg.substr(7);
    } else {
      std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  if (!area.empty()) {
    const std::string filter = GTEST_FLAG_GET(filter);
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    std::string names;
    size_t in_folder = 0;
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
      const testing::TestSuite& suite = *all.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const testing::TestInfo& info = *suite.GetTestInfo(t);
        if (!in_area(info.file(), area)) continue;
        ++in_folder;
        const std::string name = std::string(suite.name()) + "." + info.name();
        if (!passes(filter, name)) continue;
        if (!names.empty()) names += ':';
        names += name;
      }
    }
    if (in_folder == 0) {
      std::fprintf(stderr, "%s: no test cases in tests/%s/\n", argv[0], area.c_str());
      return 2;
    }
    // A name matches itself only ('*' and '?' never occur in test names), so the list selects
    // exactly these cases; an empty list (all filtered out) must still select none.
    GTEST_FLAG_SET(filter, names.empty() ? std::string("-*") : names);
  }
  if (process_per_case) return run_each_in_own_process();
  return RUN_ALL_TESTS();
}
