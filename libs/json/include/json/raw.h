#pragma once
// json::RawValue: one JSON value kept as the text it was read from, checked but never made a
// tree.
//
// For JSON that code only shows or passes on (a strategy's runtime state, an execution's orders,
// a symbol's live data, an event's detail): its memory follows the text's bytes, not the number
// of its values (a tree takes tens of bytes a value), and a page shows its head without
// printing the whole.
//
// Everything written from a RawValue is what the tree of the same text writes: objects by key
// in byte order with the last of a repeated key, numbers and strings in the writer's own forms
// (json/write.h). So a page that printed a tree shows the same text printed from the raw value.
//
//   json::Decode<RawValue>          a record field of any JSON value, null included; it accepts
//                                   exactly what Decode<Value> accepts, with the same errors
//   Decode<std::vector<RawValue>>   a list whose elements share the list's one text
//   RawList                         a list of values held as that one text and 8 bytes a value
//   RawValue::from_text(text)       a whole text checked and kept (white space around it dropped)
//   RawValue::from_owned_text(s)    the same of a text given away, kept without a copy
//   v.text()                        the value's text as it was read ("null" for a default value)
//   v.kind()                        the kind its tree would have (numbers by their written form)
//   v.find("lp")                    an object's member (the last of a repeated key), else nullopt
//   v.to_value()                    the tree, for code that reads a small value
//   for_each_member(v, fn)          an object's members in text order: fn(key, RawValue)
//   MemberIndex(v)                  an object's members by key, to find many in O(log members)
//                                   or walk them in key order (for_each_by_key)
//   written_size(v, style)          the size of to_compact / to_pretty of v's tree, without a tree
//   write_head(out, v, style, max)  the first `max` bytes of that text (all of it when shorter)
//   ..., pretty_levels)             pretty only to a depth: deeper containers written compact
//   ..., numbers)                   Numbers::AsRead: every number as the token read (json/write.h)
//   write_head_and_size(...)        both in one walk: the head appended, the whole size returned
//   written_size_within(v, style, most)  the size, its walk stopped once past `most`
//   write_head_and_levels(out, v, max)   the pretty head, and in the same walk the size and lines
//                                   of the text pretty to every number of levels (PrettyLevels)
//   KeyOrder(v)                     v's objects out of order put in key order once, for the
//                                   writes of v and its MemberIndex to share
//   Writer::raw(v, numbers)         writes v in the writer's style, as Writer::value of its tree
//
// Copies share the text, which never changes, and so do the values find, for_each_member and
// for_each_element give (a member keeps the whole text it came from alive). Reading a value's
// whole text (written_size, to_value, a write) is linear in its size: do it where a reply is
// read, not in a frame.
//
// Nothing here builds a tree but to_value and ==, and nothing recurses, whatever the depth.
//   - Reading (from_text, Decode<RawValue>) takes the kept copy of the text and nothing else
//     (the reader's depth budget bounds its walk), and notes whether every object's keys come
//     in order without repeats. A reader over a shared text (from_owned_text, a reply's body
//     read by json::from_owned_text) keeps no copy of a value that is most of that text: the
//     value keeps the whole text, at most a quarter more than its own bytes.
//   - kind, find, for_each_member and for_each_element walk the text; a member with escapes in
//     its key has it decoded into one buffer reused for every member.
//   - Writing and measuring take O(depth) for arrays and for objects whose keys are in order.
//     An object out of order is written from an index of its members' offsets sorted by key.
//     When the writing reaches the outermost object around it (one with only arrays above it)
//     and the value is not known to be in order, one walk of that object puts the offsets of
//     the keys of the objects open on a stack (4 bytes a member of those), and when an object
//     out of order closes, sorts its part of the stack in place (by 4-byte chunks of the keys:
//     scratch of 4 bytes a member of the largest such object, kept for the next only when
//     small) and appends it to the index (16 bytes each such object beside it). The index is
//     kept until the writing leaves that outermost object (twice all that in a text of 2 GiB
//     or more): 4 bytes a member, which takes 5 bytes of text or more, and 16 an object, so a
//     large object out of order takes under its own text beside it, and under 2.4 times while
//     its index is made (the stack and the index, grown by doubling, and the scratch; an
//     outermost object's stack becomes its index without a copy). A large array of objects
//     takes the index of one element at a time.
//   - write_head walks the text only up to what it writes, but an object out of order is
//     walked whole before its first member is written; a long string is copied only up to
//     the limit, its escapes read at most 64 KiB past it.
//   - Time is linear in the text, with n log n for the members of objects out of order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/index_iterator.h"
#include "base/result.h"
#include "json/decode.h"
#include "json/value.h"
#include "json/write.h"

