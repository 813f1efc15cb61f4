// The element record: constructor defaults, child collection and its fatal invariant, setters,
// the message-free view (Node) and the type wall between message types.

#include "ui/element/element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "gfx/scene.h"
#include "gfx/svg.h"

namespace ui::element {
namespace {

// Stand-ins for the application's message and a widget's own message.
struct Action {
  // A text payload lets a test tell which handler or control a message came from, as with "b", "t"
  // and "typed" below.
  std::string what;
};
// Unrelated to Action and with no conversion between the two, so a tree of one cannot slip into a
// tree of the other unnoticed.
struct TableMsg {
  int row = 0;
};

// Asks whether the call compiles, without running it. It yields false instead of a build error
// only if child() rejects the argument in its signature; a rejection inside the function body
// would stop the build, so the negative asserts below also pin where the check sits.
template <class Parent, class Child>
concept CanAdopt = requires(Parent p, Child c) {
  std::move(p).child(std::move(c));
};
// The same question for a whole list handed over at once. The list is moved in because elements
// cannot be copied.
template <class Parent, class List>
concept CanAdoptAll = requires(Parent p, List l) {
  std::move(p).children(std::move(l));
};

// A widget's subtree joins the application's tree only through map.
static_assert(CanAdopt<Element<Action>, Element<Action>>);
static_assert(CanAdopt<Element<Action>, std::optional<Element<Action>>>);
static_assert(!CanAdopt<Element<Action>, Element<TableMsg>>);
// Wrapping the child in an optional must not open a way round the message type check.
static_assert(!CanAdopt<Element<Action>, std::optional<Element<TableMsg>>>);
static_assert(CanAdoptAll<Element<Action>, std::vector<Element<Action>>>);
static_assert(CanAdoptAll<Element<Action>, std::vector<std::optional<Element<Action>>>>);
static_assert(!CanAdoptAll<Element<Action>, std::vector<Element<TableMsg>>>);
// Tested with an rvalue, the form a moved element takes, so not even giving up the source element
// converts it to another message type.
static_assert(!std::is_constructible_v<Element<Action>, Element<TableMsg>&&>);
// Move-only elements are why the tests pass children and lists with std::move and go through
// tables by reference.
static_assert(!std::is_copy_constructible_v<Element<Action>>);
// A container that regrows can then move its elements over without an exception leaving them split
// between two blocks.
static_assert(std::is_nothrow_move_constructible_v<Element<Action>>);

constexpr gfx::Rgba kRed{1, 0, 0, 1};

// Each test gets a new fixture and so an empty arena, which keeps byte and element counts
// independent of other tests. Elements refer to this arena, and as a fixture member it outlives
// the locals of the test body. The two aliases below give one fixture two suite names.
struct Fixture : ::testing::Test {
  Arena arena;
};
using ElementRecord = Fixture;
using ElementRecordDeath = Fixture;

// One row per constructor call, holding its kind and its expected size. The loop checks what the
// rows have in common, the lines after it what is particular to a kind.
TEST_F(ElementRecord, EveryConstructorStartsFromTheDefaults) {
  const SizeSpec content = SizeSpec::content();
  const SizeSpec fixed4 = SizeSpec::fixed(4), fixed2 = SizeSpec::fixed(2);
  // Has the shape of a canvas painter but does nothing, since this test looks at the record and
  // draws nothing.
  auto noop_paint = [](gfx::Scene&, float, float, float) {};
  // Two pixels by one at four bytes each makes the 8 bytes. The result can be empty, so it is
  // asserted before the image row dereferences it.
  auto bitmap = gfx::Bitmap::from_rgba(2, 1, gfx::bitmap::Bytes(8, 255));
  ASSERT_TRUE(bitmap);
  struct Case {
    const char* name;
    Element<Action> e;
    KindTag tag;
    SizeSpec width, height;
  };
  // The checks after the loop pick rows by position: 4 text, 5 text_wrapped, 7 button, 8 toggle, 9
  // text_input, 10 scroll, 12 canvas, 13 image. A row inserted in the middle shifts these numbers;
  // one added at the end does not. The icon is the one row whose size is not content.
  Case cases[] = {
      {"column", column<Action>(arena), KindTag::Column, content, content},
      {"row", row<Action>(arena), KindTag::Row, content, content},
      {"wrap", wrap<Action>(arena), KindTag::Wrap, content, content},
      {"stack", stack<Action>(arena), KindTag::Stack, content, content},
      {"text", text<Action>(arena, "t"), KindTag::Text, content, content},
      {"text_wrapped", text_wrapped<Action>(arena, "t"), KindTag::Text, content, content},
      {"rich_text", rich_text<Action>(arena, {TextSpan{"a"}}), KindTag::RichText, content, content},
      {"button", button<Action>(arena, "b", Action{"b"}), KindTag::Button, content, content},
      {"toggle", toggle<Action>(arena, "t", true, Action{"t"}), KindTag::Toggle, content, content},
      {"text_input", text_input<Action>(arena, "v", [](std::string s) { return Action{s}; }), KindTag::TextInput,
       content, content},
      {"scroll", scroll(arena, column<Action>(arena)), KindTag::Scroll, content, content},
      {"spacer", spacer<Action>(arena), KindTag::Spacer, content, content},
      {"canvas", canvas<Action>(arena, noop_paint), KindTag::Canvas, content, content},
      {"image", image<Action>(arena, *bitmap), KindTag::Image, content, content},
      {"icon", icon<Action>(arena, "M19 9l-7 7-7-7", 2.0f), KindTag::Icon, fixed4, fixed2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Node& n = c.e.node();
    EXPECT_EQ(n.tag(), c.tag);
    // Adding or reordering a payload in the variant without the same change to KindTag fails here.
    EXPECT_EQ(n.kind.index(), static_cast<std::size_t>(c.tag)) << "the variant index is the tag";
    EXPECT_FALSE(n.id);
    EXPECT_FALSE(n.memo_key);
    EXPECT_EQ(n.width, c.width);
    EXPECT_EQ(n.height, c.height);
    EXPECT_EQ(n.padding, Padding{});
    EXPECT_EQ(n.gap, 0.0f);
    EXPECT_EQ(n.align, Align::Start);
    EXPECT_EQ(n.cross_align, CrossAlign::Stretch);
    EXPECT_EQ(*n.style, ElementStyle{});
    // Compares addresses: the element refers to the very arena it was built in.
    EXPECT_EQ(&n.arena.get(), &arena);
    EXPECT_FALSE(c.e.handlers) << "no record until a handler setter runs";
  }
  // std::get throws when the variant holds another kind, so these reads also fail if the row
  // numbers no longer match the table.
  const auto& wrapped = std::get<TextPayload>(cases[5].e.node().kind);
  EXPECT_TRUE(wrapped.wrap);
  EXPECT_FALSE(std::get<TextPayload>(cases[4].e.node().kind).wrap);
  const auto& input = std::get<TextInputPayload>(cases[9].e.node().kind);
  EXPECT_FALSE(input.multi_line);
  EXPECT_FALSE(input.enter_submits);
  EXPECT_FALSE(input.mask);
  EXPECT_FALSE(input.highlight);
  EXPECT_EQ(input.value, "v");
  EXPECT_EQ(input.placeholder, "");
  EXPECT_FALSE(std::get<ScrollPayload>(cases[10].e.node().kind).horizontal);
  EXPECT_FALSE(std::get<ScrollPayload>(cases[10].e.node().kind).bars_hidden);
  EXPECT_FALSE(std::get<CanvasPayload>(cases[12].e.node().kind).still);
  EXPECT_EQ(std::get<ImagePayload>(cases[13].e.node().kind).image.width(), 2u);
  EXPECT_EQ(cases[7].e.message()->what, "b");
  EXPECT_TRUE(std::get<TogglePayload>(cases[8].e.node().kind).on);
  // The two dereferences reach the stored callable, which is then run: "typed" goes in and comes
  // back inside an Action, so the function given to text_input is the one kept.
  EXPECT_EQ((**cases[9].e.on_change())("typed").what, "typed");
}

TEST_F(ElementRecord, TextsAreArenaCopiesOfWhatWasPassed) {
  // Long enough to live on the heap in common string implementations, so a record that kept a view
  // would point at memory this test can overwrite.
  std::string owned = "a label that is longer than a short-string buffer";
  auto e = button<Action>(arena, owned, Action{"x"});
  // The temporary string is gone at the end of this statement, so the check further down reads
  // valid text only if the characters were copied before then.
  auto t = text<Action>(arena, std::string("from a temporary that dies at once, long enough"));
  // The new content has the old length and fits the buffer already there, so the characters are
  // overwritten in place. A label still viewing that buffer would now read as a row of '#'.
  owned.assign(owned.size(), '#');
  EXPECT_EQ(std::get<ButtonPayload>(e.node().kind).label, "a label that is longer than a short-string buffer");
  EXPECT_EQ(std::get<TextPayload>(t.node().kind).text, "from a temporary that dies at once, long enough");
  EXPECT_EQ(std::get<TextPayload>(text<Action>(arena, "").node().kind).text, "");

  const std::string first = "first run", second = "second";
  auto r = rich_text<Action>(arena, {TextSpan{first, kRed, std::nullopt, true}, TextSpan{second}});
  const auto spans = std::get<RichTextPayload>(r.node().kind).spans;
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].text, "first run");
  // Equal text alone would not tell a copy from a view, because first is still alive and
  // unchanged. Different addresses do.
  EXPECT_NE(spans[0].text.data(), first.data());
  EXPECT_EQ(spans[0].colour, kRed);
  EXPECT_TRUE(spans[0].bold);
  EXPECT_EQ(spans[1].text, "second");
}

TEST_F(ElementRecord, ChildrenAppendInOrderGrowingThroughOneTwoFourEight) {
  auto col = column<Action>(arena);
  std::vector<std::size_t> caps;
  for (int i = 0; i < 5; ++i) {
    // child() hands back a reference to col itself, so this is a move-assignment of col to itself.
    // It must leave the children collected so far untouched.
    col = std::move(col).child(text<Action>(arena, std::to_string(i)));
    caps.push_back(col.child_list().capacity());
  }
  // The capacity after each addition: the first child takes a block of 1, the second doubles it to
  // 2, the third to 4, the fourth still fits, and the fifth doubles it to 8.
  EXPECT_EQ(caps, (std::vector<std::size_t>{1, 2, 4, 4, 8}));
  ASSERT_EQ(col.child_list().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::get<TextPayload>(col.child_list()[i].node().kind).text, std::to_string(i));
}

TEST_F(ElementRecord, ChildrenFromARangeSkipAbsentOnes) {
  std::vector<std::optional<Element<Action>>> items;
  for (int i = 0; i < 4; ++i) {
    // An absent item in the middle, not at an end, shows that later items close the gap.
    if (i == 2)
      items.emplace_back(std::nullopt);
    else
      items.emplace_back(text<Action>(arena, std::to_string(i)));
  }
  // Absent children are dropped both singly and within a list: of one nullopt and four items,
  // three elements remain, and "3" ends up at index 2.
  auto r = row<Action>(arena).child(std::nullopt).children(std::move(items));
  ASSERT_EQ(r.child_list().size(), 3u);
  EXPECT_EQ(std::get<TextPayload>(r.child_list()[2].node().kind).text, "3");
  std::vector<Element<Action>> none;
  auto empty = stack<Action>(arena).children(std::move(none));
  EXPECT_TRUE(empty.child_list().empty());
  EXPECT_EQ(empty.child_list().capacity(), 0u) << "an empty list takes no storage";
}

TEST_F(ElementRecord, ReservedChildListsFillInPlaceAndStillGrowPastTheirSize) {
  // Each row: reserve n, then add k children one by one.
  struct Case {
    std::size_t reserve, added, capacity;
  } cases[] = {{8, 8, 8}, {8, 3, 8}, {2, 3, 4}, {0, 2, 2}, {1, 5, 8}};
  // The rows that outgrow their block double it: {2, 3} is full at two and goes to 4, {1, 5} goes
  // 1, 2, 4, 8. {0, 2} behaves like a list with no reservation and goes 1, 2. {8, 3} keeps its
  // spare room.
  for (const Case& c : cases) {
    auto col = column<Action>(arena).reserve(c.reserve).gap(2);
    const ArenaVec<Element<Action>>& list = col.child_list();
    // Taken before any child is added, to compare later. With nothing reserved there is no block
    // to point at, and those rows skip the comparison because they add more than they reserved.
    const Element<Action>* first = c.reserve > 0 ? list.begin() : nullptr;
    for (std::size_t i = 0; i < c.added; ++i) col = std::move(col).child(text<Action>(arena, std::to_string(i)));
    ASSERT_EQ(col.child_list().size(), c.added);
    EXPECT_EQ(col.child_list().capacity(), c.capacity) << "reserve " << c.reserve << ", " << c.added << " added";
    // Past the reservation the list has to grow into a larger block, so its start is compared just
    // for the rows that stay within it.
    if (c.added <= c.reserve) {
      EXPECT_EQ(col.child_list().begin(), first) << "never moved";
    }
    for (std::size_t i = 0; i < c.added; ++i) {
      EXPECT_EQ(std::get<TextPayload>(col.child_list()[i].node().kind).text, std::to_string(i));
    }
    EXPECT_EQ(col.node().gap, 2.0f) << "reserving changes nothing else";
  }
}

TEST_F(ElementRecord, ChildrenFromASizedRangeTakeOneBlockForAll) {
  std::vector<Element<Action>> items;
  for (int i = 0; i < 6; ++i) items.push_back(text<Action>(arena, std::to_string(i)));
  // "head" takes a block of 1, then six items arrive together and need 7 places. Doubling one by
  // one would have passed through 2 and 4 to 8, so a capacity of exactly 7 shows the size was read
  // up front.
  auto r = row<Action>(arena).child(text<Action>(arena, "head")).children(std::move(items));
  ASSERT_EQ(r.child_list().size(), 7u);
  EXPECT_EQ(r.child_list().capacity(), 7u) << "the range's size is taken at once, not doubled up to";
  EXPECT_EQ(std::get<TextPayload>(r.child_list()[0].node().kind).text, "head");
  EXPECT_EQ(std::get<TextPayload>(r.child_list()[6].node().kind).text, "5");
}

TEST_F(ElementRecord, AnAbsentChildOnALeafChangesNothing) {
  // Views can pass an optional child without first asking what kind of element they have: nullopt
  // returns before the container rule applies. A present child on the same leaf is fatal, as the
  // next test shows.
  auto t = text<Action>(arena, "leaf").child(std::nullopt);
  EXPECT_EQ(t.node().tag(), KindTag::Text);
  EXPECT_EQ(t.node().child_count(), 0u);
}

TEST_F(ElementRecordDeath, ALeafNeverCollectsChildren) {
  // EXPECT_DEATH takes this as a regular expression to be found in the error output. Rewording the
  // fatal message in the element code means changing it here too.
  const char* msg = "internal error: entered unreachable code: only containers collect children";
  // Each statement runs in a child process that is expected to die, so the arena of this process
  // stays as it was.
  EXPECT_DEATH((void)text<Action>(arena, "leaf").child(text<Action>(arena, "x")), msg);
  // The list is empty and still fatal: for children() the kind is checked whatever the number of
  // items, unlike an absent child passed to child().
  EXPECT_DEATH((void)button<Action>(arena, "b", Action{}).children(std::vector<Element<Action>>{}), msg);
  // A scroll element has a child but no child list. Its content is reached through scroll_child()
  // instead.
  EXPECT_DEATH((void)scroll(arena, column<Action>(arena)).child_list(), msg);
  EXPECT_DEATH((void)text<Action>(arena, "leaf").reserve(4), msg);
}

TEST_F(ElementRecord, IconsParseTheirPathOrDrawNothing) {
  auto good = icon<Action>(arena, "M19 9l-7 7-7-7", 1.5f);
  auto bad = icon<Action>(arena, "not a path", 1.5f);
  const auto& g = std::get<IconPayload>(good.node().kind);
  const auto& b = std::get<IconPayload>(bad.node().kind);
  // Text that does not parse gives an empty path, not a null one, so code that draws icons can
  // dereference the path either way.
  ASSERT_TRUE(g.path && b.path);
  EXPECT_FALSE(g.path->empty());
  EXPECT_EQ(g.stroke_width, 1.5f);
  EXPECT_TRUE(b.path->empty());
  // A bad path keeps the size of a good one, so the layout around the icon does not depend on
  // whether its text parsed.
  EXPECT_EQ(bad.node().width, SizeSpec::fixed(4));
  EXPECT_EQ(bad.node().height, SizeSpec::fixed(2));
}

// Every icon showing the same path text shares one parsed path, drawn as the text parses;
// texts that differ keep paths of their own.
TEST_F(ElementRecord, IconsOfOneTextShareItsParsedPath) {
  // Two texts that parse and one that does not: the empty result of a failed parse is shared in
  // the same way.
  for (const char* data : {"M19 9l-7 7-7-7", "M12 2A10 10 0 1012 22 10 10 0 0012 2z", "not a path"}) {
    SCOPED_TRACE(data);
    const std::string copy = data;  // the same text at another address
    const auto first = icon<Action>(arena, data, 1.0f);
    // The stroke width differs from the first icon's on purpose. It belongs to the element, so it
    // must not keep the two from sharing a path.
    const auto second = icon<Action>(arena, copy, 2.0f);
    const auto& a = std::get<IconPayload>(first.node().kind);
    const auto& b = std::get<IconPayload>(second.node().kind);
    ASSERT_TRUE(a.path && b.path);
    // Compares pointers, since equal segments would also come from parsing the text twice.
    EXPECT_EQ(a.path.get(), b.path.get());
    const auto parsed = gfx::svg::parse_path_str(data);
    // The expected value comes straight from the parser, with no segments where parsing fails, so
    // sharing cannot alter what is drawn.
    EXPECT_EQ(a.path->segments, parsed ? parsed->segments : std::vector<gfx::PathSeg>{});
  }
  const auto one = icon<Action>(arena, "M0 0L1 1", 1.0f);
  const auto other = icon<Action>(arena, "M0 0L2 2", 1.0f);
  EXPECT_NE(std::get<IconPayload>(one.node().kind).path->segments,
            std::get<IconPayload>(other.node().kind).path->segments);
}

TEST_F(ElementRecord, OpacityIsClampedToZeroOne) {
  struct Case {
    float given, stored;
  } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f},    {0.25f, 0.25f},    {0.0f, 0.0f},
               {1.0f, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {NAN, 1.0f}};
  // The infinities clamp like other values out of range, to 1 and 0. NaN compares false with both
  // bounds, so an ordinary clamp would let it through; it has to be caught separately and becomes
  // 1.
  for (const Case& c : cases) {
    auto e = spacer<Action>(arena).opacity(c.given);
    // An opacity of 0 is still a value that was set, distinct from the absent one of an element
    // without this setter.
    ASSERT_TRUE(e.node().style->opacity);
    EXPECT_EQ(*e.node().style->opacity, c.stored) << c.given;
  }
}

