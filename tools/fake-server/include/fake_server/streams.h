#pragma once
// Ready-made event-stream replies for the backtest sweep, byte for byte, including the broken
// ones a reader must survive. Register them with Server::script for
// "/api/strats/backtest_cartesian/stream".

#include <string>
#include <vector>

#include "fake_server/server.h"

namespace fake_server::streams {

// A "result" frame (compact JSON) for run `completed` of `total`.
std::string result_frame(int completed, int total);
// A "done" frame.
std::string done_frame(int completed, int total);
// An "orders" frame, which readers take and drop.
std::string orders_frame(int run);

// Status 200, "text/event-stream", no length (the body ends when the connection closes), and
// the blank line ending the head.
Script head();

// Each frame as one "data: " line and a blank line, then the end of the body.
Script events(const std::vector<std::string>& frames);
// Two results and done, every line ending in CR LF.
Script crlf();
// A done frame whose JSON is cut across two data lines, sent in pieces that split lines and
// even the "data:" prefix, with pauses between the pieces.
Script split_lines(Millis gap);
// Two results, then the body ends without a done frame (and without a last blank line).
Script without_done();
// One result, then nothing more until the server stops (for cancelling).
Script hang_after_first();
// A non-2xx reply whose body is `size` bytes: one word padded with blanks and a line feed.
Script error_status(int status, size_t size);
// A non-2xx reply whose body is longer than `cut` bytes, with a two-byte character (U+00E9)
// whose first byte is byte `cut - 1`: a reader that cuts at `cut` bytes splits it.
Script error_status_split_char(int status, size_t cut);
// Everything a reader must pass over: comments, event/id/retry fields, lines that only look
// like data lines, orders and order_updates frames, empty events and frames that do not decode
// (two JSON texts in one event, an unknown or missing tag, a negative or fractional count,
// a duplicated member); in between one result (1 of 2) and, last, done (2 of 2).
Script noisy();
// What a real server may send for a sweep, all in one stream: a chunked body on a keep-alive
// connection, an "event:" line before some events, comments between them, CR LF and LF line
// ends, "data:" with no blank and with several, a result frame spread over two data lines,
// "orders" and "order_updates" frames after each result, and lines and chunks written in two
// parts. `results` are compact result frames whose first member is "event_type"; `pause` comes
// before each result.
Script varied(const std::vector<std::string>& results, const std::string& done, Millis pause);

// One result, then a line that is not valid UTF-8, then done.
Script invalid_utf8();
// One result, then a data line of `size` bytes of JSON text, then done.
Script long_line(size_t size);

}  // namespace fake_server::streams
