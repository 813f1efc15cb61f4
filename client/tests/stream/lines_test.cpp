// The event-stream reader on bodies given in pieces: line rules, event assembly, caps, errors
// and stopping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/stream_lines.h"

namespace quarndesk::api {
namespace {

// A source that hands out the pieces one by one (each at most the reader's buffer), then an
// error or the end.
struct Pieces {
  // An empty err means that the body ends normally after its last piece.
  explicit Pieces(std::vector<std::string> p, std::string err = {}) : pieces(std::move(p)), error(std::move(err)) {}

  std::vector<std::string> pieces;
  std::string error;  // after the last piece, when not empty
  // Together with offset this is the read position: the piece being handed out and how many of its
  // bytes are already gone.
  size_t next = 0;
  size_t offset = 0;
  int calls = 0;

  // The returned function keeps a pointer to this object, so the object must outlive it and stay
  // in place. The position lives in the object too, so a second source would go on where the first
  // stopped.
  ByteSource source() {
    return [this](char* buf, size_t size) -> base::Result<Chunk> {
      ++calls;
      // A loop and not a single step, because empty pieces have to be skipped as well. Handing one
      // out would give a chunk of 0 bytes, which the reader takes for the end of the body.
      while (next < pieces.size() && offset == pieces[next].size()) {
        ++next;
        offset = 0;
      }
      // The error comes only after every byte has been handed out. The position no longer moves,
      // so further calls give the same answer.
      if (next == pieces.size()) {
        if (!error.empty()) return base::Err(error);
        return Chunk{0, false};
      }
      const std::string& p = pieces[next];
      // A piece larger than the reader's buffer is spread over several calls, with offset marking
      // where the next one goes on.
      const size_t n = std::min(size, p.size() - offset);
      std::memcpy(buf, p.data() + offset, n);
      offset += n;
      return Chunk{n, false};
    };
  }
};

// The end is only a starting value until run stores what the reader returned.
struct Outcome {
  std::vector<std::string> events;
  base::Result<StreamEnd> end = StreamEnd::Ended;
};

// Each event is copied into a string, because the view it arrives in owns nothing. Events posted
// before a failure stay in the outcome, which is what the Failures test compares.
Outcome run(Pieces& body, StreamCaps caps = {}, std::function<bool()> stop = [] { return false; }) {
  Outcome out;
  auto src = body.source();
  out.end = read_events(src, caps, stop, [&](std::string_view e) { out.events.emplace_back(e); });
  return out;
}

// Every byte in a piece of its own: lines and the "data:" prefix split everywhere.
std::vector<std::string> bytewise(std::string_view s) {
  std::vector<std::string> out;
  for (char c : s) out.emplace_back(1, c);
  return out;
}

// Every body is read twice, whole and then byte by byte, and must give the same events both times.
TEST(StreamLines, EventsFromLines) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> events;
  };
  // In the row with stacked line ends, "data: b\r\r\n" loses both carriage returns, the line feed
  // after it closes the event, and the last CR LF is one more blank line that posts nothing.
  const Case cases[] = {
      {"no, one and several blanks after the colon give the same data",
       "data:{\"a\":1}\n\ndata: {\"a\":1}\n\ndata:    {\"a\":1}\n\n", {"{\"a\":1}", "{\"a\":1}", "{\"a\":1}"}},
      {"blanks at the end of a data line stay", "data: x  \n\n", {"x  "}},
      {"data lines of one event are joined with nothing between",
       "data: {\"event_type\":\n data-ignored\ndata: \"done\"}\n\n", {"{\"event_type\":\"done\"}"}},
      {"CR LF and stacked line ends", "data: a\r\n\r\ndata: b\r\r\n\n\r\n", {"a", "b"}},
      {"a carriage return inside a line does not end it", "data: a\rb\n\n", {"a\rb"}},
      {"the last line needs no line feed and the event no blank line", "data: a\n\ndata: b", {"a", "b"}},
      {"fields, comments and look-alikes are ignored",
       ": comment\nevent: result\nid: 3\nretry: 10\nData: X\n data: Y\ndata Z\ndata\ndatum: W\ndata: a\n\n", {"a"}},
      {"a line of blanks is not a blank line", "data: a\n   \ndata: b\n\n", {"ab"}},
      {"empty data adds nothing; an event of empty data posts nothing", "data:\ndata: \n\ndata:\ndata: a\n\n", {"a"}},
      {"Unicode white space after the colon goes too",
       "data:\t\xC2\xA0\xE3\x80\x80x\xC2\xA0\n\n", {"x\xC2\xA0"}},
      {"blank lines between events post nothing", "\n\n\ndata: a\n\n\n\ndata: b\n\n", {"a", "b"}},
      {"an empty body", "", {}},
      {"non-ASCII data", "data: {\"s\":\"\xC3\xA9\xE2\x82\xAC\"}\n\n", {"{\"s\":\"\xC3\xA9\xE2\x82\xAC\"}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool split : {false, true}) {
      SCOPED_TRACE(split ? "byte by byte" : "whole");
      Pieces body(split ? bytewise(c.body) : std::vector<std::string>{c.body});
      Outcome out = run(body);
      ASSERT_TRUE(out.end.ok()) << out.end.error();
      EXPECT_EQ(*out.end, StreamEnd::Ended);
      EXPECT_EQ(out.events, c.events);
    }
  }
}

// The data is three buffers and 17 bytes long, so no single read can hold its line. The second
// event also ends with the body, without a line feed.
TEST(StreamLines, LongLinesCrossTheReadBuffer) {
  const std::string data(3 * kStreamReadBuffer + 17, 'q');
  Pieces body{{"data: " + data + "\n\n" + "data: " + data}};
  Outcome out = run(body);
  ASSERT_TRUE(out.end.ok());
  EXPECT_EQ(out.events, (std::vector<std::string>{data, data}));
}

// A failure does not take back events already posted, but the one still being collected is lost:
// "data: b" before the connection reset never shows up.
TEST(StreamLines, Failures) {
  struct Case {
    const char* name;
    Pieces body;
    StreamCaps caps;
    std::vector<std::string> events;  // posted before the failure
    std::string error;
  };
  // The caps are the line's and then the event's. "data: 12345678901" is 6 + 11 = 17 bytes, one
  // above 16. Two data lines of 6 bytes make an event of 12, above 11. In the split character,
  // joining the two lines would give valid UTF-8, yet each line is checked by itself.
  const Case cases[] = {
      {"a line that is not UTF-8", Pieces({"data: a\n\ndata: \xC3\x28\n\ndata: b\n\n"}), {}, {"a"},
       "stream read failed: stream did not contain valid UTF-8"},
      {"a character split by the line end", Pieces({"data: \xE2\x82\n\xAC\n\n"}), {}, {},
       "stream read failed: stream did not contain valid UTF-8"},
      {"an ignored line is checked too", Pieces({": \xFF\n"}), {}, {},
       "stream read failed: stream did not contain valid UTF-8"},
      {"the source's error", Pieces({"data: a\n\ndata: b"}, "connection reset"), {}, {"a"},
       "stream read failed: connection reset"},
      {"a line above its cap", Pieces({"data: 1234\n\ndata: 12345678901\n\n"}), {16, 100}, {"1234"},
       "stream read failed: line longer than 16 bytes"},
      {"a line above its cap without a line feed", Pieces({std::string(40, ':')}), {16, 100}, {},
       "stream read failed: line longer than 16 bytes"},
      {"an event above its cap", Pieces({"data: 12345\n\ndata: 123456\ndata: 123456\n\n"}), {100, 11}, {"12345"},
       "stream read failed: event longer than 11 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading moves the position inside the object, so a constant case needs a copy to read from.
    Pieces body = c.body;
    Outcome out = run(body, c.caps);
    ASSERT_FALSE(out.end.ok());
    EXPECT_EQ(out.end.error(), c.error);
    EXPECT_EQ(out.events, c.events);
  }
}

TEST(StreamLines, CapsAllowExactlyTheirSize) {
  // A 16-byte line (CR LF not counted against it beyond the CR) and an 11-byte event.
  Pieces body{{"data: 1234567890\n\ndata: 12345\ndata: 678901\n\n"}};
  // The prefix counts towards the line but not the event: 6 + 10 = 16 bytes for the first line,
  // and 5 + 6 = 11 for the joined data.
  Outcome out = run(body, {16, 11});
  ASSERT_TRUE(out.end.ok()) << out.end.error();
  EXPECT_EQ(out.events, (std::vector<std::string>{"1234567890", "12345678901"}));
}

TEST(StreamLines, StoppedBeforeTheFirstRead) {
  Pieces body{{"data: a\n\n"}};
  Outcome out = run(body, {}, [] { return true; });
  ASSERT_TRUE(out.end.ok());
  EXPECT_EQ(*out.end, StreamEnd::Stopped);
  EXPECT_TRUE(out.events.empty());
  // The stop is asked before the source, so not a single read takes place.
  EXPECT_EQ(body.calls, 0);
}

TEST(StreamLines, StopIsSeenAfterTheLineThatFollows) {
  // Stopped while the first event is dispatched: the reader still finishes that line (the blank
  // one) and stops before the next one, even though more is already buffered.
  Pieces body{{"data: a\n\ndata: b\n\n"}};
  bool stop = false;
  std::vector<std::string> events;
  auto src = body.source();
  // Both functions refer to the same flag: the handler sets it and the reader sees it at its next
  // check.
  auto end = read_events(src, {}, [&] { return stop; }, [&](std::string_view e) {
    events.emplace_back(e);
    stop = true;
  });
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(*end, StreamEnd::Stopped);
  EXPECT_EQ(events, std::vector<std::string>{"a"});
}

TEST(StreamLines, AStopWhileWaitingDropsTheEventBeingCollected) {
  int calls = 0;
  // The first call gives one full data line with no blank line after it, so an event is open when
  // the second call comes.
  ByteSource src = [&](char* buf, size_t) -> base::Result<Chunk> {
    if (++calls == 1) {
      std::memcpy(buf, "data: a\n", 8);
      return Chunk{8, false};
    }
    // The second member tells a stopped wait from the end of the body. With false here, the reader
    // would treat the body as ended and post "a".
    return Chunk{0, true};
  };
  std::vector<std::string> events;
  auto end = read_events(src, {}, [] { return false; }, [&](std::string_view e) { events.emplace_back(e); });
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(*end, StreamEnd::Stopped);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace quarndesk::api
