// Every string field of every reply a page applies, one at a time made 1 MB long (one run of
// letters without a break opportunity, as a hostile server would send it): the reply is read by
// the client's own decoder, applied by the frame whose update takes it from the results
// channel, and the page that shows it is built, laid out and rebuilt, from the state the program
// starts with (its interface font). Nothing may abort, the decoder must take the text, and
// every frame must build a scene.
//
// The replies, their pages and the walk that finds their fields are in long_replies.h (the
// ui-longtext bench measures the same cases at 9 MB, with their time and memory).
//
// A case whose memory runs away (a text laid out at a cost that grows with the square of its
// length) stops the program once it holds 2 GiB more than when it began, naming the case,
// rather than taking the machine's memory from everything else before it could fail.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entry/app.h"
#include "gfx/frame_source.h"
#include "long_replies.h"
#include "memory_guard.h"
#include "state/action.h"
#include "state/state.h"

namespace quarndesk::long_fields {
// A case by its name in GoogleTest's messages.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name(); }
}  // namespace quarndesk::long_fields

namespace quarndesk {
namespace {

using long_fields::FieldCase;
using long_fields::ReplyKind;

constexpr std::size_t kLongBytes = 1000 * 1000;

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Every kind's base body holds every member of its record type that can hold text, is read
// without error, and is accepted; together the kinds cover every reply but the sign-in's.
TEST(LongFieldsSweep, CoversEveryTextMemberOfEveryReply) {
  std::set<std::size_t> alternatives;
  for (const ReplyKind& kind : long_fields::reply_kinds()) {
    SCOPED_TRACE(std::string(kind.name));
    const long_fields::FieldWalk walk = long_fields::walk_fields(kind);
    EXPECT_TRUE(walk.missing.empty()) << "the base body leaves out " << joined(walk.missing);
    EXPECT_FALSE(walk.fields.empty());
    long_fields::Decoded d = kind.decode(kind.base);
    EXPECT_EQ(d.error, "");
    ASSERT_TRUE(d.msg.has_value());
    alternatives.insert(d.msg->v.index());
  }
  for (std::size_t i = 1; i < std::variant_size_v<api::ApiMsg::Variant>; ++i) {
    EXPECT_TRUE(alternatives.contains(i)) << "no reply kind for ApiMsg alternative " << i;
  }
}

// The walk finds strings at every depth: record members, free JSON values and member names,
// list elements and map entries, and the replaced body reads back with the text in place.
TEST(LongFieldsSweep, WalkFindsAndReplacesNestedStrings) {
  const json::Value base =
      json::parse(R"({"data":[{"symbol":"INFY","n":2,"tags":["a",{"k":"v"}]}],"total":1})").value();
  const long_fields::FieldWalk walk = long_fields::walk_typed<json::DataTotal<json::Value>>(base);
  std::vector<std::string> names;
  for (const long_fields::FieldPath& f : walk.fields) names.push_back(f.name());
  EXPECT_EQ(names, (std::vector<std::string>{"data[0].n{name}", "data[0].symbol{name}", "data[0].symbol",
                                             "data[0].tags{name}", "data[0].tags[0]", "data[0].tags[1].k{name}",
                                             "data[0].tags[1].k"}));
  EXPECT_TRUE(walk.missing.empty());

  const json::Value renamed = json::parse(long_fields::body_with(base, walk.fields[5], "long")).value();
  EXPECT_EQ(json::to_compact(renamed), R"({"data":[{"n":2,"symbol":"INFY","tags":["a",{"long":"v"}]}],"total":1})");
  const json::Value replaced = json::parse(long_fields::body_with(base, walk.fields[6], "long")).value();
  EXPECT_EQ(json::to_compact(replaced), R"({"data":[{"n":2,"symbol":"INFY","tags":["a",{"k":"long"}]}],"total":1})");

  // A record member missing from the body is named; a list that can hold text must have an element.
  const long_fields::FieldWalk sparse = long_fields::walk_typed<std::vector<api::Webpage>>(
      json::parse(R"([{"url":"u","title":"t","type":"article"}])").value());
  EXPECT_EQ(sparse.missing,
            (std::vector<std::string>{"[0].published_at", "[0].verification_status", "[0].details"}));
  EXPECT_EQ(long_fields::walk_typed<std::vector<std::string>>(json::parse("[]").value()).missing,
            (std::vector<std::string>{"[0]"}));
}

class LongField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LongField, IsAppliedShownAndRebuilt) {
  const FieldCase& c = GetParam();
  const long_fields::MemoryGuard guard(c.name());
  state::AppState s = long_fields::client_state();
  c.kind->setup(s);
  const state::Page page = s.page;
  ClientRuntime rt(std::move(s));
  double t = 0.0;
  auto frame = [&](std::vector<state::Action> msgs) {
    t += 1.0 / 60.0;
    gfx::window::FrameInput in = long_fields::frame_input(t);
    return rt.frame_with(in, std::move(msgs));
  };
  ASSERT_TRUE(frame({}));
  ASSERT_TRUE(frame({}));

  long_fields::Decoded d = c.kind->decode(long_fields::body_with(json::parse(c.kind->base).value(), c.field,
                                                                 long_fields::long_run(kLongBytes)));
  EXPECT_EQ(d.error.substr(0, 200), "") << "the decoder refused the reply";
  ASSERT_TRUE(d.msg.has_value());
  ASSERT_FALSE(rt.app.results_tx.send_now(std::move(*d.msg)).has_value());

  gfx::SharedScene applied = frame({});
  ASSERT_TRUE(applied);
  EXPECT_EQ(rt.app.results_rx.pending(), 0u) << "the frame did not take the reply";
  EXPECT_GE(rt.last_frame().builds, 1u);
  EXPECT_FALSE(applied->commands.empty());
  EXPECT_EQ(rt.app.page, page);

  gfx::SharedScene rebuilt = frame({state::Action::Global::ToggleTheme{}});
  ASSERT_TRUE(rebuilt);
  EXPECT_GE(rt.last_frame().builds, 1u);
  EXPECT_FALSE(rebuilt->commands.empty());
}

std::string case_name(const ::testing::TestParamInfo<FieldCase>& info) {
  return long_fields::test_name(info.param.name());
}

INSTANTIATE_TEST_SUITE_P(EveryReply, LongField, ::testing::ValuesIn(long_fields::field_cases()), case_name);

}  // namespace
}  // namespace quarndesk
