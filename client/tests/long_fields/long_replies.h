#pragma once
// Every reply a page applies, with one string of it made long: the sweep of long reply fields,
// shared by the long_fields tests and the ui-longtext bench (header only).
//
//   for (const ReplyKind& kind : reply_kinds()) {
//     const FieldWalk walk = walk_fields(kind);        // every string of its base body
//     for (const FieldPath& field : walk.fields) {
//       state::AppState s = client_state();
//       kind.setup(s);                                  // the page that shows the reply
//       Decoded d = kind.decode(body_with(kind.base, field, long_run(1'000'000)));
//       ... d.msg into the state's results channel, then a frame applies it ...
//     }
//   }
//
// A reply kind is one ApiMsg alternative: a base body as the server sends it with every field
// filled (optional ones too), the page that shows it, and the reply decoded by the client's own
// decoder (api::decode_reply, the stream frame reader, the action text) and wrapped into the
// message the request worker posts. The string fields of a body are found by walking it along
// its record type (json::Record field tables): every member that can hold text must be in the
// base body, or the walk names it as missing, so a field added to a record joins the sweep or
// fails the coverage test. Free JSON (json::Value members) is walked whole: each string value
// and each member name in it is a field of its own. Of a list of records only the first record
// is walked; map entries (schema properties) are walked all, names and values.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/http_json.h"
#include "api/http_request.h"
#include "api/messages.h"
#include "api/records.h"
#include "api/stream_frame.h"
#include "base/result.h"
#include "gfx/font.h"
#include "gfx/frame_source.h"
#include "json/decode.h"
#include "json/envelopes.h"
#include "json/raw.h"
#include "json/record.h"
#include "json/value.h"
#include "json/write.h"
#include "state/app_state.h"
#include "state/state.h"

namespace quarndesk::long_fields {

// ---- long texts ---------------------------------------------------------------------------

// One run of lower-case letters without a single break opportunity, exactly `bytes` long
// (what a hostile server puts into a field); deterministic.
inline std::string long_run(std::size_t bytes) {
  std::string out(bytes, 'a');
  std::uint32_t x = 2463534242u;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>('a' + x % 26);
  }
  return out;
}

// Words of a few letters separated by spaces, exactly `bytes` long (a runaway text that wraps).
inline std::string long_words(std::size_t bytes) {
  static constexpr const char* kWords[] = {"quarterly", "margin", "error", "momentum", "exchange", "a", "server"};
  std::string out;
  out.reserve(bytes + 16);
  std::uint32_t x = 12345;
  while (out.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    out += kWords[(x >> 8) % 7];
    out += ' ';
  }
  out.resize(bytes);
  return out;
}

// The state the program starts with (state::new_app_state), signed in to no server: the
// program's proportional interface font and its own window chrome, nothing requested.
inline state::AppState client_state() {
  state::AppState s = state::default_app_state();
  s.ui_font = gfx::font::primary_font();
  s.custom_chrome = true;
  return s;
}

// The input of a frame at time `t`: 120 x 40 cells of 8 x 16 pixels.
inline gfx::window::FrameInput frame_input(double t) {
  gfx::window::FrameInput in;
  in.time = t;
  in.viewport = gfx::Vec2{120.0f, 40.0f};
  in.cell_size = gfx::Vec2{8.0f, 16.0f};
  return in;
}

