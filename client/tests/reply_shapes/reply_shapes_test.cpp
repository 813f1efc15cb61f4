// Every reply shape in every place of every reply a page applies (reply_shapes.h): the reply is
// read as the request worker reads it, applied by the frame whose update takes it from the
// results channel, and the page is rebuilt, from the state the program starts with.
//
// What holds for every case, whatever the shape:
//   - nothing aborts, every frame builds a scene, and the frame takes the reply;
//   - a reply that is not UTF-8 is refused with the reader's error; every other is read; an
//     error body, whatever its bytes, gives "HTTP 500: ..." (an ordinary reply's saying when it
//     is not UTF-8; a sweep's stream shows the first 16 KiB of it, or nothing when they are not);
//   - a page costs what it shows, not what was sent: the same case is applied at 256 KB and then
//     at 1 MB, and the frame that applies it, and each rebuild, allocate at most kGrowthBytes
//     more at 1 MB than at 256 KB. A frame that prints, copies, walks or indexes the reply's
//     bulk once allocates about 750 KB more and fails; what a page lays out of what it shows
//     (a JSON block keeps 64 KiB) is the same at both sizes, whatever it costs;
//   - the memory held from the 1 MB reply's arrival to its last rebuild stays under 4 times the
//     reply: counted over the whole span at once (reading, applying, rebuilding), held are the
//     blocks allocated within it and not freed yet, and its peak is compared. A block allocated
//     before the reply arrived (the body as received, what the page held before) lowers nothing
//     when it is freed within the span (support/allocations.h).
// A case over a bound for a known cost of its page not mended yet is listed in known_over.h with
// the bounds it exceeds: it is held to the others, and fails once it is within a bound it names.
// Each size is counted on a page of its own that was given the same reply once before (fonts of
// its script loaded, what it shows laid out once), so neither pays for what is done only once.
//
// The allocations are counted by the sanitizer's allocation hooks (every malloc and operator
// new of every thread, the C libraries' too); they do not see memory mapped directly (none of
// the client's replies) nor stacks. Without AddressSanitizer the memory checks are skipped.
//
// Each case runs at most kCaseSeconds; one that runs away in memory stops the program at 2 GiB
// above its start, naming the case (as the long_fields test does).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/app.h"
#include "known_over.h"
#include "gfx/frame_source.h"
#include "../long_fields/memory_guard.h"
#include "reply_shapes.h"
#include "state/action.h"
#include "state/state.h"
#include "support/allocations.h"

namespace quarndesk::reply_shapes {
// A case by its name in GoogleTest's messages.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name(); }
}  // namespace quarndesk::reply_shapes

namespace quarndesk {
namespace {

using reply_shapes::ShapeCase;

constexpr std::size_t kSmallBytes = 256 * 1000;
constexpr std::size_t kReplyBytes = 1000 * 1000;
// How much more a frame may allocate for the 1 MB reply than for the 256 KB one: what a page
// shows is the same at both sizes, give or take its figures (a size in a cut mark, a count of
// rows) and the allocator's rounding. A frame that touches the bulk once grows by ~750 KB.
constexpr std::int64_t kGrowthBytes = 128 * 1024;

namespace allocations = testing::allocations;

class Page {
 public:
  explicit Page(const ShapeCase& c) : c_(c), rt_(state_for(c)) {}

  gfx::SharedScene frame(std::vector<state::Action> msgs = {}) {
    t_ += 1.0 / 60.0;
    gfx::window::FrameInput in = long_fields::frame_input(t_);
    return rt_.frame_with(in, std::move(msgs));
  }
  // The case's reply at `bytes`, read as the worker reads it, into the results channel.
  long_fields::Decoded arrive(std::string body) {
    long_fields::Decoded d = reply_shapes::decode(c_, std::move(body));
    if (d.msg) sent_ = !rt_.app.results_tx.send_now(std::move(*d.msg)).has_value();
    d.msg.reset();
    return d;
  }
  bool sent() const { return sent_; }
  ClientRuntime& runtime() { return rt_; }

