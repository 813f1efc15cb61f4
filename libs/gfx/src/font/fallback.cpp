/*
 * Looks up a font face for a character by trying cheaper sources first, and loads font files into
 * the set as it goes. A lookup runs through find_locked, which may ask the system matcher for a
 * path, map that file, parse it and append the face. The cache refers to faces by index, which
 * works because faces are appended and not removed. One mutex guards the cache, faces, candidates
 * and matcher count, and the functions ending in _locked expect it to be held already. The last
 * functions turn a face into pixels at a requested line height.
 */
#include "font/fallback.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/text.h"
#include "base/utf8.h"
#include "font/system_matcher.h"
#include "gfx/font.h"

extern char** environ;

namespace gfx::font {
namespace {

// An environment variable that is set to valid text (an empty value counts).
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || !base::utf8_is_valid(v)) return std::nullopt;
  return std::string(v);
}

// The file name without its last extension, compared without regard to case: the matcher
// names a last-resort font (boxes for every character) when nothing real covers a character.
bool is_last_resort(std::string_view path) {
  // "/fonts/LastResort.otf" is cut to "LastResort.otf", then to "LastResort", and matches. A path
  // without a slash is taken whole.
  std::string_view name = path.substr(path.find_last_of('/') == std::string_view::npos
                                          ? 0
                                          : path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  // A dot in first place starts a hidden file's name rather than an extension, so it is not cut
  // there.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  constexpr std::string_view kWord = "lastresort";
  if (name.size() != kWord.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

// A read-only mapping of a whole file, released when the last face using it goes.
struct Mapping {
  // mmap reports failure with MAP_FAILED, not null, so this value marks "nothing to unmap" both
  // before the call and after a failed one.
  void* addr = MAP_FAILED;
  std::size_t len = 0;
  ~Mapping() {
    if (addr != MAP_FAILED) munmap(addr, len);
  }
};

}  // namespace

// The parent alternates between emptying the pipe, testing for exit and sleeping for `poll`, so
// the timeout can be overshot by about one poll interval.
std::optional<std::string> run_captured(const std::string& program,
                                        const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout,
                                        std::chrono::milliseconds poll, std::size_t limit) {
  int fds[2];
  // Close-on-exec keeps both pipe ends from leaking into the child. The duplicate placed on
  // descriptor 1 does not inherit the flag, so the child's output still reaches the pipe.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The child has its own copy of the write end; the parent needs only the read end.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  // Without non-blocking reads, drain would wait inside read on a silent program and the timeout
  // below would not be tested.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  std::string out;
  bool read_failed = false;
  // Drains the pipe while the process runs, so a chatty process never blocks on a full pipe;
  // bytes past the limit are read and dropped.
  const auto drain = [&] {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) {
        // With a limit of 4096 and 4000 bytes held, a read of 500 keeps 96. The inner min stops
        // the unsigned subtraction from wrapping.
        const std::size_t keep = std::min(static_cast<std::size_t>(n), limit - std::min(limit, out.size()));
        out.append(buf, keep);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) read_failed = true;
      // End of file and a pipe that is empty for now both end the drain quietly; other read errors
      // also set read_failed, which discards the whole answer.
      return;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    drain();
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    // Exit is tested first, so a program found finished on this round still counts even if the
    // timeout has just passed.
    if (w < 0 || std::chrono::steady_clock::now() - start >= timeout) {
      kill(pid, SIGKILL);
      // A killed child must still be waited for, or it would remain as a zombie; a signal may
      // interrupt the wait, hence the retry.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      close(fds[0]);
      return std::nullopt;
    }
    std::this_thread::sleep_for(poll);
  }
  // The program may have written between the last drain and its exit, and those bytes are still in
  // the pipe.
  drain();
  close(fds[0]);
  if (read_failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

FallbackSet::FallbackSet(std::vector<std::string> pending, FallbackOptions options)
    : options_(std::move(options)), pending_(std::move(pending)) {}

std::vector<std::string> FallbackSet::default_candidates() {
  std::vector<std::string> list;
  // Goes first because find_locked takes candidates from the front, giving the user's font
  // priority over the fixed names.
  if (auto v = env_text("GFX_FALLBACK_FONT")) list.push_back(*v);
  // The font files of a Windows system; elsewhere they simply do not exist and are skipped.
  for (const char* p : {"C:\\Windows\\Fonts\\seguisym.ttf", "C:\\Windows\\Fonts\\CascadiaCode.ttf",
                        "C:\\Windows\\Fonts\\msyh.ttc", "C:\\Windows\\Fonts\\simsun.ttc",
                        "C:\\Windows\\Fonts\\meiryo.ttc"}) {
    list.emplace_back(p);
  }
  return list;
}

const Face* FallbackSet::find(char32_t c) {
  std::lock_guard lock(mu_);
  return find_locked(c);
}

// When the cache is full the answer is still returned, just not recorded, so the next lookup of c
// scans the faces again.
const Face* FallbackSet::remember(char32_t c, std::size_t index) {
  if (cache_.size() < kFallbackCacheLimit) cache_[c] = CacheEntry{true, index};
  return faces_[index].face.get();
}

// Requires mu_. The returned pointer outlives the lock: growing faces_ moves the shared pointers,
// not the Face objects they own.
const Face* FallbackSet::find_locked(char32_t c) {
  // 1. Every character is looked up in the system at most once.
  if (auto it = cache_.find(c); it != cache_.end()) {
    return it->second.found ? faces_[it->second.index].face.get() : nullptr;
  }
  // 2. Faces already loaded.
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    // Index 0 is the missing-glyph box, so only a nonzero index means the face maps c. Earlier
    // faces win.
    if (faces_[i].face->glyph_index(c) != 0) return remember(c, i);
  }
  // 3. A full cache also caps how many matcher processes one run can start.
  if (cache_.size() >= kFallbackCacheLimit) return nullptr;
  // 4. The system's font matcher.
  if (auto path = ask_matcher(c)) {
    // The answer is verified because the named file may not map c in the face that is loaded, face
    // 0. Even then the face stays loaded and may serve later characters.
    auto [loaded, index] = load_face_locked(*path);
    if (loaded && faces_[index].face->glyph_index(c) != 0) return remember(c, index);
  }
  // 5. The pending candidates, each tried once in the life of the process.
  while (!pending_.empty()) {
    std::string path = std::move(pending_.front());
    // Removed before loading, so a file that fails is not tried again. Candidates after the first
    // one that covers c stay pending.
    pending_.erase(pending_.begin());
    auto [loaded, index] = load_face_locked(path);
    if (loaded && faces_[index].face->glyph_index(c) != 0) return remember(c, index);
  }
  // 6. Nothing covers it.
  if (cache_.size() < kFallbackCacheLimit) cache_[c] = CacheEntry{false, 0};
  return nullptr;
}

std::optional<std::string> FallbackSet::ask_matcher(char32_t c) {
  char query[32];
  // U+1F600 gives ":charset=1f600". The longest query is 9 characters plus 8 hex digits, well
  // within the buffer.
  std::snprintf(query, sizeof query, ":charset=%x", static_cast<unsigned>(c));
  // Counts the question before a route is chosen, so it rises even when no matcher is configured.
  ++matcher_runs_;
  std::optional<std::string> out;
  if (options_.in_process && system_matcher_available()) {
    out = system_matcher_file(c);
  } else {
    if (options_.matcher.empty()) return std::nullopt;  // no matcher on this system
    out = run_captured(options_.matcher, {"-f", "%{file}", query}, options_.timeout,
                       options_.poll, kMatcherOutputLimit);
  }
  if (!out || !base::utf8_is_valid(*out)) return std::nullopt;
  const std::string_view path = base::trim_white_space(*out);
  if (path.empty() || is_last_resort(path)) return std::nullopt;
  return std::string(path);
}

std::pair<bool, std::size_t> FallbackSet::load_face(const std::string& path) {
  std::lock_guard lock(mu_);
  return load_face_locked(path);
}

// Requires mu_, which is not recursive; that is why find_locked calls this and not load_face. The
// index means something only when the first value is true.
std::pair<bool, std::size_t> FallbackSet::load_face_locked(const std::string& path) {
  std::string name = path;
  // Resolving links lets two paths to one file share a face. If it fails, the given path is kept
  // and the checks below decide.
  if (char* real = realpath(path.c_str(), nullptr)) {
    name = real;
    std::free(real);
  }
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i].name == name) return {true, i};
  }
  // Comes after the search for the name, so a file already loaded is still found when the set is
  // full.
  if (faces_.size() >= kMaxFallbackFaces) return {false, 0};
  // Only existing regular files: a path from the matcher or the environment could name a
  // device or a pipe, whose open or read would block or never end.
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMaxFontFileBytes) {
    return {false, 0};
  }
  // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOCTTY keeps a terminal from becoming
  // the controlling one.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {false, 0};
  // Checked again on the open file: the path may have been swapped since the stat.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxFontFileBytes) {
    close(fd);
    return {false, 0};
  }
  auto map = std::make_shared<Mapping>();
  map->len = static_cast<std::size_t>(st.st_size);
  map->addr = mmap(nullptr, map->len, PROT_READ, MAP_PRIVATE, fd, 0);
  // A mapping stays valid after its descriptor is closed.
  close(fd);
  if (map->addr == MAP_FAILED) return {false, 0};
  if (env_text("GFX_DEBUG_FALLBACK")) {
    std::fprintf(stderr, "fallback: mapping %s (%zu MB)\n", name.c_str(), map->len / 1048576);
  }
  std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(map->addr), map->len);
  // The face shares ownership of the mapping. If parsing fails, the last reference goes when this
  // function returns and the file is unmapped.
  auto face = Face::parse(bytes, map);
  if (!face) return {false, 0};
  faces_.push_back(FallbackFace{std::move(name), std::shared_ptr<const Face>(std::move(*face))});
  return {true, faces_.size() - 1};
}

