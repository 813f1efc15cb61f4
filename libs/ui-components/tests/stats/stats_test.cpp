/*
 * Tests a resource meter that samples CPU, memory and power use, sums the samples into one bucket
 * per minute, and shows a short status text. Most tests pass in the times, minutes and CPU
 * readings, so the parser, the queries, the sampler and the frame tick run without waiting; the
 * thread tests at the end run the real sampler. Data goes from sample_once into the current
 * bucket, from a finished bucket to a CSV file, and from there back through load_history. A
 * counting allocator, whose figure can appear in the text, is tested too.
 */
#include "ui_components/stats.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stats/stats_internal.h"

namespace ui_components::stats {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using detail::ParsedHistory;

constexpr uint64_t kNow = 29'000'100;
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X's in place, so the template has to be a writable
    // string of its own.
    std::string tmpl = (fs::temp_directory_path() / "quarn-stats-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as "", which the thread test relies on while it waits for the
// file to appear.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The columns are minute, CPU sum, power sum, CPU count and power count. Sums are in thousandths,
// so the defaults stand for one sample of 1 percent; the power columns stay 0.
std::string line(uint64_t minute, uint64_t cpu_sum = 1000, uint64_t count = 1) {
  return std::to_string(minute) + "," + std::to_string(cpu_sum) + ",0," + std::to_string(count) + ",0\n";
}

StatsHistory history_of(std::initializer_list<MinuteBucket> buckets) {
  StatsHistory h;
  h.buckets.assign(buckets);
  return h;
}

TEST(StatsHistoryParse, LinesThatCountAndLinesThatDoNot) {
  struct Case {
    std::string line;
    bool loads;
  };
  // The parser takes a leading plus, extra columns and a carriage return at the end. It refuses a
  // plus without digits, a minus, a blank, an empty or missing column, a number that does not fit
  // 64 bits, and stamps outside the span from one day ago to now.
  const Case cases[] = {
      {"29000000,12500,0,1,0", true},
      {"+29000000,12500,0,1,0,extra", true},
      {"29000000,12500,0,1,0\r", true},
      {"29000000,12500,0,1", false},
      {"29000000,-5,0,1,0", false},
      {"29000000,,0,1,0", false},
      {"+,12500,0,1,0", false},
      {"29000000, 12500,0,1,0", false},
      {"29000000,18446744073709551616,0,1,0", false},  // one above the largest 64-bit value
      {"29000000,18446744073709551615,0,1,0", true},
      {"", false},
      {"28998659,12500,0,1,0", false},  // older than a day
      {"28998660,12500,0,1,0", true},   // exactly a day old
      {"29000101,12500,0,1,0", false},  // stamped after now
  };
  for (const Case& c : cases) {
    const ParsedHistory p = detail::parse_history(c.line, detail::minutes_before(kNow, kHistoryMinutes), kNow);
    EXPECT_EQ(p.buckets.size(), c.loads ? 1u : 0u) << c.line;
  }
  // 4294967297 is 2^32 + 1, so the count reads as 1. The floor of 0 lets a line of any age in.
  const ParsedHistory p = detail::parse_history("29000000,12500,7,4294967297,3\n", 0, kNow);
  ASSERT_EQ(p.buckets.size(), 1u);
  EXPECT_EQ(p.buckets[0], (MinuteBucket{29000000, 12500, 7, 1, 3}));  // counts keep their low 32 bits
}

TEST(StatsHistoryParse, LineCountIgnoresTheEmptyTailAfterTheLastLineFeed) {
  // Lines are counted whether they parse or not, since the count decides about compaction:
  // unreadable lines must bring a file to the limit too.
  EXPECT_EQ(detail::parse_history("a\nb\n", 0, kNow).lines, 2u);
  EXPECT_EQ(detail::parse_history("a\nb", 0, kNow).lines, 2u);
  EXPECT_EQ(detail::parse_history("a\n\nb\n", 0, kNow).lines, 3u);
  EXPECT_EQ(detail::parse_history("", 0, kNow).lines, 0u);
}

TEST(StatsHistoryFile, CsvLineRoundTrips) {
  const std::deque<MinuteBucket> buckets = {{29000000, 12500, 0, 1, 0}, {29000001, kU64Max, 500, 60, 2}};
  const std::string text = csv_line(buckets);
  EXPECT_EQ(text, "29000000,12500,0,1,0\n29000001,18446744073709551615,500,60,2\n");
  EXPECT_EQ(detail::parse_history(text, 0, kNow).buckets, buckets);
  EXPECT_EQ(csv_line({}), "");
}

TEST(StatsHistoryFile, FileOf1501LinesIsCompactedAnd1500IsNot) {
  for (size_t lines : {1500u, 1501u}) {
    TempDir dir;
    const fs::path file = dir.path() / "power-history.csv";
    std::string text;
    for (size_t i = 0; i + 2 < lines; ++i) text += line(1000 + i);  // far older than a day
    text += "garbage\n";
    text += line(kNow - 5);
    write_file(file, text);
    const StatsHistory h = detail::load_history(file, kNow);
    ASSERT_EQ(h.buckets.size(), 1u) << lines;
    EXPECT_TRUE(h.last_is_in_file);
    // Both files load the same single bucket. At 1501 lines loading also rewrites the file down to
    // that bucket's line; at 1500 the file stays byte for byte.
    EXPECT_EQ(read_file(file), lines == 1501 ? line(kNow - 5) : text) << lines;
    EXPECT_FALSE(fs::exists(dir.path() / "power-history.csv.tmp"));
  }
}

TEST(StatsHistoryFile, MissingOrNonUtf8FileStartsEmpty) {
  TempDir dir;
  EXPECT_TRUE(detail::load_history(dir.path() / "none.csv", kNow).buckets.empty());
  const fs::path bad = dir.path() / "bad.csv";
  // The byte FF never occurs in UTF-8. One such byte makes the loader refuse the whole file, the
  // good line included.
  write_file(bad, line(kNow - 1) + "\xFF\n");
  EXPECT_TRUE(detail::load_history(bad, kNow).buckets.empty());
  EXPECT_EQ(read_file(bad), line(kNow - 1) + "\xFF\n");  // left alone
}

// A file grown past the read limit is read from its tail and then compacted, so it cannot keep
// growing unread.
TEST(StatsHistoryFile, HugeFileIsReadFromItsTailAndCompacted) {
  TempDir dir;
  const fs::path file = dir.path() / "power-history.csv";
  write_file(file, line(kNow - 10));                // beyond the read limit: not read
  fs::resize_file(file, kMaxHistoryRead + 4096);  // a hole of zero bytes, no line feed
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    // The hole has no line feed, so the zero bytes at the start of the tail run on into the first
    // of these lines. That costs the bucket of minute kNow - 3 and leaves two.
    out << line(kNow - 3) << line(kNow - 2) << line(kNow - 1);
  }
  const StatsHistory h = detail::load_history(file, kNow);
  // The first line of the tail is cut by the limit and dropped.
  ASSERT_EQ(h.buckets.size(), 2u);
  EXPECT_EQ(h.buckets[0].minute, kNow - 2);
  EXPECT_EQ(read_file(file), line(kNow - 2) + line(kNow - 1));
}

TEST(StatsQueries, CpuHistoryFillsGapsWithZeros) {
  const StatsHistory h = history_of({{100, 2000, 0, 2, 0}, {101, 0, 0, 0, 0}, {104, 9000, 0, 3, 0}});
  // Minute 100 averages 2000 / 2 / 1000 = 1 and minute 104 averages 9000 / 3 / 1000 = 3; minutes
  // without samples or without a bucket give 0. The series begins at the first bucket inside the
  // window: one minute back reaches 103, which has none, so a single value is left.
  EXPECT_EQ(detail::cpu_history_at(h, 10, 104), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f, 3.0f}));
  EXPECT_EQ(detail::cpu_history_at(h, 1, 104), (std::vector<float>{3.0f}));
  EXPECT_EQ(detail::cpu_history_at(h, 3, 104), (std::vector<float>{0.0f, 0.0f, 0.0f, 3.0f}));
  EXPECT_TRUE(detail::cpu_history_at(history_of({}), 10, 104).empty());
}

