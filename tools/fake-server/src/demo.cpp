/*
 * Answers the demo routes from a small model held in memory: strategies, symbols, datasets, jobs
 * and models. The constructor fills that model, and Demo::handle locks it, compares method and
 * path with one route after another and returns a Script, which only describes the reply; nothing
 * is sent or waited for here. Some routes change the model, so a reply can depend on earlier
 * requests to the same Demo object. JSON goes out as text put together by Obj and array, while
 * request bodies are parsed into json::Value. Executions, samples, events and news are not stored
 * but computed from an index and a fixed time, so the same state gives the same answer.
 */
#include "demo.h"

#include "fake_server/streams.h"
#include "json/decode.h"
#include "json/write.h"

#include <algorithm>
#include <variant>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fake_server {

// The result includes the quotes, so callers can splice it straight into JSON text, as a member's
// key or value or as a whole body.
std::string json_string(std::string_view s) {
  std::string out;
  json::write_string(out, s);
  return out;
}

namespace {

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Pass exactly a long long or a double: an int converts equally well to either overload, and the
// call would be ambiguous. Obj::i64 and Obj::f64 settle the type before calling.
std::string num(long long v) { return std::to_string(v); }

// A JSON object written member by member, in the order given.
class Obj {
 public:
  // The value is spliced in unchecked, so it must already be valid JSON; a key given twice is
  // written twice. out_ starts as "{", so a size above 1 means a member is there and a comma is
  // due.
  Obj& raw(std::string_view key, std::string_view json) {
    out_ += out_.size() > 1 ? "," : "";
    out_ += json_string(key) + ":" + std::string(json);
    return *this;
  }
  Obj& str(std::string_view key, std::string_view v) { return raw(key, json_string(v)); }
  Obj& f64(std::string_view key, double v) { return raw(key, num(v)); }
  Obj& i64(std::string_view key, long long v) { return raw(key, num(v)); }
  Obj& boolean(std::string_view key, bool v) { return raw(key, v ? "true" : "false"); }
  // Adds the closing brace to a copy and leaves out_ open. Without this call the text is no
  // complete object.
  std::string done() const { return out_ + "}"; }