base::Status FallbackSet::register_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxFontFileBytes) return base::Err("fallback font parse");
  auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  // The span points into the vector's heap storage, which stays put while the shared pointer is
  // passed along as owner.
  return add_registered(std::span<const std::uint8_t>(copy->data(), copy->size()), copy);
}

base::Status FallbackSet::register_static_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxFontFileBytes) return base::Err("fallback font parse");
  return add_registered(bytes, nullptr);
}

// Parsing happens before the lock is taken, so a large font does not hold up lookups; the face
// limit is therefore checked afterwards.
base::Status FallbackSet::add_registered(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner) {
  auto face = Face::parse(bytes, std::move(owner));
  if (!face) return base::Err("fallback font parse");
  std::lock_guard lock(mu_);
  if (faces_.size() >= kMaxFallbackFaces) {
    return base::Err("at most " + std::to_string(kMaxFallbackFaces) +
                     " fallback fonts can be loaded");
  }
  // Appending leaves existing indices valid, so cached hits keep their face even if the new one
  // maps the character too. Registering the same bytes twice adds two faces.
  faces_.push_back(FallbackFace{"<registered>", std::shared_ptr<const Face>(std::move(*face))});
  // The new face may cover characters that nothing covered before.
  std::erase_if(cache_, [](const auto& kv) { return !kv.second.found; });
  return {};
}