// Damaged minutes in the queue (a far-future stamp, or one from long ago next to now) must not
// turn into billions of zero values.
TEST(StatsQueries, CpuHistoryStaysWithinTheWindow) {
  const StatsHistory future =
      history_of({{kNow - 1, 1000, 0, 1, 0}, {kU64Max, 1000, 0, 1, 0}, {kNow, 1000, 0, 1, 0}});
  EXPECT_EQ(detail::cpu_history_at(future, 10, kNow), (std::vector<float>{1.0f, 1.0f}));
  const StatsHistory far_apart = history_of({{5, 1000, 0, 1, 0}, {kNow, 1000, 0, 1, 0}});
  // The buckets lie about 29 million minutes apart and the largest possible span is asked for, yet
  // the series must stop at one value per minute kept, plus one.
  const auto all = detail::cpu_history_at(far_apart, kU64Max, kNow);
  EXPECT_EQ(all.size(), kHistoryMinutes + 1);
  EXPECT_EQ(all.front(), 1.0f);
}

TEST(StatsQueries, SummaryAveragesAndSaturates) {
  const StatsHistory h = history_of({{100, 2000, 0, 2, 0}, {101, 0, 0, 0, 0}, {104, 9000, 6000, 3, 2}});
  const auto s = detail::summary_at(h, 10, 104);
  ASSERT_TRUE(s.has_value());
  // Averages weigh samples, not minutes: 11000 over 5 samples is 2.2 percent, where the mean of
  // the two minutes' 1 and 3 would be 2. Power is 6000 / 2 / 1000 = 3.
  EXPECT_FLOAT_EQ(s->cpu, 11000.0f / 5.0f / 1000.0f);
  ASSERT_TRUE(s->power.has_value());
  EXPECT_FLOAT_EQ(*s->power, 3.0f);
  EXPECT_FALSE(detail::summary_at(h, 2, 103).has_value());  // only minute 101, which has no samples
  EXPECT_FALSE(detail::summary_at(h, 2, 110).has_value());
  // Sums of values near the 64-bit limit stop there instead of wrapping to small numbers.
  const StatsHistory big = history_of({{103, kU64Max, 0, 1, 0}, {104, kU64Max, 0, 1, 0}});
  const auto b = detail::summary_at(big, 10, 104);
  ASSERT_TRUE(b.has_value());
  EXPECT_GT(b->cpu, 1e15f);
  EXPECT_FALSE(b->power.has_value());
}

