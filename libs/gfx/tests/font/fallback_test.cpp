// System glyph fallback with a fake font matcher on PATH and real font files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "font/embedded.h"
#include "font/fallback.h"
#include "font/system_matcher.h"
#include "font_files.h"
#include "gfx/font.h"

using namespace gfx::font;
using namespace std::chrono_literals;

namespace {

constexpr char32_t kGrin = 0x1F600;   // in the emoji face only
constexpr char32_t kHa = 0x939;       // Devanagari, in its face only
constexpr char32_t kPrivate = 0xF0001;  // in no face of the tests

// A fake fc-match in a folder put first on PATH. Its behaviour comes from files beside it:
// "answer" is printed, "status" is the exit status, "sleep" makes it wait; every call appends
// its arguments to "calls".
class FakeMatcher {
 public:
  FakeMatcher() {
    // The script finds its folder from its own path, so each FakeMatcher has its own control
    // files. The exec makes sleep take over the shell's process, so killing the child on a timeout
    // ends the wait itself. Without a status file the exit status is 0.
    dir_.write_text("fc-match",
                    "#!/bin/sh\n"
                    "d=$(dirname \"$0\")\n"
                    "echo \"$*\" >> \"$d/calls\"\n"
                    "[ -f \"$d/sleep\" ] && exec sleep \"$(cat \"$d/sleep\")\"\n"
                    "[ -f \"$d/answer\" ] && cat \"$d/answer\"\n"
                    "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n");
    // The written file needs its execute bits, or the search through PATH would not run it.
    chmod((dir_.path / "fc-match").c_str(), 0755);
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH stays behind the new folder because the script itself needs dirname, cat and
    // sleep from it.
    setenv("PATH", (dir_.path.string() + ":" + saved_path_).c_str(), 1);
  }
  // PATH belongs to the whole process, so it has to be put back before later tests look up
  // programs.
  ~FakeMatcher() { setenv("PATH", saved_path_.c_str(), 1); }
  void answer(const std::string& text) { dir_.write_text("answer", text); }
  void status(int s) { dir_.write_text("status", std::to_string(s)); }
  void sleep_seconds(int s) { dir_.write_text("sleep", std::to_string(s)); }
  // Without a single call the file does not exist, the stream fails to open and the result is
  // empty.
  std::vector<std::string> calls() const {
    std::ifstream in(dir_.path / "calls");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  const fonttest::TempDir& dir() const { return dir_; }

 private:
  fonttest::TempDir dir_;
  std::string saved_path_;
};

// A loaded machine may take long to start even a small script: the limit only matters in the
// timeout case, which sets its own.
FallbackOptions fast() {
  FallbackOptions o;
  o.in_process = false;  // these cases drive the matcher program
  o.timeout = 30s;
  o.poll = 1ms;
  return o;
}

// Face names are resolved paths, so expected names must be resolved too; a temporary folder behind
// a symbolic link would otherwise fail the comparison. The file must exist, since canonical throws
// if it does not.
std::string canonical(const std::string& p) { return std::filesystem::canonical(p).string(); }

TEST(Fallback, MatcherAnswerIsLoadedAndServesLaterCharacters) {
  FakeMatcher m;
  const std::string emoji = m.dir().write("NotoEmoji.ttf", embedded::noto_emoji());
  m.answer(emoji);
  FallbackSet set({}, fast());
  const Face* face = set.find(kGrin);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(set.face_names(), std::vector<std::string>{canonical(emoji)});
  // The script joins its arguments with spaces, so one logged line is one call. The character goes
  // into the query as lower-case hexadecimal without a prefix.
  EXPECT_EQ(m.calls(), std::vector<std::string>{"-f %{file} :charset=1f600"});
  // Another emoji is answered by the loaded face without asking the system again.
  EXPECT_EQ(set.find(0x1F44D), face);
  EXPECT_EQ(set.find(kGrin), face);
  // Of three lookups one reached the matcher: the second character was found in the loaded face
  // and the third call repeated the first.
  EXPECT_EQ(set.matcher_runs(), 1u);
}

// Each case makes the matcher's answer unusable in a different way, and the lookup must still end
// at the candidate file. The folder and the device matter because they exist and can be opened:
// reading /dev/zero to its end would not return.
TEST(Fallback, MatcherFailuresFallThroughToTheCandidates) {
  struct Case {
    const char* name;
    std::string answer;  // "$EMOJI" / "$LAST" are replaced by real font files
    int status;
    int sleep_s;  // the matcher outlives the 200 ms limit of this case
  } cases[] = {
      {"not found", "", 1, 0},
      {"exit status", "$EMOJI", 2, 0},
      {"timeout", "$EMOJI", 0, 60},
      {"empty output", "  \n", 0, 0},
      {"not utf-8", std::string("/tmp/\xFF\xFE.ttf"), 0, 0},
      {"last resort", "$LAST", 0, 0},
      {"names a folder", "/tmp", 0, 0},
      {"names a device", "/dev/zero", 0, 0},
      {"missing file", "/nonexistent/font.ttf", 0, 0},
      {"lacks the character", "$DEVA", 0, 0},
  };
  for (const auto& k : cases) {
    FakeMatcher m;
    const std::string emoji = m.dir().write("NotoEmoji.ttf", embedded::noto_emoji());
    // The bytes are a real emoji font that has the character, so the file name is the one reason
    // to refuse it. The upper-case extension checks that case does not matter.
    const std::string last = m.dir().write("LastResort.OTF", embedded::noto_emoji());
    const std::string deva = m.dir().write("Deva.ttf", embedded::noto_sans_devanagari());
    std::string answer = k.answer;
    // The placeholders are filled in here because the temporary folder of this round is not known
    // when the table is built.
    if (answer == "$EMOJI") answer = emoji;
    if (answer == "$LAST") answer = last;
    if (answer == "$DEVA") answer = deva;
    m.answer(answer);
    m.status(k.status);
    if (k.sleep_s) m.sleep_seconds(k.sleep_s);
    const std::string candidate = m.dir().write("candidate.ttf", embedded::noto_emoji());
    FallbackOptions o = fast();
    // The script sleeps for 60 seconds, far beyond this limit, so the right answer it holds is not
    // printed in time.
    if (k.sleep_s) o.timeout = 200ms;
    // The first path is missing and must be skipped, the second answers, and the third shows that
    // the search stops there.
    FallbackSet set({"/nonexistent/first.ttf", candidate, "/nonexistent/last.ttf"}, o);
    const Face* face = set.find(kGrin);
    ASSERT_NE(face, nullptr) << k.name;
    const auto names = set.face_names();
    // Looks at the last name and not the whole list, because a font that lacked the character may
    // stay loaded ahead of the candidate.
    EXPECT_EQ(names.back(), canonical(candidate)) << k.name;
    // Candidates are consumed in order up to the one that answered.
    EXPECT_EQ(set.pending(), std::vector<std::string>{"/nonexistent/last.ttf"}) << k.name;
  }
}

TEST(Fallback, FaceThatLackedTheCharacterStaysLoaded) {
  FakeMatcher m;
  m.status(1);
  const std::string deva = m.dir().write("Deva.ttf", embedded::noto_sans_devanagari());
  FallbackSet set({deva}, fast());
  // The one candidate is loaded, lacks the emoji and leaves the pending list, yet remains in the
  // set as a face.
  EXPECT_EQ(set.find(kGrin), nullptr);
  EXPECT_TRUE(set.pending().empty());
  EXPECT_EQ(set.face_count(), 1u);
  // Read before the next lookup, so the final check shows that this lookup added no matcher run.
  const auto runs = set.matcher_runs();
  EXPECT_NE(set.find(kHa), nullptr) << "served from the loaded face";
  EXPECT_EQ(set.matcher_runs(), runs);
}

// A miss is stored like a hit, so repeating it costs nothing. A new face may contain the
// character, so registering one must drop the stored misses, or the last lookup would still return
// null.
TEST(Fallback, NotFoundIsRememberedUntilAFaceIsRegistered) {
  FakeMatcher m;
  m.status(1);
  FallbackSet set({}, fast());
  EXPECT_EQ(set.find(kGrin), nullptr);
  EXPECT_EQ(set.find(kGrin), nullptr);
  EXPECT_EQ(set.matcher_runs(), 1u) << "the second lookup is a cache hit";
  ASSERT_TRUE(set.register_bytes(embedded::noto_emoji()).ok());
  EXPECT_NE(set.find(kGrin), nullptr) << "registration forgets the not-found entries";
  // A face made from bytes has no path, so it is listed under this fixed name.
  EXPECT_EQ(set.face_names(), std::vector<std::string>{"<registered>"});
}

TEST(Fallback, WithoutMatcherCandidatesAreTriedInOrderOnce) {
  FallbackOptions o = fast();
  o.matcher = "/nonexistent/fc-match";
  fonttest::TempDir dir;
  const std::string deva = dir.write("Deva.ttf", embedded::noto_sans_devanagari());
  const std::string emoji = dir.write("Emoji.ttf", embedded::noto_emoji());
  // The empty entry is skipped, deva is loaded but lacks the emoji, and emoji answers. The second
  // deva is not reached and stays pending until the next miss consumes it.
  FallbackSet set({"", deva, emoji, deva}, o);
  EXPECT_NE(set.find(kGrin), nullptr);
  EXPECT_EQ(set.face_names(), (std::vector<std::string>{canonical(deva), canonical(emoji)}));
  EXPECT_EQ(set.pending(), std::vector<std::string>{deva});
  // The same file named again is not loaded twice.
  EXPECT_EQ(set.find(kPrivate), nullptr);
  EXPECT_EQ(set.face_count(), 2u);
  EXPECT_TRUE(set.pending().empty());
}

TEST(Fallback, DefaultCandidatesStartWithTheEnvironment) {
  // A variable that is set but empty still counts as an entry, so the list has 1 + 5 items.
  setenv("GFX_FALLBACK_FONT", "", 1);
  auto list = FallbackSet::default_candidates();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[1], "C:\\Windows\\Fonts\\seguisym.ttf");
  EXPECT_EQ(list[5], "C:\\Windows\\Fonts\\meiryo.ttc");
  setenv("GFX_FALLBACK_FONT", "\xFF", 1);
  EXPECT_EQ(FallbackSet::default_candidates().size(), 5u) << "not valid text: ignored";
  // Removed again so that the value does not reach later tests in this process.
  unsetenv("GFX_FALLBACK_FONT");
  EXPECT_EQ(FallbackSet::default_candidates().size(), 5u);
}

TEST(Fallback, AtMostEightFaces) {
  FallbackOptions o = fast();
  o.matcher = "/nonexistent/fc-match";
  fonttest::TempDir dir;
  const std::string ninth = dir.write("Emoji.ttf", embedded::noto_emoji());
  FallbackSet set({ninth}, o);
  // Registered bytes are not compared with each other: the same font eight times fills all eight
  // places.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(set.register_bytes(embedded::noto_sans_devanagari()).ok());
  auto r = set.register_bytes(embedded::noto_sans_devanagari());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "at most 8 fallback fonts can be loaded");
  // The candidate does contain this character, so a null result shows that the limit applies to
  // candidate files as well as to registered bytes.
  EXPECT_EQ(set.find(kGrin), nullptr);
  EXPECT_TRUE(set.pending().empty()) << "the ninth candidate left the list unloaded";
  EXPECT_EQ(set.face_count(), 8u);
}

