#pragma once
// One reply applied in a whole client frame, in a child process of its own with a time and a
// memory limit, for the benches that measure replies (ui-longtext, ui-shapes): the child sets the
// page up, makes the reply (not measured), reads it as the request worker does, applies it in
// one frame and rebuilds, reporting each figure line by line through a pipe; the parent reads
// them, kills a child that outruns its limit, and tabulates min / median over the repetitions.
//
// What a child reports (Outcome):
//   decode_ms    the client's decoder and the request worker's message
//   apply_ms     the frame whose update takes the reply from the results channel and applies it
//                (quarndesk::state::handle_result), with its build
//   rebuild_ms   a rebuild after the theme toggle, up to QUARN_LONGTEXT_SAMPLES (3 s budget)
//   key_ms / filter_ms / sort_ms / save_ms   a frame with one key, one sort or a click on the
//                configuration's save (Plan::extra)
//   peak         peak RSS above the child's RSS once the body had arrived (VmHWM reset through
//                /proc/self/clear_refs), in bytes, up to a save
//   save_peak    the same once a save's worker has made and sent its body (waited for)
// A case that aborts (std::bad_alloc, a signal) or outruns the time limit fails with "aborted:
// ... in <stage>" / "over limit: more than N s in <stage>".
//   QUARN_LONGTEXT_LIMIT=60      seconds one child may take before it is killed
//   QUARN_LONGTEXT_MEMORY=4096   MB of address space a child may add (then std::bad_alloc)
//   QUARN_LONGTEXT_SAMPLES=10    the most samples of each step in one child
//   QUARN_LONGTEXT_FONT=cells    the cell font instead of the program's interface font
//   QUARN_STAGE_PEAKS=1          notes the peak and RSS after each stage (where the bytes go)

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "entry/app.h"
#include "gfx/frame_source.h"
#include "gfx/input.h"
#include "long_fields/long_replies.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "ui/element/id.h"
#include "ui_components/table.h"

namespace bench_support {

namespace lf = quarndesk::long_fields;
namespace qs = quarndesk::state;
using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;

inline constexpr double kDefaultLimitSeconds = 60.0;
inline constexpr double kDefaultMemoryMb = 4096.0;
inline constexpr int kDefaultSamples = 10;
inline constexpr double kSampleBudgetSeconds = 3.0;  // per measured step, after its first sample

inline double env_number(const char* name, double fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const double d = std::strtod(v, &end);
  return (end != v && d > 0) ? d : fallback;
}

// "100K" / "1M" / "9M" / plain bytes.
inline std::optional<std::size_t> parse_size(std::string_view t) {
  double scale = 1;
  if (!t.empty() && (t.back() == 'K' || t.back() == 'k')) scale = 1e3;
  if (!t.empty() && (t.back() == 'M' || t.back() == 'm')) scale = 1e6;
  if (scale != 1) t.remove_suffix(1);
  const std::string n(t);
  char* end = nullptr;
  const double d = std::strtod(n.c_str(), &end);
  if (n.empty() || end != n.c_str() + n.size() || d <= 0) return std::nullopt;
  return static_cast<std::size_t>(d * scale);
}

inline std::vector<std::size_t> env_sizes(const char* name, std::vector<std::size_t> fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  std::vector<std::size_t> out;
  std::string_view rest = v;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (auto s = parse_size(rest.substr(0, comma))) out.push_back(*s);
    else std::fprintf(stderr, "%s: cannot read the size '%.*s'\n", name, int(rest.substr(0, comma).size()), rest.data());
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

inline std::string size_name(std::size_t bytes) {
  if (bytes % 1000000 == 0) return std::to_string(bytes / 1000000) + "MB";
  if (bytes % 1000 == 0) return std::to_string(bytes / 1000) + "KB";
  return std::to_string(bytes) + "B";
}



// What a case does after the applying frame and the rebuilds.
enum class Extra { None, Keystrokes, FilterAndSort, Save };

struct Plan {
  std::string name;   // the benchmark's name
  std::string label;  // what is measured, in words
  std::size_t bytes = 0;
  void (*setup)(AppState&) = nullptr;
  std::function<std::string(std::size_t)> body;          // the reply as it arrived (not counted)
  std::function<lf::Decoded(std::string&&)> decode;      // what the request worker makes of it
  Extra extra = Extra::None;
  // When set, the same reply made this long is applied first (the page, its fonts and caches as
  // after any reply of its kind), so that the reply measured meets warm caches.
  std::size_t warm_bytes = 0;
};

// ---- the child: one case, reported line by line through a pipe

struct Memory {
  double rss = 0, hwm = 0;  // bytes
};
inline Memory memory() {
  Memory m;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      double kb = 0;
      if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) m.rss = kb * 1024;
      if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) m.hwm = kb * 1024;
    }
    std::fclose(f);
  }
  return m;
}
// The peak (VmHWM) set back to the present size.
inline bool reset_peak() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

