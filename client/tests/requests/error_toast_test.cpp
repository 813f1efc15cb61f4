// What a failed request shows in its toast, from the fake server's reply to the toast the state
// pushes: an error body is cut once, where it arrives, and the toast keeps that mark naming the
// whole body; an error body that is not UTF-8 still names its status; a request whose URL would
// pass the bound names the bound and leaves the strategy as it was.

#include <gtest/gtest.h>

#include <string>

#include "api/http_path.h"
#include "support/app_fixture.h"
#include "ui_components/toast.h"

namespace quarndesk::testing {
namespace {

using fake_server::Script;

class RequestToasts : public SignedInTest {
 protected:
  // Deletes a strategy against a server that answers with the reply, and gives the one toast.
  std::string toast_after(const Script& reply, const std::string& name = "alpha") {
    server->clear_scripts();
    server->script("DELETE", "/api/strats", reply);
    state.toasts = {};
    api::delete_strategy(context(), name);
    apply_replies();
    EXPECT_EQ(state.toasts.toasts.size(), 1u);
    if (state.toasts.toasts.empty()) return "";
    EXPECT_EQ(state.toasts.toasts[0].kind, ui_components::ToastKind::Error);
    return state.toasts.toasts[0].text;
  }
};

size_t count_of(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// "oops, " and then lines of words, as an error page of a server might read.
std::string error_page(size_t bytes) {
  std::string out = "oops, ";
  while (out.size() < bytes) out += "the strategy engine could not be reached\n";
  out.resize(bytes);
  return out;
}

// The error text is "HTTP 500: ", the body's first 16 KiB and the mark naming the whole body.
// The toast keeps the head of that up to its eighth line break (byte 343, within 768 bytes) and
// the same mark: one mark, the body's size, never the size of the error text.
TEST_F(RequestToasts, AnErrorBodyOfMegabytesIsCutOnceAndTheToastNamesItsWholeSize) {
  for (const size_t bytes : {size_t{100} * 1000, size_t{1} << 20, size_t{9} << 20}) {
    SCOPED_TRACE(bytes);
    const std::string body = error_page(bytes);
    const std::string toast = toast_after(Script::reply(500, body, "text/plain"));
    EXPECT_EQ(count_of(toast, "[cut from"), 1u) << toast;
    // The head up to the end of its eighth line, written out.
    std::string expected = "HTTP 500: oops, ";
    for (int line = 0; line < 7; ++line) expected += "the strategy engine could not be reached\n";
    expected += "the strategy engine could not be reached";
    expected += "\u2026 [cut from " + std::to_string(bytes) + " bytes]";
    EXPECT_EQ(toast, expected);
  }
}

// One long line: the toast keeps 768 bytes of the text, the mark after them.
TEST_F(RequestToasts, AnErrorBodyOfOneLongLineKeepsTheToastsFullHead) {
  const std::string body(size_t{1} << 20, 'x');
  const std::string toast = toast_after(Script::reply(502, body, "text/plain"));
  EXPECT_EQ(toast, "HTTP 502: " + std::string(758, 'x') + "\u2026 [cut from 1048576 bytes]");
}

// A body that itself ends in what reads as a cut mark was not cut: the toast shows the server's
// words as any text, cut with the mark naming the error text's own size.
TEST_F(RequestToasts, AnErrorBodyThatEndsLikeACutMarkIsTheServersText) {
  const std::string looks_cut = "\u2026 [cut from 5 bytes]";
  const std::string body = std::string(2000, 'x') + looks_cut;
  EXPECT_EQ(toast_after(Script::reply(500, body, "text/plain")),
            "HTTP 500: " + std::string(758, 'x') + "\u2026 [cut from " + std::to_string(10 + body.size()) + " bytes]");
  EXPECT_EQ(toast_after(Script::reply(500, "boom" + looks_cut, "text/plain")), "HTTP 500: boom" + looks_cut);
}

TEST_F(RequestToasts, AnErrorBodyThatIsNotUtf8StillNamesItsStatus) {
  struct Case {
    int status;
    std::string body;
    std::string toast;
  };
  const Case cases[] = {
      {400, "bad request \xff\xfe", "HTTP 400: [not valid UTF-8 from byte 12 of 14] bad request"},
      {404, "\xc3", "HTTP 404: [not valid UTF-8 from byte 0 of 1]"},
      {500, std::string("\x89PNG\r\n\x1a\n", 8), "HTTP 500: [not valid UTF-8 from byte 0 of 8]"},
      {500, "  \xe3\x80\x80 engine down \xed\xa0\x80 more",
       "HTTP 500: [not valid UTF-8 from byte 18 of 26] engine down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(toast_after(Script::reply(c.status, c.body, "text/plain")), c.toast);
  }
}

// A strategy the server lists under a name longer than any URL may carry cannot be deleted:
// the request is not sent, the toast names the bound, and the strategy stays selected.
TEST_F(RequestToasts, ADeleteOverTheUrlBoundNamesTheBoundAndChangesNothing) {
  for (const std::string unit : {"a", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"}) {
    std::string name;
    while (name.size() < (size_t{9} << 20)) name += unit;
    state.strategies.selected = name;
    server->clear_log();
    EXPECT_EQ(toast_after(Script::reply(200, "\"deleted\""), name),
              "request failed: URL longer than 8000 bytes, not sent");
    EXPECT_EQ(server->connections(), 0u);
    EXPECT_TRUE(state.strategies.selected == name);
  }
}

}  // namespace
}  // namespace quarndesk::testing