// A case's name as GoogleTest takes it: letters and digits, other runs of characters one '_'.
inline std::string test_name(std::string_view name) {
  std::string out;
  for (const char ch : name) {
    if (std::isalnum(static_cast<unsigned char>(ch)) != 0) out += ch;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// ---- where a string stands in a body ------------------------------------------------------

struct Step {
  bool is_index = false;
  std::string key;     // an object member
  std::size_t at = 0;  // an array element
};

struct FieldPath {
  std::vector<Step> steps;  // from the body's root to the string
  bool is_key = false;      // the member name of the last step, not its value

  // "data[0].title", "custom_config.entry{name}" (the member name "entry"), "" for the root.
  std::string name() const {
    std::string out;
    for (const Step& s : steps) {
      if (s.is_index) {
        out += '[';
        out += std::to_string(s.at);
        out += ']';
      } else {
        if (!out.empty()) out += ".";
        out += s.key;
      }
    }
    if (is_key) out += "{name}";
    return out.empty() ? "(body)" : out;
  }
};

// A place of a body that a reply shape can fill (client/tests/reply_shapes): a text the record
// reads as a string (a value, or a map's member name), a value of any JSON, or a list.
struct Place {
  enum class Kind { Text, Json, List };
  Kind kind = Kind::Text;
  FieldPath path;  // to the string, the value or the list; is_key for a map's member name
};

struct FieldWalk {
  std::vector<FieldPath> fields;
  std::vector<std::string> missing;  // members that can hold text but are absent from the base body
  std::vector<Place> places;         // every place a shape can fill, in body order
};

namespace walk_detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsUniquePtr : std::false_type {};
template <class T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T> struct IsStringMap<std::map<std::string, T>> : std::true_type {};
template <> struct IsStringMap<api::SchemaProperties> : std::true_type {};

// Whether a member of this type can hold text.
template <class T>
constexpr bool holds_text() {
  if constexpr (std::is_arithmetic_v<T>) return false;
  else if constexpr (IsOptional<T>::value || IsVector<T>::value) return holds_text<typename T::value_type>();
  else if constexpr (IsUniquePtr<T>::value) return holds_text<typename T::element_type>();
  else return true;  // strings, maps (their names), free JSON, records, the schema's type
}

struct Walker {
  FieldWalk& out;
  FieldPath at;
  std::vector<std::string_view> records;  // the record types on the way down

  void emit(bool is_key) {
    FieldPath p = at;
    p.is_key = is_key;
    out.fields.push_back(std::move(p));
  }
  void place(Place::Kind kind, bool is_key = false) {
    Place p{kind, at};
    p.path.is_key = is_key;
    out.places.push_back(std::move(p));
  }
  void push_key(std::string key) { at.steps.push_back(Step{false, std::move(key), 0}); }
  void push_index(std::size_t i) { at.steps.push_back(Step{true, {}, i}); }
  void pop() { at.steps.pop_back(); }

  void free(const json::Value& v) {
    if (v.is_string()) {
      emit(false);
    } else if (const json::Array* a = v.as_array()) {
      for (std::size_t i = 0; i < a->size(); ++i) {
        push_index(i);
        free((*a)[i]);
        pop();
      }
    } else if (const json::Object* o = v.as_object()) {
      for (const auto& [key, value] : *o) {
        push_key(key);
        emit(true);
        free(value);
        pop();
      }
    }
  }

  template <class T>
  void typed(const json::Value& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (v.is_string()) {
        emit(false);
        place(Place::Kind::Text);
      }
    } else if constexpr (std::is_arithmetic_v<T>) {
    } else if constexpr (std::is_same_v<T, json::Value> || std::is_same_v<T, json::RawValue> ||
                         std::is_same_v<T, api::ShownValue> || std::is_same_v<T, api::Event>) {
      place(Place::Kind::Json);
      free(v);
    } else if constexpr (std::is_same_v<T, json::StringList>) {
      typed<std::vector<std::string>>(v);  // read as such a list, held compactly
    } else if constexpr (std::is_same_v<T, api::SchemaTypeVal>) {
      free(v);  // a name or a list of names
    } else if constexpr (IsOptional<T>::value) {
      typed<typename T::value_type>(v);
    } else if constexpr (IsUniquePtr<T>::value) {
      typed<typename T::element_type>(v);
    } else if constexpr (IsVector<T>::value) {
      const json::Array* a = v.as_array();
      if (a == nullptr || a->empty()) {
        if (holds_text<typename T::value_type>()) out.missing.push_back(at_name() + "[0]");
        return;
      }
      place(Place::Kind::List);
      push_index(0);
      typed<typename T::value_type>((*a)[0]);
      pop();
    } else if constexpr (IsStringMap<T>::value) {
      const json::Object* o = v.as_object();
      if (o == nullptr || o->empty()) {
        out.missing.push_back(at_name() + "{name}");
        return;
      }
      for (const auto& [key, value] : *o) {
        push_key(key);
        emit(true);
        place(Place::Kind::Text, true);
        typed<typename T::mapped_type>(value);
        pop();
      }
    } else if constexpr (json::IsRecord<T>) {
      record<T>(v);
    } else {
      static_assert(sizeof(T) == 0, "a member type the sweep does not know how to walk");
    }
  }

  template <class R>
  void record(const json::Value& v) {
    // A record met again below itself (a schema's items and properties) may leave fields out.
    const std::string_view name = json::Record<R>::name;
    const bool require = std::find(records.begin(), records.end(), name) == records.end();
    records.push_back(name);
    std::apply([&](const auto&... f) { (member(v, f, require), ...); }, json::Record<R>::fields);
    records.pop_back();
  }

  template <class R, class M, json::Need N, class C>
  void member(const json::Value& object, const json::Field<R, M, N, C>& f, bool require) {
    if constexpr (holds_text<M>()) {
      const json::Value* v = object.find(f.key);
      if (v == nullptr || v->is_null()) {
        if (require) out.missing.push_back(at_name() + (at.steps.empty() ? "" : ".") + std::string(f.key));
        return;
      }
      push_key(std::string(f.key));
      typed<M>(*v);
      pop();
    }
  }

  std::string at_name() const {
    FieldPath p = at;
    return p.steps.empty() ? std::string() : p.name();
  }
};

}  // namespace walk_detail