// sample_once gets the time, the CPU seconds, the minute and the memory as arguments and keeps the
// previous reading in state, so a test plays out a run call by call on one rig.
struct SamplerRig {
  SharedSample sample;
  SharedHistory history;
  detail::SamplerState state;
  Instant start = Instant{} + 1000s;
};

TEST(StatsSampler, CpuPercentFromTwoReadings) {
  struct Case {
    double cpu_between;
    float percent;
  };
  // 0.25 CPU seconds in half a second is 50 percent; 1.0 is 200, since several cores add up beyond
  // 100. The first reading still counts as a sample of 0, so the bucket ends with a count of 2 and
  // the second percentage times 1000 as its sum.
  for (const Case c : {Case{0.25, 50.0f}, Case{1.0, 200.0f}}) {
    SamplerRig r;
    detail::sample_once(r.state, r.sample, r.history, r.start, 10.0, kNow, 0);
    EXPECT_EQ(r.sample.sample.cpu_percent, 0.0f);  // the first reading has nothing to compare with
    detail::sample_once(r.state, r.sample, r.history, r.start + 500ms, 10.0 + c.cpu_between, kNow, 4096);
    EXPECT_FLOAT_EQ(r.sample.sample.cpu_percent, c.percent);
    EXPECT_EQ(r.sample.sample.memory_bytes, 4096u);
    ASSERT_EQ(r.history.history.buckets.size(), 1u);
    EXPECT_EQ(r.history.history.buckets[0].cpu_count, 2u);
    EXPECT_EQ(r.history.history.buckets[0].cpu_sum, static_cast<uint64_t>(c.percent * 1000));
  }
}

