#pragma once
// Reply shapes: every shape of reply a hostile or runaway server can send, put into every place
// of every reply a page applies, at a size chosen by the caller. Shared by the reply_shapes test
// (every case at 1 MB) and the ui-shapes bench (100 KB, 1 MB and 9 MB, timed), header only.
//
//   for (const ShapeCase& c : shape_cases()) {
//     state::AppState s = long_fields::client_state();
//     c.kind->setup(s);                                   // the page that shows the reply
//     long_fields::Decoded d = decode(c, body(c, 1'000'000));  // as the request worker does
//     ... d.msg into the results channel, then a frame applies it ...
//   }
//
// The replies, their pages and their places come from long_fields/long_replies.h: a place is a
// text the record reads as a string, a value of any JSON, or a list (FieldWalk::places). Each
// shape fills the places it fits:
//   text shapes   one long string: a run of letters without a break, newlines only, short lines,
//                 CJK, emoji sequences, combining marks, tabs, right-to-left, and invalid UTF-8
//                 (which the reply's reader must refuse): every text place and every JSON place
//   JSON shapes   many small values [0,0,...], many members {"k1":1,...}, long keys, arrays or
//                 objects nested to the reader's depth limit (the bulk in the deepest), and
//                 many copies of a deep array: every JSON place
//   many records  the list's first element copied to the size (an id-like member numbered)
// and every reply may fail instead: its error body (HTTP 500) takes every text shape (an error
// body is read as text whatever it holds: a JSON shape there is a run of ASCII like "run").
// The configuration form has places of its own (form_kinds): the schema's properties, which
// take a schema of many properties (over a small configuration), and the configuration under a
// schema of kListedProperties strings, which takes many mid-size strings and as many mid-size
// lists of numbers a tree spells long (values the schema calls strings).
// The size is the shape's: the reply is the base body around it, a few hundred bytes more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "../long_fields/long_replies.h"
#include "api/http_request.h"
#include "api/messages.h"
#include "api/stream.h"
#include "api/stream_lines.h"
#include "base/result.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/write.h"

namespace quarndesk::reply_shapes {

namespace lf = long_fields;

// ---- shapes -------------------------------------------------------------------------------

enum class Fits { Text, Json, List, Form };

struct Shape {
  std::string_view name;
  Fits fits;
  // Text shapes: the string itself (not quoted). JSON and list shapes: the JSON text, nested at
  // most `levels` containers deep.
  std::string (*make)(std::size_t bytes, int levels);
  // Form shapes: the name of the form kind (form_kinds) whose place they fill.
  std::string_view form = {};
};

// ---- JSON strings -------------------------------------------------------------------------

// What a byte is inside a JSON string's quotes, written out for every byte that JSON escapes
// (the control bytes, the quote and the backslash, in their short forms where JSON has one);
// null for a byte that stands for itself (invalid UTF-8 too, which the reader must refuse).
inline const char* json_escape(unsigned char c) {
  static constexpr const char* kControl[32] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  if (c < 32) return kControl[c];
  if (c == '"') return "\\\"";
  if (c == '\\') return "\\\\";
  return nullptr;
}

// A string between quotes as JSON text, every byte by json_escape.
inline std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (const char* e = json_escape(static_cast<unsigned char>(c))) out += e;
    else out += c;
  }
  return out + '"';
}

namespace make {

// The bytes a string takes inside a JSON text's quotes, by json_escape.
inline std::size_t quoted_size(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) {
    const char* e = json_escape(static_cast<unsigned char>(c));
    n += e != nullptr ? std::char_traits<char>::length(e) : 1;
  }
  return n;
}

// Units taken in turn until the quoted string holds `bytes` bytes (a unit is never split).
inline std::string cycle(std::size_t bytes, std::initializer_list<std::string_view> units) {
  std::string out;
  out.reserve(bytes + 64);
  std::size_t quoted = 0;
  for (std::size_t i = 0; quoted < bytes; ++i) {
    const std::string_view u = *(units.begin() + i % units.size());
    out += u;
    quoted += quoted_size(u);
  }
  return out;
}