namespace json {

namespace detail {
struct KeyPlan;  // src/raw.cpp
}

class RawValue {
 public:
  RawValue() = default;  // null

  // The whole text as one value (white space around it allowed); errors as json::parse's.
  static base::Result<RawValue> from_text(std::string_view text);
  // The same of a text handed over: the value keeps it (no copy) when white space around the
  // value is at most a quarter of its size, as a value read from a shared text does.
  static base::Result<RawValue> from_owned_text(std::string text);
  // A value of a tree, written compact: for tests and for code that builds a value to pass on.
  static RawValue from_value(const Value& v);

  std::string_view text() const {
    return text_ ? std::string_view(*text_).substr(begin_, size_) : std::string_view("null");
  }
  Kind kind() const;
  bool is_null() const { return kind() == Kind::Null; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_array() const { return kind() == Kind::Array; }

  // An object's member by key (the last one of a repeated key); nullopt when this is not an
  // object or has no such member. Linear in the object's text.
  std::optional<RawValue> find(std::string_view key) const;
  // The tree of this value.
  Value to_value() const;

  // Equal when their trees are equal (json::Value's ==).
  friend bool operator==(const RawValue& a, const RawValue& b);

 private:
  friend struct Decode<RawValue>;
  friend class RawAccess;  // the walks and printing of src/raw.cpp
  friend class RawList;
  RawValue(std::string text, bool keys_in_order);
  // The part [begin, begin + size) of a shared text.
  RawValue(std::shared_ptr<const std::string> text, size_t begin, size_t size, bool keys_in_order);
  // The part [begin, begin + size) of another value's text.
  RawValue(const RawValue& whole, size_t begin, size_t size);

  std::shared_ptr<const std::string> text_;  // null: the value null
  size_t begin_ = 0, size_ = 0;
  // Every object in the value has its keys in order without repeats; false when that is not
  // known (a member of a value with an object out of order).
  bool keys_in_order_ = true;
};

template <>
struct Decode<RawValue> {
  static std::string expecting() { return "any valid JSON value"; }
  static bool read(Reader& r, RawValue& out);
};

// A list of values read as one text that its elements share: a long list of small values
// takes its text once and a RawValue each, not a text each. It accepts what
// Decode<std::vector<Value>> accepts, with the same errors.
template <>
struct Decode<std::vector<RawValue>> {
  static std::string expecting() { return "a sequence"; }
  static constexpr size_t min_text() { return 2; }  // []
  static bool read(Reader& r, std::vector<RawValue>& out);
};

// A list of JSON values held as the list's one text and, for each value, where it lies in it:
// 8 bytes a value beside the text, where a std::vector<RawValue> takes 40 (a long list of small
// values, such as a sweep's configurations, held 20 times the text of its numbers). The values
// it gives share the text, as those of Decode<std::vector<RawValue>> do, and are the same values.
//
//   json::Decode<RawList>     what Decode<std::vector<RawValue>> accepts, with the same errors;
//                             a list of 4 GiB of text or more fails "a list of values of more
//                             than 4 GiB"
//   RawList(values)           a list made of values in code: their texts written as one list
//   list.size(), list[i]      the i-th value (sharing the text); for (RawValue v : list)
class RawList {
 public:
  using Iterator = base::IndexIterator<RawList, RawValue>;

  RawList() = default;
  RawList(const std::vector<RawValue>& values);  // NOLINT(google-explicit-constructor): values made in code
  RawList(std::initializer_list<RawValue> values) : RawList(std::vector<RawValue>(values)) {}

  size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  // i < size().
  RawValue operator[](size_t i) const { return RawValue(whole_, spans_[i].begin, spans_[i].size); }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // The heap bytes the list holds beside its text.
  size_t held_bytes() const { return spans_.capacity() * sizeof(Span); }

  // The same values, in the same order.
  friend bool operator==(const RawList& a, const RawList& b);