 private:
  std::string out_ = "{";
};

// The items must be JSON texts already; plain strings need json_string first. No items give "[]".
std::string array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

// The total is passed separately because a paged reply holds fewer items than there are: 50
// executions on the first page, say, out of 69.
std::string envelope(const std::vector<std::string>& items, long long total) {
  return Obj().raw("data", array(items)).i64("total", total).done();
}

// The page is fixed at 1, as the daily samples using this come in one piece.
std::string page_envelope(const std::vector<std::string>& items, long long total, long long limit) {
  return Obj().raw("data", array(items)).i64("total", total).i64("page", 1).i64("limit", limit).done();
}

// A 200 reply as a keep-alive server sends it: framed by its length, without "Connection: close".
Script json(std::string body) {
  // Script::head leaves out the blank line that ends the headers, so the "\r\n" here supplies it.
  // Content-Length counts the body alone, without those two bytes.
  return Script::head(200, {{"Content-Type", "application/json"}, {"Content-Length", std::to_string(body.size())}})
      .send("\r\n" + body);
}

// The request body as a JSON object, or the 400 reply saying why not.
std::variant<json::Value, Script> body_object(const LoggedRequest& req) {
  // Callers look for a Script first and return it as the reply; only then may they take the Value.
  // Valid JSON that is an array or a scalar is refused too.
  auto v = json::parse(req.body);
  if (!v) return Script::reply(400, "invalid JSON body: " + v.error(), "text/plain");
  if (!v->is_object()) return Script::reply(400, "the body must be a JSON object", "text/plain");
  return std::move(*v);
}

// Null stands both for a missing member and for one that is no string. The pointer leads into obj,
// so obj must outlive its use.
const std::string* member_string(const json::Value& obj, std::string_view key) {
  const json::Value* m = obj.find(key);
  return m ? m->as_string() : nullptr;
}

// A missing member gives the text "null", so the result can go straight into Obj::raw or a field
// holding JSON text.
std::string compact_member(const json::Value& obj, std::string_view key) {
  const json::Value* m = obj.find(key);
  return m ? json::to_compact(*m) : "null";
}

// Sets the value at a dotted path ("entry.lookback", a leading "$." allowed), making objects
// on the way. False when the path runs through something that is not an object.
bool set_path(json::Value& root, std::string_view path, const json::Value& value) {
  // For "$.entry.lookback" the loop steps into "entry", then "lookback", and writes the value
  // there. On false, root may already have been changed by the earlier steps, so callers should
  // pass a copy they can drop.
  if (path.substr(0, 2) == "$.") path.remove_prefix(2);
  if (path.empty()) return false;
  json::Value* at = &root;
  for (;;) {
    size_t dot = path.find('.');
    std::string_view key = path.substr(0, dot);
    // An empty part, as in "a..b" or after a trailing dot, is refused. A null on the way is
    // accepted like an object; a number, string or array is not.
    if (key.empty() || !(at->is_object() || at->is_null())) return false;
    at = &(*at)[key];
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  *at = value;
  return true;
}

// Cap on the configurations one cartesian product may make, so a request cannot make the
// server build millions of objects.
constexpr size_t kMaxVariants = 1000;
// The reply, once `wait` has passed.
Script after(Millis wait, const Script& reply) {
  // The steps of a finished Script can be read but not reordered, so the delay goes first into a
  // new one and the steps are copied behind it.
  Script out;
  out.pause(wait);
  for (const Script::Step& step : reply.steps()) {
    // There is no default branch: a new kind of step needs a case here, or it would drop out of
    // the copied reply.
    switch (step.kind) {
      case Script::Step::Kind::Send: out.send(step.bytes); break;
      case Script::Step::Kind::Pause: out.pause(step.pause); break;
      case Script::Step::Kind::Hang: out.hang(); break;
    }
  }
  return out;
}

// The word goes out as a JSON string, quotes included, whereas the error replies below are plain
// text.
Script text_reply(std::string_view word) { return Script::reply(200, json_string(word)); }
// Some servers end every body with a line feed.
Script text_line_reply(std::string_view word) { return Script::reply(200, json_string(word) + "\n"); }
Script not_found(std::string_view what) { return Script::reply(404, what, "text/plain"); }
Script bad_request(std::string_view what) { return Script::reply(400, what, "text/plain"); }

// The whole value must be a number: "50" gives 50, but "50x", an empty value or a missing
// parameter gives the fallback. Negative numbers pass, so callers limit the range themselves.
long long int_param(const LoggedRequest& req, std::string_view name, long long fallback) {
  auto v = req.param(name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  long long n = std::strtoll(v->c_str(), &end, 10);
  return (end && *end == '\0') ? n : fallback;
}

// Pages count from 1; 0 or less (or none) reads as the first page.
long long page_param(const LoggedRequest& req) { return std::max(1LL, int_param(req, "page", 1)); }

// Folds only ASCII letters, independent of the locale. An empty needle matches everything, which
// makes a symbol search without "q" list all symbols.
bool contains_ci(std::string_view hay, std::string_view needle) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  if (needle.empty()) return true;
  // Written as a sum because the sizes are unsigned: hay.size() - needle.size() would wrap round
  // for a needle longer than the hay.
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && lower(hay[i + j]) == lower(needle[j])) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

// The schema a strategy's settings come with: nested objects (edited as raw JSON), scalars
// only (edited field by field), or none at all (404).
enum class SchemaKind { Nested, Scalars, None };

// Executions are not stored one by one: total says how many exist, and State::execution works out
// each from its index. A positive active makes index 0 the running one.
struct Strategy {
  std::string name, type;
  unsigned active = 0, total = 0, symbols = 0;
  std::string status;
  double capital = 0;
  std::string custom_config;  // JSON text
  SchemaKind schema = SchemaKind::Nested;
  bool sparse_overview = false;  // the overview leaves out status and capital
};

// Neighbouring literals join with nothing in between, so the commas between members have to stand
// inside them.
constexpr std::string_view kNestedSchema =
    R"({"type":"object","title":"Settings","properties":{)"
    R"("entry":{"type":"object","properties":{"lookback":{"type":"integer","title":"Lookback"},)"
    R"("threshold":{"type":"number","title":"Threshold"}},"required":["lookback"]},)"
    R"("exit":{"type":"object","properties":{"stop_loss":{"type":["number","null"]}}},)"
    R"("mode":{"type":"string","enum":["paper","live"]},)"
    R"("symbols":{"type":"array","items":{"type":"string"}}},"required":["entry"]})";
// Scalars only, and not in byte order.
constexpr std::string_view kScalarSchema =
    R"({"type":"object","title":"Bands","properties":{"window":{"type":"integer","title":"Window"},)"
    R"("band":{"type":"number"},"enabled":{"type":"boolean"},"label":{"type":"string"}},"required":["window"]})";

// Both sample routes derive their prices from lp, so one number per symbol sets the level of its
// whole series.
struct SymbolInfo {
  std::string trading_symbol, symbol, exchange, instrument;
  long long lot_size;
  double tick_size, lp;
};

// The spec is JSON text and goes out unquoted through Obj::raw; the other strings are plain and
// get their quotes on output. Times are in seconds, on the scale of kEpoch.
struct Dataset {
  std::string id, name, spec, status;
  long long created, updated;
};

struct Job {
  std::string id, dataset_id, model_name;
  std::string purpose, status;  // JSON texts: usually strings, but any value may come
  std::string hyper;
  long long created, updated;
};

// The flag and the status text say the same thing twice, so code that changes one must change the
// other, as the activate route does.
struct Model {
  std::string id, model_name, purpose, version, status, dataset_id, job_id;
  long long created;
  bool active;
};

// A multiple of 86400, so it falls on midnight UTC and steps of whole days stay on day boundaries.
constexpr long long kEpoch = 1765670400;  // a fixed demo "now" (2025-12-14), seconds

}  // namespace

// The mutex guards the vectors and next_id. The methods below take no lock themselves; they rely
// on Demo::handle holding it for the whole request.
struct Demo::State {
  Millis stream_pause;
  std::mutex mu;
  std::vector<Strategy> strategies;
  std::vector<SymbolInfo> symbols;
  std::vector<Dataset> datasets;
  std::vector<Job> jobs;
  std::vector<Model> models;
  // Shared by datasets and jobs and raised before use: a first new dataset is "ds-101", and a job
  // after it "job-102".
  long long next_id = 100;