TEST_F(ElementRecord, SettersChangeOneFieldEach) {
  // Values differ from the defaults, and the four padding sides differ from one another, so a
  // setter that does nothing or swaps two sides shows up.
  auto e = column<Action>(arena)
               .width(SizeSpec::flex(2))
               .height(SizeSpec::fixed(3))
               .padding({1, 2, 3, 4})
               .gap(0.5f)
               .align(Align::End)
               .cross_align(CrossAlign::Centre)
               .memo_key(42)
               .fg(kRed)
               .bg({0, 1, 0, 1})
               .border({0, 0, 1, 1})
               .shadow({0, 0, 0, 0.5f}, 2, 0.5f, 1)
               .text_scale(1.5f)
               .transition(0.12f)
               .slide_from({0, 2})
               .font(3)
               .radius(0.4f)
               .bold()
               .italic()
               .muted()
               .underline()
               .accent()
               .disabled()
               .focusable()
               .layer_exempt();
  const Node& n = e.node();
  EXPECT_EQ(n.width, SizeSpec::flex(2));
  EXPECT_EQ(n.height, SizeSpec::fixed(3));
  EXPECT_EQ(n.padding, (Padding{1, 2, 3, 4}));
  EXPECT_EQ(n.gap, 0.5f);
  EXPECT_EQ(n.align, Align::End);
  EXPECT_EQ(n.cross_align, CrossAlign::Centre);
  EXPECT_EQ(n.memo_key, 42u);
  // Starts from the defaults and repeats the chain's settings by hand. Comparing the whole record
  // also catches a setter that writes a second field, which checks field by field would miss. A
  // new style setter needs a line both here and in the chain.
  ElementStyle want;
  want.fg = kRed;
  want.bg = gfx::Rgba{0, 1, 0, 1};
  want.border = gfx::Rgba{0, 0, 1, 1};
  want.shadow = Shadow{{0, 0, 0, 0.5f}, 2, 0.5f, 1};
  want.text_scale = 1.5f;
  want.transition = 0.12f;
  want.slide_from = gfx::Vec2{0, 2};
  want.font = gfx::FontId{3};
  want.radius = 0.4f;
  want.bold = want.italic = want.muted = want.underline = want.accent = want.disabled = want.focusable =
      want.layer_exempt = true;
  EXPECT_EQ(*n.style, want);
  EXPECT_FALSE(e.handlers) << "style setters make no handler record";
}