// The fields of a body read as T.
template <class T>
FieldWalk walk_typed(const json::Value& body) {
  FieldWalk out;
  walk_detail::Walker w{out, {}, {}};
  w.typed<T>(body);
  return out;
}

// The body with the string at `field` (or the member name) replaced by `text`, written compact.
inline std::string body_with(const json::Value& base, const FieldPath& field, std::string text) {
  json::Value root = base;
  json::Value* parent = nullptr;
  json::Value* at = &root;
  for (const Step& s : field.steps) {
    parent = at;
    at = s.is_index ? &(*at->as_array())[s.at] : &(*at)[s.key];
  }
  if (!field.is_key) {
    *at = json::Value(std::move(text));
    return json::to_compact(root);
  }
  // A member name: the member keeps its value under the long name.
  std::vector<json::Member> members;
  for (auto& [key, value] : *parent->as_object()) {
    members.push_back(json::Member{key == field.steps.back().key ? text : key, std::move(value)});
  }
  *parent = json::Value(json::Object::from_members(std::move(members)));
  return json::to_compact(root);
}

// ---- the reply kinds ----------------------------------------------------------------------

// A decoded reply as the request worker posts it.
struct Decoded {
  std::optional<api::ApiMsg> msg;  // none: the stream reader drops a frame it cannot read
  std::string error;               // the decoder's refusal, "" when it read the body
};

struct ReplyKind {
  std::string_view name;  // the ApiMsg alternative, with the request's variant where it has two
  std::string base;       // the body as the server sends it, every field filled
  void (*setup)(state::AppState&);                 // the page (and selection) that shows the reply
  FieldWalk (*walk)(const json::Value& base);       // its string fields
  Decoded (*decode)(std::string body);              // the client's decoder and the worker's message
};

inline constexpr const char* kStrategy = "momentum-nifty";
inline constexpr const char* kSymbol = "NIFTY25DECFUT";
inline constexpr const char* kExecution = "exec-momentum-nifty-2";
inline constexpr const char* kJob = "job-1";
inline constexpr const char* kQuery = "NIFTY";