  // The pointer leads into the vector, so it holds only until strategies is changed in size, and
  // only under the lock.
  Strategy* find(std::string_view name) {
    for (auto& s : strategies)
      if (s.name == name) return &s;
    return nullptr;
  }
  // The match is exact, case included, unlike the symbol search, which looks for a part of the
  // name.
  const SymbolInfo* symbol(std::string_view ts) const {
    for (auto& s : symbols)
      if (s.trading_symbol == ts) return &s;
    return nullptr;
  }

  std::string overview(const Strategy& s) const {
    Obj o;
    o.str("name", s.name).str("type", s.type).i64("active_executions", s.active)
        .i64("total_executions", s.total).i64("trading_symbols", s.symbols);
    if (!s.sparse_overview) o.str("status", s.status).f64("capital", s.capital);
    return o.done();
  }
  // The index i counts from 0 while the id ends in i + 1. A running execution has neither an end
  // time nor a summary.
  std::string execution(const std::string& id, const Strategy& s, int i) const {
    bool running = (i == 0 && s.active > 0);
    // Holds for indices 4, 9, 14 and so on, so a list of five or more executions contains a record
    // with members missing.
    bool sparse = i % 5 == 4;  // an older record: no start time, no type
    Obj o;
    o.str("id", id).str("strategy_name", s.name);
    // The remainder is one digit, which keeps the date valid: the days run from 2025-12-10 to
    // 2025-12-13 and then repeat.
    if (!sparse) o.str("start_time", "2025-12-1" + std::to_string(i % 4) + "T09:15:00Z");
    if (!running) o.str("end_time", "2025-12-1" + std::to_string(i % 4) + "T15:30:00Z");
    o.f64("capital", s.capital);
    if (!sparse) o.str("type", i % 3 == 0 ? "live" : "backtest");
    o.raw("config", s.custom_config);
    // Falls by 310.25 per index, so both signs occur: 1250.5 at index 0, and 1250.5 - 1551.25 =
    // -300.75 at index 5.
    if (!running) o.raw("summary", Obj().f64("pnl", 1250.5 - 310.25 * i).i64("trades", 4 + i).done());
    o.raw("trading_symbols", "[\"NIFTY25DECFUT\",\"BANKNIFTY25DECFUT\"]");
    return o.done();
  }
  std::string dataset(const Dataset& d) const {
    return Obj().str("id", d.id).str("name", d.name).raw("spec", d.spec).str("status", d.status)
        .i64("created_at", d.created).i64("updated_at", d.updated).done();
  }
  std::string job(const Job& j) const {
    Obj o;
    o.str("id", j.id).str("dataset_id", j.dataset_id).str("model_name", j.model_name)
        .raw("purpose", j.purpose).raw("status", j.status).raw("hyperparameters", j.hyper);
    // The status is stored as JSON text, so the comparison has to include the quotes. A status
    // that is an object, like that of job-2, matches neither test and adds no member.
    if (j.status == R"("completed")") o.raw("metrics", Obj().f64("accuracy", 0.61).f64("loss", 0.42).done());
    if (j.status == R"("failed")") o.str("error", "dataset too small");
    return o.i64("created_at", j.created).i64("updated_at", j.updated).done();
  }
  std::string model(const Model& m) const {
    Obj o;
    o.str("id", m.id).str("model_name", m.model_name).str("purpose", m.purpose).str("version", m.version)
        .str("status", m.status).str("artifact_path", "/models/" + m.model_name + "/" + m.version + ".bin")
        .str("dataset_id", m.dataset_id).str("training_job_id", m.job_id)
        .raw("metrics", Obj().f64("accuracy", 0.58).done()).i64("created_at", m.created);
    // Counted from the creation time, not from the moment of activation, so activating a model
    // again gives the same value.
    if (m.active) o.i64("activated_at", m.created + 600);
    return o.done();
  }
};

Demo::Demo(Millis stream_pause) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.stream_pause = stream_pause;
  // The last strategy's name holds a blank and a slash, so a client has to encode it in a query.
  // It also has no schema, no executions and a sparse overview.
  s.strategies = {
      // More executions than one page of 50 holds, so that paging has somewhere to go.
      {"momentum-nifty", "momentum", 1, 64, 2, "running", 100000.0,
       R"({"entry":{"lookback":20,"threshold":1.5},"exit":{"stop_loss":0.02},"symbols":["NIFTY25DECFUT","BANKNIFTY25DECFUT"]})",
       SchemaKind::Nested},
      {"mean-revert-bank", "mean_reversion", 0, 5, 1, "stopped", 250000.0,
       R"({"band":2.0,"window":30,"enabled":true,"label":"bank nifty","symbols":["BANKNIFTY25DECFUT"]})",
       SchemaKind::Scalars},
      {"pairs it/infra", "pairs", 0, 0, 3, "stopped", 50000.0, R"({"pairs":[["INFY","TCS"]],"z_entry":2.2})",
       SchemaKind::None, true},
  };
  s.symbols = {
      {"NIFTY25DECFUT", "NIFTY", "NFO", "FUTIDX", 75, 0.05, 26012.4},
      {"BANKNIFTY25DECFUT", "BANKNIFTY", "NFO", "FUTIDX", 35, 0.05, 59210.0},
      {"INFY", "INFY", "NSE", "EQ", 1, 0.05, 1602.35},
      {"TCS", "TCS", "NSE", "EQ", 1, 0.05, 3221.8},
      {"RELIANCE", "RELIANCE", "NSE", "EQ", 1, 0.05, 1544.1},
  };
  s.datasets = {{"ds-1", "nifty-minute-2025", R"({"symbols":["NIFTY25DECFUT"],"interval":"1m"})", "ready",
                 kEpoch - 86400 * 10, kEpoch - 86400 * 9}};
  // The first job has plain strings for purpose and status and the second has objects, so that
  // readers meet both forms.
  s.jobs = {{"job-1", "ds-1", "direction-gbm", R"("direction")", R"("completed")", R"({"depth":6,"rounds":300})",
             kEpoch - 86400 * 8, kEpoch - 86400 * 8 + 3600},
            {"job-2", "ds-1", "return-mlp", R"({"target":"return_15m","horizon":15})",
             R"({"state":"running","progress":0.4})", R"({"layers":[64,32]})", kEpoch - 3600, kEpoch - 600}};
  s.models = {{"mv-1", "direction-gbm", "direction", "1", "active", "ds-1", "job-1", kEpoch - 86400 * 7, true}};
}

