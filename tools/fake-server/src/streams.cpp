/*
 * Builds canned HTTP replies as Script values, which hold pieces of text in order, with pauses
 * where timing matters. Small helpers make the JSON frames, head() makes the shared response
 * header, and most builders append server-sent events to it. varied() writes its own header
 * because its body is chunked, and the error replies are plain text.
 */
#include "fake_server/streams.h"

#include <cstdio>
#include <cstring>


namespace fake_server::streams {

// The figures are computed from completed, so they can be checked by arithmetic: 2 gives bt-2,
// lookback 20, pnl 200.5 and order_updates_count 4.
std::string result_frame(int completed, int total) {
  return "{\"event_type\":\"result\",\"execution_id\":\"bt-" + std::to_string(completed) +
         "\",\"strategy_name\":\"momentum-nifty\",\"config\":{\"entry\":{\"lookback\":" +
         std::to_string(10 * completed) + "}},\"status\":\"completed\",\"pnl\":" + std::to_string(100 * completed) +
         ".5,\"orders_count\":" + std::to_string(completed) + ",\"order_updates_count\":" +
         std::to_string(2 * completed) + ",\"error\":null,\"completed\":" + std::to_string(completed) +
         ",\"total\":" + std::to_string(total) + "}";
}

std::string done_frame(int completed, int total) {
  return "{\"event_type\":\"done\",\"completed\":" + std::to_string(completed) + ",\"total\":" +
         std::to_string(total) + "}";
}

std::string orders_frame(int run) {
  return "{\"event_type\":\"orders\",\"execution_id\":\"bt-" + std::to_string(run) + "\",\"orders\":[]}";
}

// No Content-Length is given, so the body ends when the connection closes. The extra CR LF is the
// blank line that ends the header block; what callers append is body.
Script head() {
  Script s = Script::head(200, {{"Content-Type", "text/event-stream"},
                                {"Cache-Control", "no-cache"},
                                {"Connection", "close"}});
  s.send("\r\n");
  return s;
}

Script events(const std::vector<std::string>& frames) {
  Script s = head();
  for (const auto& f : frames) s.send("data: " + f + "\n\n");
  return s;
}

Script crlf() {
  Script s = head();
  s.send(": crlf stream\r\n\r\n");
  s.send("event: result\r\ndata: " + result_frame(1, 2) + "\r\n\r\n");
  s.send("data:" + result_frame(2, 2) + "\r\n\r\n");
  s.send("data:   " + done_frame(2, 2) + "\r\n\r\n");
  return s;
}

Script split_lines(Millis gap) {
  // The frame is 45 bytes, so the cut falls at 22, just after the quote that opens the completed
  // key. A line feed put between the halves on joining would land inside that key and break the
  // JSON.
  const std::string done = done_frame(1, 1);
  const std::string first = done.substr(0, done.size() / 2);
  const std::string second = done.substr(done.size() / 2);
  const std::string body = "data: " + first + "\n" + "data: " + second + "\n\n";
  Script s = head();
  // Pieces of 7 bytes cut lines, the JSON and the "data:" prefix at arbitrary places.
  s.drip(body, 7, gap);
  return s;
}

Script without_done() {
  Script s = head();
  s.send("data: " + result_frame(1, 3) + "\n\n");
  s.send("data: " + orders_frame(1) + "\n\n");
  s.send("data: " + result_frame(2, 3));  // no line feed, no blank line: the body just ends
  return s;
}

Script hang_after_first() {
  Script s = head();
  s.send("data: " + result_frame(1, 5) + "\n\n");
  s.hang();
  return s;
}

Script error_status(int status, size_t size) {
  std::string body = "  overloaded";
  // The + 1 leaves room for the line feed: size 100 gives 12 bytes of text, 87 blanks and the line
  // feed. Below 13 nothing is padded and the body stays 13 bytes.
  if (body.size() + 1 < size) body += std::string(size - body.size() - 1, ' ');
  body += "\n";
  return Script::reply(status, body, "text/plain");
}

Script error_status_split_char(int status, size_t cut) {
  std::string body = "refused:";
  // Pads so that the two-byte character straddles offset cut: with 20, 11 x's put its first byte
  // at index 19 and its second at 20. A cut below 9 falls before the character.
  if (body.size() + 1 < cut) body += std::string(cut - body.size() - 1, 'x');
  body += "\xC3\xA9 and more after the cut\n";
  return Script::reply(status, body, "text/plain; charset=utf-8");
}

Script noisy() {
  Script s = head();
  s.send(": a comment line\n");
  s.send("retry: 1000\nid: 7\nevent: result\n");
  s.send("data: " + result_frame(1, 2) + "\n\n");
  s.send("data: " + orders_frame(1) + "\n\n");
  s.send("data: {\"event_type\":\"order_updates\",\"order_updates\":[{\"id\":1}],\"execution_id\":\"bt-1\"}\n\n");
  // Look like data lines, but are not: read and ignored, so this event stays empty.
  s.send("Data: " + done_frame(9, 9) + "\n data: " + done_frame(9, 9) + "\ndata " + done_frame(9, 9) + "\n\n");
  s.send("data:\n\n");
  s.send("data: " + done_frame(8, 9) + "\ndata: " + done_frame(8, 9) + "\n\n");
  s.send("data: {\"event_type\":\"finished\",\"completed\":1,\"total\":1}\n\n");
  s.send("data: {\"completed\":1,\"total\":1}\n\n");
  s.send("data: {\"event_type\":\"done\",\"completed\":-1,\"total\":1}\n\n");
  s.send("data: {\"event_type\":\"done\",\"completed\":1.5,\"total\":1}\n\n");
  s.send("data: {\"event_type\":\"done\",\"completed\":1,\"total\":1,\"total\":2}\n\n");
  s.send("data: not json at all\n\n");
  // A plain done event at last, with event_type after the numbers, so the tag need not come first.
  s.send("data: {\"completed\":2,\"total\":2,\"event_type\":\"done\"}\n\n");
  return s;
}

namespace {

// One chunk of a chunked body, written in two parts `gap` apart when `split_at` falls inside
// the data; an empty one ends the body.
void chunk(Script& s, std::string_view data, size_t split_at = 0, Millis gap = Millis{0}) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  std::string framed = size + std::string(data) + "\r\n";
  if (split_at == 0 || split_at >= data.size()) {
    s.send(std::move(framed));
    return;
  }
  // split_at counts data bytes, so the size line is added: 200 bytes of data have the 4-byte line
  // c8 CR LF, and split_at 20 cuts at 24.
  const size_t cut = std::strlen(size) + split_at;
  s.send(framed.substr(0, cut));
  s.pause(gap);
  s.send(framed.substr(cut));
}

}  // namespace