// A chain works on the one element it started from, and assigning its result back to that
// element (as views do while collecting children) keeps all of it.
// Styles live out of the element: an unstyled element reads the default, the first style
// setter gives the element its own copy (once: later setters change it in place), and no
// element's change reaches another's style, whether moved, mapped or given an inherited font.
TEST_F(ElementRecord, StylesAreEachElementsOwn) {
  Element<Action> plain = text<Action>(arena, "");
  EXPECT_EQ(*plain.style, ElementStyle{});

  // The arena's used bytes measure style copies: both elements have the same empty text, so any
  // difference between the two measurements comes from the number of setters.
  const std::size_t before_one = arena.stats().used;
  Element<Action> one = text<Action>(arena, "").bold();
  const std::size_t one_style = arena.stats().used - before_one;
  const std::size_t before_many = arena.stats().used;
  Element<Action> many = text<Action>(arena, "").bold().italic().radius(2.0f).fg(gfx::Rgba{1, 0, 0, 1});
  EXPECT_EQ(arena.stats().used - before_many, one_style) << "one copy per element, however many setters";
  // At least, not exactly, because the difference covers whatever else the arena gave out while
  // the element was built.
  EXPECT_GE(one_style, sizeof(ElementStyle));

  // muted() changes many in place, then the element is moved out. The earlier bold, italic and
  // radius must come along with the new flag.
  Element<Action> moved = std::move(many).muted();
  EXPECT_TRUE(moved.style->bold && moved.style->italic && moved.style->muted);
  EXPECT_EQ(moved.style->radius, 2.0f);
  EXPECT_FALSE(plain.style->bold) << "the shared default is never changed";
  EXPECT_FALSE(one.style->italic);
  // A fresh element made after all these changes still reads the untouched default.
  EXPECT_EQ(*text<Action>(arena, "").style, ElementStyle{});

  // The font is inherited first and the tree mapped after, so the checks below see styles that
  // went through both. "a" has a style of its own without a font, "b" has its own font, and "c"
  // has no style yet and needs its own copy before the font can be written.
  Element<TableMsg> mapped = column<Action>(arena)
                                 .child(text<Action>(arena, "a").underline())
                                 .child(text<Action>(arena, "b").font(gfx::FontId{2}))
                                 .child(text<Action>(arena, "c"))
                                 .inherit_font(gfx::FontId{5})
                                 .map([](Action) { return TableMsg{}; });
  const auto& kids = mapped.child_list();
  EXPECT_TRUE(kids[0].style->underline);
  EXPECT_EQ(kids[0].style->font, gfx::FontId{5});
  EXPECT_EQ(kids[1].style->font, gfx::FontId{2});
  EXPECT_EQ(kids[2].style->font, gfx::FontId{5});
  // The underline set on "a" has not leaked to "c", though both were given the same font.
  EXPECT_FALSE(kids[2].style->underline);
  EXPECT_FALSE(text<Action>(arena, "").style->font) << "inheriting a font leaves the default alone";
}