// Defined here because the unique_ptr has to see State complete to delete it, and State's
// definition is in this file.
Demo::~Demo() = default;

// The first matching route returns, so order matters where conditions overlap. Paths are compared
// whole, without patterns.
Script Demo::handle(const LoggedRequest& req) {
  State& s = *state_;
  // Held until the reply is built, so that reading and changing the model cannot interleave
  // between requests. Pauses do not lengthen it: they are steps in the returned Script.
  std::lock_guard lock(s.mu);
  const std::string& m = req.method;
  const std::string& p = req.path;
  auto need = [&](const char* method) { return m == method; };

  // Unlike most routes, this one answers a wrong method itself with 405 instead of falling through
  // to the 404 at the end.
  if (p == "/healthcheck") return need("GET") ? Script::reply(200, "ok", "text/plain") : Script::reply(405, "");

  if (p == "/api/strats/overview" && need("GET")) {
    std::vector<std::string> items;
    for (auto& st : s.strategies) items.push_back(s.overview(st));
    return json(array(items));
  }
  if (p == "/api/strats/active" && need("GET")) {
    std::vector<std::string> items;
    for (auto& st : s.strategies)
      if (st.active > 0) items.push_back(s.overview(st));
    return json(envelope(items, static_cast<long long>(items.size())));
  }
  if (p == "/api/strats/list" && need("GET")) {
    std::vector<std::string> items;
    for (auto& st : s.strategies) items.push_back(json_string(st.name));
    return json(array(items));
  }
  // These routes share the lookup by name. "stop" belongs here only with a "strategy" parameter;
  // without one it falls through to the route that stops by execution id.
  if (p == "/api/strats/state" || p == "/api/strats/config" || p == "/api/strats/schema" ||
      p == "/api/strats/start" || p == "/api/strats" ||
      (p == "/api/strats/stop" && req.param("strategy"))) {
    auto name = req.param("strategy");
    if (!name) return bad_request("missing parameter: strategy");
    Strategy* st = s.find(*name);
    // The lookup comes before the method check, so an unknown strategy gives 404 even where the
    // method would give 405.
    if (!st) return not_found("strategy not found: " + *name);
    if (p == "/api/strats/state" && need("GET"))
      return json(Obj().str("status", st->status).i64("open_positions", st->active ? 2 : 0)
                      .f64("unrealised_pnl", st->active ? 1830.75 : 0.0).str("last_signal", "long").done());
    if (p == "/api/strats/config" && need("GET"))
      return json(Obj().str("status", st->status).f64("capital", st->capital)
                      .raw("custom_config", st->custom_config).done());
    if (p == "/api/strats/config" && need("PUT")) {
      auto body = body_object(req);
      // A Script in the variant is the finished 400 reply; otherwise it holds the parsed object
      // and std::get is valid.
      if (auto* err = std::get_if<Script>(&body)) return *err;
      const json::Value& cfg = std::get<json::Value>(body);
      const std::string* status = member_string(cfg, "status");
      const json::Value* capital = cfg.find("capital");
      // Checked before anything is assigned, so a refused configuration leaves the strategy as it
      // was.
      if (!status || !capital || !capital->as_f64())
        return bad_request("a configuration needs a status text and a capital number");
      st->status = *status;
      st->capital = *capital->as_f64();
      // Replaces the stored text as a whole, without merging. A body without custom_config stores
      // "null".
      st->custom_config = compact_member(cfg, "custom_config");
      return text_reply("config saved");
    }
    if (p == "/api/strats/schema" && need("GET")) {
      if (st->schema == SchemaKind::None) return not_found("no schema for " + st->name);
      if (st->schema == SchemaKind::Nested) return json(std::string(kNestedSchema));
      // A schema that takes the server a moment longer than the configuration: the client
      // must not depend on which of the two replies comes first.
      return after(Millis{30}, json(std::string(kScalarSchema)));
    }
    if (p == "/api/strats/start" && need("POST")) {
      // Set, not counted up: starting a running strategy leaves active at 1 but still adds an
      // execution to total.
      st->active = 1;
      st->total += 1;
      st->status = "running";
      return text_line_reply("started");
    }
    if (p == "/api/strats/stop" && need("POST")) {
      st->active = 0;
      st->status = "stopped";
      return text_reply("stopped");
    }
    if (p == "/api/strats" && need("DELETE")) {
      // Compares with the name from the request rather than st->name, since remove_if moves
      // elements about and st may then point at another strategy. After the erase st must not be
      // used.
      s.strategies.erase(std::remove_if(s.strategies.begin(), s.strategies.end(),
                                        [&](const Strategy& x) { return x.name == *name; }),
                         s.strategies.end());
      return text_reply("deleted");
    }
    return Script::reply(405, "method not allowed", "text/plain");
  }
  if (p == "/api/strats/stop" && need("POST")) {
    auto id = req.param("id");
    if (!id) return bad_request("missing parameter: strategy or id");
    // Only the prefix is looked at: any id starting with "exec-" is answered as stopped, and the
    // model stays unchanged.
    if (id->rfind("exec-", 0) != 0) return not_found("execution not found: " + *id);
    return text_reply("stopped");
  }
  if (p == "/api/strats/stopall" && need("POST")) {
    for (auto& st : s.strategies) {
      st.active = 0;
      st.status = "stopped";
    }
    return text_reply("all stopped");
  }
  if (p == "/api/strats/tradingsymbols" && need("GET")) {
    // The id must be present, but its value makes no difference to the list returned.
    if (!req.param("id")) return bad_request("missing parameter: id");
    return json(R"(["NIFTY25DECFUT","BANKNIFTY25DECFUT"])");
  }
  if (p == "/api/strats/backtest/init" && need("POST"))
    return json(Obj().str("status", "initialised").raw("config", R"({"entry":{"lookback":20}})").done());
  if (p == "/api/strats/config_cartesian_product" && need("POST")) {
    auto body = body_object(req);
    if (auto* err = std::get_if<Script>(&body)) return *err;
    const json::Value& rq = std::get<json::Value>(body);
    json::Value base = rq.find("base_config") ? *rq.find("base_config") : json::Value::object();
    // Starts with the base alone and multiplies by each option in turn: options with 2 and 3
    // values make 1, then 2, then 6 variants, the last option varying fastest. With no options the
    // reply is just the base.
    std::vector<json::Value> variants{base};
    const json::Value* options = rq.find("path_value_options");
    if (!options || !options->as_array()) return bad_request("path_value_options must be an array");
    for (const json::Value& pair : *options->as_array()) {
      const json::Array* two = pair.as_array();
      if (!two || two->size() != 2 || !(*two)[0].as_string() || !(*two)[1].as_array())
        return bad_request("each path value option is [path, [values...]]");
      const json::Array& values = *(*two)[1].as_array();
      // An option without values is skipped; multiplying by it would leave no variants at all.
      if (values.empty()) continue;
      // Tested before the objects are built, so the cap also limits the work. Exactly 1000
      // variants pass.
      if (variants.size() * values.size() > kMaxVariants)
        return bad_request("more than " + std::to_string(kMaxVariants) + " variants");
      std::vector<json::Value> next;
      for (const json::Value& v : variants)
        for (const json::Value& value : values) {
          // Each value needs its own copy, because set_path changes the object it is given. If it
          // fails, the whole request is refused and the copies are dropped.
          json::Value copy = v;
          if (!set_path(copy, *(*two)[0].as_string(), value))
            return bad_request("path does not lead through objects: " + *(*two)[0].as_string());
          next.push_back(std::move(copy));
        }
      variants = std::move(next);
    }
    std::vector<std::string> items;
    for (const auto& v : variants) items.push_back(json::to_compact(v));
    return json(array(items));
  }
  if (p == "/api/strats/backtest_cartesian/stream" && need("POST")) {
    auto body = body_object(req);
    if (auto* err = std::get_if<Script>(&body)) return *err;
    const json::Value* configs = std::get<json::Value>(body).find("cartesian_configs");
    if (!configs || !configs->as_array()) return bad_request("cartesian_configs must be an array");
    // The cap also keeps the count well within an int for the conversion below.
    if (configs->size() > kMaxVariants) return bad_request("too many configurations");
    const int runs = static_cast<int>(configs->size());
    std::vector<std::string> results;
    // Counts from 1 because i goes out as "completed" and in the execution id; the array access
    // takes the 1 off again.
    for (int i = 1; i <= runs; ++i) {
      const json::Value& c = (*configs->as_array())[static_cast<size_t>(i - 1)];
      const std::string* strategy = member_string(c, "strategy_name");
      // "event_type" has to come first, as streams::varied asks of its result frames. The pnl
      // starts below zero: 1500.25 - 2000 = -499.75 for the first run and 1000.5 for the second.
      results.push_back(Obj().str("event_type", "result").str("execution_id", "bt-" + std::to_string(i))
                            .str("strategy_name", strategy ? *strategy : "unknown")
                            .raw("config", compact_member(c, "base_custom_config")).str("status", "completed")
                            .f64("pnl", 1500.25 * i - 2000.0).i64("orders_count", 2 * i)
                            .i64("order_updates_count", 5 * i).raw("error", "null").i64("completed", i)
                            .i64("total", runs).done());
    }
    // With no configurations there are no result frames, and the done frame reports 0 of 0.
    return streams::varied(results, Obj().str("event_type", "done").i64("completed", runs).i64("total", runs).done(),
                           s.stream_pause);
  }

  if (p == "/api/symbols/search" && need("GET")) {
    std::string q = req.param("q").value_or("");
    std::vector<std::string> items;
    for (auto& sym : s.symbols) {
      // A hit in either name is enough: "nifty" finds both futures, since "BANKNIFTY" contains it.
      if (!contains_ci(sym.trading_symbol, q) && !contains_ci(sym.symbol, q)) continue;
      Obj o;
      o.str("trading_symbol", sym.trading_symbol).str("symbol", sym.symbol).str("exchange", sym.exchange)
          .str("instrument", sym.instrument).i64("lot_size", sym.lot_size).f64("tick_size", sym.tick_size);
      if (sym.instrument == "FUTIDX") o.str("expiry_date", "2025-12-30");
      o.f64("lp", sym.lp);
      items.push_back(o.done());
    }
    return json(array(items));
  }
  // The three sources share one answer; which path was asked makes no difference to the data.
  if ((p == "/api/kite/daily-samples" || p == "/api/shoonya/daily-samples" || p == "/api/nse/daily-samples") &&
      need("GET")) {
    auto sym = s.symbol(req.param("symbol").value_or(""));
    if (!sym) return not_found("unknown symbol");
    long long limit = std::clamp(int_param(req, "limit", 250), 0LL, 1000LL);
    std::vector<std::string> items;
    for (long long i = 0; i < limit; ++i) {
      // Rises evenly from 0.9 of lp to just under lp: with a limit of 250, the last sample has 0.9
      // + 0.1 * 249 / 250 = 0.9996 of it.
      double base = sym->lp * (0.9 + 0.1 * double(i) / double(limit ? limit : 1));
      // Oldest first, one per calendar day. The last sample, i = limit - 1, falls one day before
      // kEpoch, on 2025-12-13.
      long long day = kEpoch - (limit - i) * 86400;
      char date[16];
      std::time_t t = static_cast<std::time_t>(day);
      std::tm tm{};
      // Uses UTC, so the dates do not shift with the machine's time zone, and fills the local tm
      // rather than a shared buffer.
      gmtime_r(&t, &tm);
      std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
      items.push_back(Obj().str("date", date).f64("open", base).f64("high", base * 1.01).f64("low", base * 0.99)
                          .f64("close", base * 1.002).i64("volume", 100000 + i * 37).f64("vwap", base * 1.001).done());
    }
    return json(page_envelope(items, limit, limit));
  }
  if (p == "/api/symbols/minute-samples" && need("GET")) {
    auto sym = s.symbol(req.param("symbol").value_or(""));
    if (!sym) return not_found("unknown symbol");
    long long limit = std::clamp(int_param(req, "limit", 500), 0LL, 2000LL);
    std::vector<std::string> items;
    // Swaps neighbours in pairs: a limit of 5 gives the indices 1, 0, 3, 2, 4. Each index still
    // appears once, the last one staying in place when the limit is odd.
    for (long long k = 0; k < limit; ++k) {
      // Sent slightly out of order, as a real server may; the client orders them itself.
      long long i = (k % 2 == 0 && k + 1 < limit) ? k + 1 : (k % 2 == 1 ? k - 1 : k);
      // Two remainders with different periods make the price wander a little around lp: at i = 10
      // the factor is 1 + 0.005 - 0.004 = 1.001.
      double base = sym->lp * (1.0 + 0.0005 * double(i % 17) - 0.0004 * double(i % 11));
      Obj o;
      // Adding 33300 seconds to midnight gives 09:15 UTC for index 0; each further index is a
      // minute later.
      o.i64("timestamp", kEpoch + 33300 + i * 60).str("trading_symbol", sym->trading_symbol).f64("open", base)
          .f64("high", base * 1.0008).f64("low", base * 0.9993).f64("close", base * 1.0002);
      // Left out at indices 0, 5, 10 and so on, so readers have to cope with samples that lack it.
      if (i % 5 != 0) o.f64("vwap", base * 1.0001);
      items.push_back(o.i64("volume", 1200 + i * 3).done());
    }
    // Without "page" and "limit", which a reader takes as 0.
    return json(envelope(items, limit));
  }
  if (p == "/api/symbols/livedata" && need("GET")) {
    std::string ts = req.param("symbol").value_or("");
    auto sym = s.symbol(ts);
    // An unknown symbol is a normal 200 answer here, with "exists" false, where the sample routes
    // give 404.
    if (!sym) return json(Obj().boolean("exists", false).str("trading_symbol", ts).done());
    return json(Obj().boolean("exists", true).str("trading_symbol", ts)
                    .raw("data", Obj().f64("lp", sym->lp).i64("volume", 834221).done()).done());
  }
  if ((p == "/api/symbols/sync" || p == "/api/symbols/sync-daily" || p == "/api/symbols/sync-minute") &&
      need("POST"))
    return text_reply("sync started");

  if (p == "/api/strats/executions" && need("GET")) {
    auto name = req.param("strategy").value_or("");
    long long limit = std::clamp(int_param(req, "limit", 50), 1LL, 500LL);
    // Index of the first execution on the page: page 2 with a limit of 50 starts at 50.
    const long long first = (page_param(req) - 1) * limit;
    std::vector<std::string> items;
    long long total = 0;
    for (auto& st : s.strategies) {
      // An unknown name matches nothing and gives an empty list with total 0, not an error.
      if (!name.empty() && st.name != name) continue;
      // total is both the running index across strategies and the final count, so it must go on
      // rising outside the page. Without a name it starts at 69, and page 2 of 50 holds 19: 14 of
      // the first strategy and 5 of the second.
      for (unsigned i = 0; i < st.total; ++i, ++total) {
        if (total < first || total >= first + limit) continue;
        items.push_back(s.execution("exec-" + st.name + "-" + std::to_string(i + 1), st, static_cast<int>(i)));
      }
    }
    return json(envelope(items, total));
  }
  if (p == "/api/strats/execution" && need("GET")) {
    std::string id = req.param("id").value_or("");
    for (auto& st : s.strategies) {
      std::string prefix = "exec-" + st.name + "-";
      if (id.rfind(prefix, 0) != 0) continue;
      // Turns the id's number back into an index: "exec-momentum-nifty-64" gives 63. Where no
      // number follows, atoi yields 0 and the index becomes -1, which ends in the 404 below.
      int i = std::atoi(id.c_str() + prefix.size()) - 1;
      if (i < 0 || static_cast<unsigned>(i) >= st.total) break;
      Obj o;
      o.raw("execution", s.execution(id, st, i))
          .raw("orders", R"([{"order_id":"o-1","side":"BUY","qty":75,"price":25990.5,"status":"COMPLETE"}])")
          .raw("order_updates", R"([{"order_id":"o-1","status":"OPEN"},{"order_id":"o-1","status":"COMPLETE"}])")
          .boolean("is_live", i == 0 && st.active > 0);
      // Must use the same condition as State::execution, so that a running execution shows its
      // current state and a finished one its summary.
      if (i == 0 && st.active > 0) o.raw("current_state", R"({"position":75,"unrealised_pnl":1830.75})");
      else o.raw("final_summary", Obj().f64("pnl", 1250.5 - 310.25 * i).done());
      return json(o.done());
    }
    return not_found("execution not found: " + id);
  }
  if (p == "/api/summaries/get" && need("GET")) {
    std::string ts = req.param("trading_symbol").value_or("");
    return json(Obj().str("trading_symbol", ts).i64("trades", 14).f64("win_rate", 0.57).f64("pnl", 8240.0).done());
  }
  if (p == "/api/events" && need("GET")) {
    auto sym = req.param("symbol");
    long long days = std::clamp(int_param(req, "days", 7), 0LL, 365LL);
    std::vector<std::string> items;
    // Goes back one day per event and stops at 50, however many days were asked for. The total is
    // therefore the number sent.
    for (long long d = 0; d < days && items.size() < 50; ++d) {
      // Without a symbol the events go round the list. The remainder needs a non-empty list, which
      // the constructor provides and no route shrinks.
      std::string ts = sym ? *sym : s.symbols[static_cast<size_t>(d) % s.symbols.size()].trading_symbol;
      items.push_back(Obj().str("symbol", ts).str("kind", d % 2 ? "dividend" : "results")
                          .i64("timestamp", kEpoch - d * 86400).str("note", "demo event").done());
    }
    return json(envelope(items, static_cast<long long>(items.size())));
  }
  if (p == "/api/events/sync" && need("POST")) return text_reply("events sync started");
  if (p == "/api/news" && need("GET")) {
    auto sym = req.param("symbol");
    long long limit = std::clamp(int_param(req, "limit", 50), 1LL, 500LL);
    const long long first = (page_param(req) - 1) * limit;
    constexpr long long kNewsItems = 60;
    std::vector<std::string> items;
    // Page 2 with a limit of 50 gives items 50 to 59, and page 3 none, while the total stays at
    // 60.
    for (long long n = first; n < std::min(first + limit, kNewsItems); ++n) {
      const int i = static_cast<int>(n);
      std::string about = sym ? *sym : s.symbols[static_cast<size_t>(i) % s.symbols.size()].symbol;
      Obj o;
      // The day goes 13, 12, 11 and starts again while the hour climbs from 10 to 19, so the items
      // are not in order of time.
      o.str("url", "https://news.example/" + std::to_string(i + 1)).str("title", about + ": demo headline " + std::to_string(i + 1))
          .str("published_at", "2025-12-1" + std::to_string(3 - i % 3) + "T" + std::to_string(10 + i % 10) + ":30:00Z")
          .str("verification_status", i % 2 ? "unverified" : "verified");
      // Items 3, 7, 11 and so on have no type, and only every seventh has details, so both must be
      // treated as optional.
      if (i % 4 != 3) o.str("type", "article");
      if (i % 7 == 0) o.raw("details", R"({"source":"demo wire"})");
      items.push_back(o.done());
    }
    return json(envelope(items, kNewsItems));
  }

  if (p == "/api/models/datasets" && need("GET")) {
    std::vector<std::string> items;
    for (auto& d : s.datasets) items.push_back(s.dataset(d));
    return json(array(items));
  }
  if (p == "/api/models/datasets" && need("POST")) {
    auto body = body_object(req);
    if (auto* err = std::get_if<Script>(&body)) return *err;
    const std::string* name = member_string(std::get<json::Value>(body), "name");
    if (!name) return bad_request("a dataset needs a name");
    // Only the name is required; a missing spec is stored as "null". No route moves the dataset on
    // from "pending".
    Dataset d{"ds-" + std::to_string(++s.next_id), *name, compact_member(std::get<json::Value>(body), "spec"),
              "pending", kEpoch, kEpoch};
    s.datasets.push_back(d);
    return json(s.dataset(d));
  }
  if (p == "/api/models/jobs" && need("GET")) {
    std::vector<std::string> items;
    for (auto& j : s.jobs) items.push_back(s.job(j));
    return json(array(items));
  }
  if (p == "/api/models/jobs" && need("POST")) {
    auto body = body_object(req);
    if (auto* err = std::get_if<Script>(&body)) return *err;
    const json::Value& rq = std::get<json::Value>(body);
    const std::string* dataset = member_string(rq, "dataset_id");
    const std::string* model = member_string(rq, "model_name");
    const std::string* purpose = member_string(rq, "purpose");
    if (!dataset || !model || !purpose) return bad_request("a job needs dataset_id, model_name and purpose");
    // A job may refer only to a dataset in the model, seeded or added earlier; otherwise nothing
    // is stored.
    bool known = std::any_of(s.datasets.begin(), s.datasets.end(), [&](const Dataset& d) { return d.id == *dataset; });
    if (!known) return not_found("dataset not found: " + *dataset);
    // Job keeps purpose and status as JSON text, so both are quoted here; stored bare, they would
    // make State::job write invalid JSON.
    Job j{"job-" + std::to_string(++s.next_id), *dataset, *model, json_string(*purpose), json_string("queued"),
          compact_member(rq, "hyperparameters"), kEpoch, kEpoch};
    s.jobs.push_back(j);
    return json(s.job(j));
  }
  if (p == "/api/models/job" && need("GET")) {
    std::string id = req.param("id").value_or("");
    for (auto& j : s.jobs)
      if (j.id == id) return json(s.job(j));
    return not_found("job not found: " + id);
  }
  if (p == "/api/models/jobs/cancel" && need("POST")) {
    std::string id = req.param("id").value_or("");
    for (auto& j : s.jobs)
      if (j.id == id) {
        // Overwrites whatever the status was. A completed job cancelled this way also loses its
        // metrics in later replies, as State::job writes them only for "completed".
        j.status = json_string("cancelled");
        return text_reply("cancelled");
      }
    return not_found("job not found: " + id);
  }
  if (p == "/api/models" && need("GET")) {
    std::vector<std::string> items;
    for (auto& mv : s.models) items.push_back(s.model(mv));
    return json(array(items));
  }
  if (p == "/api/models/catalog" && need("GET"))
    return json(R"({"features":["returns_1m","returns_5m","volume_z","rsi_14"],"targets":["direction_5m","return_15m"]})");
  if (p == "/api/models/activate" && need("POST")) {
    std::string id = req.param("id").value_or("");
    bool found = false;
    // Runs through to the end instead of stopping at the match, because the models not chosen have
    // to turn inactive.
    for (auto& mv : s.models) {
      mv.active = (mv.id == id);
      mv.status = mv.active ? "active" : "inactive";
      found = found || mv.active;
    }
    return found ? text_reply("activated") : not_found("model not found: " + id);
  }

  if (p == "/api/brokers" && need("GET"))
    return json(R"([{"broker":"kite","accounts":[{"username":"ZX1234","is_default":true,"has_access_token":true},)"
                R"({"username":"ZX5678","is_default":false}]},)"
                R"({"broker":"shoonya","accounts":[{"username":"FA9012","is_default":true,"has_access_token":false}]},)"
                // A second entry for one broker, as a server that lists its sources one by one does.
                R"({"broker":"kite","accounts":[{"username":"ZX9001","is_default":false,"has_access_token":false}]}])");
  if (p == "/api/kite/status" && need("GET"))
    return json(R"({"connected":true,"kite_username":"ZX1234","access_token_masked":"abcd****wxyz","is_valid":true})");
  if (p == "/api/shoonya/status" && need("GET"))
    return json(R"({"connected":false,"is_valid":false,"uid":"FA9012"})");
  if (p == "/api/kite/login-url" && need("GET"))
    return json(R"({"broker":"kite","account":"ZX1234","login_url":"https://kite.example/connect/login?api_key=demo"})");
  if (p == "/api/shoonya/login-url" && need("GET"))
    return json(R"({"broker":"shoonya","account":"FA9012","login_url":"https://shoonya.example/login?client=demo"})");

  // Also reached by a known path with a method it does not serve, such as POST on "/api/news",
  // which therefore gives 404.
  return not_found("no route for " + m + " " + p);
}

}  // namespace fake_server