TEST(Fallback, RegisterRejectsWhatIsNotAFont) {
  FallbackSet set({}, fast());
  // Three kinds of bad input: nothing, bytes without any font structure, and a real font cut off
  // after 1000 bytes, whose beginning still looks right.
  for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(64, 0xAB),
                            fonttest::copy(embedded::noto_emoji().first(1000))}) {
    auto r = set.register_bytes(bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "fallback font parse");
  }
  EXPECT_EQ(set.face_count(), 0u);
}

TEST(Fallback, FullCacheStopsAskingTheSystem) {
  FallbackOptions o = fast();
  o.matcher = "";  // counted as a run that could not start, without starting thousands
  FallbackSet set({}, o);
  // With no faces and no candidates each new character is a miss that adds one entry, until the
  // cache holds exactly its limit.
  for (char32_t c = 0xF0000; c < 0xF0000 + kFallbackCacheLimit; ++c) ASSERT_EQ(set.find(c), nullptr);
  EXPECT_EQ(set.cache_size(), kFallbackCacheLimit);
  const auto runs = set.matcher_runs();
  // This character has not been asked for before, so the null result cannot come from the cache.
  // Once the cache is full, a new character neither starts a run nor adds an entry.
  EXPECT_EQ(set.find(0x10FFFD), nullptr);
  EXPECT_EQ(set.matcher_runs(), runs);
  EXPECT_EQ(set.cache_size(), kFallbackCacheLimit);
}

