/*
 * Exercises the text clipboard through a fake board whose flags make it busy or make a write
 * throw, then once through the system clipboard. Reading and writing keep separate handles and
 * separate failure states between calls, so the tests depend on the order of their calls and count
 * how often the board was opened. The remaining tests pin the wording of each failure and the
 * refusal of package installs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../support/clipboard_fake.h"
#include "runtime/clipboard_backend.h"
#include "ui/runtime/clipboard.h"

// SDL's video start-up opens a D-Bus connection whose buffers libdbus keeps until exit (a plain
// C program shows the same); the clipboard's own objects are still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace ui::runtime::clipboard {
namespace {

// board is a reference to the fake's own pointer, so fake has to be declared, and thereby
// constructed, before it.
class ClipboardTest : public ::testing::Test {
 protected:
  test::ClipboardFake fake;
  std::shared_ptr<test::FakeBoard>& board = fake.board;
};

TEST_F(ClipboardTest, RoundTripsTextOutsideTheBasicPlane) {
  // The text mixes one-byte, two-byte and four-byte UTF-8 sequences, and the bytes must come back
  // unchanged.
  ASSERT_TRUE(set_text("caf\xc3\xa9 \xf0\x9f\x93\x88"));
  base::Result<std::string> got = get_text();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "caf\xc3\xa9 \xf0\x9f\x93\x88");
}

TEST_F(ClipboardTest, EmptyClipboardIsAnErrorInTheUsersWords) {
  base::Result<std::string> got = get_text();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "The clipboard contents were not available in the requested format or the clipboard is empty.");
}

TEST_F(ClipboardTest, HandleIsKeptUntilAFailureThenOpenedAfresh) {
  ASSERT_TRUE(set_text("a"));
  ASSERT_TRUE(get_text());
  ASSERT_TRUE(get_text());
  // set_text opened the first handle and the first get_text the second; the second get_text reused
  // its own.
  EXPECT_EQ(board->opened, 2);  // one handle per operation, kept
  board->busy = true;
  base::Result<std::string> held = get_text();
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), "The native clipboard is not accessible due to being held by another party.");
  board->busy = false;
  base::Result<std::string> again = get_text();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "a");
  // The busy read discarded the reading handle, so the next read opened a third. The board's text
  // survived the failure.
  EXPECT_EQ(board->opened, 3);
}

TEST_F(ClipboardTest, AbnormalFailurePoisonsOnlyItsOwnOperation) {
  ASSERT_TRUE(set_text("kept"));
  board->throw_on_set = true;
  base::Status failed = set_text("x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "clipboard poisoned");
  board->throw_on_set = false;
  // The board no longer throws, yet the write still fails: the poisoned state outlasts its cause.
  // Reading has its own state and still returns the text stored before the failure.
  base::Status later = set_text("y");
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "clipboard poisoned");
  base::Result<std::string> read = get_text();
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "kept");
}

TEST(ClipboardDescriptions, EveryKindInItsOwnWords) {
  struct Case {
    Failure f;
    const char* want;
  } cases[] = {
      {{Failure::Kind::ContentNotAvailable, {}},
       "The clipboard contents were not available in the requested format or the clipboard is empty."},
      {{Failure::Kind::NotSupported, {}},
       "The selected clipboard is not supported with the current system configuration."},
      {{Failure::Kind::Occupied, {}}, "The native clipboard is not accessible due to being held by another party."},
      {{Failure::Kind::ConversionFailure, {}},
       "The image or the text that was about the be transferred to/from the clipboard could not be converted to "
       "the appropriate format."},
      {{Failure::Kind::Unknown, "no display"}, "Unknown error while interacting with the clipboard: no display"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.f), c.want);
}

TEST(Platform, PackageInstallAlwaysFails) {
  base::Status s = platform::install_package("/tmp/app.apk");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "APK installs are only available on Android");
}

// The real clipboard of the X server the test runs under (Xvfb in the suite).
TEST(ClipboardSdl, RoundTripsTextThroughTheSystemClipboard) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  // Handles and poisoned states outlive a test, so they are dropped before the backend is
  // switched; otherwise this test could go on using what an earlier one left.
  reset_locks();
  set_backend(nullptr);
  ASSERT_TRUE(set_text("quarn \xe2\x86\x92 \xf0\x9f\x93\x88 clip"));
  base::Result<std::string> got = get_text();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, "quarn \xe2\x86\x92 \xf0\x9f\x93\x88 clip");

  ASSERT_TRUE(set_text(""));
  base::Result<std::string> empty = get_text();
  ASSERT_FALSE(empty);  // an emptied clipboard holds no text, rather than an empty one
  EXPECT_EQ(empty.error(),
            "The clipboard contents were not available in the requested format or the clipboard is empty.");

  base::Result<Image> image = get_image();
  ASSERT_FALSE(image);
  // Images are refused as unsupported, not reported as missing content, although the clipboard is
  // empty at this point.
  EXPECT_EQ(image.error(), "The selected clipboard is not supported with the current system configuration.");
  reset_locks();  // closes the handles while SDL is still usable
}

}  // namespace
}  // namespace ui::runtime::clipboard