inline std::string run(std::size_t bytes, int) { return lf::long_run(bytes); }
inline std::string newlines(std::size_t bytes, int) { return std::string(bytes / 2, '\n'); }
inline std::string short_lines(std::size_t bytes, int) {
  return cycle(bytes, {"ab\n", "margin call\n", "\n", "x\n", "quarterly results due\n"});
}
inline std::string cjk(std::size_t bytes, int) {
  return cycle(bytes, {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE4\xBB\xAE\xE5\x90\x8D", "\xE4\xBA\xA4\xE3\x81\x98\xE3\x82\x8A",
                       "\xE6\x96\x87\xE3\x80\x82", "\xED\x95\x9C\xEA\xB8\x80"});
}
// Family (man, woman, girl, boy joined), a flag, a thumb with a skin tone, the rainbow flag.
inline std::string emoji(std::size_t bytes, int) {
  return cycle(bytes, {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6",
                       "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB3", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                       "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88"});
}
// Letters each carrying six combining marks (acute, grave, dot below, diaeresis, tilde, ring).
inline std::string combining(std::size_t bytes, int) {
  return cycle(bytes, {"a\xCC\x81\xCC\x80\xCC\xA3\xCC\x88\xCC\x83\xCC\x8A", "e\xCC\x81\xCC\x80\xCC\xA3\xCC\x88\xCC\x83\xCC\x8A"});
}
inline std::string tabs(std::size_t bytes, int) { return cycle(bytes, {"\t", "col\t", "\t\t", "x\t"}); }
// Hebrew and Arabic words, with digits between.
inline std::string rtl(std::size_t bytes, int) {
  return cycle(bytes, {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ",
                       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", "2025 ", "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 "});
}
// Letters with a stray continuation byte, a lone lead byte and 0xFF between.
inline std::string invalid_utf8(std::size_t bytes, int) {
  std::string out = lf::long_run(bytes);
  for (std::size_t at = bytes / 3; at + 1 < bytes; at += std::max<std::size_t>(bytes / 7, 2)) {
    out[at] = static_cast<char>(at % 3 == 0 ? 0x80 : at % 3 == 1 ? 0xC3 : 0xFF);
  }
  return out;
}

inline std::string small_values(std::size_t bytes, int) {
  std::string out = "[0";
  out.reserve(bytes + 4);
  while (out.size() + 2 < bytes) out += ",0";
  return out + "]";
}
inline std::string members(std::size_t bytes) {
  std::string out = "{";
  out.reserve(bytes + 32);
  for (std::size_t i = 1; out.size() + 2 < bytes; ++i) {
    if (i > 1) out += ',';
    out += "\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
  }
  return out + "}";
}
inline std::string many_members(std::size_t bytes, int) { return members(bytes); }
// Members whose names are 4 KiB each, numbered so that none repeats.
inline std::string long_keys(std::size_t bytes, int) {
  const std::string stem = lf::long_run(4096 - 8);
  std::string out = "{";
  out.reserve(bytes + 4200);
  for (std::size_t i = 1; out.size() + 2 < bytes; ++i) {
    if (i > 1) out += ',';
    out += '"' + stem + std::to_string(i) + "\":" + std::to_string(i % 10);
  }
  return out + "}";
}
// `levels` arrays one in another, the deepest holding the bulk.
inline std::string deep_arrays(std::size_t bytes, int levels) {
  const std::size_t outer = static_cast<std::size_t>(std::max(levels - 1, 0));
  std::string bulk = small_values(bytes > 2 * outer ? bytes - 2 * outer : 3, 1);
  return std::string(outer, '[') + bulk + std::string(outer, ']');
}
inline std::string deep_objects(std::size_t bytes, int levels) {
  const std::size_t outer = static_cast<std::size_t>(std::max(levels - 1, 0));
  std::string out;
  for (std::size_t i = 0; i < outer; ++i) out += "{\"a\":";
  out += members(bytes > 6 * outer ? bytes - 6 * outer : 2);
  return out + std::string(outer, '}');
}
// An array of copies of an empty array `levels - 1` deep.
inline std::string deep_copies(std::size_t bytes, int levels) {
  const std::size_t inner = static_cast<std::size_t>(std::max(levels - 1, 1));
  const std::string one = std::string(inner, '[') + std::string(inner, ']');
  std::string out = "[" + one;
  out.reserve(bytes + one.size() + 2);
  while (out.size() + one.size() + 2 <= bytes) out += "," + one;
  return out + "]";
}
// Made by body() from the list's own first element.
inline std::string none(std::size_t, int) { return {}; }

// ---- the configuration form's shapes

// Values of this size: one screen of a form holds a few of them, a reply of 9 MB 142.
inline constexpr std::size_t kMidValueBytes = 63 * 1000;
// The properties the form kind's schema lists, all strings: s000 ... s199.
inline constexpr std::size_t kListedProperties = 200;
inline std::string listed_name(std::size_t i) {
  const std::string n = std::to_string(i);
  std::string out(1, 's');
  out.append(3 - std::min<std::size_t>(n.size(), 3), '0');
  return out.append(n);
}
// Properties {} (a string field each) named p0000001, p0000002, ...: 14 bytes a property.
inline std::string many_properties(std::size_t bytes, int) {
  std::string out = "{";
  out.reserve(bytes + 16);
  for (std::size_t i = 1; out.size() + 15 < bytes; ++i) {
    if (i > 1) out += ',';
    const std::string n = std::to_string(i);
    out.append("\"p").append(7 - std::min<std::size_t>(n.size(), 7), '0').append(n).append("\":{}");
  }
  return out + "}";
}
// Members s000, s001, ... of the listed properties, each value `piece(n)` about n bytes (the last
// shorter), until the object holds `bytes`.
inline std::string listed_members(std::size_t bytes, std::string (*piece)(std::size_t)) {
  std::string out = "{";
  out.reserve(bytes + 64);
  for (std::size_t i = 0; i < kListedProperties && out.size() + 16 < bytes; ++i) {
    if (i > 0) out += ',';
    out.append(1, '"').append(listed_name(i)).append("\":");
    out += piece(std::min(kMidValueBytes, bytes - out.size() - 2));
  }
  return out + "}";
}
inline std::string mid_strings(std::size_t bytes, int) {
  return listed_members(bytes, [](std::size_t n) { return "\"" + lf::long_run(n > 2 ? n - 2 : 1) + "\""; });
}
inline std::string mistyped_lists(std::size_t bytes, int) {
  return listed_members(bytes, [](std::size_t n) {
    std::string out = "[1e15";
    while (out.size() + 6 < n) out += ",1e15";
    return out + "]";
  });
}

}  // namespace make

// ---- the configuration form's places

inline constexpr std::string_view kManyProperties = "StrategySchema (many properties)";
inline constexpr std::string_view kFormOfMany = "StrategyConfig (form of many)";

// A place at a member of the body's root.
inline lf::FieldWalk member_place(const char* key) {
  lf::FieldWalk out;
  lf::FieldPath path;
  path.steps.push_back(lf::Step{false, key, 0});
  out.places.push_back(lf::Place{lf::Place::Kind::Json, std::move(path)});
  return out;
}

// The schema of kListedProperties string properties.
inline const std::string& listed_schema() {
  static const std::string kText = [] {
    std::string out = R"({"type":"object","properties":{)";
    for (std::size_t i = 0; i < make::kListedProperties; ++i) {
      if (i > 0) out += ',';
      out.append(1, '"').append(make::listed_name(i)).append(R"(":{"type":"string"})");
    }
    return out + "}}";
  }();
  return kText;
}

inline const std::vector<lf::ReplyKind>& form_kinds() {
  using api::ApiMsg;
  namespace k = lf::kinds;
  static const std::vector<lf::ReplyKind> kKinds = {
      // A schema of many properties arriving after a small configuration: the form is built of
      // the schema's fields in the frame that applies it.
      {kManyProperties, R"({"type":"object","properties":{}})",
       [](state::AppState& s) {
         k::strategy_detail(s);
         api::StrategyRuntimeConfig config{"running", 100000.0, json::RawValue::from_text(lf::kinds::kScalarConfig).value()};
         state::handle_result(s, ApiMsg::StrategyConfig{lf::kStrategy, std::move(config)});
       },
       [](const json::Value&) { return member_place("properties"); },
       [](std::string b) {
         base::Result<api::SchemaNode> r = k::read<api::SchemaNode>(std::move(b));
         std::string e = k::error_of(r);
         auto schema = std::move(r).transform([](api::SchemaNode n) { return std::optional(std::move(n)); });
         return lf::Decoded{ApiMsg(ApiMsg::StrategySchema{lf::kStrategy, std::move(schema)}), std::move(e)};
       }},
      // A configuration of many mid-size values under a schema that lists them all as strings.
      {kFormOfMany, R"({"status":"running","capital":100000.0,"custom_config":{}})",
       [](state::AppState& s) {
         k::strategy_detail(s);
         state::handle_result(s, ApiMsg::StrategySchema{lf::kStrategy, std::optional(k::read<api::SchemaNode>(listed_schema()).value())});
       },
       [](const json::Value&) { return member_place("custom_config"); },
       [](std::string b) { return k::with_arg<ApiMsg::StrategyConfig, api::StrategyRuntimeConfig>(lf::kStrategy, std::move(b)); }},
  };
  return kKinds;
}

inline const std::vector<Shape>& shapes() {
  static const std::vector<Shape> kShapes = {
      {"run", Fits::Text, make::run},
      {"newlines", Fits::Text, make::newlines},
      {"short-lines", Fits::Text, make::short_lines},
      {"cjk", Fits::Text, make::cjk},
      {"emoji", Fits::Text, make::emoji},
      {"combining", Fits::Text, make::combining},
      {"tabs", Fits::Text, make::tabs},
      {"rtl", Fits::Text, make::rtl},
      {"invalid-utf8", Fits::Text, make::invalid_utf8},
      {"small-values", Fits::Json, make::small_values},
      {"many-members", Fits::Json, make::many_members},
      {"long-keys", Fits::Json, make::long_keys},
      {"deep-arrays", Fits::Json, make::deep_arrays},
      {"deep-objects", Fits::Json, make::deep_objects},
      {"deep-copies", Fits::Json, make::deep_copies},
      {"many-records", Fits::List, make::none},
      {"many-properties", Fits::Form, make::many_properties, kManyProperties},
      {"mid-strings", Fits::Form, make::mid_strings, kFormOfMany},
      {"mistyped-lists", Fits::Form, make::mistyped_lists, kFormOfMany},
  };
  return kShapes;
}

// The containers a reply may nest: the reader refuses the one that would use up its budget.
inline constexpr int kMaxNesting = json::Reader::kDepthBudget - 1;

// ---- cases --------------------------------------------------------------------------------

// One case: a reply kind, a place in its body (none: its error body) and a shape.
struct ShapeCase {
  const lf::ReplyKind* kind = nullptr;
  std::optional<lf::Place> place;  // none: the reply fails with the shape as its error body
  const Shape* shape = nullptr;

  std::string place_name() const {
    if (!place) return "(error body)";
    std::string out = place->path.name();
    return place->kind == lf::Place::Kind::List ? out + "[]" : out;
  }
  // "ExecutionDetailLoaded/orders[]/many-records"
  std::string name() const { return std::string(kind->name) + "/" + place_name() + "/" + std::string(shape->name); }
  bool fits() const {
    // The form's places take the form's shapes, each its own.
    if (shape->fits == Fits::Form || kind->name == kManyProperties || kind->name == kFormOfMany) {
      return place && shape->fits == Fits::Form && shape->form == kind->name;
    }
    if (!place) return shape->fits == Fits::Text;
    switch (place->kind) {
      case lf::Place::Kind::Text: return shape->fits == Fits::Text;
      case lf::Place::Kind::Json: return shape->fits != Fits::List;
      case lf::Place::Kind::List: return shape->fits == Fits::List;
    }
    return false;
  }
};

// Every shape in every place of every reply kind, kinds in their order, the form's last.
inline std::vector<ShapeCase> shape_cases() {
  std::vector<ShapeCase> out;
  for (const lf::ReplyKind& kind : lf::reply_kinds()) {
    std::vector<std::optional<lf::Place>> places;
    for (lf::Place& p : lf::walk_fields(kind).places) places.emplace_back(std::move(p));
    places.emplace_back(std::nullopt);
    for (const std::optional<lf::Place>& p : places) {
      for (const Shape& shape : shapes()) {
        ShapeCase c{&kind, p, &shape};
        if (c.fits()) out.push_back(std::move(c));
      }
    }
  }
  for (const lf::ReplyKind& kind : form_kinds()) {
    for (lf::Place& p : kind.walk(json::parse(kind.base).value()).places) {
      for (const Shape& shape : shapes()) {
        ShapeCase c{&kind, p, &shape};
        if (c.fits()) out.push_back(std::move(c));
      }
    }
  }
  return out;
}

// ---- bodies -------------------------------------------------------------------------------

namespace body_detail {

inline constexpr std::string_view kMark = "reply-shape-goes-here";

inline const json::Value* at(const json::Value& root, const lf::FieldPath& path) {
  const json::Value* v = &root;
  for (const lf::Step& s : path.steps) {
    if (v == nullptr) return nullptr;
    if (s.is_index) {
      const json::Array* a = v->as_array();
      v = (a != nullptr && s.at < a->size()) ? &(*a)[s.at] : nullptr;
    } else {
      v = v->find(s.key);
    }
  }
  return v;
}

// The list's first element copied until the list text holds `bytes`; in each copy the first
// id-like member that is a string is numbered, so rows stay apart.
inline std::string many_records(const json::Value& first, std::size_t bytes) {
  static constexpr const char* kIds[] = {"id", "order_id", "execution_id", "name", "trading_symbol", "url",
                                         "username", "broker", "symbol", "date"};
  const char* id = nullptr;
  if (first.is_object()) {
    for (const char* k : kIds) {
      if (const json::Value* v = first.find(k); v != nullptr && v->is_string()) {
        id = k;
        break;
      }
    }
  }
  std::string out = "[";
  out.reserve(bytes + 1024);
  for (std::size_t i = 0; out.size() + 1 < bytes; ++i) {
    if (i > 0) out += ',';
    if (id == nullptr) {
      out += json::to_compact(first);
    } else {
      json::Value copy = first;
      copy[id] = *first.find(id)->as_string() + "-" + std::to_string(i);
      out += json::to_compact(copy);
    }
  }
  return out + "]";
}

}  // namespace body_detail

// The body of a case whose shape is made `bytes` long: for an error body the shape itself (a
// text as it is, a JSON text), else the kind's base body with the shape in its place.
inline std::string body(const ShapeCase& c, std::size_t bytes) {
  using lf::Place;
  if (!c.place) return c.shape->make(bytes, kMaxNesting);
  const json::Value base = json::parse(c.kind->base).value();
  const Place& p = *c.place;
  std::string shape;
  if (p.kind == Place::Kind::List) {
    shape = body_detail::many_records((*body_detail::at(base, p.path)->as_array())[0], bytes);
  } else if (c.shape->fits == Fits::Text) {
    shape = json_string(c.shape->make(bytes, 0));
  } else {
    const int levels = kMaxNesting - static_cast<int>(p.path.steps.size());
    shape = c.shape->make(bytes, levels);
  }
  // The base with a mark in the place, written, and the mark's quoted text replaced.
  lf::FieldPath path = p.path;
  const std::string marked = lf::body_with(base, path, std::string(body_detail::kMark));
  const std::string mark = json_string(body_detail::kMark);
  const std::size_t at = marked.find(mark);
  std::string out;
  out.reserve(marked.size() + shape.size());
  out.append(marked, 0, at).append(shape).append(marked, at + mark.size());
  return out;
}

// ---- what the request worker posts ----------------------------------------------------------

// The sweep's stream, read line by line by a worker of its own, where every other reply is read
// whole.
inline bool is_stream(const lf::ReplyKind& kind) { return kind.name == "BacktestFrame"; }

// The kind's message with the error in place of its result (a sweep: its failure event). An
// action's message keeps the cut beside the text.
inline api::ApiMsg failed(const lf::ReplyKind& kind, api::ErrorText error) {
  api::ApiMsg msg = std::move(kind.decode(kind.base).msg.value());
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, api::ApiMsg::BacktestFrame>) {
          m.event = api::failure_event(std::move(error));
        } else if constexpr (std::is_same_v<M, api::ApiMsg::StrategyConfig>) {
          m = M(m.strategy, base::Err(std::move(error)));
        } else {
          using E = typename decltype(m.result)::error_type;
          m.result = base::Fail<E>{E(std::move(error))};
          if constexpr (requires { m.dashboard; }) m.dashboard = m.result;
        }
      },
      msg.v);
  return msg;
}