TEST(StatsSampler, FailedReadingCountsNothingAndKeepsThePreviousOne) {
  SamplerRig r;
  detail::sample_once(r.state, r.sample, r.history, r.start, 10.0, kNow, 0);
  detail::sample_once(r.state, r.sample, r.history, r.start + 1s, std::nullopt, kNow, 0);
  EXPECT_EQ(r.sample.sample.cpu_percent, 0.0f);
  EXPECT_EQ(r.history.history.buckets[0].cpu_count, 1u);
  // One CPU second over two seconds is 50 percent. Had the failed call moved the stored time on,
  // the same CPU second would read as 100.
  detail::sample_once(r.state, r.sample, r.history, r.start + 2s, 11.0, kNow, 0);
  EXPECT_FLOAT_EQ(r.sample.sample.cpu_percent, 50.0f);  // against the reading two seconds back
}

TEST(StatsSampler, FinishedMinuteIsAppendedOnceAndOldBucketsLeave) {
  TempDir dir;
  const fs::path file = dir.path() / "a" / "b" / "power-history.csv";  // directories made on demand
  SamplerRig r;
  r.history.history.path = file;
  r.history.history.buckets = {{kNow - 2000, 1, 0, 1, 0}};
  detail::sample_once(r.state, r.sample, r.history, r.start, 1.0, kNow, 0);
  // The old bucket was finished (and written) when the new minute began, then dropped.
  EXPECT_EQ(read_file(file), line(kNow - 2000, 1));
  ASSERT_EQ(r.history.history.buckets.size(), 1u);
  detail::sample_once(r.state, r.sample, r.history, r.start + 1s, 1.5, kNow, 0);
  // The change of minute is what finishes the previous bucket: its samples of 0 and 50 percent
  // make a sum of 50000 and a count of 2.
  detail::sample_once(r.state, r.sample, r.history, r.start + 2s, 2.0, kNow + 1, 0);
  EXPECT_EQ(read_file(file), line(kNow - 2000, 1) + line(kNow, 50000, 2));
  EXPECT_EQ(r.history.history.buckets.size(), 2u);
}

TEST(StatsSampler, LastBucketFromTheFileIsNotWrittenAgain) {
  TempDir dir;
  const fs::path file = dir.path() / "power-history.csv";
  write_file(file, line(kNow - 1));
  SamplerRig r;
  // load_history marks the last bucket as being in the file, so the change of minute in the next
  // call must not append it. The new minute then holds one first reading, hence its sum of 0.
  r.history.history = detail::load_history(file, kNow);
  detail::sample_once(r.state, r.sample, r.history, r.start, 1.0, kNow, 0);
  detail::sample_once(r.state, r.sample, r.history, r.start + 1s, 1.0, kNow + 1, 0);
  EXPECT_EQ(read_file(file), line(kNow - 1) + line(kNow, 0, 1));
}

Stats bare_handle() { return detail::make_handle(std::nullopt, kNow); }

TEST(StatsFrame, FirstTickBuildsTheTextAtOnce) {
  Stats s = bare_handle();
  // The tick tells whether the text changed. There is no earlier tick to measure from, so the
  // frame time is 0.
  EXPECT_TRUE(detail::frame_tick_at(s, Instant{} + 5s, false, 0));
  EXPECT_EQ(text(s), "0ms \xC2\xB7 0% cpu");
}

TEST(StatsFrame, SmoothingIgnoresLongIntervals) {
  Stats s = bare_handle();
  Instant t = Instant{} + 5s;
  detail::frame_tick_at(s, t, false, 0);
  for (auto step : {16ms, 16ms, 250ms}) {
    t += step;
    detail::frame_tick_at(s, t, false, 0);
  }
  // The first interval is taken whole, since blending it in from 0 would give about 3 after two
  // ticks. The 250 ms one is left out of the average, yet it moves the last tick's time on, so the
  // next interval is 50 ms.
  EXPECT_NEAR(s.frame_ms, 16.0f, 1e-3f);
  t += 50ms;
  detail::frame_tick_at(s, t, false, 0);
  EXPECT_NEAR(s.frame_ms, 0.1f * 50.0f + 0.9f * 16.0f, 1e-3f);
}