TEST_F(ElementRecord, SettersHandBackTheElementTheyWereCalledOn) {
  auto col = column<Action>(arena);
  // Binding the result to a reference moves nothing, so col still owns everything the chain added
  // and can be used afterwards.
  Element<Action>&& same = std::move(col).gap(1).child(text<Action>(arena, "a")).on_press(Action{"p"}).id("c");
  EXPECT_EQ(&same, &col);
  // Two present children and an absent one across two chains, with the second assigned back to
  // col. The handler, gap and id from the first chain must survive that.
  col = std::move(col).bold().child(std::optional(text<Action>(arena, "b"))).child(std::nullopt);
  ASSERT_EQ(col.child_list().size(), 2u);
  EXPECT_EQ(std::get<TextPayload>(col.child_list()[0].node().kind).text, "a");
  EXPECT_EQ(std::get<TextPayload>(col.child_list()[1].node().kind).text, "b");
  ASSERT_TRUE(col.handlers && col.handlers->press);
  EXPECT_EQ(col.handlers->press->what, "p");
  EXPECT_EQ(col.node().gap, 1.0f);
  EXPECT_TRUE(col.node().style->bold);
  EXPECT_EQ(col.node().id, element_id("c"));
  // The column and the texts "a" and "b" make 3. A temporary that stayed counted after being moved
  // into the list would raise the number.
  EXPECT_EQ(arena.live_elements(), 3u) << "the chain left no element behind";
}

