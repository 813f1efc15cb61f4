// The whole client in a real window under X: the window layer's SDL loop, the CPU renderer, the
// client's runtime and state, against the fake platform server on loopback in a temporary HOME.
// Input is synthetic and enters where the keyboard's and mouse's would: as SDL events on SDL's
// queue, read and translated by the window layer's own loop. Where to click comes from the hit
// records of the frame on screen (an element's id, or the message its press raises), never
// from fixed pixels.
//
// The session signs in, asks to stop a running strategy and answers No by the keys (Escape on
// the dashboard, Enter on the strategies page's stop-all question), visits the nine pages with
// Ctrl+1..9, walks the strategies table by keyboard after a click on a row, asks questions again
// and in place of each other (stop all twice; a strategy's stop then its delete, by clicks and
// by keys) and presses Tab or Down and Enter after each, which sends nothing, starts and stops a
// strategy, runs
// a sweep to its end and copies the Kite login link; then it checks the server's request log,
// the in-memory clipboard and a screenshot read back from the window. A second session takes
// the four ways back to a question whose "yes" was left (two reloads, "back" by clicks and by
// keys), none of which may stop anything. A third, in windows of 480 x 300 and 400 x 250 pixels,
// takes the keys to a "yes" below the fold or scrolled out of sight and clicks where "yes" has
// just appeared, none of which may send anything, then stops and deletes on purpose. A fourth
// widens the window step by step over the strategies table: every name shows whole. A fifth
// and a sixth take the ways a question comes to stand where another's "yes" was, or comes back
// into view: replaced in place (two dashboard rows; a strategy's stop and delete), shown again by
// a page switch or "back", uncovered by the help overlay or a toast; a click or key 0.1 to 0.3 s
// after sends nothing, and a "yes" pressed once the question could be read sends once.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../../libs/ui/tests/support/clipboard_fake.h"
#include "entry/app.h"
#include "entry/entry.h"
#include "gfx/png.h"
#include "gfx/renderer.h"
#include "gfx/window.h"
#include "json/decode.h"
#include "state/state.h"
#include "support/app_fixture.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/lower/element_paint.h"
// Last: Xlib's macros (Success, None ...) would break the headers above.
#include "../../../libs/gfx/tests/x_reader.h"

