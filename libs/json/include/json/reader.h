#pragma once
// json::Reader: a pull reader over one JSON text, the ground the typed decoding stands on.
//
// It never builds a tree unless asked (read_value); typed readers take tokens straight from the
// text. The first error is kept and every later call fails at once; error_text() gives the
// message with " at line L column C" (line from 1, column in bytes within the line).
//
// Limits that keep hostile input harmless:
// - at most 127 objects/arrays open at once while reading (enter() spends one unit of a budget
//   of 128, leave() gives it back); deeper input fails "recursion limit exceeded";
// - skip_value() walks values it throws away without recursion and without the budget;
// - every step consumes input, so the work is linear in the text length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "json/value.h"

namespace json {

// A number as it was written: integers that fit stay integers.
struct Number {
  enum class Form : uint8_t { Unsigned, Signed, Float } form = Form::Unsigned;
  // "-0" without fraction or exponent: held as the float -0.0 (a value tree keeps its sign),
  // while the integer kinds take it as the integer 0. Beside the form, in its padding.
  bool minus_zero = false;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0.0;
};

class Reader {
 public:
  static constexpr int kDepthBudget = 128;

  explicit Reader(std::string_view text) : text_(text) {}
  // Over a text the reader shares with what it reads: a value that is most of the text may keep
  // the text itself rather than a copy of its part (Decode<RawValue>).
  explicit Reader(std::shared_ptr<const std::string> text) : text_(*text), owner_(std::move(text)) {}

  // ---- state ----
  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }  // without the position
  std::string error_text() const;                          // message + " at line L column C"
  size_t offset() const { return pos_; }
  std::string_view text() const { return text_; }
  // The shared text the reader was made over, else null.
  const std::shared_ptr<const std::string>& owner() const { return owner_; }

  // ---- tokens ----
  // Skips JSON white space; the next byte, or -1 at the end of the text.
  int peek();
  // Whole-text mode: only white space may follow the value.
  bool finish();

  // A value of any kind into a tree (uses the depth budget).
  bool read_value(Value& out);
  // Throws the next value away after checking that it is well formed.
  bool skip_value();
  // Checks the next value exactly as read_value reads it (the same errors at the same places,
  // the same depth budget) without building anything: no recursion, no allocation.
  // keys_in_order is cleared when an object in it has a key that is not above the key before
  // it in byte order of the decoded keys (an object out of order or with a repeated key).
  bool check_value(bool& keys_in_order);

  // Inside an array, at an element (next_element gave has=true): the elements from this one to
  // the array's end, counted by its commas outside strings and nested containers. It checks
  // nothing (a quick walk of bytes and string ends that leaves this reader where it is): on
  // text that reads without error the count is exact, on other text it is some number, but
  // never more than the rest of the text holds of elements that each take `element_bytes` or
  // more and a comma (a flood of commas is not taken for as many elements: room made from the
  // count stays within what a list that reads could need).
  std::size_t count_elements_left(std::size_t element_bytes = 1) const;

  // Typed leaves. On a value of another kind they fail "invalid type: {found}, expected {exp}".
  bool read_string(std::string& out, std::string_view expecting = "a string");
  // The same string without a copy: a view into the text, or into a scratch buffer when it
  // holds escapes; it stays valid until the next string is read.
  bool read_string_view(std::string_view& out, std::string_view expecting = "a string");
  bool read_bool(bool& out, std::string_view expecting = "a boolean");
  bool read_number(Number& out, std::string_view expecting);
  // Reads a null when one is next; false without consuming anything otherwise.
  bool take_null(bool& was_null);

  // ---- containers ----
  // enter_object / enter_array: the next value must open with "{" / "["; any other value fails
  // the invalid-type error with `expecting`.
  bool enter_object(std::string_view expecting);
  bool enter_array(std::string_view expecting);
  // Inside an object: has=true with key set when another member follows (call colon() next);
  // has=false at "}", which is consumed and gives the depth unit back. `first` starts true and
  // is kept by the caller. The key is a view into the text, or into a scratch buffer when it
  // holds escapes; it stays valid until the next string is read.
  bool next_key(bool& first, bool& has, std::string_view& key);
  bool colon();
  // Inside an array: has=true when another element follows; at "]" has=false (consumed, depth
  // unit given back).
  bool next_element(bool& first, bool& has);
  // A fixed-length array (record or tuple) has had all its elements: "]" must follow.
  bool end_fixed_array();

  // ---- errors ----
  bool fail(std::string message);       // at the consumed position
  bool fail_peek(std::string message);  // at the next byte (its 1-based column)
  // Describes the value at the current position (consuming scalars) and fails
  // "invalid type: {description}, expected {expecting}".
  bool fail_invalid_type(std::string_view expecting);
  bool fail_invalid_value(std::string description, std::string_view expecting);

  // Description of a number as the invalid-type/value errors show it.
  static std::string describe(const Number& n);
  static std::string describe_string(std::string_view s);

 private:
  bool parse_ident(std::string_view rest);
  bool parse_string_raw(std::string_view& out, std::string& scratch);
  // A string value decoded into `scratch` when it has escapes (else `out` views the text).
  bool read_string_in(std::string_view& out, std::string& scratch, std::string_view expecting);
  template <bool kDecode>
  bool scan_string(std::string_view& out, std::string& scratch, bool& escaped);
  bool key_opening(bool& first, bool& has);
  bool parse_number(Number& out);
  bool read_value_at(Value& out);
  bool skip_string();
  bool skip_number();
  bool check_number();  // as parse_number, without the value
  bool check_depth();
  bool scan_number(bool skipping, Number* out);

  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = kDepthBudget;
  bool failed_ = false;
  std::string message_;
  size_t error_offset_ = 0;
  std::string scratch_;
  std::string key_scratch_;
  std::string skip_stack_;
  std::shared_ptr<const std::string> owner_;  // after the members the reading touches
};

// The decoded text of a string's body (the text between its quotes, as a Reader accepted it)
// from `from` (the first byte of a plain byte or an escape) to its end, measured without decoding
// it: its bytes and its line feeds ("\n" or "\u000a"). Sixteen bytes at a time through plain
// bytes and escapes of one letter; on a body that was not accepted the sizes are unspecified.
struct DecodedSize {
  size_t bytes = 0;
  size_t line_feeds = 0;
};
DecodedSize decoded_size(std::string_view body, size_t from = 0);

}  // namespace json