 private:
  friend struct Decode<RawList>;
  struct Span {
    uint32_t begin = 0;  // in whole_'s text
    uint32_t size = 0;
  };
  RawValue whole_;  // the list
  std::vector<Span> spans_;
};

template <>
struct Decode<RawList> {
  static std::string expecting() { return "a sequence"; }
  static constexpr size_t min_text() { return 2; }  // []
  static bool read(Reader& r, RawList& out);
};

// What the pretty form (all levels, no indent of its own) adds to the compact text of a value:
// the line feeds, indents and the space after each key's colon, and the line breaks.
struct PrettyAdds {
  size_t bytes = 0;
  size_t breaks = 0;
};

// The key order of every object out of order in a value, made once and handed to each write of
// the value and to its MemberIndex, so that a value written twice (a pretty head measured, then
// the form that fits) and indexed has its objects put in order once, not once a walk. Making it
// walks the value once, as a write does each outermost object (see above; a value with a
// repeated key is then measured once more, see pretty_adds), and it keeps for
// the whole value what a write keeps for one such object at a time: 4 bytes a member of an
// object out of order and 16 bytes such an object (so at most 12 bytes a member of those, each of
// which takes 5 bytes of text or more, and nothing for objects in order), and as much for the
// value itself when it is an object, in order or not (its member index is then a copy of its
// keys, without a walk). None is made for a value
// known to be in order, nor for a text of 2 GiB or more; given with another value than its
// own, it is not used (each write orders that value's objects itself).
//
//   json::KeyOrder order(config);
//   json::write_head_and_levels(out, config, max, numbers, &order);
//   json::MemberIndex index(config, order);
class KeyOrder {
 public:
  KeyOrder() = default;  // none: each write orders the objects it meets
  explicit KeyOrder(const RawValue& v);

  // Whether an order was made (v out of order and under 2 GiB), and the heap bytes it keeps.
  bool made() const { return plan_ != nullptr; }
  // Whether it was made for v (the same text, not a copy or a part of it).
  bool of(const RawValue& v) const;
  size_t held_bytes() const;
  // What the pretty form of the value adds to its compact text, exactly PrettyLevels' bytes and
  // breaks summed over every depth, so that a caller can tell that a pretty text cannot fit
  // before it writes any. Learnt in the same walk; a value with a repeated key is counted once
  // more as it is written (the walk cannot tell which of its containers lie in the values
  // dropped until their object closes). Nothing when not made.
  PrettyAdds pretty_adds() const;

 private:
  friend class RawAccess;
  std::shared_ptr<const detail::KeyPlan> plan_;
};

// An object's members in the order of the text, repeated keys included; nothing for another
// kind. The key is decoded (escapes resolved).
void for_each_member(const RawValue& v, const std::function<void(std::string_view key, const RawValue& value)>& fn);
// An object's members by key, made once (where a reply is read) so that looking members up
// later reads O(log members) keys instead of walking every member as RawValue::find does. It
// keeps 4 bytes a key, the offsets of the keys in the object's text sorted by their decoded
// text, one per key: the last of a repeated key, as find and the tree keep. It shares the
// object's text; making it walks the object twice (a count, then the keys) and sorts them in place
// by 4-byte chunks of the keys (scratch of 4 bytes a member while it sorts: 8 a member in all
// then, under 1.6 times the object's text); the keys of an object known to be in order are
// taken as they stand. An object of 2 GiB or more is not indexed, and find walks it.
//
//   json::MemberIndex index(config);              // nothing indexed when not an object
//   if (auto at = index.find("period")) value = index.value_at(*at);
class MemberIndex {
 public:
  MemberIndex() = default;  // of no object: finds nothing
  explicit MemberIndex(RawValue object);
  // The same index, its keys taken from the value's key order when it was made for `object`
  // (no walk to count them, no sort).
  MemberIndex(RawValue object, const KeyOrder& order);

  const RawValue& object() const { return object_; }
  // The offset in object().text() of the value of the member `key`, or nullopt.
  std::optional<size_t> find(std::string_view key) const;
  // The text of the value at an offset find gave: read to its end, so linear in its size (a
  // caller that knows a long value's size takes it from there instead).
  std::string_view value_at(size_t at) const;
  // The position of `key` among the keys indexed (its rank: 0 for the first key in order), or
  // nullopt; and the value at a rank (< size()), sharing the object's text.
  std::optional<size_t> rank(std::string_view key) const;
  RawValue value_of_rank(size_t rank) const;
  // Calls fn(key, value) for each member in ascending byte order of the decoded keys, the last
  // of a repeated key only: the members as the object's tree holds them, without a tree. A key
  // with escapes is decoded into one buffer reused for every member.
  void for_each_by_key(const std::function<void(std::string_view key, const RawValue& value)>& fn) const;
  // The keys indexed, and the heap bytes the index keeps beside the shared text.
  size_t size() const { return keys_.size(); }
  size_t held_bytes() const { return keys_.capacity() * sizeof(uint32_t); }