// SDL's video start-up leaves libdbus allocations behind at exit, as any SDL program does.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace quarndesk {
namespace {

using state::Action;
using ui::element::element_id;
using ui::element::ElementId;
using Record = ui::runtime::HitRecord<Action>;

constexpr double kFrameSeconds = 1.0 / 60.0;  // the runtime's clock: one tick per frame
constexpr const char* kKiteLink = "https://kite.example/connect/login?api_key=demo";  // the fake server's
// Only keeps a broken run from hanging: a session on a machine shared with heavy builds takes
// well over a minute.
constexpr auto kSessionLimit = std::chrono::seconds(300);

// ---- synthetic input on SDL's queue -------------------------------------------------------------

void push(SDL_Event e) {
  if (SDL_PushEvent(&e) != 1) ADD_FAILURE() << "SDL_PushEvent: " << SDL_GetError();
}

// A key press and release with these modifiers (the loop reads the modifiers from the events).
void key(SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  push(e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  e.key.keysym.mod = KMOD_NONE;
  push(e);
}

// Typed text, as SDL delivers it: text events of at most 31 bytes (ASCII here).
void type(const std::string& text) {
  for (size_t at = 0; at < text.size(); at += 31) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    const std::string part = text.substr(at, 31);
    std::memcpy(e.text.text, part.data(), part.size());
    push(e);
  }
}

// The pointer moved to window pixel (x, y), no button held.
void move_to(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  push(e);
}

// A left click at window pixel (x, y).
void click_at(int x, int y) {
  move_to(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  push(e);
}

// The wheel, `lines` towards the user (scrolling the page down) or away (negative), at the
// pointer's last position.
void wheel(float lines) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.y = static_cast<Sint32>(-lines);
  e.wheel.preciseY = -lines;
  push(e);
}

// ---- the session --------------------------------------------------------------------------------

// One step: once `ready` holds on a frame, `act` runs (pushing input for the frames to come) and
// the next step starts waiting.
struct Step {
  std::string name;
  std::function<bool()> ready;
  std::function<void()> act;
};

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_server::Options options;
    options.stream_pause = fake_server::Millis{20};
    auto started = fake_server::Server::start(options);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }
  void TearDown() override { quarndesk::testing::wait_for_workers(); }

  // The records of the frame on screen.
  const Record* record(ElementId id) const {
    for (const Record& r : runtime->hit_records)
      if (r.id == id) return &r;
    return nullptr;
  }
  const Record* record_pressing(const Action& press) const {
    for (const Record& r : runtime->hit_records)
      if (r.press && *r.press == press) return &r;
    return nullptr;
  }

  // A record is clickable once it is on screen with a size and has kept its place for a frame
  // (a page sliding in moves its controls).
  bool settled(const Record* r) {
    if (!r || r->rect.w <= 0.0f || r->rect.h <= 0.0f) return false;
    const gfx::Rect now = r->rect;
    const bool same = last_rect && last_rect->x == now.x && last_rect->y == now.y && last_rect->w == now.w &&
                      last_rect->h == now.h;
    last_rect = now;
    return same;
  }

  void click(const Record* r) {
    ASSERT_NE(r, nullptr);
    last_rect.reset();
    const float cx = r->rect.x + r->rect.w / 2.0f, cy = r->rect.y + r->rect.h / 2.0f;
    click_at(static_cast<int>(cx * cell.x), static_cast<int>(cy * cell.y));
  }

  // Steps that click an element once it has settled.
  Step click_step(std::string name, std::function<const Record*()> find, std::function<bool()> also = {}) {
    auto target = std::make_shared<const Record*>(nullptr);
    return Step{std::move(name),
                [this, find, also, target] {
                  if (also && !also()) return false;
                  *target = find();
                  return settled(*target);
                },
                [this, target] { click(*target); }};
  }
  Step click_id(std::string name, ElementId id, std::function<bool()> also = {}) {
    return click_step(std::move(name), [this, id] { return record(id); }, std::move(also));
  }
  Step click_press(std::string name, Action press, std::function<bool()> also = {}) {
    return click_step(std::move(name), [this, press] { return record_pressing(press); }, std::move(also));
  }
  // Clicks the text input and types into it (the text is taken when typed); done once the
  // state shows it.
  void fill(std::vector<Step>& steps, const std::string& id, std::function<std::string()> text,
            std::function<bool()> shown) {
    steps.push_back(click_id("focus " + id, element_id(id)));
    steps.push_back(Step{"type into " + id, [] { return true; }, [text] { type(text()); }});
    steps.push_back(Step{id + " holds the text", std::move(shown), [] {}});
  }
  void fill(std::vector<Step>& steps, const std::string& id, const std::string& text, std::function<bool()> shown) {
    fill(steps, id, std::function<std::string()>([text] { return text; }), std::move(shown));
  }
  Step wait(std::string name, std::function<bool()> ready) { return Step{std::move(name), std::move(ready), [] {}}; }
  Step press_keys(std::string name, SDL_Keycode sym, Uint16 mod, std::function<bool()> ready) {
    return Step{std::move(name), std::move(ready), [sym, mod] { key(sym, mod); }};
  }
  // Done once `done` holds; until then the key is pressed every tenth frame (the frames between
  // let each press show its effect).
  Step keys_until(std::string name, SDL_Keycode sym, Uint16 mod, std::function<bool()> done) {
    auto frames = std::make_shared<int>(0);
    return Step{std::move(name),
                [sym, mod, done, frames] {
                  if (done()) return true;
                  if (++*frames % 10 == 0) key(sym, mod);
                  return false;
                },
                [] {}};
  }
  // Signed in through the login form, the dashboard loaded.
  void sign_in(std::vector<Step>& steps) {
    const std::string url = server->base_url();
    const state::AppState* s = &runtime->app;
    steps.push_back(wait("login screen", [this, s] { return s->login && record(element_id("login-url")); }));
    fill(steps, "login-url", url, [s, url] { return s->login && s->login->url == url; });
    fill(steps, "login-user", "demo", [s] { return s->login && s->login->username == "demo"; });
    fill(steps, "login-pass", "demo", [s] { return s->login && s->login->password == "demo"; });
    steps.push_back(click_id("connect", element_id("login-submit")));
    steps.push_back(wait("signed in, dashboard loaded", [s] {
      return s->connection && !s->login && s->page == state::Page::Dashboard && s->dashboard.active.is_loaded();
    }));
  }

  // The window's new size in pixels, once its frames show the same size in cells (10 x 20
  // pixels a cell at the client's zoom).
  void resize(std::vector<Step>& steps, int w, int h) {
    const std::string name = "window " + std::to_string(w) + " x " + std::to_string(h);
    steps.push_back(Step{name, [] { return true; }, [this, w, h] {
                           for (Uint32 id = 1; id < 64; ++id) {
                             SDL_Window* window = SDL_GetWindowFromID(id);
                             if (!window || title != SDL_GetWindowTitle(window)) continue;
                             SDL_RestoreWindow(window);
                             SDL_SetWindowSize(window, w, h);
                             return;
                           }
                           failure = "the client's window was not found";
                         }});
    steps.push_back(wait(name + " shown", [this, w, h] {
      const gfx::Vec2 v = runtime->last_viewport;
      return cell.x > 0 && std::abs(v.x * cell.x - static_cast<float>(w)) < 1.0f &&
             std::abs(v.y * cell.y - static_cast<float>(h)) < 1.0f;
    }));
  }

  // Whether the element lies whole on screen: its laid-out rectangle (the record keeps its full
  // size and how much the clip hides above and to the left) within the window and the page's
  // scroll container, when the page has one.
  bool on_screen(ElementId id) const {
    const Record* r = record(id);
    if (!r || r->rect.w <= 0.0f || r->rect.h <= 0.0f) return false;
    const gfx::Rect whole{r->rect.x - r->hidden.x, r->rect.y - r->hidden.y, r->extent_w, r->extent_h};
    auto within = [&](const gfx::Rect& c) {
      return whole.x >= c.x - 0.001f && whole.y >= c.y - 0.001f && whole.x + whole.w <= c.x + c.w + 0.001f &&
             whole.y + whole.h <= c.y + c.h + 0.001f;
    };
    const gfx::Vec2 v = runtime->last_viewport;
    if (!within(gfx::Rect{0, 0, v.x, v.y})) return false;
    const Record* page = record(element_id("page-scroll"));
    return !page || within(page->rect);
  }

  // Once `ready` holds, the wheel over the page, `lines` at a time every tenth frame, until
  // `done` holds; at the page's left edge, beside the cards and their own scrolling lists.
  Step wheel_until(std::string name, float lines, std::function<bool()> ready, std::function<bool()> done) {
    auto frames = std::make_shared<int>(-1);
    return Step{std::move(name),
                [this, lines, ready, done, frames] {
                  if (*frames < 0) {
                    if (!ready()) return false;
                    const gfx::Vec2 v = runtime->last_viewport;
                    move_to(static_cast<int>(1.5f * cell.x), static_cast<int>(v.y * cell.y / 2));
                    *frames = 0;
                  }
                  if (done()) return true;
                  if (++*frames % 10 == 0) wheel(lines);
                  return false;
                },
                [] {}};
  }

  // Frames enough for a user to read a question: more than the guard delay.
  Step read(std::string name) {
    constexpr int kEnough = static_cast<int>(ui::runtime::kGuardDelay / kFrameSeconds) + 6;
    auto frames = std::make_shared<int>(0);
    return wait(std::move(name), [frames] { return ++*frames > kEnough; });
  }

  // Ten frames in which nothing is done: a key or click pushed before them has long been handled.
  Step quiet(std::string name) {
    auto frames = std::make_shared<int>(0);
    return wait(std::move(name), [frames] { return ++*frames > 10; });
  }
  // The stops, stops of all and deletes the server has received.
  size_t destructive_served() const {
    return served("POST", "/api/strats/stop") + served("POST", "/api/strats/stopall") + served("DELETE", "/api/strats");
  }
  // The server has received no stop, stop all or delete (since `since` were, when given); else the
  // session fails, naming the path.
  Step nothing_sent(const std::string& path, std::shared_ptr<const size_t> since = nullptr) {
    return wait(path + ": nothing sent", [this, path, since] {
      if (destructive_served() > (since ? *since : 0)) failure = path + ": a stop or delete was sent";
      return true;
    });
  }
  // Notes how many stops and deletes the server has received, for nothing_sent.
  Step count_sent(std::string name, std::shared_ptr<size_t> into) {
    return Step{std::move(name), [] { return true; }, [this, into] { *into = destructive_served(); }};
  }
  // `act` runs `frames` frames after the step before it acted (a tenth of a second is six).
  Step after(std::string name, int frames, std::function<void()> act) {
    auto count = std::make_shared<int>(0);
    return Step{std::move(name), [count, frames] { return ++*count >= frames; }, std::move(act)};
  }
  // Done once `done` holds; until then the element is clicked every tenth frame, once it is on
  // screen (a click on a table row first selects it, the next one opens it).
  Step clicks_until(std::string name, ElementId id, std::function<bool()> done) {
    auto frames = std::make_shared<int>(0);
    return Step{std::move(name),
                [this, id, done, frames] {
                  if (done()) return true;
                  const Record* r = record(id);
                  if (++*frames % 10 == 0 && r && r->rect.w > 0.0f && r->rect.h > 0.0f) click(r);
                  return false;
                },
                [] {}};
  }
  // A toast's card lies over "yes".
  bool yes_under_a_toast() const {
    const Record* y = record(element_id("confirm-yes"));
    if (!y) return false;
    for (const auto& toast : runtime->app.toasts.toasts) {
      const Record* card = record(element_id("toast", toast.id));
      if (card && ui::runtime::lower::overlaps(card->rect, y->rect)) return true;
    }
    return false;
  }
  // A click at the centre of where "yes" stands, on whatever lies over it.
  void click_where_yes_stands() {
    const Record* y = record(element_id("confirm-yes"));
    if (!y) {
      failure = "no \"yes\" to click at";
      return;
    }
    click_at(static_cast<int>((y->rect.x + y->rect.w / 2) * cell.x), static_cast<int>((y->rect.y + y->rect.h / 2) * cell.y));
  }

  // The action a press on the focused element raises, if any.
  std::optional<Action> focused_press() const {
    const auto& focus = runtime->ui_state.focus;
    const Record* r = focus ? record(*focus) : nullptr;
    return r && r->press ? r->press : std::nullopt;
  }

  size_t served(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server->requests()) n += r.method == method && r.path == path;
    return n;
  }
  std::vector<fake_server::LoggedRequest> requests_to(const std::string& method, const std::string& path) const {
    std::vector<fake_server::LoggedRequest> out;
    for (auto& r : server->requests())
      if (r.method == method && r.path == path) out.push_back(r);
    return out;
  }

  void note_toasts() {
    for (const auto& toast : runtime->app.toasts.toasts) {
      std::string line = (toast.kind == ui_components::ToastKind::Error ? "error: " : "ok: ") + toast.text;
      if (std::find(toasts_seen.begin(), toasts_seen.end(), line) == toasts_seen.end()) toasts_seen.push_back(line);
    }
  }
  bool seen(const std::string& toast) const {
    return std::find(toasts_seen.begin(), toasts_seen.end(), toast) != toasts_seen.end();
  }

  // Drives the window: each frame the current step is tried; after the last one the window is
  // read back and the source quits.
  class Source final : public gfx::window::FrameSource {
   public:
    Source(WindowSession& s, std::vector<Step> steps) : s_(s), steps_(std::move(steps)) {}

    gfx::SharedScene frame(gfx::window::FrameInput& in) override {
      ++frames_;
      s_.cell = in.cell_size;
      in.time = static_cast<double>(frames_) * kFrameSeconds;
      if (!s_.failure.empty()) return nullptr;  // a step saw something wrong: end here
      if (std::chrono::steady_clock::now() > deadline_) {
        s_.failure = "step never became ready: " + (next_ < steps_.size() ? steps_[next_].name : "screenshot");
        return nullptr;
      }
      if (s_.runtime->has_frame) {
        if (!mapped_) mapped_ = s_.x.find(s_.title);
        if (mapped_ && next_ < steps_.size() && steps_[next_].ready()) {
          s_.steps_done.push_back(steps_[next_].name);
          steps_[next_++].act();
        } else if (next_ == steps_.size() && ++after_ > 30) {
          // Half a second of frames after the last step (a page slides in for less): the
          // picture is complete; read it back and end.
          const auto w = static_cast<uint32_t>(in.viewport.x * in.cell_size.x + 0.5f);
          const auto h = static_cast<uint32_t>(in.viewport.y * in.cell_size.y + 0.5f);
          s_.shot_w = w;
          s_.shot_h = h;
          if (auto px = s_.x.read(w, h)) s_.shot = std::move(*px);
          return nullptr;
        }
      }
      gfx::SharedScene scene = s_.runtime->frame(in);
      s_.scene = scene;
      s_.note_toasts();
      gfx::window::push_window_command(in.commands, gfx::window::WindowCommand::continuous_redraw(true));
      return scene;
    }

   private:
    WindowSession& s_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    uint64_t frames_ = 0;
    int after_ = 0;
    bool mapped_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kSessionLimit;
  };

  // Runs the client's window until the steps are done (or the session limit passed).
  void run(std::vector<Step> steps) {
    gfx::window::WindowConfig config = app_window_config();
    config.title = title;  // our own window among others on a shared display
    unsetenv("GFX_ZOOM");
    unsetenv("GFX_FULLSCREEN");
    gfx::window::RunOptions options{gfx::window::cpu::factory(), std::nullopt};
    auto failed = gfx::window::run_with(std::move(config), std::make_unique<Source>(*this, std::move(steps)), options);
    ASSERT_FALSE(failed) << gfx::window::fmt_run_error(*failed);
  }

  quarndesk::testing::TempHome home;
  ui::test::ClipboardFake clipboard;
  std::unique_ptr<fake_server::Server> server;
  // The reader redirects windows into pixmaps; it is made before the client's window.
  gfx::testing_x::XReader x;
  std::unique_ptr<ClientRuntime> runtime = std::make_unique<ClientRuntime>(state::new_app_state());
  std::string title = "quarn e2e " + std::to_string(::getpid());

  gfx::Vec2 cell{};  // pixels per cell
  std::optional<gfx::Rect> last_rect;
  std::vector<std::string> toasts_seen, steps_done;
  std::string failure;
  std::vector<uint32_t> shot;
  uint32_t shot_w = 0, shot_h = 0;
  gfx::SharedScene scene;  // the frame on screen
};