class Report {
 public:
  explicit Report(int fd) : fd_(fd) {}
  void line(const std::string& text) {
    const std::string l = text + "\n";
    std::size_t done = 0;
    while (done < l.size()) {
      const ssize_t n = ::write(fd_, l.data() + done, l.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  void number(const char* key, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.6f", v);
    line(std::string(key) + buf);
  }

 private:
  int fd_;
};

class Driver {
 public:
  explicit Driver(AppState s) : rt_(std::move(s)) {}

  gfx::SharedScene frame(std::vector<Action> msgs = {}, std::vector<gfx::window::InputEvent> events = {}) {
    t_ += 1.0 / 60.0;
    gfx::window::FrameInput in;
    in.time = t_;
    in.viewport = gfx::Vec2{120.0f, 40.0f};
    in.cell_size = gfx::Vec2{8.0f, 16.0f};
    in.events = events;
    return rt_.frame_with(in, std::move(msgs));
  }
  template <class F>
  double timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    gfx::SharedScene scene = f();
    benchmark::DoNotOptimize(scene.get());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  // Pointer down and up on the element's centre; false when it is not on screen.
  bool click(ui::element::ElementId id) {
    for (const auto& r : rt_.hit_records) {
      if (r.id != id) continue;
      const gfx::Vec2 at{r.rect.x + r.rect.w / 2, r.rect.y + r.rect.h / 2};
      frame({}, {gfx::window::ev::PointerDown{at}, gfx::window::ev::PointerUp{at}});
      return true;
    }
    return false;
  }
  ClientRuntime& runtime() { return rt_; }

 private:
  ClientRuntime rt_;
  double t_ = 0.0;
};

// Runs `step` at least once and at most `samples` times, within the budget after the first.
template <class F>
inline void sample(Report& out, const char* key, int samples, F&& step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < samples; ++i) {
    out.number(key, step(i));
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kSampleBudgetSeconds) break;
  }
}

inline void measure_in_child(const Plan& plan, int fd) {
  Report out(fd);
  const int samples = static_cast<int>(env_number("QUARN_LONGTEXT_SAMPLES", kDefaultSamples));
  AppState s = lf::client_state();
  if (const char* font = std::getenv("QUARN_LONGTEXT_FONT"); font != nullptr && std::string_view(font) == "cells") {
    s.ui_font.reset();
  }
  plan.setup(s);
  Driver d(std::move(s));
  for (int i = 0; i < 3; ++i) d.frame();

  // The configuration form saved as it stands: the time of the frame of the click (its body is
  // made by the request's worker, which this frame only starts). Signed in to a port where
  // nothing listens, the worker's send fails after the frame; that is waited for (a few seconds
  // at most), so that the peak counts the body the worker made and sent.
  auto save_and_wait = [&] {
    qs::AppState& app = d.runtime().app;
    if (!app.connection) app.connection = quarndesk::api::Connection{app.results_tx, "http://127.0.0.1:9", "Basic eDp4", {}};
    const double ms = d.timed([&] { return d.frame({Action::Strategies{qs::StrategiesAction::Save{}}}); });
    for (int i = 0; i < 500 && app.strategies.detail && app.strategies.detail->saving; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      d.frame();
    }
    return ms;
  };
  if (plan.warm_bytes > 0) {
    out.line("stage warming up");
    lf::Decoded warm = plan.decode(plan.body(plan.warm_bytes));
    if (warm.msg && !d.runtime().app.results_tx.send_now(std::move(*warm.msg))) d.frame();
    // The request path warm as well (libcurl loaded, a worker run): a client that saves has
    // signed in before.
    if (plan.extra == Extra::Save && d.runtime().app.strategies.detail) save_and_wait();
  }

  out.line("stage building the reply");
  std::string body = plan.body(plan.bytes);
  const Memory base = memory();
  const bool peak_reset = reset_peak();
  const bool stage_peaks = std::getenv("QUARN_STAGE_PEAKS") != nullptr;
  auto stage_peak = [&](const char* what) {
    if (!stage_peaks) return;
    const Memory m = memory();
    char buf[160];
    std::snprintf(buf, sizeof buf, "note after %s: peak %.2f MB, rss %.2f MB above base", what, (m.hwm - base.rss) / 1e6,
                  (m.rss - base.rss) / 1e6);
    out.line(buf);
  };

  out.line("stage decoding");
  const auto t0 = std::chrono::steady_clock::now();
  lf::Decoded decoded = plan.decode(std::move(body));
  out.number("decode", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  std::string().swap(body);
  stage_peak("decode");
  if (!decoded.error.empty()) out.line("refused " + decoded.error.substr(0, 160));
  if (!decoded.msg) {
    out.line("error the reply gave no message");
    return;
  }
  if (d.runtime().app.results_tx.send_now(std::move(*decoded.msg))) {
    out.line("error the results channel is full");
    return;
  }

  out.line("stage applying frame");
  out.number("apply", d.timed([&] { return d.frame(); }));
  stage_peak("apply");
  out.line("stage rebuilds");
  sample(out, "rebuild", samples, [&](int) { return d.timed([&] { return d.frame({Action::Global::ToggleTheme{}}); }); });

  stage_peak("rebuilds");
  using gfx::window::NamedKey;
  namespace ev = gfx::window::ev;
  std::optional<Memory> saving_from;
  if (plan.extra == Extra::Keystrokes) {
    out.line("stage keystrokes");
    if (!d.click(ui::element::element_id("config", "raw"))) {
      out.line("note no configuration editor (config/raw) on screen");
    } else {
      sample(out, "key", samples, [&](int) { return d.timed([&] { return d.frame({}, {ev::Char{{}, U'x'}}); }); });
    }
  } else if (plan.extra == Extra::Save) {
    // The configuration form saved as it stands: the frame of the click (its body is made by
    // the request's worker, which this frame only starts).
    out.line("stage save");
    if (!d.runtime().app.strategies.detail) {
      out.line("note no strategy open to save");
    } else {
      saving_from = memory();
      out.number("save", save_and_wait());
      if (d.runtime().app.strategies.detail->saving) out.line("note the save had not ended when the memory was read");
    }
  } else if (plan.extra == Extra::FilterAndSort) {
    out.line("stage filter");
    if (!d.click(ui::element::element_id("events", "query"))) {
      out.line("note no filter input (events/query) on screen");
    } else {
      // Two letters, then both taken back: every key filters all the rows again.
      const std::vector<gfx::window::InputEvent> keys = {ev::Char{{}, U'z'}, ev::Char{{}, U'q'},
                                                         ev::Key{{NamedKey::Backspace, 0}, {}},
                                                         ev::Key{{NamedKey::Backspace, 0}, {}}};
      sample(out, "filter", static_cast<int>(keys.size()),
             [&](int i) { return d.timed([&] { return d.frame({}, {keys[static_cast<std::size_t>(i)]}); }); });
    }
    out.line("stage sort");
    sample(out, "sort", samples, [&](int) {
      return d.timed([&] {
        gfx::SharedScene scene = d.frame({Action::Events{qs::EventsAction::Table{ui_components::table::SortBy{3}}}});
        return scene;
      });
    });
  }

  stage_peak("extra");
  const Memory end = memory();
  const auto peak_of = [&](const Memory& m) { return (peak_reset ? m.hwm : std::max(m.hwm, m.rss)) - base.rss; };
  if (saving_from) {
    // The form's peak up to the save, and the save's own (the body its worker made, beside
    // everything the form holds).
    out.number("peak", peak_of(*saving_from));
    out.number("save_peak", peak_of(end));
  } else {
    out.number("peak", peak_of(end));
  }
  if (!peak_reset) out.line("note the peak could not be reset (it may include earlier use)");
  out.line("done");
}

// What the parent read of one child.
struct Outcome {
  bool finished = false;
  std::string failure;  // "aborted ..." / "over limit ..." / "error ..."
  std::string stage;
  std::vector<std::string> notes;
  std::optional<double> decode_ms, apply_ms, peak_bytes, save_peak_bytes;
  std::vector<double> rebuild_ms, key_ms, filter_ms, sort_ms, save_ms;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
inline double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

inline void read_line(Outcome& o, std::string_view line) {
  const std::size_t sp = line.find(' ');
  const std::string_view key = line.substr(0, sp);
  const std::string rest(sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1));
  const double v = std::atof(rest.c_str());
  if (key == "stage") o.stage = rest;
  else if (key == "decode") o.decode_ms = v;
  else if (key == "apply") o.apply_ms = v;
  else if (key == "rebuild") o.rebuild_ms.push_back(v);
  else if (key == "key") o.key_ms.push_back(v);
  else if (key == "filter") o.filter_ms.push_back(v);
  else if (key == "sort") o.sort_ms.push_back(v);
  else if (key == "save") o.save_ms.push_back(v);
  else if (key == "peak") o.peak_bytes = v;
  else if (key == "save_peak") o.save_peak_bytes = v;
  else if (key == "note" || key == "refused") o.notes.push_back(std::string(key) + ": " + rest);
  else if (key == "error") o.failure = "error: " + rest;
  else if (key == "done") o.finished = true;
}

inline Outcome run_child(const Plan& plan) {
  Outcome o;
  int fds[2];
  if (::pipe(fds) != 0) {
    o.failure = "error: no pipe";
    return o;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    o.failure = "error: no fork";
    return o;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The address space the case may add, so that a runaway case fails alone.
    struct rlimit lim{};
    const double extra = env_number("QUARN_LONGTEXT_MEMORY", kDefaultMemoryMb) * 1024 * 1024;
    double vsize = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      unsigned long pages = 0;
      if (std::fscanf(f, "%lu", &pages) == 1) vsize = static_cast<double>(pages) * static_cast<double>(::sysconf(_SC_PAGESIZE));
      std::fclose(f);
    }
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(vsize + extra);
    ::setrlimit(RLIMIT_AS, &lim);
    Report out(fds[1]);
    try {
      measure_in_child(plan, fds[1]);
    } catch (const std::bad_alloc&) {
      out.line("error std::bad_alloc");
    } catch (const std::exception& e) {
      out.line(std::string("error ") + e.what());
    }
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  const double limit = env_number("QUARN_LONGTEXT_LIMIT", kDefaultLimitSeconds);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  std::string pending;
  bool over = false;
  for (;;) {
    const double left = std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      over = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min(left, 1000.0)) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      read_line(o, std::string_view(pending).substr(0, nl));
    }
  }
  ::close(fds[0]);
  if (over) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  char buf[160];
  if (over) {
    std::snprintf(buf, sizeof buf, "over limit: more than %.0f s in %s", limit, o.stage.c_str());
    o.failure = buf;
  } else if (!o.failure.empty()) {
    o.failure = "aborted: " + o.failure.substr(7) + " in " + o.stage;
  } else if (WIFSIGNALED(status)) {
    std::snprintf(buf, sizeof buf, "aborted: signal %d (%s) in %s", WTERMSIG(status), strsignal(WTERMSIG(status)),
                  o.stage.c_str());
    o.failure = buf;
  } else if (!o.finished) {
    o.failure = "aborted: the case ended early in " + o.stage;
  }
  return o;
}