TEST_F(ElementRecord, KindSettersTouchOnlyTheirKind) {
  // These setters write to the text input's payload, not to the shared style record.
  auto input = text_input<Action>(arena, "", [](std::string s) { return Action{s}; })
                   .placeholder("server")
                   .mask(U'\u2022')
                   .multi_line()
                   .enter_submits();
  const auto& p = std::get<TextInputPayload>(input.node().kind);
  EXPECT_EQ(p.placeholder, "server");
  EXPECT_EQ(p.mask, U'\u2022');
  EXPECT_TRUE(p.multi_line);
  EXPECT_TRUE(p.enter_submits);

  auto b = button<Action>(arena, "b", Action{"b"});
  // A copy of the payload taken before the calls, to compare with afterwards.
  const ElementKind before = b.node().kind;
  // Setters meant for other kinds are ignored on a button. This is milder than adding a child to a
  // leaf, which is fatal, so generic code may call them without checking the kind.
  b = std::move(b).placeholder("x").mask(U'*').multi_line().horizontal().still().wrap();
  EXPECT_EQ(std::get<ButtonPayload>(b.node().kind).label, std::get<ButtonPayload>(before).label);
  EXPECT_EQ(b.message()->what, "b");

  auto s = scroll(arena, text<Action>(arena, "x")).horizontal().bars_hidden();
  EXPECT_TRUE(std::get<ScrollPayload>(s.node().kind).horizontal);
  EXPECT_TRUE(std::get<ScrollPayload>(s.node().kind).bars_hidden);
  EXPECT_TRUE(
      std::get<CanvasPayload>(canvas<Action>(arena, [](gfx::Scene&, float, float, float) {}).still().node().kind)
          .still);
  EXPECT_TRUE(std::get<TextPayload>(text<Action>(arena, "x").wrap().node().kind).wrap);
}