Script varied(const std::vector<std::string>& results, const std::string& done, Millis pause) {
  Script s = Script::head(200, {{"Content-Type", "text/event-stream"},
                                {"Cache-Control", "no-cache"},
                                {"Transfer-Encoding", "chunked"}});
  s.send("\r\n");
  chunk(s, ": sweep started\r\n\r\n");
  for (size_t i = 0; i < results.size(); ++i) {
    if (pause.count() > 0) s.pause(pause);
    const std::string& frame = results[i];
    // The id comes from the position, so it matches the result frame only when results are in run
    // order from 1.
    const std::string run = "bt-" + std::to_string(i + 1);
    switch (i % 3) {
      case 0:  // one data line, LF, written in two parts that split the line
        // The event line takes 14 bytes and the data prefix 6, so a split at 20 falls right before
        // the frame.
        chunk(s, "event: result\ndata: " + frame + "\n\n", 20, Millis{2});
        break;
      case 1: {  // two data lines joined with nothing between, CR LF, "data:" without a blank
        const size_t cut = frame.find(',') + 1;  // after the tag: no white space is lost
        chunk(s, "event: result\r\ndata:" + frame.substr(0, cut) + "\r\n");
        chunk(s, "data:" + frame.substr(cut) + "\r\n\r\n");
        break;
      }
      default:  // several blanks after "data:", a comment before the blank line
        chunk(s, "data:   " + frame + "\n: still running\n\n");
        break;
    }
    chunk(s, "data: {\"event_type\":\"orders\",\"execution_id\":\"" + run + "\",\"orders\":[]}\n\n");
    chunk(s, "event: order_updates\ndata: {\"event_type\":\"order_updates\",\"execution_id\":\"" + run +
            "\",\"order_updates\":[{\"status\":\"COMPLETE\"}]}\n\n");
  }
  chunk(s, "event: done\r\ndata: " + done + "\r\n\r\n", 9, Millis{2});
  chunk(s, "");
  return s;
}

Script invalid_utf8() {
  Script s = head();
  s.send("data: " + result_frame(1, 2) + "\n\n");
  // 0xC3 opens a two-byte character, but 0x28 is no continuation byte; the quotes around them are
  // intact.
  s.send("data: \"\xC3\x28\"\n\n");
  s.send("data: " + done_frame(2, 2) + "\n\n");
  return s;
}

Script long_line(size_t size) {
  Script s = head();
  s.send("data: " + result_frame(1, 2) + "\n\n");
  // size includes both quotes: 10 gives 8 x's. Sizes under 2 give just the quotes, as the
  // subtraction would wrap.
  std::string text(size > 2 ? size - 2 : 0, 'x');
  text.insert(text.begin(), '"');
  text += '"';
  s.send("data: " + text + "\n\n");
  s.send("data: " + done_frame(2, 2) + "\n\n");
  return s;
}

}  // namespace fake_server::streams