namespace kinds {

using api::ApiMsg;
using state::AppState;
using state::Page;

template <class T>
base::Result<T> read(std::string body) {
  // The body handed to the decoder, as the worker hands over the body it owns: no copy of it is
  // counted, and a value that is most of it keeps it.
  return api::decode_reply_body<T>(std::move(body));
}

template <class T>
std::string error_of(const base::Result<T>& r) {
  return r ? std::string() : r.error();
}

// A message without a request argument, holding the reply as read.
template <class M, class T>
Decoded plain(std::string body) {
  base::Result<T> r = read<T>(std::move(body));
  std::string e = error_of(r);
  return {ApiMsg(M{std::move(r)}), std::move(e)};
}
// The same for messages carrying their request's argument back.
template <class M, class T>
Decoded with_arg(std::string arg, std::string body) {
  base::Result<T> r = read<T>(std::move(body));
  std::string e = error_of(r);
  return {ApiMsg(M{std::move(arg), std::move(r)}), std::move(e)};
}
// The same made by the message's named making step, as the worker makes it.
template <class T, class Make>
Decoded made_with_arg(std::string arg, std::string body, Make make) {
  base::Result<T> r = read<T>(std::move(body));
  std::string e = error_of(r);
  return {ApiMsg(make(std::move(arg), std::move(r))), std::move(e)};
}
// The rows of a list envelope.
template <class M, class Envelope>
Decoded rows(std::string body) {
  base::Result<Envelope> r = read<Envelope>(std::move(body));
  std::string e = error_of(r);
  return {ApiMsg(M{std::move(r).transform([](Envelope list) { return std::move(list.data); })}), std::move(e)};
}
// The dashboard's list, made into its message as the worker makes it (with its summary).
inline Decoded active_rows(std::string body) {
  base::Result<api::ListTotal<api::StrategyOverview>> r = read<api::ListTotal<api::StrategyOverview>>(std::move(body));
  std::string e = error_of(r);
  auto list = std::move(r).transform([](api::ListTotal<api::StrategyOverview> page) { return std::move(page.data); });
  return {ApiMsg(api::active_strategies_message(std::move(list))), std::move(e)};
}
// An action's reply text: the body without its quotes, as post_action and delete_action give it.
template <class M>
Decoded action_text(std::string body) {
  return {ApiMsg(M{base::Result<std::string>(api::strip_quotes(body))}), {}};
}
// A JSON reply of which only success counts.
template <class M, class T>
Decoded status_only(std::string body) {
  base::Result<T> r = read<T>(std::move(body));
  std::string e = error_of(r);
  return {ApiMsg(M{std::move(r).transform([](const T&) {})}), std::move(e)};
}

template <class T>
FieldWalk typed(const json::Value& base) { return walk_typed<T>(base); }

// A sweep frame: a record of the stream reader's own (no field table); its tag is no field.
inline FieldWalk stream_frame(const json::Value& base) {
  FieldWalk out;
  for (const char* key : {"execution_id", "strategy_name", "status", "error"}) {
    FieldPath p;
    p.steps.push_back(Step{false, key, 0});
    if (base.find(key)) {
      out.places.push_back(Place{Place::Kind::Text, p});
      out.fields.push_back(std::move(p));
    } else {
      out.missing.push_back(key);
    }
  }
  FieldWalk config = walk_typed<json::Value>(*base.find("config"));
  for (FieldPath& p : config.fields) {
    p.steps.insert(p.steps.begin(), Step{false, "config", 0});
    out.fields.push_back(std::move(p));
  }
  for (Place& p : config.places) {
    p.path.steps.insert(p.path.steps.begin(), Step{false, "config", 0});
    out.places.push_back(std::move(p));
  }
  return out;
}

inline void page(AppState& s, Page p) { s.page = p; }
inline void strategy_detail(AppState& s) {
  s.page = Page::Strategies;
  state::select_strategy(s, kStrategy);  // no connection: nothing is requested
}
inline void symbol_detail(AppState& s) {
  s.page = Page::Symbols;
  state::select_symbol(s, kSymbol);
}
inline void execution_detail(AppState& s) {
  s.page = Page::Executions;
  state::select_execution(s, kExecution, std::string(kSymbol));
}
inline void training(AppState& s, state::TrainingTab tab) {
  s.page = Page::Training;
  s.training.tab = tab;
}

// {"data":[items],"total":n} with the items of a JSON array text.
inline std::string envelope(std::string_view array, int total, std::string_view more = "") {
  return R"({"data":)" + std::string(array) + R"(,"total":)" + std::to_string(total) + std::string(more) + "}";
}

inline base::Status done(const base::Result<std::string>& r) {
  return r.transform([](const std::string&) {});
}

constexpr std::string_view kOverviewList =
    R"([{"name":"momentum-nifty","type":"momentum","active_executions":1,"total_executions":64,)"
    R"("trading_symbols":2,"status":"running","capital":100000.0},)"
    R"({"name":"mean-revert-bank","type":"mean_reversion","active_executions":2,"total_executions":5,)"
    R"("trading_symbols":1,"status":"running","capital":250000.0}])";
constexpr std::string_view kExecutionRecord =
    R"({"id":"exec-momentum-nifty-2","strategy_name":"momentum-nifty","start_time":"2025-12-11T09:15:00Z",)"
    R"("end_time":"2025-12-11T15:30:00Z","capital":100000.0,"type":"backtest","config":{"entry":{"lookback":20}},)"
    R"("summary":{"pnl":940.25,"note":"flat"},"trading_symbols":["NIFTY25DECFUT"]})";
constexpr std::string_view kJobRecord =
    R"({"id":"job-1","dataset_id":"ds-1","model_name":"direction-gbm","purpose":"direction","status":"failed",)"
    R"("hyperparameters":{"depth":6},"metrics":{"accuracy":0.61},"error":"dataset too small",)"
    R"("created_at":1764979200,"updated_at":1764982800})";
constexpr std::string_view kDatasetRecord =
    R"({"id":"ds-1","name":"nifty-minute-2025","spec":{"interval":"1m"},"status":"ready",)"
    R"("created_at":1764806400,"updated_at":1764892800})";
constexpr std::string_view kSchema =
    R"({"type":"object","title":"Settings","description":"entry settings","properties":{)"
    R"("label":{"type":["string","null"],"title":"Label","description":"shown name"},)"
    R"("mode":{"type":"string","enum":["paper","live"]},"window":{"type":"integer","title":"Window"}},)"
    R"("required":["window"],"items":{"type":"string","title":"item"},"enum":["settings"]})";
// A configuration whose every property has a one-line field under kSchema.
constexpr std::string_view kScalarConfig = R"({"label":"bank nifty","mode":"paper","window":30})";

// A configuration under kSchema: each of its properties, one field of the form, is a value of
// any JSON too.
inline FieldWalk form_config(const json::Value& base) {
  FieldWalk out = walk_typed<api::StrategyRuntimeConfig>(base);
  if (const json::Object* config = base.find("custom_config")->as_object()) {
    for (const auto& [key, value] : *config) {
      FieldPath p;
      p.steps = {Step{false, "custom_config", 0}, Step{false, key, 0}};
      out.places.push_back(Place{Place::Kind::Json, std::move(p)});
    }
  }
  return out;
}

}  // namespace kinds