// ---- reporting

struct Results {
  std::vector<std::string> order;
  std::map<std::string, std::vector<Outcome>> by_name;
  std::map<std::string, std::string> failed;  // a case that failed is not run again
};
inline Results& results() {
  static Results r;
  return r;
}

inline void BM_Case(benchmark::State& st, const Plan& plan) {
  st.SetLabel(plan.label);
  Results& all = results();
  if (!all.by_name.contains(plan.name)) all.order.push_back(plan.name);
  if (auto f = all.failed.find(plan.name); f != all.failed.end()) {
    st.SkipWithError((f->second + " (in an earlier repetition)").c_str());
    for (auto _ : st) {
    }
    return;
  }
  Outcome o;
  for (auto _ : st) {
    o = run_child(plan);
    st.SetIterationTime(o.apply_ms.value_or(0) / 1000.0);
  }
  all.by_name[plan.name].push_back(o);
  if (!o.failure.empty()) {
    all.failed[plan.name] = o.failure;
    st.SkipWithError(o.failure.c_str());
    return;
  }
  auto set = [&](const char* key, double v) { st.counters[key] = benchmark::Counter(v); };
  if (o.decode_ms) set("decode_ms", *o.decode_ms);
  if (o.apply_ms) set("apply_ms", *o.apply_ms);
  if (!o.rebuild_ms.empty()) set("rebuild_ms", median(o.rebuild_ms));
  if (!o.key_ms.empty()) set("key_ms", median(o.key_ms));
  if (!o.filter_ms.empty()) set("filter_ms", median(o.filter_ms));
  if (!o.sort_ms.empty()) set("sort_ms", median(o.sort_ms));
  if (!o.save_ms.empty()) set("save_ms", median(o.save_ms));
  if (o.peak_bytes) {
    set("mem_MB", *o.peak_bytes / 1e6);
    set("mem_x_reply", *o.peak_bytes / static_cast<double>(plan.bytes));
  }
  if (o.save_peak_bytes) set("save_mem_x_reply", *o.save_peak_bytes / static_cast<double>(plan.bytes));
  set("bytes", static_cast<double>(plan.bytes));
}