// Bytes handed out as a body arrives, from pieces read in place (nothing copied ahead).
class PiecesSource {
 public:
  explicit PiecesSource(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}
  base::Result<api::Chunk> operator()(char* buf, std::size_t size) {
    while (at_ < pieces_.size() && pieces_[at_].empty()) ++at_;
    if (at_ == pieces_.size()) return api::Chunk{0, false};
    std::string_view& piece = pieces_[at_];
    const std::size_t n = std::min(size, piece.size());
    std::copy_n(piece.data(), n, buf);
    piece.remove_prefix(n);
    return api::Chunk{n, false};
  }

 private:
  std::vector<std::string_view> pieces_;
  std::size_t at_ = 0;
};

// A sweep's reply as its worker reads it (api/stream.h): an error reply's text from its first
// bytes; a 2xx body as the stream holding the case's frame as one event, read line by line, the
// event it posts.
inline lf::Decoded read_stream(const ShapeCase& c, const std::string& body) {
  if (!c.place) {
    std::string e = "HTTP 500: " + api::stream_error_text(PiecesSource({body}));
    return {failed(*c.kind, api::ErrorText(e)), std::move(e)};
  }
  std::optional<api::BacktestEvent> event;
  const auto end = api::read_events(
      PiecesSource({"data: ", body, "\n\n"}), api::StreamCaps{}, [] { return false; },
      [&](std::string_view data) { event = api::stream_event(data); });
  if (!end) return {failed(*c.kind, api::ErrorText(end.error())), end.error()};
  if (!event) return {std::nullopt, "the frame was dropped"};
  api::ApiMsg msg = std::move(c.kind->decode(c.kind->base).msg.value());
  std::get<api::ApiMsg::BacktestFrame>(msg.v).event = std::move(*event);
  return {std::move(msg), {}};
}

// The reply read as the request worker reads it: its status and body through the worker's own
// steps (api::checked_body: an error body becomes "HTTP 500: ..." whatever its bytes, a 2xx body
// that is not UTF-8 is refused), then the kind's decoder; `error` holds the text of a failure.
// A sweep's stream is read as its worker reads it (read_stream).
inline lf::Decoded decode(const ShapeCase& c, std::string body) {
  if (is_stream(*c.kind)) return read_stream(c, body);
  api::Reply<std::string> read = api::checked_body(c.place ? 200 : 500, std::move(body));
  if (!read) return {failed(*c.kind, read.error()), read.error()};
  return c.kind->decode(std::move(*read));
}

}  // namespace quarndesk::reply_shapes