 private:
  static state::AppState state_for(const ShapeCase& c) {
    state::AppState s = long_fields::client_state();
    c.kind->setup(s);
    return s;
  }
  const ShapeCase& c_;
  ClientRuntime rt_;
  double t_ = 0.0;
  bool sent_ = false;
};

std::string mb(std::int64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(bytes) / 1e6);
  return buf;
}

// ---- known exceptions

using reply_shapes::kApplying;
using reply_shapes::kHeld;
using reply_shapes::KnownOver;
using reply_shapes::kRebuild;

std::string bound_names(unsigned bounds) {
  std::string out;
  for (const auto& [bit, name] : {std::pair{kApplying, "the applying frame's growth"},
                                  std::pair{kRebuild, "a rebuild's growth"},
                                  std::pair{kHeld, "memory held"}}) {
    if ((bounds & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

const KnownOver* known_exception(std::string_view name) {
  for (const KnownOver& k : reply_shapes::known_over()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// Every known exception names a case that exists, once.
TEST(ReplyShapes, KnownExceptionsNameCases) {
  std::vector<std::string> names;
  for (const ShapeCase& c : reply_shapes::shape_cases()) names.push_back(c.name());
  std::sort(names.begin(), names.end());
  const std::vector<KnownOver>& known = reply_shapes::known_over();
  for (const KnownOver& k : known) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), std::string(k.name))) << k.name;
    EXPECT_NE(k.bounds, 0u) << k.name;
    EXPECT_EQ(std::count_if(known.begin(), known.end(), [&](const KnownOver& o) { return o.name == k.name; }), 1)
        << k.name;
  }
}

// A block the optimiser cannot drop: written through before it is handed on.
void* written(void* p) {
  static_cast<volatile char*>(p)[0] = 1;
  return p;
}

// Held is what the span's own work holds: its allocations less the frees of those same blocks,
// counted over all its parts at once. A block from before the span that is freed within it
// lowers nothing, and a later part starts from what the earlier ones still hold.
TEST(ReplyShapes, HeldIsTheSpansOwnBlocksOverAllOfIt) {
  if (!allocations::kCounts) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  constexpr std::int64_t kOlder = 1'000'000, kFirst = 600'000, kSecond = 300'000;
  constexpr std::int64_t kSlack = 64 * 1024;  // the test's own small allocations meanwhile
  void* older = written(std::malloc(kOlder));
  void* first = nullptr;
  void* second = nullptr;
  allocations::Span span;
  EXPECT_GE(span.allocated([&] {
    first = written(std::malloc(kFirst));
    std::free(older);
  }), kFirst);
  EXPECT_GE(span.peak(), kFirst) << "a block from before the span lowered what it holds";
  EXPECT_GE(span.allocated([&] {
    second = written(std::malloc(kSecond));
    std::free(first);
  }), kSecond);
  std::free(second);
  EXPECT_GE(span.peak(), kFirst + kSecond) << "the second part did not count on from the first";
  EXPECT_LT(span.peak(), kFirst + kSecond + kSlack);
  EXPECT_FALSE(span.overflowed());
}

class ReplyShape : public ::testing::TestWithParam<ShapeCase> {};

// What one size of a case cost: the frame that applied it, the most a rebuild allocated, and the
// most held from its arrival to its last rebuild.
struct Applied {
  std::int64_t reply = 0;
  std::int64_t applying = 0;
  std::int64_t rebuild = 0;
  std::int64_t held = 0;
  std::int64_t reading = 0;
  bool overflowed = false;  // more blocks held at once than the count can watch
};

// The case's reply `body` arrives, is applied, and the page is rebuilt `rebuilds` times, each
// in the other theme.
void apply(Page& page, const ShapeCase& c, std::string body, Applied& out, int rebuilds = 2) {
  const bool invalid = c.shape->name == "invalid-utf8";
  const bool stream = reply_shapes::is_stream(*c.kind);
  out.reply = static_cast<std::int64_t>(body.size());
  // From the reply's arrival to its last rebuild: one span, held counted over all of it.
  allocations::Span span;
  long_fields::Decoded d;
  span.allocated([&] { d = page.arrive(std::move(body)); });
  out.reading = span.peak();
  if (!c.place) {
    // A failed reply names its status, and an ordinary one what it could not show.
    EXPECT_EQ(d.error.substr(0, 10), "HTTP 500: ");
    if (!stream) EXPECT_EQ(d.error.find("not valid UTF-8") != std::string::npos, invalid) << d.error.substr(0, 200);
  } else if (invalid) {
    EXPECT_NE(d.error.find("valid UTF-8"), std::string::npos) << "the reply was not refused: " << d.error;
  } else {
    EXPECT_EQ(d.error.substr(0, 200), "") << "the reader refused the reply";
  }
  ASSERT_TRUE(page.sent()) << "the reply gave no message";

  gfx::SharedScene applied;
  out.applying = span.allocated([&] { applied = page.frame(); });
  ASSERT_TRUE(applied);
  EXPECT_EQ(page.runtime().app.results_rx.pending(), 0u) << "the frame did not take the reply";
  EXPECT_FALSE(applied->commands.empty());

  for (int i = 0; i < rebuilds; ++i) {
    gfx::SharedScene rebuilt;
    out.rebuild =
        std::max(out.rebuild, span.allocated([&] { rebuilt = page.frame({state::Action::Global::ToggleTheme{}}); }));
    ASSERT_TRUE(rebuilt);
    EXPECT_FALSE(rebuilt->commands.empty());
  }
  out.held = span.peak();
  out.overflowed = span.overflowed();
}

// A page from the program's first state is given the case at `bytes` twice, and the second is
// counted: the first loads the fonts of its script and lays out what it shows, once, so what is
// counted is what every reply of that size costs. Each size has a page of its own with the same
// history, so a page that adds a row per reply (a stream's runs) shows as many rows at either.
// The body is made once and given twice (a copy, made before anything is counted).
void measure(const ShapeCase& c, std::size_t bytes, Applied& out) {
  Page page(c);
  ASSERT_TRUE(page.frame());
  ASSERT_TRUE(page.frame());
  SCOPED_TRACE(bytes == kSmallBytes ? "256 KB" : "1 MB");
  std::string body = reply_shapes::body(c, bytes);
  Applied first;
  ASSERT_NO_FATAL_FAILURE(apply(page, c, body, first, 1));  // shown once in either theme
  ASSERT_NO_FATAL_FAILURE(apply(page, c, std::move(body), out));
}

TEST_P(ReplyShape, CostsWhatThePageShows) {
  const ShapeCase& c = GetParam();
  const long_fields::MemoryGuard guard(c.name());
  Applied small, large;
  ASSERT_NO_FATAL_FAILURE(measure(c, kSmallBytes, small));
  ASSERT_NO_FATAL_FAILURE(measure(c, kReplyBytes, large));
  if (!allocations::kCounts) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  ASSERT_FALSE(small.overflowed || large.overflowed) << "more blocks held at once than can be watched";

  const std::string figures = "applying " + mb(small.applying) + " -> " + mb(large.applying) + ", a rebuild " +
                              mb(small.rebuild) + " -> " + mb(large.rebuild) + " (256 KB -> 1 MB), held " +
                              mb(large.held) + " (reading " + mb(large.reading) + ") for a reply of " +
                              mb(large.reply);
  unsigned over = (large.applying - small.applying > kGrowthBytes ? kApplying : 0u) |
                  (large.rebuild - small.rebuild > kGrowthBytes ? kRebuild : 0u) |
                  (large.held >= 4 * large.reply ? kHeld : 0u);
  const KnownOver* known = known_exception(c.name());
  const unsigned allowed = known != nullptr ? known->bounds : 0u;
  EXPECT_EQ(over & ~allowed, 0u) << "over " << bound_names(over & ~allowed) << ": " << figures;
  if (known != nullptr) {
    EXPECT_EQ(allowed & ~over, 0u) << "a known exception is within " << bound_names(allowed & ~over)
                                   << " now: narrow or drop its entry in known_over.h (" << figures << ")";
  }
  // Every case's figures, for known_over.h and the record.
  RecordProperty("figures", figures);
}

// Names of the cases, numbered: two places can read alike once written as a name.
std::string case_name(const ::testing::TestParamInfo<ShapeCase>& info) {
  return long_fields::test_name(info.param.name()) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryReply, ReplyShape, ::testing::ValuesIn(reply_shapes::shape_cases()), case_name);

// The shapes are what they say, at the size asked for: the reader takes each JSON shape at the
// deepest place it can go, and nests it as deep as it may.
TEST(ReplyShapes, AreTheSizeAskedForAndReadable) {
  for (const reply_shapes::Shape& s : reply_shapes::shapes()) {
    if (s.fits == reply_shapes::Fits::List) continue;
    SCOPED_TRACE(std::string(s.name));
    const std::string text = s.make(kReplyBytes, reply_shapes::kMaxNesting);
    const std::string json = s.fits == reply_shapes::Fits::Text ? reply_shapes::json_string(text) : text;
    EXPECT_GE(json.size(), kReplyBytes * 99 / 100);
    EXPECT_LE(json.size(), kReplyBytes + 4200);
    const auto read = json::parse(json);
    EXPECT_EQ(static_cast<bool>(read), s.name != "invalid-utf8") << (read ? "" : read.error());
  }
  // One level deeper than a deep shape is refused.
  for (const char* name : {"deep-arrays", "deep-objects", "deep-copies"}) {
    for (const reply_shapes::Shape& s : reply_shapes::shapes()) {
      if (s.name != name) continue;
      EXPECT_TRUE(json::parse(s.make(1000, reply_shapes::kMaxNesting))) << name;
      EXPECT_FALSE(json::parse(s.make(1000, reply_shapes::kMaxNesting + 1))) << name;
    }
  }
}

}  // namespace
}  // namespace quarndesk