// A text that does not wrap keeps at most kMaxTextBytes, cut on a character boundary and marked;
// a wrapped text keeps these whole (they are within its own limit, or cut with the mark); a
// rich-text run keeps the same head as a line.
TEST_F(ElementRecord, LongTextsKeepTheirHead) {
  const std::string e_acute = "\xc3\xa9";
  const std::string at_limit(kMaxTextBytes, 'x');
  // The two bytes of the accented letter sit on either side of the limit. Cutting exactly there
  // would keep half a character, so the text ends one byte earlier, at kMaxTextBytes - 1.
  const std::string straddling = std::string(kMaxTextBytes - 1, 'x') + e_acute + "tail";
  struct Case {
    const char* name;
    std::string given;
    std::size_t kept;
    bool cut;
  };
  const Case cases[] = {
      {"short", "a name", 6, false},
      {"empty", "", 0, false},
      {"exactly the limit", at_limit, kMaxTextBytes, false},
      {"one byte over", at_limit + "y", kMaxTextBytes, true},
      {"the limit splits a character", straddling, kMaxTextBytes - 1, true},
      {"megabytes", std::string(9'000'000, 'n'), kMaxTextBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Element<Action> line = text<Action>(arena, c.given);
    const auto& t = std::get<TextPayload>(line.node().kind);
    // kept counts bytes, not characters, so the expected text is a plain prefix of the given one.
    EXPECT_EQ(t.text, std::string_view(c.given).substr(0, c.kept));
    EXPECT_EQ(t.cut, c.cut);
    EXPECT_FALSE(t.wrap);

    const Element<Action> wrapped = text_wrapped<Action>(arena, c.given);
    const auto& w = std::get<TextPayload>(wrapped.node().kind);
    EXPECT_EQ(w.text, base::cut_text(c.given, kMaxWrappedTextBytes));
    // The flag stays false even when the wrapped text was shortened, because there the cut is
    // written into the text itself. The flag reports a cut on one-line text.
    EXPECT_FALSE(w.cut);

    // The limit holds for each run by itself: "lead " stays whole and takes nothing from what the
    // second run may keep.
    const Element<Action> runs = rich_text<Action>(arena, {TextSpan{.text = "lead "}, TextSpan{.text = c.given}});
    const auto spans = std::get<RichTextPayload>(runs.node().kind).spans;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, "lead ");
    EXPECT_EQ(spans[1].text, std::string_view(c.given).substr(0, c.kept));
  }
}