TEST(StatsFrame, TextAtMostOnceASecondAndNotWhileDisabled) {
  Stats s = bare_handle();
  const Instant t0 = Instant{} + 5s;
  EXPECT_TRUE(detail::frame_tick_at(s, t0, false, 0));
  s.sample->sample.cpu_percent = 7.6f;
  EXPECT_FALSE(detail::frame_tick_at(s, t0 + 999ms, false, 0));
  // The 999 ms interval was too long to smooth, so this 1 ms step is the first one taken, and 7.6
  // rounds to 8.
  EXPECT_TRUE(detail::frame_tick_at(s, t0 + 1000ms, false, 0));  // also a frame of 1 ms
  EXPECT_EQ(text(s), "1ms \xC2\xB7 8% cpu");
  EXPECT_FALSE(detail::frame_tick_at(s, t0 + 2100ms, false, 0));  // unchanged text: no redraw
  set_enabled(s, false);
  s.sample->sample.cpu_percent = 50.0f;
  EXPECT_FALSE(detail::frame_tick_at(s, t0 + 5000ms, false, 0));
  EXPECT_EQ(text(s), "1ms \xC2\xB7 8% cpu");
  set_enabled(s, true);
  EXPECT_TRUE(detail::frame_tick_at(s, t0 + 5010ms, false, 0));
}