// Every reply kind, in the order of the ApiMsg alternatives (the sign-in, which carries no
// body of the server's, is left out).
inline const std::vector<ReplyKind>& reply_kinds() {
  using namespace kinds;
  using state::TrainingTab;
  using V = json::Value;
  static const std::vector<ReplyKind> kKinds = {
      // ---- strategies
      {"StrategiesOverview", std::string(kOverviewList), [](AppState& s) { page(s, Page::Strategies); },
       typed<std::vector<api::StrategyOverview>>, plain<ApiMsg::StrategiesOverview, api::RecordList<api::StrategyOverview>>},
      {"ActiveStrategies", envelope(kOverviewList, 2), [](AppState& s) { page(s, Page::Dashboard); },
       typed<json::DataTotal<api::StrategyOverview>>,
       active_rows},
      {"StrategyNames", R"(["momentum-nifty","mean-revert-bank"])", [](AppState& s) { page(s, Page::Backtest); },
       typed<std::vector<std::string>>, plain<ApiMsg::StrategyNames, json::StringList>},
      {"StrategyState", R"({"status":"running","last_signal":"long","open_positions":2})", strategy_detail, typed<V>,
       [](std::string b) { return made_with_arg<json::RawValue>(kStrategy, std::move(b), api::strategy_state_message); }},
      {"StrategyConfig", R"({"status":"running","capital":100000.0,"custom_config":{"entry":{"lookback":20},"mode":"paper"}})",
       [](AppState& s) {
         strategy_detail(s);
         // No schema: the configuration is edited as raw JSON.
         state::handle_result(s, ApiMsg::StrategySchema{kStrategy, std::optional<api::SchemaNode>()});
       },
       typed<api::StrategyRuntimeConfig>,
       [](std::string b) { return with_arg<ApiMsg::StrategyConfig, api::StrategyRuntimeConfig>(kStrategy, std::move(b)); }},
      // The same reply under a schema that lists its properties: the editor's form.
      {"StrategyConfig (form)",
       R"({"status":"running","capital":100000.0,"custom_config":)" + std::string(kScalarConfig) + "}",
       [](AppState& s) {
         strategy_detail(s);
         state::handle_result(s, ApiMsg::StrategySchema{kStrategy, std::optional(read<api::SchemaNode>(
                                                                       std::string(kSchema)).value())});
       },
       form_config,
       [](std::string b) { return with_arg<ApiMsg::StrategyConfig, api::StrategyRuntimeConfig>(kStrategy, std::move(b)); }},
      {"StrategySchema", std::string(kSchema),
       [](AppState& s) {
         strategy_detail(s);
         api::StrategyRuntimeConfig config{"running", 100000.0, json::RawValue::from_text(kScalarConfig).value()};
         state::handle_result(s, ApiMsg::StrategyConfig{kStrategy, std::move(config)});
       },
       typed<api::SchemaNode>,
       [](std::string b) {
         base::Result<api::SchemaNode> r = read<api::SchemaNode>(std::move(b));
         std::string e = error_of(r);
         auto schema = std::move(r).transform([](api::SchemaNode n) { return std::optional(std::move(n)); });
         return Decoded{ApiMsg(ApiMsg::StrategySchema{kStrategy, std::move(schema)}), std::move(e)};
       }},
      {"TradingSymbols", R"(["NIFTY25DECFUT","BANKNIFTY25DECFUT"])", strategy_detail, typed<std::vector<std::string>>,
       [](std::string b) { return with_arg<ApiMsg::TradingSymbols, json::StringList>(kStrategy, std::move(b)); }},
      {"ConfigSaved", R"("saved")", strategy_detail, typed<std::string>,
       [](std::string b) {
         base::Result<std::string> r = read<std::string>(std::move(b));
         std::string e = error_of(r);
         return Decoded{ApiMsg(ApiMsg::ConfigSaved{kStrategy, done(r)}), std::move(e)};
       }},
      {"StrategyStarted", R"("started")", [](AppState& s) { page(s, Page::Strategies); }, typed<std::string>,
       action_text<ApiMsg::StrategyStarted>},
      {"StrategyStopped", R"("stopped")", [](AppState& s) { page(s, Page::Strategies); }, typed<std::string>,
       action_text<ApiMsg::StrategyStopped>},
      {"AllStrategiesStopped", R"("all stopped")", [](AppState& s) { page(s, Page::Strategies); }, typed<std::string>,
       action_text<ApiMsg::AllStrategiesStopped>},
      {"StrategyDeleted", R"("deleted")", [](AppState& s) { page(s, Page::Strategies); }, typed<std::string>,
       [](std::string b) {
         return Decoded{ApiMsg(ApiMsg::StrategyDeleted{"mean-revert-bank", done(api::strip_quotes(b))}), {}};
       }},
      // ---- backtests
      {"ConfigVariants", R"([{"entry":{"lookback":20},"mode":"paper"}])", [](AppState& s) { page(s, Page::Backtest); },
       typed<std::vector<V>>, plain<ApiMsg::ConfigVariants, json::RawList>},
      {"ConfigVariants (init)", R"({"status":"initialised","config":{"entry":{"lookback":20}}})",
       [](AppState& s) { page(s, Page::Backtest); }, typed<V>,
       [](std::string b) {
         base::Result<json::RawValue> r = read<json::RawValue>(std::move(b));
         std::string e = error_of(r);
         auto one = std::move(r).transform([](json::RawValue v) { return json::RawList({std::move(v)}); });
         return Decoded{ApiMsg(ApiMsg::ConfigVariants{std::move(one)}), std::move(e)};
       }},
      {"BacktestFrame",
       R"({"event_type":"result","execution_id":"bt-1","strategy_name":"momentum-nifty","config":{"entry":{"lookback":20}},)"
       R"("status":"completed","pnl":1500.25,"orders_count":2,"order_updates_count":5,"error":"none","completed":1,"total":2})",
       [](AppState& s) {
         page(s, Page::Backtest);
         s.backtest.running = true;
         s.backtest.generation = 1;
       },
       stream_frame,
       [](std::string b) {
         base::Result<api::WireFrame> frame = api::decode_wire_frame(b);
         if (!frame) return Decoded{std::nullopt, frame.error()};
         std::optional<api::BacktestEvent> event = api::into_backtest_event(std::move(*frame));
         if (!event) return Decoded{std::nullopt, "not a result frame"};
         return Decoded{ApiMsg(ApiMsg::BacktestFrame{std::move(*event), 1}), {}};
       }},
      // ---- symbols
      {"SymbolSearchResults",
       R"([{"trading_symbol":"NIFTY25DECFUT","symbol":"NIFTY","exchange":"NFO","instrument":"FUTIDX","lot_size":75,)"
       R"("tick_size":0.05,"option_type":"FUT","strike_price":26000.0,"description":"Nifty December future",)"
       R"("expiry_date":"2025-12-30","lp":26012.4},)"
       R"({"trading_symbol":"NIFTY","symbol":"NIFTY","exchange":"NSE","instrument":"INDEX","lot_size":1,"tick_size":0.05}])",
       [](AppState& s) {
         page(s, Page::Symbols);
         s.symbols.query = kQuery;
         s.symbols.last_query = kQuery;
       },
       typed<std::vector<api::SymbolMeta>>,
       [](std::string b) {
         return with_arg<ApiMsg::SymbolSearchResults, api::RecordList<api::SymbolMeta>>(kQuery, std::move(b));
       }},
      {"DailySamples",
       envelope(R"([{"date":"2025-12-11","open":25900.0,"high":26010.0,"low":25850.0,"close":25990.5,"volume":100000,)"
                R"("vwap":25950.2},{"date":"2025-12-12","open":25990.5,"high":26100.0,"low":25950.0,"close":26012.4,)"
                R"("volume":120000,"vwap":26020.0}])",
                2, R"(,"page":1,"limit":250)"),
       symbol_detail, typed<json::DataPage<api::DaySummary>>,
       [](std::string b) {
         auto r = read<api::ListPage<api::DaySummary>>(std::move(b));
         std::string e = error_of(r);
         auto list = std::move(r).transform([](api::ListPage<api::DaySummary> p) { return std::move(p.data); });
         return Decoded{ApiMsg(ApiMsg::DailySamples{kSymbol, std::move(list)}), std::move(e)};
       }},
      {"MinuteSamples",
       envelope(R"([{"timestamp":1765703760,"trading_symbol":"NIFTY25DECFUT","open":26001.0,"high":26010.0,"low":25995.0,)"
                R"("close":26005.0,"vwap":26003.1,"volume":1203},{"timestamp":1765703700,"trading_symbol":"NIFTY25DECFUT",)"
                R"("open":26000.0,"high":26008.0,"low":25990.0,"close":26001.0,"volume":1200}])",
                2),
       [](AppState& s) {
         symbol_detail(s);
         s.symbols.minute_mode = true;
       },
       typed<json::DataPage<api::Sample>>,
       [](std::string b) {
         auto r = read<api::ListPage<api::Sample>>(std::move(b));
         std::string e = error_of(r);
         auto list = std::move(r).transform([](api::ListPage<api::Sample> p) { return api::in_time_order(std::move(p.data)); });
         return Decoded{ApiMsg(ApiMsg::MinuteSamples{kSymbol, std::move(list)}), std::move(e)};
       }},
      // Without a number "lp", so the page shows the data as it came.
      {"LiveQuote", R"({"exists":true,"trading_symbol":"NIFTY25DECFUT","data":{"volume":834221,"source":"feed"}})",
       symbol_detail, typed<api::LiveData>,
       [](std::string b) { return made_with_arg<api::LiveData>(kSymbol, std::move(b), api::live_quote_message); }},
      {"SymbolSyncStarted", R"("sync started")", [](AppState& s) { page(s, Page::Symbols); }, typed<std::string>,
       action_text<ApiMsg::SymbolSyncStarted>},
      // ---- executions, events, news
      {"Executions", envelope("[" + std::string(kExecutionRecord) + "]", 1),
       [](AppState& s) { page(s, Page::Executions); }, typed<json::DataTotal<api::StrategyExecution>>,
       plain<ApiMsg::Executions, api::ListTotal<api::StrategyExecution>>},
      {"ExecutionDetailLoaded",
       R"({"execution":{"id":"exec-momentum-nifty-2","strategy_name":"momentum-nifty"},)"
       R"("orders":[{"order_id":"o-1","side":"BUY","qty":75,"note":"entry"}],)"
       R"("order_updates":[{"order_id":"o-1","status":"COMPLETE"}],"is_live":false,)"
       R"("current_state":{"position":75,"note":"holding"},"final_summary":{"pnl":940.25,"note":"closed"}})",
       execution_detail, typed<api::ExecutionDetail>,
       [](std::string b) { return made_with_arg<api::ExecutionDetail>(kExecution, std::move(b), api::execution_detail_message); }},
      {"SymbolSummary", R"({"trading_symbol":"NIFTY25DECFUT","trades":14,"win_rate":0.57,"verdict":"steady"})",
       execution_detail, typed<V>, [](std::string b) { return made_with_arg<json::RawValue>(kSymbol, std::move(b), api::symbol_summary_message); }},
      {"Events",
       envelope(R"([{"symbol":"NIFTY25DECFUT","kind":"results","timestamp":1765670400,"note":"demo event"},)"
                R"({"symbol":"INFY","kind":"dividend","timestamp":1765584000,"note":"demo event"}])",
                2),
       [](AppState& s) { page(s, Page::Events); }, typed<json::DataTotal<V>>, plain<ApiMsg::Events, api::ListTotal<api::Event>>},
      {"EventsSynced", R"("events sync started")", [](AppState& s) { page(s, Page::Events); }, typed<std::string>,
       [](std::string b) { return Decoded{ApiMsg(ApiMsg::EventsSynced{done(api::strip_quotes(b))}), {}}; }},
      {"News",
       envelope(R"([{"url":"https://news.example/1","title":"NIFTY: demo headline 1","published_at":"2025-12-13T10:30:00Z",)"
                R"("verification_status":"verified","type":"article","details":{"source":"demo wire"}}])",
                60),
       [](AppState& s) { page(s, Page::News); }, typed<json::DataTotal<api::Webpage>>,
       plain<ApiMsg::News, api::ListTotal<api::Webpage>>},
      // ---- training
      {"Datasets", "[" + std::string(kDatasetRecord) + "]", [](AppState& s) { training(s, TrainingTab::Datasets); },
       typed<std::vector<api::DatasetRecord>>, plain<ApiMsg::Datasets, api::RecordList<api::DatasetRecord>>},
      {"DatasetCreated", std::string(kDatasetRecord), [](AppState& s) { training(s, TrainingTab::Datasets); }, typed<V>,
       status_only<ApiMsg::DatasetCreated, json::RawValue>},
      {"TrainingJobs", "[" + std::string(kJobRecord) + "]", [](AppState& s) { training(s, TrainingTab::Jobs); },
       typed<std::vector<api::TrainingJobRecord>>, plain<ApiMsg::TrainingJobs, api::RecordList<api::TrainingJobRecord>>},
      {"TrainingJob", std::string(kJobRecord),
       [](AppState& s) {
         training(s, TrainingTab::Jobs);
         state::handle_result(s, plain<ApiMsg::TrainingJobs, api::RecordList<api::TrainingJobRecord>>(
                                     "[" + std::string(kJobRecord) + "]").msg.value());
         s.training.selected_job = kJob;
       },
       typed<api::TrainingJobRecord>,
       [](std::string b) { return with_arg<ApiMsg::TrainingJob, api::TrainingJobRecord>(kJob, std::move(b)); }},
      {"JobCreated", std::string(kJobRecord), [](AppState& s) { training(s, TrainingTab::Jobs); }, typed<V>,
       status_only<ApiMsg::JobCreated, json::RawValue>},
      {"JobCancelled", R"("cancelled")", [](AppState& s) { training(s, TrainingTab::Jobs); }, typed<std::string>,
       [](std::string b) { return Decoded{ApiMsg(ApiMsg::JobCancelled{done(api::strip_quotes(b))}), {}}; }},
      {"Models",
       R"([{"id":"mv-1","model_name":"direction-gbm","purpose":"direction","version":"1","status":"active",)"
       R"("artifact_path":"/models/direction-gbm/1.bin","dataset_id":"ds-1","training_job_id":"job-1",)"
       R"("metrics":{"accuracy":0.58},"created_at":1765065600,"activated_at":1765066200}])",
       [](AppState& s) { training(s, TrainingTab::Models); }, typed<std::vector<api::ModelVersionRecord>>,
       plain<ApiMsg::Models, api::RecordList<api::ModelVersionRecord>>},
      {"ModelCatalogLoaded", R"({"features":["returns_1m","rsi_14"],"targets":["direction_5m"]})",
       [](AppState& s) { training(s, TrainingTab::Jobs); }, typed<api::ModelCatalog>,
       plain<ApiMsg::ModelCatalogLoaded, api::ModelCatalog>},
      {"ModelActivated", R"("activated")", [](AppState& s) { training(s, TrainingTab::Models); }, typed<std::string>,
       [](std::string b) { return Decoded{ApiMsg(ApiMsg::ModelActivated{done(api::strip_quotes(b))}), {}}; }},
      // ---- brokers
      {"Brokers",
       R"([{"broker":"kite","accounts":[{"username":"ZX1234","is_default":true,"has_access_token":true}]},)"
       R"({"broker":"shoonya","accounts":[{"username":"FA9012","is_default":true,"has_access_token":false}]}])",
       [](AppState& s) { page(s, Page::Brokers); }, typed<std::vector<api::BrokerAccounts>>,
       plain<ApiMsg::Brokers, std::vector<api::BrokerAccounts>>},
      {"KiteStatusLoaded", R"({"connected":true,"kite_username":"ZX1234","access_token_masked":"abcd****wxyz","is_valid":true})",
       [](AppState& s) { page(s, Page::Brokers); }, typed<api::KiteStatus>, plain<ApiMsg::KiteStatusLoaded, api::KiteStatus>},
      {"ShoonyaStatusLoaded",
       R"({"connected":true,"is_valid":true,"uid":"FA9012","actid":"FA9012","access_token_masked":"ab****yz"})",
       [](AppState& s) { page(s, Page::Brokers); }, typed<api::ShoonyaStatus>,
       plain<ApiMsg::ShoonyaStatusLoaded, api::ShoonyaStatus>},
      {"KiteLoginUrl", R"({"broker":"kite","account":"ZX1234","login_url":"https://kite.example/connect/login?api_key=demo"})",
       [](AppState& s) { page(s, Page::Brokers); }, typed<api::LoginUrl>,
       [](std::string b) {
         base::Result<api::LoginUrl> r = read<api::LoginUrl>(std::move(b));
         std::string e = error_of(r);
         return Decoded{ApiMsg(ApiMsg::KiteLoginUrl{std::move(r).transform(&api::LoginUrl::login_url)}), std::move(e)};
       }},
      {"ShoonyaLoginUrl", R"({"broker":"shoonya","account":"FA9012","login_url":"https://shoonya.example/login?client=demo"})",
       [](AppState& s) { page(s, Page::Brokers); }, typed<api::LoginUrl>,
       [](std::string b) {
         base::Result<api::LoginUrl> r = read<api::LoginUrl>(std::move(b));
         std::string e = error_of(r);
         return Decoded{ApiMsg(ApiMsg::ShoonyaLoginUrl{std::move(r).transform(&api::LoginUrl::login_url)}), std::move(e)};
       }},
  };
  return kKinds;
}

// The string fields of a kind's base body.
inline FieldWalk walk_fields(const ReplyKind& kind) { return kind.walk(json::parse(kind.base).value()); }

// One case of the sweep: a kind and one of its fields.
struct FieldCase {
  const ReplyKind* kind = nullptr;
  FieldPath field;
  std::string name() const { return std::string(kind->name) + " " + field.name(); }
};

inline std::vector<FieldCase> field_cases() {
  std::vector<FieldCase> out;
  for (const ReplyKind& kind : reply_kinds()) {
    for (FieldPath& f : walk_fields(kind).fields) out.push_back(FieldCase{&kind, std::move(f)});
  }
  return out;
}

}  // namespace quarndesk::long_fields