// What a wrapped text keeps, for any text: the text itself up to kMaxWrappedTextBytes; past it
// the longest head within the limit that ends on a character boundary, white space at the cut
// dropped, then "… [cut from N bytes]" with the given length. `.wrap()` on a one-line text marks
// the head that text kept the same way, and `.wrap(false)` gives back the one-line rule.
TEST_F(ElementRecord, WrappedTextsKeepAtMostTheirLimitAndMarkTheCut) {
  const std::size_t limit = kMaxWrappedTextBytes;
  auto filler = [](std::size_t n) { return std::string(n, 'w'); };
  // Each case puts something awkward at the limit. A two-byte character starting at limit - 1
  // leaves a head of limit - 1 bytes, a three-byte one at limit - 2 leaves limit - 2, the emoji at
  // limit - 3 leaves limit - 3. With 20 spaces from limit - 5, five fall inside the limit and are
  // trimmed, leaving limit - 5.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"short", "an error"},
      {"one below the limit", filler(limit - 1)},
      {"exactly the limit", filler(limit)},
      {"one byte over", filler(limit + 1)},
      {"two-byte character across the limit", filler(limit - 1) + "\xc3\xa9" + filler(10)},
      {"three-byte character across the limit", filler(limit - 2) + "\xe5\x90\x8d" + filler(10)},
      {"emoji across the limit", filler(limit - 3) + "\xf0\x9f\x98\x80" + filler(10)},
      {"spaces at the cut", filler(limit - 5) + std::string(20, ' ') + "tail"},
      {"line feeds at the cut", filler(limit - 3) + "\n\n\n\n\n" + filler(3)},
      {"a megabyte of lines", [] {
         // Adds whole lines of 18 bytes until the target is reached, so the text ends at 1000008
         // bytes and that is the number its mark must show.
         std::string s;
         while (s.size() < 1'000'000) s += "{\"key\": \"value\"},\n";
         return s;
       }()},
      {"nine megabytes", filler(9'000'000)},
  };
  for (const auto& [name, given] : cases) {
    SCOPED_TRACE(name);
    // The number is the full length as given, not the count of bytes removed: nine megabytes of
    // filler reads "cut from 9000000 bytes".
    const std::string mark = "\u2026 [cut from " + std::to_string(given.size()) + " bytes]";
    const Element<Action> e = text_wrapped<Action>(arena, given);
    const auto& p = std::get<TextPayload>(e.node().kind);
    EXPECT_TRUE(p.wrap);
    EXPECT_FALSE(p.cut);
    // Text within the limit is kept as it is, with given_bytes at 0 to say nothing was cut. The
    // remaining checks assume a mark, so these cases stop here.
    if (given.size() <= limit) {
      EXPECT_EQ(p.text, given);
      EXPECT_EQ(p.given_bytes, 0u);
      continue;
    }
    // Stops the test before the subtraction below, which is unsigned and would wrap round to a
    // huge length if the text were shorter than its mark.
    ASSERT_GE(p.text.size(), mark.size());
    const std::string_view head = p.text.substr(0, p.text.size() - mark.size());
    EXPECT_EQ(p.text.substr(head.size()), mark);
    // The limit applies to the head alone. The mark is added after it, so the stored text as a
    // whole can be longer than the limit.
    EXPECT_LE(head.size(), limit);
    EXPECT_TRUE(std::string_view(given).starts_with(head));
    EXPECT_TRUE(base::utf8_validate(head).ok());
    // The order matters: the cut first steps back to a character boundary, then white space at the
    // new end is dropped. Trimming before the cut would leave the spaces or line feeds that the
    // cut exposes.
    EXPECT_EQ(head, base::trim_white_space_end(base::utf8_cut(given, limit)));
    EXPECT_EQ(p.given_bytes, given.size());

    // One-line text first, then wrapped: its own head, marked with the whole length, which is
    // what the wrapped text keeps (one rule for both).
    const Element<Action> line = text<Action>(arena, given).wrap();
    const auto& l = std::get<TextPayload>(line.node().kind);
    EXPECT_TRUE(l.wrap);
    EXPECT_EQ(l.text, base::cut_text(given, kMaxTextBytes));
    // Holds while the one-line and the wrapped limit lead to the same head. Changing kMaxTextBytes
    // or kMaxWrappedTextBytes alone makes the longest case fail here.
    EXPECT_EQ(l.text, p.text);
    // And back to one line: the one-line rule, the given length kept for a later wrap.
    const Element<Action> back = text_wrapped<Action>(arena, given).wrap(false).wrap();
    // Wrapping again has to rebuild the mark from the kept length. A second mark behind the first,
    // or one that counts the shortened text, would not match.
    EXPECT_EQ(std::get<TextPayload>(back.node().kind).text, base::cut_text(given, kMaxTextBytes));
    const Element<Action> unwrapped = text_wrapped<Action>(arena, given).wrap(false);
    const auto& u = std::get<TextPayload>(unwrapped.node().kind);
    EXPECT_FALSE(u.wrap);
    // Unwrapping moves the record of the cut out of the text and into the flag.
    EXPECT_TRUE(u.cut);
    EXPECT_EQ(u.text, base::trim_white_space_end(base::utf8_cut(given, kMaxTextBytes))) << "the head, without the mark";
    EXPECT_EQ(u.given_bytes, given.size());
  }
  // Within both limits, wrapping on and off changes nothing but the flag.
  const Element<Action> small = text<Action>(arena, "a b c").wrap().wrap(false).wrap();
  const auto& sp = std::get<TextPayload>(small.node().kind);
  EXPECT_EQ(sp.text, "a b c");
  EXPECT_TRUE(sp.wrap);
  EXPECT_FALSE(sp.cut);
}