TEST(StatsFrame, StatusTextParts) {
  struct Case {
    const char* name;
    float frame_ms;
    bool alloc_used;
    uint64_t alloc_bytes;
    StatsSample sample;
    std::string expected;
  };
  const std::string sep = " \xC2\xB7 ";
  const std::string bolt = "\xE2\x9A\xA1";
  // The text's MB are units of 2^20 bytes. Allocator figures keep one decimal and resident ones
  // none: 121.5 rounds to 122 and a load of 0.5 to 0, both to the even neighbour. Half a watt is
  // given as 500mW, 2.34 watts as 2.3W.
  const uint64_t mib = 1 << 20;
  const Case cases[] = {
      {"plain", 16.4f, false, 0, {std::nullopt, 0, 7.6f}, "16ms" + sep + "8% cpu"},
      {"allocator only", 16.4f, true, static_cast<uint64_t>(12.34 * mib), {std::nullopt, 0, 7.6f},
       "16ms" + sep + "12.3MB" + sep + "8% cpu"},
      {"allocator and resident", 16.0f, true, 3 * mib / 2, {std::nullopt, 200 * mib, 0.0f},
       "16ms" + sep + "1.5/200MB" + sep + "0% cpu"},
      {"resident only", 16.0f, false, 0, {std::nullopt, 121 * mib + mib / 2, 0.0f},
       "16ms" + sep + "122MB" + sep + "0% cpu"},
      {"milliwatts", 0.0f, false, 0, {0.5f, 0, 0.0f}, "0ms" + sep + "0% cpu" + sep + bolt + "500mW"},
      {"watts", 0.0f, false, 0, {2.34f, 0, 0.0f}, "0ms" + sep + "0% cpu" + sep + bolt + "2.3W"},
      {"half to even", 2.5f, false, 0, {std::nullopt, 0, 0.5f}, "2ms" + sep + "0% cpu"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detail::status_text(c.frame_ms, c.alloc_used, c.alloc_bytes, c.sample), c.expected) << c.name;
}

TEST(StatsCountingAlloc, AlignedBlocksKeepTheirHeapPointerInside) {
  // Bytes from earlier use may already be counted, so the checks compare with this starting value,
  // not with 0.
  const uint64_t before = CountingAlloc::allocated_bytes();
  // Many blocks, so some come from heap addresses that are already aligned.
  for (size_t align : {8u, 16u, 32u, 64u, 4096u}) {
    for (size_t i = 0; i < 64; ++i) {
      const size_t size = 1 + i * 7;
      void* p = CountingAlloc::allocate(align, size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
      std::memset(p, 0xAB, size);  // the sanitizer catches a block that does not fit
      CountingAlloc::free(p, align, size);
    }
  }
  EXPECT_TRUE(CountingAlloc::used());
  EXPECT_EQ(CountingAlloc::allocated_bytes(), before);
}

TEST(StatsCountingAlloc, ReallocateKeepsContentsAndCounts) {
  const uint64_t before = CountingAlloc::allocated_bytes();
  for (size_t align : {16u, 64u}) {
    auto* p = static_cast<unsigned char*>(CountingAlloc::allocate(align, 10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; ++i) p[i] = static_cast<unsigned char>(i);
    // The count is of the bytes asked for, without padding for alignment, and a reallocation swaps
    // the old size for the new: 10, then 1000, then 4.
    EXPECT_EQ(CountingAlloc::allocated_bytes(), before + 10);
    p = static_cast<unsigned char*>(CountingAlloc::reallocate(p, align, 10, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i);
    EXPECT_EQ(CountingAlloc::allocated_bytes(), before + 1000);
    p = static_cast<unsigned char*>(CountingAlloc::reallocate(p, align, 1000, 4));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], i);
    CountingAlloc::free(p, align, 4);
    EXPECT_EQ(CountingAlloc::allocated_bytes(), before);
  }
  // An impossible request fails and counts nothing.
  EXPECT_EQ(CountingAlloc::allocate(64, std::numeric_limits<size_t>::max() - 8), nullptr);
  // The request above ends 8 bytes short of the size_t limit, so room to align to 64 cannot be
  // added without wrapping round.
  EXPECT_EQ(CountingAlloc::allocated_bytes(), before);
}

TEST(StatsStart, HistoryPathUnderAppdata) {
  ::setenv("APPDATA", "/home/u/AppData", 1);
  EXPECT_EQ(detail::history_path("quarndesk"), fs::path("/home/u/AppData/quarndesk/power-history.csv"));
  ::setenv("APPDATA", "", 1);
  // An empty APPDATA counts as unset. The variable belongs to the whole process, so the test ends
  // with it removed.
  EXPECT_FALSE(detail::history_path("quarndesk").has_value());
  ::unsetenv("APPDATA");
  EXPECT_FALSE(detail::history_path("quarndesk").has_value());
}

// The real thread, with a minute clock that moves on at every sample, so a finished minute
// reaches the file within seconds. Frozen at the end, so the thread writes no more.
std::atomic<uint64_t> g_fake_minute{29'000'000};
std::atomic<bool> g_frozen{false};
uint64_t fake_minute() {
  // Repeats the last minute handed out, so no further minute finishes and nothing more is
  // appended.
  if (g_frozen.load()) return g_fake_minute.load() - 1;
  return g_fake_minute.fetch_add(1);
}

TEST(StatsThread, SamplerWritesHistoryUnderAppdata) {
  TempDir dir;
  const fs::path file = dir.path() / "quarndesk" / "power-history.csv";
  const Stats s = detail::spawn_with_clock(file, fake_minute);
  std::string text;
  for (int i = 0; i < 100 && text.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(s.history->mutex);  // the sampler writes under this lock
    text = read_file(file);
  }
  g_frozen = true;
  // A floor of 0 and the largest possible now keep the made-up minutes from being dropped for
  // their age.
  const ParsedHistory parsed = detail::parse_history(text, 0, kU64Max);
  ASSERT_GE(parsed.buckets.size(), 1u) << text;
  EXPECT_EQ(parsed.buckets[0].minute, 29'000'001u);  // the start read minute 29,000,000
  EXPECT_EQ(parsed.buckets[0].cpu_count, 1u);
  std::this_thread::sleep_for(1500ms);  // let a sample begun before the freeze finish
}

TEST(StatsThread, WithoutAppdataEverythingWorksInMemory) {
  ::unsetenv("APPDATA");
  // This run has the real clock and real readings, so the checks below ask whether values are
  // there, not what they are.
  Stats s = start("quarndesk");
  EXPECT_FALSE(s.history->history.path.has_value());
  // The first sample is taken as the thread starts; the current minute then has a summary.
  std::optional<StatsSummary> sum;
  for (int i = 0; i < 50 && !sum; ++i) {
    std::this_thread::sleep_for(100ms);
    sum = summary(s, 1);
  }
  EXPECT_TRUE(sum.has_value());
  EXPECT_FALSE(cpu_history(s, 1).empty());
  EXPECT_TRUE(frame_tick(s));
  EXPECT_NE(text(s).find("% cpu"), std::string::npos);
  EXPECT_NE(text(s).find("MB"), std::string::npos);  // resident memory is measured here
}

}  // namespace
}  // namespace ui_components::stats