std::size_t FallbackSet::face_count() const {
  std::lock_guard lock(mu_);
  return faces_.size();
}
std::vector<std::string> FallbackSet::face_names() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> names;
  for (const auto& f : faces_) names.push_back(f.name);
  return names;
}
std::vector<std::string> FallbackSet::pending() const {
  std::lock_guard lock(mu_);
  return pending_;
}
std::size_t FallbackSet::cache_size() const {
  std::lock_guard lock(mu_);
  return cache_.size();
}
std::size_t FallbackSet::matcher_runs() const {
  std::lock_guard lock(mu_);
  return matcher_runs_;
}

FallbackSet& windows_fallback_fonts() {
  // Built on first use; the language guarantees that concurrent first calls construct it once.
  static FallbackSet set(FallbackSet::default_candidates());
  return set;
}

const Face* find_system_fallback(char32_t c) { return windows_fallback_fonts().find(c); }

base::Status register_fallback(std::span<const std::uint8_t> bytes) {
  return windows_fallback_fonts().register_bytes(bytes);
}

float fallback_scale(const Face& face, float px) {
  // The descender is normally negative, so subtracting it adds its depth: 1900 and -500 give 2400
  // units, and 24 px gives a scale of 0.01.
  const float h = static_cast<float>(face.ascender()) - static_cast<float>(face.descender());
  if (!(h > 0.0f)) return 0.0f;
  return px / h;
}

GlyphRaster rasterize_fallback_glyph(const Face& face, char32_t c, float px) {
  const float scale = fallback_scale(face, px);
  const std::uint32_t g = face.glyph_index(c);
  const float advance = static_cast<float>(face.advance_units(g)) * scale;
  // Baseline distance from the top: an ascender of 1900 at scale 0.01 puts it 19 px down. A scale
  // of 0 makes rasterize return an empty raster.
  const float a = static_cast<float>(face.ascender()) * scale;
  return face.rasterize(g, scale, a, advance, max_glyph_side(px));
}

}  // namespace gfx::font