TEST_F(ElementRecord, NodesSeeChildrenWithoutTheMessageType) {
  auto tree = column<Action>(arena)
                  .child(text<Action>(arena, "a"))
                  .child(scroll(arena, row<Action>(arena).child(spacer<Action>(arena)).child(spacer<Action>(arena))));
  // From here on the tree is read through Node, which does not name Action, so code that needs no
  // messages can walk any tree.
  const Node& n = tree.node();
  ASSERT_EQ(n.child_count(), 2u);
  EXPECT_EQ(n.child_node(0).tag(), KindTag::Text);
  const Node& sc = n.child_node(1);
  EXPECT_EQ(sc.tag(), KindTag::Scroll);
  ASSERT_EQ(sc.child_count(), 1u) << "a scroll element's one child";
  // The same address by both routes: the node view refers to the element's own child and makes no
  // copy of it.
  EXPECT_EQ(&sc.child_node(0), &tree.child_list()[1].scroll_child()->node());
  EXPECT_EQ(sc.child_node(0).child_count(), 2u);
  EXPECT_EQ(n.child_node(0).child_count(), 0u);
}

TEST_F(ElementRecord, InheritFontFillsEveryAbsentFontOfTheSubtree) {
  // The children cover the four situations: no font, a font on a container whose child has none, a
  // scroll element with content, and a font on a leaf. inherit_font comes last, once the whole
  // subtree is in place.
  auto tree = column<Action>(arena)
                  .child(text<Action>(arena, "plain"))
                  .child(column<Action>(arena).font(7).child(text<Action>(arena, "under a font")))
                  .child(scroll(arena, text<Action>(arena, "scrolled")))
                  .child(text<Action>(arena, "own").font(2))
                  .inherit_font(5);
  EXPECT_EQ(tree.node().style->font, gfx::FontId{5}) << "the root itself";
  const auto& kids = tree.child_list();
  EXPECT_EQ(kids[0].node().style->font, gfx::FontId{5});
  EXPECT_EQ(kids[1].node().style->font, gfx::FontId{7}) << "present fonts stay";
  // The text under font 7 gets 5, the font passed to inherit_font, and not that of its nearest
  // ancestor. The walk goes on below an element that has its own font but does not pick that font
  // up.
  EXPECT_EQ(kids[1].child_list()[0].node().style->font, gfx::FontId{5}) << "and do not shield their children";
  EXPECT_EQ(kids[2].node().style->font, gfx::FontId{5});
  EXPECT_EQ(kids[2].scroll_child()->node().style->font, gfx::FontId{5}) << "through scroll elements";
  EXPECT_EQ(kids[3].node().style->font, gfx::FontId{2});
}

}  // namespace
}  // namespace ui::element