TEST(Fallback, DebugTraceNamesTheMappedFile) {
  fonttest::TempDir dir;
  const std::string emoji = dir.write("Emoji.ttf", embedded::noto_emoji());
  FallbackSet set({}, fast());
  // The value is empty: being set is enough to turn the trace on.
  setenv("GFX_DEBUG_FALLBACK", "", 1);
  testing::internal::CaptureStderr();
  // Returns whether the file is loaded and the index of its face in the set.
  auto [loaded, index] = set.load_face(emoji);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("GFX_DEBUG_FALLBACK");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(err, "fallback: mapping " + canonical(emoji) + " (0 MB)\n");
  testing::internal::CaptureStderr();
  // The "./" spells the same file differently. Getting index 0 back shows that the path is
  // resolved before it is compared with the loaded faces.
  EXPECT_EQ(set.load_face(dir.path.string() + "/./Emoji.ttf"), std::make_pair(true, std::size_t{0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "same file by another path: no reload";
}

TEST(FallbackRaster, SpaceIsEmptyWithItsAdvance) {
  FallbackSet set({}, fast());
  ASSERT_TRUE(set.register_bytes(embedded::noto_sans_devanagari()).ok());
  const Face* face = set.find(kHa);
  ASSERT_NE(face, nullptr);
  // A space has nothing to draw but must still move the pen, so the raster is empty while its
  // advance is positive.
  const GlyphRaster space = rasterize_fallback_glyph(*face, U' ', 32.0f);
  EXPECT_EQ(space.width, 0u);
  EXPECT_EQ(space.height, 0u);
  EXPECT_TRUE(space.bytes.empty());
  EXPECT_GT(space.advance, 0.0f);
  const GlyphRaster ha = rasterize_fallback_glyph(*face, kHa, 32.0f);
  EXPECT_GT(ha.width, 0u);
  EXPECT_GT(ha.height, 0u);
  EXPECT_EQ(ha.bytes.size(), std::size_t{ha.width} * ha.height);
  // Leaves two rows of slack over the 32 pixels asked for.
  EXPECT_LE(ha.height, 34u) << "the line height is the pixel size";
}

// A malformed font or an absurd request must not turn into a giant allocation.
TEST(FallbackRaster, AbsurdSizesGiveEmptyRasters) {
  FallbackSet set({}, fast());
  ASSERT_TRUE(set.register_bytes(embedded::noto_emoji()).ok());
  const Face* face = set.find(kGrin);
  ASSERT_NE(face, nullptr);
  // NaN is in the list because a test such as px <= 0 is false for it and would let it through.
  for (float px : {1e7f, 1e30f, std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::quiet_NaN(), -20.0f, 0.0f}) {
    const GlyphRaster r = rasterize_fallback_glyph(*face, kGrin, px);
    // Whatever the size, the byte count must match width times height, since a reader walks the
    // buffer by those two numbers.
    EXPECT_EQ(r.bytes.size(), std::size_t{r.width} * r.height) << px;
    EXPECT_LE(r.width, 4096u) << px;
    EXPECT_LE(r.height, 4096u) << px;
  }
  // Too large a request must give an empty raster, not one cut down to the bound.
  EXPECT_EQ(rasterize_fallback_glyph(*face, kGrin, 1e7f).width, 0u);
  // The same bound holds for registered fonts and the code font.
  const GlyphRaster huge = rasterize_glyph(code_font(), U'M', 1e7f);
  EXPECT_EQ(huge.width, 0u);
  EXPECT_GT(huge.advance, 1e6f) << "the advance is still measured";
  // An ordinary size still draws, so the bound does not reject everything.
  EXPECT_GT(rasterize_glyph(code_font(), U'M', 12.78f).width, 0u);
}

}  // namespace

// The library gives the answer of the real fc-match program for the same query.
TEST(FallbackLibrary, AnswersAsTheMatcherProgramDoes) {
  // Stops the test at once if the library cannot be used, as the comparisons below would say
  // nothing.
  ASSERT_TRUE(system_matcher_available());
  const char32_t chars[] = {0x416, 0x3B1, 0x4E2D, 0x1F600, 0x2603, kPrivate, 0x41};
  for (char32_t c : chars) {
    char query[32];
    std::snprintf(query, sizeof query, ":charset=%x", static_cast<unsigned>(c));
    // No FakeMatcher is alive here, so PATH leads to the installed program. The query has the same
    // form as the one a FallbackSet sends.
    auto program = run_captured("fc-match", {"-f", "%{file}", query}, 30s, 1ms, kMatcherOutputLimit);
    ASSERT_TRUE(program.has_value()) << "fc-match is part of the set-up";
    // A library result without a file counts as equal to empty output from the program.
    EXPECT_EQ(system_matcher_file(c).value_or(""), *program) << query;
  }
}

TEST(FallbackLibrary, CharacterNoFontHasIsAskedOnce) {
  // Uses the default options and not those of fast(), which force the matcher program. The query
  // is counted by matcher_runs here as well.
  FallbackSet set({});
  EXPECT_EQ(set.find(kPrivate), nullptr);
  const auto runs = set.matcher_runs();
  EXPECT_EQ(runs, 1u);
  // The stored miss answers all three repeats, so the count stays at 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.find(kPrivate), nullptr);
  EXPECT_EQ(set.matcher_runs(), runs);
}