  // The same text and the same keys.
  friend bool operator==(const MemberIndex& a, const MemberIndex& b) {
    return a.object_.text() == b.object_.text() && a.keys_ == b.keys_ && a.walks_ == b.walks_;
  }

 private:
  RawValue object_;
  std::vector<uint32_t> keys_;  // the offsets of keys' opening quotes, by key
  bool walks_ = false;          // too large to index: find walks the members
};

// An array's elements in order; nothing for another kind.
void for_each_element(const RawValue& v, const std::function<void(const RawValue& element)>& fn);

// Pretty to a depth. In the pretty style a container that opens at depth d (the value itself at
// 0) puts its elements on lines of their own when d < pretty_levels, and is written in the
// compact form on its line otherwise: 0 levels is the compact form, kAllLevels the pretty one.
// A configuration nested a hundred levels deep would take a hundred times its size indented
// all the way down.
inline constexpr size_t kAllLevels = static_cast<size_t>(-1);

// The size of to_compact(v.to_value()) / to_pretty(...), without building the tree. With
// Numbers::AsRead, every number is written as the token it was read from instead (so the text
// is the tree's but for its numbers).
size_t written_size(const RawValue& v, Style style, size_t pretty_levels = kAllLevels,
                    Numbers numbers = Numbers::AsTree);
// Appends the first `max_bytes` bytes of to_compact / to_pretty of v's tree to `out` (all of
// it when it is shorter), without building the tree or writing what lies past them.
void write_head(std::string& out, const RawValue& v, Style style, size_t max_bytes,
                size_t pretty_levels = kAllLevels, Numbers numbers = Numbers::AsTree, const KeyOrder* order = nullptr);
// write_head and written_size in one walk: appends the head to `out` and returns the size of
// the whole text (a page that shows a head and the size it was cut from walks the text once).
size_t write_head_and_size(std::string& out, const RawValue& v, Style style, size_t max_bytes,
                           size_t pretty_levels = kAllLevels, Numbers numbers = Numbers::AsTree);
// written_size, its walk stopped once the size is past `most`: the size when it is at most
// `most`, else some size above `most` (a caller that only asks whether the text fits walks no
// further than what fits).
size_t written_size_within(const RawValue& v, Style style, size_t most, size_t pretty_levels = kAllLevels,
                           Numbers numbers = Numbers::AsTree);

// What the pretty form adds to the compact one, by the depth of the containers whose elements it
// puts on lines of their own: bytes[d] and breaks[d] are the bytes (line feeds, indents, the
// space after each key's colon) and the line breaks that every container opening at depth d adds
// when it is pretty. Pretty to L levels makes exactly the containers at depths below L pretty,
// so the text pretty to L levels is the compact text and the additions of depths 0 .. L-1.
struct PrettyLevels {
  size_t compact = 0;           // the compact text's size
  std::vector<size_t> bytes;    // by depth, as deep as the value nests
  std::vector<size_t> breaks;

  // The size and the lines of the text pretty to `levels` levels (kAllLevels: all the way down).
  size_t size(size_t levels) const;
  size_t lines(size_t levels) const;
};
// Appends the first `max_bytes` bytes of the pretty text (to_pretty of v's tree) to `out` and
// returns its PrettyLevels, all of it in one walk: a caller that shows the pretty text when it
// fits and a less indented one when not learns both from the one walk.
// With `order` (KeyOrder of v), its objects are written in that order instead of one made here.
PrettyLevels write_head_and_levels(std::string& out, const RawValue& v, size_t max_bytes,
                                   Numbers numbers = Numbers::AsTree, const KeyOrder* order = nullptr);
// The whole text: write_head without a limit (its objects in `order`, when given, as above).
void write(std::string& out, const RawValue& v, Style style, size_t pretty_levels = kAllLevels,
           Numbers numbers = Numbers::AsTree, const KeyOrder* order = nullptr);

}  // namespace json