// "min / median" of one figure over the repetitions (each the median of its child's samples).
inline std::string min_median(const std::vector<Outcome>& runs, const std::function<std::optional<double>(const Outcome&)>& of,
                       double scale = 1, const char* unit = "") {
  std::vector<double> v;
  for (const Outcome& o : runs)
    if (auto x = of(o)) v.push_back(*x * scale);
  if (v.empty()) return "";
  char buf[96];
  auto fmt = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, x < 10 ? "%.2f" : x < 100 ? "%.1f" : "%.0f", x);
    return std::string(b);
  };
  std::snprintf(buf, sizeof buf, "%s / %s%s", fmt(minimum(v)).c_str(), fmt(median(v)).c_str(), unit);
  return buf;
}

inline std::optional<double> med(const std::vector<double>& v) {
  return v.empty() ? std::nullopt : std::optional<double>(median(v));
}

// One table of every case run, to standard error: min / median over the repetitions.
inline void print_table() {
  const Results& all = results();
  if (all.order.empty()) return;
  std::fprintf(stderr,
               "\n| case | size | apply ms | rebuild ms | key / filter / sort / save ms | peak MB above base | runs |\n"
               "|---|---|---|---|---|---|---|\n");
  for (const std::string& name : all.order) {
    const auto it = all.by_name.find(name);
    if (it == all.by_name.end()) continue;
    const std::vector<Outcome>& runs = it->second;
    const std::size_t slash = name.rfind('/');
    const std::string what = name.substr(0, slash), size = name.substr(slash + 1);
    std::vector<Outcome> ok;
    std::string failure;
    for (const Outcome& o : runs) {
      if (o.failure.empty()) ok.push_back(o);
      else failure = o.failure;
    }
    if (ok.empty()) {
      std::string apply = runs.front().apply_ms ? min_median(runs, [](const Outcome& o) { return o.apply_ms; }) : "";
      std::fprintf(stderr, "| %s | %s | %s | %s | | | %s |\n", what.c_str(), size.c_str(),
                   apply.empty() ? "-" : apply.c_str(), "-", failure.c_str());
      continue;
    }
    std::string extra;
    auto part = [&](const char* what, std::vector<double> Outcome::*samples) {
      const std::string figure = min_median(ok, [&](const Outcome& o) { return med(o.*samples); });
      if (!figure.empty()) extra += (extra.empty() ? "" : "; ") + std::string(what) + " " + figure;
    };
    part("key", &Outcome::key_ms);
    part("filter", &Outcome::filter_ms);
    part("sort", &Outcome::sort_ms);
    part("save", &Outcome::save_ms);
    if (const std::string peak = min_median(ok, [](const Outcome& o) { return o.save_peak_bytes; }, 1e-6); !peak.empty())
      extra += "; save peak " + peak + " MB";
    std::string notes;
    for (const std::string& n : ok.front().notes) notes += "; " + n;
    if (!failure.empty()) notes += "; then " + failure;
    std::fprintf(stderr, "| %s | %s | %s | %s | %s | %s | %zu%s |\n", what.c_str(), size.c_str(),
                 min_median(ok, [](const Outcome& o) { return o.apply_ms; }).c_str(),
                 min_median(ok, [](const Outcome& o) { return med(o.rebuild_ms); }).c_str(), extra.c_str(),
                 min_median(ok, [](const Outcome& o) { return o.peak_bytes; }, 1e-6).c_str(), ok.size(),
                 notes.c_str());
  }
}

}  // namespace bench_support