TEST_F(WindowSession, SignInVisitEveryPageStartStopSweepAndCopyALoginLink) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  state::AppState& s = runtime->app;
  std::string strategy;  // the first one of the strategies table, known once it is loaded

  std::vector<Step> steps;
  // ---- sign in through the login form
  sign_in(steps);

  // ---- a running strategy's stop asked on the dashboard, then Escape and Enter: "no" has the
  // focus, Escape answers it, and the Enter after it presses nothing
  const ElementId yes = element_id("confirm-yes"), no = element_id("confirm-no");
  steps.push_back(click_step("ask to stop a running strategy", [&]() -> const Record* {
    const auto* active = s.dashboard.active.value();
    return active && !active->empty() ? record(element_id("stop", active->front().name)) : nullptr;
  }));
  steps.push_back(press_keys("escape", SDLK_ESCAPE, KMOD_NONE,
                             [&] { return s.dashboard.confirm_stop && runtime->ui_state.focus == no; }));
  steps.push_back(press_keys("enter", SDLK_RETURN, KMOD_NONE, [&] { return !s.dashboard.confirm_stop; }));

  // ---- every page by its shortcut, Ctrl+1 .. Ctrl+9, each shown before the next
  for (int i = 0; i < state::kPageCount; ++i) {
    const auto page = static_cast<state::Page>(i);
    steps.push_back(press_keys("ctrl+" + std::to_string(i + 1), SDLK_1 + i, KMOD_LCTRL, [] { return true; }));
    steps.push_back(wait("page " + std::to_string(i) + " shown", [&, page] { return s.page == page; }));
  }

  // ---- a strategy opened from the table, started, then stopped after the confirmation
  steps.push_back(press_keys("ctrl+2 again", SDLK_2, KMOD_LCTRL, [] { return true; }));
  // Down reaches "stop all" and Enter asks; the question gives "no" the focus, so the second
  // Enter answers No.
  steps.push_back(press_keys("down to stop all", SDLK_DOWN, KMOD_NONE, [&] {
    return s.page == state::Page::Strategies && s.strategies.overview.is_loaded();
  }));
  steps.push_back(press_keys("enter on stop all", SDLK_RETURN, KMOD_NONE,
                             [&] { return runtime->ui_state.focus == element_id("stop-all"); }));
  steps.push_back(press_keys("enter on the question", SDLK_RETURN, KMOD_NONE,
                             [&] { return s.strategies.confirm_stop_all && runtime->ui_state.focus == no; }));
  steps.push_back(wait("answered no", [&] { return !s.strategies.confirm_stop_all; }));

  // ---- a question asked again takes the focus again: stop all clicked twice, then Tab and Enter
  // answer nothing; Escape closes the question
  auto asked = std::make_shared<uint64_t>(0);  // the questions asked before a path
  steps.push_back(click_id("stop all", element_id("stop-all"), [&, asked] {
    *asked = s.questions_asked;
    return !s.strategies.confirm_stop_all;
  }));
  steps.push_back(click_id("stop all again", element_id("stop-all"), [&, asked] {
    return s.questions_asked == *asked + 1 && runtime->ui_state.focus == no;
  }));
  steps.push_back(press_keys("tab", SDLK_TAB, KMOD_NONE, [&, asked] {
    return s.questions_asked == *asked + 2 && s.strategies.confirm_stop_all && runtime->ui_state.focus == no;
  }));
  steps.push_back(press_keys("enter", SDLK_RETURN, KMOD_NONE, [&] { return runtime->ui_state.focus != no; }));
  steps.push_back(quiet("the enter is handled"));
  steps.push_back(keys_until("escape back to the list", SDLK_ESCAPE, KMOD_NONE,
                             [&] { return !s.strategies.confirm_stop_all && !s.strategies.detail; }));
  const ElementId first_row = element_id("strategies", "row", 0);
  const ElementId rows_nav = element_id("strategies", "nav");
  std::string second;  // the strategy of the table's second row
  steps.push_back(click_id("select the first strategy", first_row, [&] {
    if (s.page != state::Page::Strategies || !s.strategies.overview.is_loaded()) return false;
    if (s.strategies.overview.value()->size() < 2) return false;
    strategy = s.strategies.overview.value()->front().name;
    second = (*s.strategies.overview.value())[1].name;
    return true;
  }));
  // The click hands the rows the keyboard: Down selects the next row and Enter opens it; a second
  // Enter presses nothing on the detail (and never reaches "stop all" on the page behind it).
  steps.push_back(press_keys("down", SDLK_DOWN, KMOD_NONE, [&] {
    return s.strategies_table.selected == 0u && runtime->ui_state.focus == rows_nav;
  }));
  steps.push_back(press_keys("enter", SDLK_RETURN, KMOD_NONE, [&] {
    return s.strategies_table.selected == 1u && runtime->ui_state.focus == rows_nav;
  }));
  steps.push_back(press_keys("enter again", SDLK_RETURN, KMOD_NONE,
                             [&] { return s.strategies.detail && s.strategies.detail->name == second; }));
  auto quiet_frames = std::make_shared<int>(0);
  steps.push_back(wait("the second enter changed nothing", [&, quiet_frames] {
    const bool unchanged = s.strategies.detail && s.strategies.detail->name == second &&
                           s.strategies.detail->confirm == state::PendingConfirm::None &&
                           !s.strategies.confirm_stop_all && s.page == state::Page::Strategies;
    if (!unchanged) {
      failure = "the second enter acted on the detail or the page";
      return true;
    }
    return ++*quiet_frames > 10;  // the key is long handled after ten frames
  }));
  steps.push_back(click_press("back to the table", Action{state::StrategiesAction{state::strategies::CloseDetail{}}}));
  steps.push_back(click_id("select the first strategy again", first_row,
                           [&] { return !s.strategies.detail && s.page == state::Page::Strategies; }));
  steps.push_back(click_id("open it", first_row));
  // ---- in the strategy, its stop question replaced by its delete question, by clicks and by
  // keys (Shift+Tab to "stop", Enter, Up to "delete", Enter): each time "no" takes the focus, and
  // a Tab or Down with Enter after it deletes nothing
  const Action ask_stop{state::StrategiesAction{state::strategies::AskStop{}}};
  const Action ask_delete{state::StrategiesAction{state::strategies::AskDelete{}}};
  auto pending = [&](state::PendingConfirm c) { return s.strategies.detail && s.strategies.detail->confirm == c; };
  steps.push_back(click_press("ask to stop it", ask_stop, [&, asked] {
    *asked = s.questions_asked;
    return s.strategies.detail && s.strategies.detail->name == strategy && s.strategies.detail->config.is_loaded();
  }));
  steps.push_back(click_press("ask to delete it", ask_delete, [&, asked, pending] {
    return pending(state::PendingConfirm::Stop) && s.questions_asked == *asked + 1 && runtime->ui_state.focus == no;
  }));
  steps.push_back(press_keys("tab", SDLK_TAB, KMOD_NONE, [&, asked, pending] {
    return pending(state::PendingConfirm::Delete) && s.questions_asked == *asked + 2 && runtime->ui_state.focus == no;
  }));
  steps.push_back(press_keys("enter", SDLK_RETURN, KMOD_NONE, [&] { return runtime->ui_state.focus != no; }));
  steps.push_back(quiet("the enter is handled"));
  steps.push_back(keys_until("escape from the question", SDLK_ESCAPE, KMOD_NONE, [&, pending] {
    return pending(state::PendingConfirm::None);
  }));
  // Back to "stop" from where the Tab left the focus (the editor's first field, where Up and
  // Down move the caret).
  steps.push_back(keys_until("shift+tab to stop", SDLK_TAB, KMOD_LSHIFT, [&] { return focused_press() == ask_stop; }));
  steps.push_back(press_keys("enter on stop", SDLK_RETURN, KMOD_NONE, [&, asked] {
    *asked = s.questions_asked;
    return true;
  }));
  steps.push_back(wait("stop asked", [&, asked, pending] {
    return pending(state::PendingConfirm::Stop) && s.questions_asked == *asked + 1 && runtime->ui_state.focus == no;
  }));
  steps.push_back(keys_until("up to delete", SDLK_UP, KMOD_NONE, [&] { return focused_press() == ask_delete; }));
  steps.push_back(press_keys("enter on delete", SDLK_RETURN, KMOD_NONE, [&, asked] {
    *asked = s.questions_asked;
    return true;
  }));
  steps.push_back(press_keys("down", SDLK_DOWN, KMOD_NONE, [&, asked, pending] {
    return pending(state::PendingConfirm::Delete) && s.questions_asked == *asked + 1 && runtime->ui_state.focus == no;
  }));
  steps.push_back(press_keys("enter", SDLK_RETURN, KMOD_NONE, [&] { return runtime->ui_state.focus != no; }));
  steps.push_back(quiet("the enter is handled"));
  steps.push_back(keys_until("escape from the question again", SDLK_ESCAPE, KMOD_NONE, [&, pending] {
    return pending(state::PendingConfirm::None);
  }));

  steps.push_back(click_press("start", Action{state::StrategiesAction{state::strategies::Start{}}}, [&] {
    return s.strategies.detail && s.strategies.detail->name == strategy && s.strategies.detail->config.is_loaded();
  }));
  steps.push_back(wait("started", [&] { return seen("ok: started"); }));
  steps.push_back(click_press("stop", Action{state::StrategiesAction{state::strategies::AskStop{}}}));
  steps.push_back(read("the question read"));
  steps.push_back(click_id("confirm the stop", yes));
  steps.push_back(wait("stopped", [&] { return seen("ok: stopped"); }));

  // ---- a sweep over three variants, run to its end
  steps.push_back(press_keys("ctrl+3", SDLK_3, KMOD_LCTRL, [] { return true; }));
  steps.push_back(wait("backtest page", [&] { return s.page == state::Page::Backtest; }));
  fill(steps, "bt-strategy", std::function<std::string()>([&] { return strategy; }),
       [&] { return s.backtest.strategy == strategy; });
  fill(steps, "bt-date", "2025-01-02", [&] { return s.backtest.date == "2025-01-02"; });
  fill(steps, "bt-capital", "50000", [&] { return s.backtest.capital == "50000"; });
  const std::string base = R"({"entry":{"lookback":20}})";
  fill(steps, "bt-base-config", base, [&] { return s.backtest.base_config == base; });
  const std::string paths = R"([["entry.lookback",[10,20,30]]])";
  fill(steps, "bt-path-values", paths, [&] { return s.backtest.path_value_options == paths; });
  steps.push_back(click_id("generate variants", element_id("gen-variants")));
  steps.push_back(click_id("run the sweep", element_id("run-stream"), [&] {
    const Record* r = record(element_id("run-stream"));
    return s.backtest.variants.is_loaded() && r && r->press;  // enabled
  }));
  // Between two looks at the state a slow frame (a loaded machine) can take in the whole stream.
  steps.push_back(wait("sweep started", [&] { return s.backtest.running || s.backtest.completed == 3; }));
  steps.push_back(wait("sweep done", [&] { return !s.backtest.running && s.backtest.total == 3; }));

  // ---- the Kite login link copied from the brokers page
  steps.push_back(press_keys("ctrl+9 again", SDLK_9, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_id("copy the kite link", element_id("kite", "copy-url"),
                           [&] { return s.page == state::Page::Brokers && s.brokers.kite_login_url.is_loaded(); }));
  steps.push_back(wait("copied", [&] { return seen("ok: copied"); }));


  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done)
                               << "\ntoasts: " << ::testing::PrintToString(toasts_seen);

  // ---- what the server was asked
  EXPECT_EQ(served("GET", "/healthcheck"), 1u);
  for (const char* path : {"/api/strats/active", "/api/kite/status", "/api/shoonya/status", "/api/strats/overview",
                           "/api/strats/list", "/api/strats/executions", "/api/events", "/api/news",
                           "/api/models/datasets", "/api/brokers", "/api/kite/login-url"}) {
    EXPECT_GE(served("GET", path), 1u) << path;
  }
  auto starts = requests_to("POST", "/api/strats/start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].param("strategy"), strategy);
  auto stops = requests_to("POST", "/api/strats/stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].param("strategy"), strategy);
  EXPECT_EQ(served("POST", "/api/strats/stopall"), 0u);
  EXPECT_EQ(served("DELETE", "/api/strats"), 0u);
  EXPECT_EQ(served("POST", "/api/strats/config_cartesian_product"), 1u);
  auto sweeps = requests_to("POST", "/api/strats/backtest_cartesian/stream");
  ASSERT_EQ(sweeps.size(), 1u);
  auto body = json::parse(sweeps[0].body);
  ASSERT_TRUE(body) << body.error();
  const json::Value* configs = body->find("cartesian_configs");
  ASSERT_TRUE(configs && configs->as_array());
  EXPECT_EQ(configs->as_array()->size(), 3u);
  for (const auto& r : server->requests()) EXPECT_EQ(r.header("Authorization"), server->authorization()) << r.path;

  // ---- what the client shows of it
  EXPECT_EQ(s.backtest.completed, 3u);
  ASSERT_EQ(s.backtest.runs.size(), 3u);
  for (const state::BacktestRunRow& row : s.backtest.runs) {
    EXPECT_EQ(row.strategy_name, strategy);
    EXPECT_EQ(row.outcome, state::BacktestRunRow::Outcome::Ok);
  }
  ASSERT_TRUE(clipboard.board->text);
  EXPECT_EQ(*clipboard.board->text, kKiteLink);
  for (const std::string& toast : toasts_seen) EXPECT_EQ(toast.rfind("error: ", 0), std::string::npos) << toast;

  // ---- the last picture, read back from the window
  ASSERT_FALSE(shot.empty()) << "the window could not be read back";
  auto png = gfx::image::encode_png_xrgb(shot_w, shot_h, shot);
  ASSERT_TRUE(png.ok());
  const std::string shot_path = std::string(QUARN_BINARY_DIR) + "/e2e_window_final.png";
  EXPECT_TRUE(gfx::image::write_file(shot_path, *png).ok()) << shot_path;
  // Not blank: a good share of the window differs from the background, in more than a few colours.
  const gfx::Rgba bg = ui::runtime::dark_theme().background;
  const auto to8 = [](float c) { return static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const uint32_t bg_px = (to8(bg.r) << 16) | (to8(bg.g) << 8) | to8(bg.b);
  size_t other = 0;
  std::vector<uint32_t> colours;
  for (uint32_t p : shot) {
    if (p != bg_px) ++other;
    if (colours.size() < 64 && std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
  }
  EXPECT_GT(other, shot.size() / 20) << "the window is (nearly) all background";
  EXPECT_GE(colours.size(), 16u);
  // The brokers page is what the scene on screen shows: its title and the Kite card's link.
  ASSERT_TRUE(runtime->cached_scene);
  auto shows = [&](const std::string& text) {
    return std::any_of(runtime->cached_scene->commands.begin(), runtime->cached_scene->commands.end(),
                       [&](const gfx::SceneCmd& c) {
                         const auto* t = std::get_if<gfx::scene::cmd::Text>(&c);
                         return t && t->text == text;
                       });
  };
  EXPECT_TRUE(shows("brokers"));
  EXPECT_TRUE(shows("login url"));
  EXPECT_TRUE(shows(kKiteLink));
}

// The four ways back to a question after its "yes" was left, as a trader tried them in this
// window: after a reload (Ctrl+R, the refresh icon) and after "back" (by clicks, by keys) "no"
// holds the focus, and each path's last Enter answers No: no stop or stop-all is sent. Then a
// "yes" chosen on purpose by the keys stops all, once.
TEST_F(WindowSession, AYesLeftIsNeverFocusedAgainAfterAReloadOrBack) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  state::AppState& s = runtime->app;
  const ElementId yes = element_id("confirm-yes"), no = element_id("confirm-no");
  const ElementId stop_all = element_id("stop-all"), nav = element_id("strategies", "nav");
  const Action ask_stop_all{state::StrategiesAction{state::strategies::AskStopAll{}}};
  const Action ask_stop{state::StrategiesAction{state::strategies::AskStop{}}};
  const Action back{state::StrategiesAction{state::strategies::CloseDetail{}}};
  auto focus_is = [&](ElementId id) { return runtime->ui_state.focus == id; };
  auto list_shown = [&] {
    return s.page == state::Page::Strategies && !s.strategies.detail && s.strategies.overview.is_loaded();
  };
  auto overview_asked = std::make_shared<size_t>(0);  // overview requests before a reload

  std::vector<Step> steps;
  sign_in(steps);
  steps.push_back(press_keys("ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));
  // "stop all" clicked, Up onto "yes", a row clicked (one not selected yet: a click on the
  // selected row opens it); then the reload under the question.
  auto left_yes_for_a_row = [&](const std::string& path, std::uint64_t row) {
    steps.push_back(click_id(path + ": stop all", stop_all, [&] { return list_shown() && !s.strategies.confirm_stop_all; }));
    steps.push_back(press_keys(path + ": up", SDLK_UP, KMOD_NONE, [&] { return s.strategies.confirm_stop_all && focus_is(no); }));
    steps.push_back(click_id(path + ": a row", element_id("strategies", "row", row), [&] { return focus_is(yes); }));
  };
  auto reloaded_then_enter = [&](const std::string& path) {
    steps.push_back(press_keys(path + ": enter", SDLK_RETURN, KMOD_NONE, [&, overview_asked] {
      return served("GET", "/api/strats/overview") > *overview_asked && list_shown() && s.strategies.confirm_stop_all &&
             focus_is(no);
    }));
    steps.push_back(wait(path + ": answered no", [&] { return !s.strategies.confirm_stop_all; }));
  };
  left_yes_for_a_row("ctrl+r", 1);
  steps.push_back(press_keys("ctrl+r: reload", SDLK_r, KMOD_LCTRL, [&, overview_asked] {
    *overview_asked = served("GET", "/api/strats/overview");
    return focus_is(nav);
  }));
  reloaded_then_enter("ctrl+r");
  left_yes_for_a_row("refresh icon", 0);
  steps.push_back(click_id("refresh icon: reload", element_id("refresh"), [&, overview_asked] {
    *overview_asked = served("GET", "/api/strats/overview");
    return focus_is(nav);
  }));
  reloaded_then_enter("refresh icon");

  // "stop all" clicked, a strategy opened, its stop asked, Up onto that "yes", "back".
  steps.push_back(click_id("back: stop all", stop_all, [&] { return list_shown() && !s.strategies.confirm_stop_all; }));
  steps.push_back(click_id("back: a row", element_id("strategies", "row", 1), [&] { return s.strategies.confirm_stop_all; }));
  steps.push_back(press_keys("back: enter opens it", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(nav); }));
  steps.push_back(click_press("back: its stop", ask_stop, [&] {
    return s.strategies.detail && s.strategies.detail->config.is_loaded();
  }));
  steps.push_back(press_keys("back: up", SDLK_UP, KMOD_NONE, [&] {
    return s.strategies.detail && s.strategies.detail->confirm == state::PendingConfirm::Stop && focus_is(no);
  }));
  steps.push_back(click_press("back: back", back, [&] { return focus_is(yes); }));
  steps.push_back(press_keys("back: enter", SDLK_RETURN, KMOD_NONE,
                             [&] { return list_shown() && s.strategies.confirm_stop_all && focus_is(no); }));
  steps.push_back(wait("back: answered no", [&] { return !s.strategies.confirm_stop_all; }));

  // The same by keys only.
  steps.push_back(keys_until("keys: tab to stop all", SDLK_TAB, KMOD_NONE, [&] { return focused_press() == ask_stop_all; }));
  steps.push_back(press_keys("keys: enter on stop all", SDLK_RETURN, KMOD_NONE, [] { return true; }));
  steps.push_back(keys_until("keys: tab to the rows", SDLK_TAB, KMOD_NONE,
                             [&] { return s.strategies.confirm_stop_all && focus_is(nav); }));
  steps.push_back(press_keys("keys: down", SDLK_DOWN, KMOD_NONE, [] { return true; }));
  steps.push_back(press_keys("keys: enter opens it", SDLK_RETURN, KMOD_NONE, [&] { return s.strategies_table.selected.has_value(); }));
  steps.push_back(keys_until("keys: shift+tab to its stop", SDLK_TAB, KMOD_LSHIFT, [&] {
    return s.strategies.detail && s.strategies.detail->config.is_loaded() && focused_press() == ask_stop;
  }));
  steps.push_back(press_keys("keys: enter on stop", SDLK_RETURN, KMOD_NONE, [] { return true; }));
  steps.push_back(press_keys("keys: up", SDLK_UP, KMOD_NONE, [&] {
    return s.strategies.detail && s.strategies.detail->confirm == state::PendingConfirm::Stop && focus_is(no);
  }));
  steps.push_back(keys_until("keys: shift+tab to back", SDLK_TAB, KMOD_LSHIFT, [&] { return focused_press() == back; }));
  steps.push_back(press_keys("keys: enter on back", SDLK_RETURN, KMOD_NONE, [] { return true; }));
  steps.push_back(press_keys("keys: enter", SDLK_RETURN, KMOD_NONE,
                             [&] { return list_shown() && s.strategies.confirm_stop_all && focus_is(no); }));
  steps.push_back(wait("keys: answered no", [&] { return !s.strategies.confirm_stop_all; }));
  steps.push_back(wait("nothing stopped", [&] {
    if (served("POST", "/api/strats/stopall") + served("POST", "/api/strats/stop") != 0) failure = "a stop was sent";
    return true;
  }));

  // A "yes" chosen on purpose: stop all, Up, Enter.
  steps.push_back(click_id("on purpose: stop all", stop_all, [&] { return list_shown(); }));
  steps.push_back(press_keys("on purpose: up", SDLK_UP, KMOD_NONE, [&] { return s.strategies.confirm_stop_all && focus_is(no); }));
  steps.push_back(wait("on purpose: on yes", [&] { return focus_is(yes); }));
  steps.push_back(read("on purpose: the question read"));
  steps.push_back(press_keys("on purpose: enter on yes", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("all stopped", [&] { return seen("ok: all strategies stopped"); }));

  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done)
                               << "\ntoasts: " << ::testing::PrintToString(toasts_seen);
  EXPECT_EQ(served("POST", "/api/strats/stopall"), 1u);
  EXPECT_EQ(served("POST", "/api/strats/stop"), 0u);
  EXPECT_EQ(served("DELETE", "/api/strats"), 0u);
}

// The ways a stop, stop all or delete went out that the user could not have aimed at, as a
// trader found them in windows of 480 x 300 and 400 x 250 pixels: on the dashboard a stop asked
// below the fold, then Tab (or Down) and Enter; a strategy's stop (or delete) asked, the page
// scrolled with the wheel until the question is out of sight, then Up and Enter (or Shift+Tab
// and Space); "stop all", then a click meant for the filter a tenth of a second later, where
// "yes" now stands. None of them sends anything. Then a "yes" chosen on purpose in the small
// window, by a click and by the keys, after reading the question: the stop and the delete go
// out, once each.
TEST_F(WindowSession, InSmallWindowsAYesOutOfSightOrJustShownSendsNothing) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  state::AppState& s = runtime->app;
  const ElementId yes = element_id("confirm-yes"), no = element_id("confirm-no");
  const ElementId stop_all = element_id("stop-all"), filter = element_id("strategies", "query");
  const Action ask_stop{state::StrategiesAction{state::strategies::AskStop{}}};
  const Action ask_delete{state::StrategiesAction{state::strategies::AskDelete{}}};
  auto focus_is = [&](ElementId id) { return runtime->ui_state.focus == id; };
  auto detail_pending = [&](state::PendingConfirm c) { return s.strategies.detail && s.strategies.detail->confirm == c; };
  std::string strategy;

  std::vector<Step> steps;
  sign_in(steps);
  resize(steps, 480, 300);
  // The sign-in's toast lies over the bottom of so small a window, where the dashboard's question
  // comes to stand: while it does, no key reaches that "yes". It is closed first.
  auto toast_x = [&]() -> const Record* {
    return s.toasts.toasts.empty() ? nullptr : record(element_id("toast-x", s.toasts.toasts.front().id));
  };
  steps.push_back(Step{"close the sign-in's toast", [&, toast_x] { return s.toasts.toasts.empty() || settled(toast_x()); },
                       [&, toast_x] {
                         if (toast_x()) click(toast_x());
                       }});
  steps.push_back(wait("the toast closed", [&] { return s.toasts.toasts.empty(); }));

  // ---- dashboard: a running strategy's stop, then Tab or Down, and Enter at once
  for (const auto& [name, sym] : {std::pair<std::string, SDL_Keycode>{"tab", SDLK_TAB}, {"down", SDLK_DOWN}}) {
    const std::string path = "dashboard, " + name;
    steps.push_back(click_step(path + ": ask to stop a running strategy", [&]() -> const Record* {
      const auto* active = s.dashboard.active.value();
      return active && !active->empty() && !s.dashboard.confirm_stop ? record(element_id("stop", active->front().name))
                                                                     : nullptr;
    }));
    steps.push_back(press_keys(path, sym, KMOD_NONE, [&] { return s.dashboard.confirm_stop && focus_is(no); }));
    steps.push_back(press_keys(path + ": enter", SDLK_RETURN, KMOD_NONE, [&] { return !focus_is(no); }));
    steps.push_back(quiet(path + ": the enter is handled"));
    steps.push_back(nothing_sent(path));
    steps.push_back(click_id(path + ": answer no", no, [&] { return s.dashboard.confirm_stop.has_value(); }));
    steps.push_back(wait(path + ": answered", [&] { return !s.dashboard.confirm_stop; }));
  }

  // ---- strategies: stop all, and a tenth of a second later a click meant for the filter
  steps.push_back(press_keys("ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));
  auto was = std::make_shared<gfx::Rect>();
  steps.push_back(click_id("stop all", stop_all, [&, was] {
    if (s.page != state::Page::Strategies || !s.strategies.overview.is_loaded() || s.strategies.confirm_stop_all)
      return false;
    const Record* f = record(filter);
    if (!f) return false;
    *was = f->rect;
    return true;
  }));
  auto shown_at = std::make_shared<int>(0);
  steps.push_back(wait("the question shows", [&, shown_at] {
    if (!s.strategies.confirm_stop_all || !record(yes)) return false;
    *shown_at = 0;
    return true;
  }));
  steps.push_back(Step{"a click meant for the filter", [shown_at] { return ++*shown_at >= 6; }, [&, was] {
                         // Where the filter was and "yes" is, if they meet; else near the filter's right end.
                         const Record* y = record(yes);
                         if (!y) return;
                         const gfx::Rect f = *was;
                         const float x0 = std::max(f.x, y->rect.x), x1 = std::min(f.x + f.w, y->rect.x + y->rect.w);
                         const float y0 = std::max(f.y, y->rect.y), y1 = std::min(f.y + f.h, y->rect.y + y->rect.h);
                         const gfx::Vec2 at = x1 > x0 && y1 > y0 ? gfx::Vec2{(x0 + x1) / 2, (y0 + y1) / 2}
                                                                 : gfx::Vec2{f.x + f.w - 2, f.y + f.h / 2};
                         click_at(static_cast<int>(at.x * cell.x), static_cast<int>(at.y * cell.y));
                       }});
  steps.push_back(quiet("the click is handled"));
  steps.push_back(nothing_sent("stop all, the filter"));
  steps.push_back(click_id("stop all: answer no", no, [&] { return s.strategies.confirm_stop_all; }));

  // ---- a strategy: its stop, the page scrolled until the question is out of sight, Up, Enter
  steps.push_back(click_id("select the first strategy", element_id("strategies", "row", 0), [&] {
    if (s.strategies.confirm_stop_all || !s.strategies.overview.is_loaded()) return false;
    strategy = s.strategies.overview.value()->front().name;
    return true;
  }));
  steps.push_back(click_id("open it", element_id("strategies", "row", 0)));
  auto in_the_detail = [&](const std::string& path, const Action& ask, SDL_Keycode move, Uint16 mod, SDL_Keycode press) {
    steps.push_back(click_press(path + ": ask", ask, [&] {
      return s.strategies.detail && s.strategies.detail->config.is_loaded() &&
             detail_pending(state::PendingConfirm::None);
    }));
    steps.push_back(wheel_until(
        path + ": the page scrolled until the question is out of sight", 2.0f,
        [&] { return !detail_pending(state::PendingConfirm::None) && focus_is(no); }, [&] { return !on_screen(yes); }));
    steps.push_back(press_keys(path + ": move", move, mod, [] { return true; }));
    steps.push_back(quiet(path + ": the move is handled"));
    steps.push_back(press_keys(path + ": press", press, KMOD_NONE, [&] { return !focus_is(yes) || on_screen(yes); }));
    steps.push_back(quiet(path + ": the press is handled"));
    steps.push_back(nothing_sent(path));
    steps.push_back(keys_until(path + ": escape from the question", SDLK_ESCAPE, KMOD_NONE,
                               [&] { return detail_pending(state::PendingConfirm::None); }));
  };
  auto back_to_the_top = [&](const std::string& name) {
    steps.push_back(wheel_until(name, -20.0f, [] { return true; }, [&] {
      const Record* page = record(element_id("page-scroll"));
      const Record* top = record_pressing(ask_delete);
      return page && top && top->rect.h > 0.0f && top->rect.y >= page->rect.y;
    }));
  };
  in_the_detail("stop, up, enter", ask_stop, SDLK_UP, KMOD_NONE, SDLK_RETURN);

  // ---- the same at 400 x 250: its delete, Shift+Tab, Space
  resize(steps, 400, 250);
  back_to_the_top("the page scrolled back to its header");
  in_the_detail("delete, shift+tab, space", ask_delete, SDLK_TAB, KMOD_LSHIFT, SDLK_SPACE);
  back_to_the_top("the page scrolled back to its header again");

  // ---- on purpose, at 400 x 250: the stop by a click on "yes", the delete by Up and Enter
  steps.push_back(click_press("on purpose: ask to stop", ask_stop, [&] { return detail_pending(state::PendingConfirm::None); }));
  steps.push_back(wait("on purpose: the stop question shows", [&] { return detail_pending(state::PendingConfirm::Stop) && on_screen(yes); }));
  steps.push_back(read("on purpose: the stop question read"));
  steps.push_back(click_id("on purpose: yes", yes));
  steps.push_back(wait("on purpose: stopped", [&] { return seen("ok: stopped"); }));
  steps.push_back(click_press("on purpose: ask to delete", ask_delete, [&] { return detail_pending(state::PendingConfirm::None); }));
  steps.push_back(press_keys("on purpose: up", SDLK_UP, KMOD_NONE, [&] { return detail_pending(state::PendingConfirm::Delete) && focus_is(no); }));
  steps.push_back(wait("on purpose: on yes", [&] { return focus_is(yes); }));
  steps.push_back(read("on purpose: the delete question read"));
  steps.push_back(press_keys("on purpose: enter on yes", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("on purpose: deleted", [&] { return !s.strategies.detail; }));

  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done)
                               << "\ntoasts: " << ::testing::PrintToString(toasts_seen);
  auto stops = requests_to("POST", "/api/strats/stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].param("strategy"), strategy);
  auto deletes = requests_to("DELETE", "/api/strats");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].param("strategy"), strategy);
  EXPECT_EQ(served("POST", "/api/strats/stopall"), 0u);
}

// The strategies table in windows from 600 to 960 pixels wide, where its wide row once left the
// names a few cells or none: every strategy's name is drawn whole at each width; the wide row
// shows at 960 pixels and not where its other columns leave the name nothing.
TEST_F(WindowSession, TheStrategiesTableDrawsEveryNameWholeAtEveryWidth) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  const state::AppState& s = runtime->app;
  const ElementId capital_title = element_id("strategies", "sort", size_t{6});

  std::vector<Step> steps;
  sign_in(steps);
  steps.push_back(press_keys("ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));
  steps.push_back(wait("the table shown", [&] {
    return s.page == state::Page::Strategies && s.strategies.overview.is_loaded() &&
           record(element_id("strategies", "row", size_t{0}));
  }));
  struct Width {
    int px;
    std::optional<bool> wide;  // the row it must show, where the names alone do not decide it
  };
  for (const Width w : {Width{600, false}, Width{640, false}, Width{680, std::nullopt}, Width{720, std::nullopt},
                        Width{800, std::nullopt}, Width{960, true}}) {
    const std::string at = std::to_string(w.px) + " px";
    resize(steps, w.px, 400);
    auto frames = std::make_shared<int>(0);
    steps.push_back(wait(at + ": every name drawn whole", [&, w, at, frames] {
      if (++*frames < 10 || !scene) return false;  // the page laid out anew at the new width
      if (w.wide && (record(capital_title) != nullptr) != *w.wide)
        failure = at + ": the " + (*w.wide ? "wide" : "narrow") + " row expected";
      for (const auto& o : *s.strategies.overview.value()) {
        const bool whole = std::ranges::any_of(scene->commands, [&](const gfx::SceneCmd& c) {
          const auto* t = std::get_if<gfx::scene::cmd::Text>(&c);
          return t && t->text == o.name;
        });
        if (!whole) failure = at + ": the name " + std::string(o.name) + " is not drawn whole";
      }
      return true;
    }));
  }

  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done);
}

// A question replaced in place, as a trader met it: on the dashboard one running strategy's stop
// read, then the other's asked where it stood, by a click (and the first's again, then
// Shift+Tab); in a strategy, its delete read and its stop asked by the keys (Shift+Tab to "stop",
// Enter, Shift+Tab onto "yes"), and its stop read and its delete asked by a click; in a second
// strategy, its stop read and its delete asked by the keys. A click on "yes" or Enter 0.1 to 0.3 s
// after the new question showed sends nothing; once it could be read, the same "yes" sends once:
// the dashboard's stop and the strategy's stop by Enter, its delete by a click, the second's
// delete by Enter.
TEST_F(WindowSession, AQuestionReplacedInPlaceTakesNoPressAtOnce) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  state::AppState& s = runtime->app;
  const ElementId yes = element_id("confirm-yes"), no = element_id("confirm-no");
  const Action ask_stop{state::StrategiesAction{state::strategies::AskStop{}}};
  const Action ask_delete{state::StrategiesAction{state::strategies::AskDelete{}}};
  const Action start{state::StrategiesAction{state::strategies::Start{}}};
  const Action back{state::StrategiesAction{state::strategies::CloseDetail{}}};
  auto focus_is = [&](ElementId id) { return runtime->ui_state.focus == id; };
  auto pending = [&](state::PendingConfirm c) { return s.strategies.detail && s.strategies.detail->confirm == c; };
  auto list_shown = [&] {
    return s.page == state::Page::Strategies && !s.strategies.detail && s.strategies.overview.is_loaded();
  };
  auto asked = std::make_shared<uint64_t>(0);  // the questions asked before a question
  auto sent = std::make_shared<size_t>(0);     // the stops and deletes sent before a path
  // The table's rows: the strategy that runs, one to start and one to stop and delete.
  auto rows = std::make_shared<std::vector<std::string>>();
  auto row_of = [](size_t i) { return element_id("strategies", "row", static_cast<std::uint64_t>(i)); };
  auto running = [&](size_t i) -> std::string {  // the dashboard's i-th running strategy
    const auto* active = s.dashboard.active.value();
    return active && active->size() > i ? std::string((*active)[i].name) : std::string();
  };

  std::vector<Step> steps;
  sign_in(steps);
  // ---- a second strategy started (the table's second row, stopped), so that two run
  steps.push_back(press_keys("ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_id("select the second strategy", row_of(1), [&, rows] {
    if (!list_shown() || s.strategies.overview.value()->size() < 3) return false;
    rows->clear();
    for (size_t i = 0; i < 3; ++i) rows->emplace_back((*s.strategies.overview.value())[i].name);
    if ((*s.strategies.overview.value())[1].active_executions != 0) failure = "the second strategy runs already";
    return true;
  }));
  steps.push_back(clicks_until("open it", row_of(1), [&] { return s.strategies.detail.has_value(); }));
  steps.push_back(click_press("start it", start, [&] { return s.strategies.detail->config.is_loaded(); }));
  steps.push_back(wait("started", [&] { return seen("ok: started"); }));
  steps.push_back(click_press("back to the table", back));

  // ---- dashboard: the first's stop read, the second's asked where it stood, a click 0.2 s after
  steps.push_back(press_keys("ctrl+1", SDLK_1, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_step("dashboard: ask to stop the first", [&]() -> const Record* {
    const auto* active = s.dashboard.active.value();
    return s.page == state::Page::Dashboard && active && active->size() == 2 ? record(element_id("stop", running(0)))
                                                                             : nullptr;
  }));
  steps.push_back(wait("dashboard: the first's question shows",
                       [&] { return s.dashboard.confirm_stop == running(0) && focus_is(no); }));
  steps.push_back(read("dashboard: the first's question read"));
  steps.push_back(click_step("dashboard: ask to stop the second",
                             [&]() -> const Record* { return record(element_id("stop", running(1))); }));
  steps.push_back(wait("dashboard: the second's question shows",
                       [&] { return s.dashboard.confirm_stop == running(1) && focus_is(no); }));
  steps.push_back(after("dashboard: a click on yes 0.2 s after", 12, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("dashboard: the click is handled"));
  steps.push_back(nothing_sent("dashboard, a click"));
  // The first's stop asked again in its place, Shift+Tab onto "yes" and Enter 0.2 s after.
  steps.push_back(click_step("dashboard: ask to stop the first again", [&, asked]() -> const Record* {
    *asked = s.questions_asked;
    return record(element_id("stop", running(0)));
  }));
  steps.push_back(press_keys("dashboard: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, [&, asked] {
    return s.dashboard.confirm_stop == running(0) && s.questions_asked == *asked + 1 && focus_is(no);
  }));
  steps.push_back(after("dashboard: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("dashboard: the enter is handled"));
  steps.push_back(nothing_sent("dashboard, the keys"));
  steps.push_back(read("dashboard: the question read"));
  steps.push_back(press_keys("dashboard: enter on yes on purpose", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("dashboard: stopped", [&] { return served("POST", "/api/strats/stop") == 1 && seen("ok: stopped"); }));
  steps.push_back(count_sent("dashboard: the stop counted", sent));

  // ---- a strategy (the table's third row): its delete read, then "stop" by the keys
  steps.push_back(press_keys("ctrl+2 again", SDLK_2, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_id("select the third strategy", row_of(2), list_shown));
  steps.push_back(clicks_until("open it", row_of(2), [&, rows] {
    return s.strategies.detail && rows->size() == 3 && s.strategies.detail->name == (*rows)[2];
  }));
  steps.push_back(click_press("strategy: ask to delete", ask_delete, [&] { return s.strategies.detail->config.is_loaded(); }));
  steps.push_back(wait("strategy: the delete question shows", [&] { return pending(state::PendingConfirm::Delete) && focus_is(no); }));
  steps.push_back(read("strategy: the delete question read"));
  steps.push_back(keys_until("strategy: shift+tab to stop", SDLK_TAB, KMOD_LSHIFT, [&] { return focused_press() == ask_stop; }));
  steps.push_back(press_keys("strategy: enter on stop", SDLK_RETURN, KMOD_NONE, [&, asked] {
    *asked = s.questions_asked;
    return true;
  }));
  steps.push_back(press_keys("strategy: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, [&, asked] {
    return pending(state::PendingConfirm::Stop) && s.questions_asked == *asked + 1 && focus_is(no);
  }));
  steps.push_back(after("strategy: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("strategy: the enter is handled"));
  steps.push_back(nothing_sent("strategy, delete then stop by the keys", sent));
  steps.push_back(read("strategy: the stop question read"));
  steps.push_back(press_keys("strategy: enter on yes on purpose", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("strategy: stopped", [&] {
    return served("POST", "/api/strats/stop") == 2 && pending(state::PendingConfirm::None);
  }));
  steps.push_back(count_sent("strategy: the stop counted", sent));

  // ---- its stop read, then "delete" by a click, and clicks on "yes" 0.1 and 0.3 s after
  steps.push_back(click_press("strategy: ask to stop", ask_stop));
  steps.push_back(wait("strategy: the stop question shows", [&] { return pending(state::PendingConfirm::Stop) && focus_is(no); }));
  steps.push_back(read("strategy: the stop question read"));
  steps.push_back(click_press("strategy: ask to delete in its place", ask_delete));
  steps.push_back(wait("strategy: the delete question shows", [&] { return pending(state::PendingConfirm::Delete) && focus_is(no); }));
  steps.push_back(after("strategy: a click on yes 0.1 s after", 5, [this] { click_where_yes_stands(); }));
  steps.push_back(after("strategy: a click on yes 0.3 s after", 12, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("strategy: the clicks are handled"));
  steps.push_back(nothing_sent("strategy, stop then delete by clicks", sent));
  steps.push_back(read("strategy: the delete question read"));
  steps.push_back(click_id("strategy: yes on purpose", yes));
  steps.push_back(wait("strategy: deleted", [&] { return served("DELETE", "/api/strats") == 1 && !s.strategies.detail; }));
  steps.push_back(count_sent("strategy: the delete counted", sent));

  // ---- the second strategy: its stop read, then "delete" by the keys (Shift+Tab to "delete",
  // Enter, Shift+Tab onto "yes") and Enter 0.2 s after
  steps.push_back(clicks_until("second: open it", row_of(1), [&, rows] {
    return s.strategies.detail && s.strategies.detail->name == (*rows)[1];
  }));
  steps.push_back(click_press("second: ask to stop", ask_stop, [&] { return s.strategies.detail->config.is_loaded(); }));
  steps.push_back(wait("second: the stop question shows", [&] { return pending(state::PendingConfirm::Stop) && focus_is(no); }));
  steps.push_back(read("second: the stop question read"));
  steps.push_back(keys_until("second: shift+tab to delete", SDLK_TAB, KMOD_LSHIFT, [&] { return focused_press() == ask_delete; }));
  steps.push_back(press_keys("second: enter on delete", SDLK_RETURN, KMOD_NONE, [&, asked] {
    *asked = s.questions_asked;
    return true;
  }));
  steps.push_back(press_keys("second: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, [&, asked] {
    return pending(state::PendingConfirm::Delete) && s.questions_asked == *asked + 1 && focus_is(no);
  }));
  steps.push_back(after("second: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("second: the enter is handled"));
  steps.push_back(nothing_sent("second, stop then delete by the keys", sent));
  steps.push_back(read("second: the delete question read"));
  steps.push_back(press_keys("second: enter on yes on purpose", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("second: deleted", [&] { return served("DELETE", "/api/strats") == 2 && !s.strategies.detail; }));

  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done)
                               << "\ntoasts: " << ::testing::PrintToString(toasts_seen);
  ASSERT_EQ(rows->size(), 3u);
  auto stops = requests_to("POST", "/api/strats/stop");
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NE(stops[0].param("strategy"), (*rows)[2]) << "the dashboard's stop was for a running strategy";
  EXPECT_EQ(stops[1].param("strategy"), (*rows)[2]);
  auto deletes = requests_to("DELETE", "/api/strats");
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(deletes[0].param("strategy"), (*rows)[2]);
  EXPECT_EQ(deletes[1].param("strategy"), (*rows)[1]);
  EXPECT_EQ(served("POST", "/api/strats/stopall"), 0u);
}

// A question shown again where another stood, or uncovered, as a trader met it: stop all and the
// dashboard's stop both read, each shown again by a page switch (a click on the strategies page,
// the keys on the dashboard); stop all read, a strategy opened and its stop read, then "back"
// (stop all comes back where the strategy's question stood), by a click and by the keys; stop
// all read under the help overlay, then a double click on the overlay's backdrop where "yes"
// stands, and the overlay closed by F1 before Shift+Tab and Enter; in a window of 480 x 300
// pixels, a strategy's start refused with a long error whose toast lies over the page, its stop
// asked by the keys under the toast, a click on the toast where "yes" stands, the toast closed, a
// click on "yes" 0.15 s after. None sends anything; once each question could be read, the
// dashboard's stop goes out by Enter, stop all by Enter and by a click, and the strategy's stop
// by a click.
TEST_F(WindowSession, AQuestionShownAgainOrUncoveredTakesNoPressAtOnce) {
  ASSERT_TRUE(x.ok()) << "no X display";
  ASSERT_TRUE(x.redirected()) << "the X server has no Composite extension";
  state::AppState& s = runtime->app;
  const ElementId yes = element_id("confirm-yes"), no = element_id("confirm-no");
  const ElementId stop_all = element_id("stop-all"), first_row = element_id("strategies", "row", 0);
  const Action ask_stop{state::StrategiesAction{state::strategies::AskStop{}}};
  const Action back{state::StrategiesAction{state::strategies::CloseDetail{}}};
  auto focus_is = [&](ElementId id) { return runtime->ui_state.focus == id; };
  auto pending = [&](state::PendingConfirm c) { return s.strategies.detail && s.strategies.detail->confirm == c; };
  auto list_shown = [&] {
    return s.page == state::Page::Strategies && !s.strategies.detail && s.strategies.overview.is_loaded();
  };
  auto stop_all_shows = [&] { return list_shown() && s.strategies.confirm_stop_all && focus_is(no); };
  const Action start{state::StrategiesAction{state::strategies::Start{}}};
  auto sent = std::make_shared<size_t>(0);  // the stops sent before a path
  // A start is refused with a long error, whose toast runs over many lines.
  std::string long_error = "the strategy cannot start:";
  while (long_error.size() < 560) long_error += " its broker session is being renewed, try again in a minute;";
  server->script("POST", "/api/strats/start", fake_server::Script::reply(500, long_error, "text/plain"), 1);

  std::vector<Step> steps;
  sign_in(steps);

  // ---- a page switch: stop all read, the dashboard's stop read, then each shown again by Ctrl+2
  // and Ctrl+1 where the other stood: a click where "yes" stands 0.15 s after, and Shift+Tab onto
  // "yes" with Enter 0.2 s after
  auto dashboard_asks = [&] { return s.page == state::Page::Dashboard && s.dashboard.confirm_stop && focus_is(no); };
  steps.push_back(press_keys("page: ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_id("page: stop all", stop_all, [&] { return list_shown() && !s.strategies.confirm_stop_all; }));
  steps.push_back(wait("page: stop all shows", stop_all_shows));
  steps.push_back(read("page: stop all read"));
  steps.push_back(press_keys("page: ctrl+1", SDLK_1, KMOD_LCTRL, [] { return true; }));
  steps.push_back(click_step("page: the dashboard's stop", [&]() -> const Record* {
    const auto* active = s.dashboard.active.value();
    return s.page == state::Page::Dashboard && active && !active->empty() ? record(element_id("stop", active->front().name))
                                                                          : nullptr;
  }));
  steps.push_back(wait("page: the dashboard's question shows", dashboard_asks));
  steps.push_back(read("page: the dashboard's question read"));
  steps.push_back(press_keys("page: ctrl+2 again", SDLK_2, KMOD_LCTRL, [] { return true; }));
  steps.push_back(wait("page: stop all shows again", stop_all_shows));
  steps.push_back(after("page: a click where yes stands 0.15 s after", 9, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("page: the click is handled"));
  steps.push_back(nothing_sent("page switch, a click"));
  steps.push_back(press_keys("page: ctrl+1 again", SDLK_1, KMOD_LCTRL, [] { return true; }));
  steps.push_back(press_keys("page: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, dashboard_asks));
  steps.push_back(after("page: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("page: the enter is handled"));
  steps.push_back(nothing_sent("page switch, the keys"));
  steps.push_back(read("page: the dashboard's question read again"));
  steps.push_back(press_keys("page: enter on yes on purpose", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  // The stop, once answered, closes the stop-all question as well.
  steps.push_back(wait("page: stopped", [&] {
    return served("POST", "/api/strats/stop") == 1 && !s.dashboard.confirm_stop && !s.strategies.confirm_stop_all;
  }));
  steps.push_back(count_sent("page: the stop counted", sent));
  steps.push_back(press_keys("ctrl+2", SDLK_2, KMOD_LCTRL, [] { return true; }));

  // ---- back: stop all read, a strategy's stop read, "back", a click where "yes" stands 0.15 s after
  steps.push_back(click_id("back: stop all", stop_all, [&] { return list_shown() && !s.strategies.confirm_stop_all; }));
  steps.push_back(wait("back: stop all shows", stop_all_shows));
  steps.push_back(read("back: stop all read"));
  auto open_and_ask_stop = [&](const std::string& path) {
    steps.push_back(clicks_until(path + ": open the first strategy", first_row, [&] { return s.strategies.detail.has_value(); }));
    steps.push_back(click_press(path + ": its stop", ask_stop, [&] { return s.strategies.detail->config.is_loaded(); }));
    steps.push_back(wait(path + ": its question shows", [&] { return pending(state::PendingConfirm::Stop) && focus_is(no); }));
  };
  open_and_ask_stop("back");
  steps.push_back(read("back: its question read"));
  steps.push_back(click_press("back: back", back));
  steps.push_back(wait("back: stop all shows again", stop_all_shows));
  steps.push_back(after("back: a click where yes stands 0.15 s after", 7, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("back: the click is handled"));
  steps.push_back(nothing_sent("back, a click", sent));
  // Again, with Shift+Tab onto "yes" at once and Enter 0.2 s after.
  open_and_ask_stop("back again");
  steps.push_back(click_press("back again: back", back));
  steps.push_back(press_keys("back again: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, stop_all_shows));
  steps.push_back(after("back again: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("back again: the enter is handled"));
  steps.push_back(nothing_sent("back, the keys", sent));
  steps.push_back(read("back again: stop all read"));
  steps.push_back(press_keys("back again: enter on yes on purpose", SDLK_RETURN, KMOD_NONE, [&] { return focus_is(yes); }));
  steps.push_back(wait("back again: all stopped", [&] {
    return served("POST", "/api/strats/stopall") == 1 && !s.strategies.confirm_stop_all;
  }));
  steps.push_back(count_sent("back again: the stop counted", sent));

  // ---- help: stop all read, the overlay over it, a double click on its backdrop where "yes" is
  steps.push_back(click_id("help: stop all", stop_all, [&] { return list_shown() && !s.strategies.confirm_stop_all; }));
  steps.push_back(wait("help: stop all shows", stop_all_shows));
  steps.push_back(read("help: stop all read"));
  steps.push_back(press_keys("help: f1", SDLK_F1, KMOD_NONE, [] { return true; }));
  steps.push_back(Step{"help: a click on the backdrop where yes stands",
                       [&] { return s.show_help && record(element_id("shortcuts-modal", "close")); },
                       [this] { click_where_yes_stands(); }});
  steps.push_back(after("help: the second click 0.15 s after", 9, [&] {
    if (s.show_help) failure = "help: the first click did not close the overlay";
    click_where_yes_stands();
  }));
  steps.push_back(quiet("help: the clicks are handled"));
  steps.push_back(nothing_sent("help, a double click", sent));
  // The overlay opened and closed by F1, then Shift+Tab onto "yes" and Enter 0.2 s after.
  steps.push_back(press_keys("help: f1 again", SDLK_F1, KMOD_NONE, [&] { return !s.show_help && stop_all_shows(); }));
  steps.push_back(press_keys("help: f1 closes it", SDLK_F1, KMOD_NONE, [&] { return s.show_help; }));
  steps.push_back(press_keys("help: shift+tab onto yes", SDLK_TAB, KMOD_LSHIFT, [&] { return !s.show_help; }));
  steps.push_back(after("help: enter 0.2 s after", 12, [] { key(SDLK_RETURN, KMOD_NONE); }));
  steps.push_back(quiet("help: the enter is handled"));
  steps.push_back(nothing_sent("help, the keys", sent));
  steps.push_back(read("help: stop all read again"));
  steps.push_back(click_id("help: yes on purpose", yes));
  steps.push_back(wait("help: all stopped", [&] {
    return served("POST", "/api/strats/stopall") == 2 && !s.strategies.confirm_stop_all;
  }));
  steps.push_back(count_sent("help: the stop counted", sent));

  // ---- a toast: at 480 x 300 a strategy's start refused, then its stop asked under the toast
  resize(steps, 480, 300);
  steps.push_back(clicks_until("toast: open the first strategy", first_row, [&] { return s.strategies.detail.has_value(); }));
  steps.push_back(click_press("toast: start it", start, [&] { return s.strategies.detail->config.is_loaded(); }));
  steps.push_back(wait("toast: the error shows", [&] {
    return std::any_of(s.toasts.toasts.begin(), s.toasts.toasts.end(),
                       [](const auto& t) { return t.kind == ui_components::ToastKind::Error; });
  }));
  steps.push_back(keys_until("toast: tab to stop", SDLK_TAB, KMOD_NONE, [&] { return focused_press() == ask_stop; }));
  steps.push_back(press_keys("toast: enter on stop", SDLK_RETURN, KMOD_NONE, [] { return true; }));
  steps.push_back(wait("toast: its question shows", [&] { return pending(state::PendingConfirm::Stop) && focus_is(no); }));
  steps.push_back(wait("toast: the toast lies over yes", [&] {
    if (s.toasts.toasts.empty()) failure = "toast: the toast never lay over yes";
    return yes_under_a_toast();
  }));
  steps.push_back(after("toast: a click on the toast where yes stands", 6, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("toast: the click is handled"));
  steps.push_back(nothing_sent("toast, a click on it", sent));
  steps.push_back(read("toast: the question read through the toast, as far as it could be"));
  steps.push_back(click_step("toast: close the toast", [&]() -> const Record* {
    return s.toasts.toasts.empty() ? nullptr : record(element_id("toast-x", s.toasts.toasts.front().id));
  }));
  steps.push_back(wait("toast: closed", [&] { return s.toasts.toasts.empty() && pending(state::PendingConfirm::Stop); }));
  steps.push_back(after("toast: a click on yes 0.15 s after", 8, [this] { click_where_yes_stands(); }));
  steps.push_back(quiet("toast: the click on yes is handled"));
  steps.push_back(nothing_sent("toast, a click once it closed", sent));
  steps.push_back(read("toast: the question read"));
  steps.push_back(click_id("toast: yes on purpose", yes));
  steps.push_back(wait("toast: stopped", [&] { return served("POST", "/api/strats/stop") == 2; }));

  run(std::move(steps));
  ASSERT_TRUE(failure.empty()) << failure << "\nsteps done: " << ::testing::PrintToString(steps_done)
                               << "\ntoasts: " << ::testing::PrintToString(toasts_seen);
  EXPECT_EQ(served("POST", "/api/strats/stopall"), 2u);
  EXPECT_EQ(served("POST", "/api/strats/stop"), 2u);
  EXPECT_EQ(served("DELETE", "/api/strats"), 0u);
}

}  // namespace
}  // namespace quarndesk
