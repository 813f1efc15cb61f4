/*
 * Feeds keys, typed characters, clipboard commands and whole-field text into a text input and
 * checks the messages sent, the caret and the selection. Most tests go through InputBench, where
 * the state keeps caret and anchor between calls while the record keeps its text until a test
 * replaces it, so a later send meets the old text with the new caret. The last two tests leave
 * dispatch out and call the edit functions on an edit::Field, one table row at a time. Tests that
 * copy, cut or paste make a ClipboardFake first and set or read the clipboard through its board.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/clipboard_fake.h"
#include "../support/dispatch_bench.h"
#include "ui/edit/text_edit.h"

namespace ui::test {
namespace {

using V = std::vector<Msg>;

// A bench with one focused text input (id 1) holding `value`.
struct InputBench : DispatchBench {
  // Sets focus but no caret, so a test can see where the input puts a caret that was never stored.
  explicit InputBench(std::string value, bool multi_line = false, gfx::Rect r = {0, 0, 20, 1}) {
    add(text_input(1, r, std::move(value), multi_line));
    state.focus = 1;
  }
  // Throws while no caret is stored for the input; call it after an event or select() has stored
  // one.
  std::uint64_t caret() { return state.carets.at(1); }
  // Looks the anchor up without operator[], which would insert one at 0 and so create a selection
  // by asking. An anchor equal to the caret is still reported.
  std::optional<std::uint64_t> anchor() {
    auto it = state.anchors.find(1);
    return it == state.anchors.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
  }
  // The anchor may lie after the caret, which makes a backward selection.
  void select(std::uint64_t a, std::uint64_t c) {
    state.anchors[1] = a;
    state.carets[1] = c;
  }
};

TEST(Edit, EmptyField) {
  InputBench b("");
  EXPECT_EQ(b.send({key(NamedKey::Backspace), key(NamedKey::Delete)}), V{});
  EXPECT_EQ(b.send({key(NamedKey::Left), key(NamedKey::Home)}), V{});
  EXPECT_EQ(b.caret(), 0u);
  EXPECT_EQ(b.send({ch(U'a', kCmd)}), V{});
  // Select all stores an anchor even in an empty text, so anchor and caret are both 0 here.
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 0u);
  // Not consumed: Backspace at 0 reaches a binding.
  b.records[0].own_extras().key_bindings.push_back({element::KeySpec::named(NamedKey::Backspace), "back"});
  EXPECT_EQ(b.send({key(NamedKey::Backspace)}), V{"back"});
}

TEST(Edit, NeverEditedFieldAppends) {
  InputBench b("abc");
  EXPECT_EQ(b.send({ch(U'd')}), V{"change:abcd"});
  EXPECT_EQ(b.caret(), 4u);
  // Later events of one call see the edited text; separate calls see the record's until a rebuild.
  EXPECT_EQ(b.send_together({ch(U'x'), ch(U'y')}), (V{"change:abcx", "change:abcxy"}));
  // The stored caret is 5 after "abcxy", but the record still holds "abc"; the caret is limited to
  // 3 and the character is appended.
  EXPECT_EQ(b.send({ch(U'z')}), V{"change:abcz"});
}

TEST(Edit, CommandBackspaceRemovesWordByWord) {
  InputBench b("Hello world");
  EXPECT_EQ(b.send({key(NamedKey::Backspace, kCmd)}), V{"change:Hello "});
  EXPECT_EQ(b.caret(), 6u);
  // Stands in for the application storing the edit; without it the next key would work on "Hello
  // world" with the caret at 6.
  b.records[0].own_extras().text = "Hello ";
  EXPECT_EQ(b.send({key(NamedKey::Backspace, kCmd)}), V{"change:"});
  EXPECT_EQ(b.caret(), 0u);
}

TEST(Edit, TypingAndDeleteReplaceASelection) {
  InputBench b("abcdef");
  b.select(1, 4);
  EXPECT_EQ(b.send({ch(U'X')}), V{"change:aXef"});
  EXPECT_EQ(b.caret(), 2u);
  EXPECT_EQ(b.anchor(), std::nullopt);
  InputBench d("abcdef");
  d.select(4, 1);
  // Delete with a selection removes just the selected "bcd"; the "e" after it stays. The backward
  // selection gives the same range as a forward one.
  EXPECT_EQ(d.send({key(NamedKey::Delete)}), V{"change:aef"});
  EXPECT_EQ(d.caret(), 1u);
}

TEST(Edit, PasteFiltersControlsByFieldKind) {
  ClipboardFake clip;
  clip.board->text = "a\tb\r\nc";
  InputBench single("");
  // Tab, carriage return and newline are all dropped in a single-line field; the multi-line field
  // below keeps the newline.
  EXPECT_EQ(single.send({ch(U'v', kCmd)}), V{"change:abc"});
  InputBench multi("", true, {0, 0, 20, 5});
  EXPECT_EQ(multi.send({ch(U'v', kCmd)}), V{"change:ab\nc"});
  clip.board->busy = true;
  InputBench failed("keep");
  EXPECT_EQ(failed.send({ch(U'v', kCmd)}), V{});  // consumed, nothing inserted
}

TEST(Edit, ShiftArrowsSelectAndPlainArrowsCollapse) {
  InputBench b("abcdefgh");
  b.state.carets[1] = 2;
  b.send({key(NamedKey::Right, kShift), key(NamedKey::Right, kShift), key(NamedKey::Right, kShift)});
  EXPECT_EQ(b.anchor(), 2u);
  EXPECT_EQ(b.caret(), 5u);
  // Plain Left goes to the start of the selection, 2, not one step back from the caret to 4.
  b.send({key(NamedKey::Left)});
  EXPECT_EQ(b.caret(), 2u);
  EXPECT_EQ(b.anchor(), std::nullopt);
}

TEST(Edit, EnterInSingleAndMultiLineFields) {
  InputBench single("a");
  // The binding sits on a second record without focus, so "submit" shows that the single-line
  // input let Enter pass.
  single.add(rec(9, {0, 0, 80, 25}));
  single.records[1].own_extras().key_bindings.push_back({element::KeySpec::named(NamedKey::Enter), "submit"});
  EXPECT_EQ(single.send({key(NamedKey::Enter)}), V{"submit"});

  InputBench multi("a", true, {0, 0, 20, 5});
  EXPECT_EQ(multi.send({key(NamedKey::Enter)}), V{"change:a\n"});
  InputBench submits("a", true, {0, 0, 20, 5});
  // With enter_submits, plain Enter inserts nothing and, with no binding here, sends nothing;
  // Shift+Enter still breaks the line.
  submits.records[0].enter_submits = true;
  EXPECT_EQ(submits.send({key(NamedKey::Enter)}), V{});
  EXPECT_EQ(submits.send({key(NamedKey::Enter, kShift)}), V{"change:a\n"});
}

TEST(Edit, UpperCaseCommandCDoesNotCopy) {
  ClipboardFake clip;
  InputBench b("secret-free");
  b.select(0, 6);
  b.send({ch(U'C', kCmdShift)});
  EXPECT_EQ(clip.board->writes, 0);
  b.send({ch(U'c', kCmd)});
  EXPECT_EQ(clip.board->text, "secret");
}

TEST(Edit, FieldTextCaretIsLimitedToTheText) {
  InputBench b("");
  // The reported caret, 99, lies past the five characters and is brought back to 5.
  EXPECT_EQ(b.send({field(99, "hello")}), V{"change:hello"});
  EXPECT_EQ(b.caret(), 5u);
}

// Cut deletes only what the clipboard took; a busy clipboard loses nothing.
TEST(Edit, CutKeepsTheSelectionWhenTheClipboardFails) {
  ClipboardFake clip;
  InputBench b("abcdef");
  b.select(1, 4);
  clip.board->busy = true;
  EXPECT_EQ(b.send({ch(U'x', kCmd)}), V{});
  EXPECT_EQ(b.anchor(), 1u);
  EXPECT_EQ(b.caret(), 4u);
  clip.board->busy = false;
  // The same key works now because the failed cut left the selection 1 to 4 in place.
  EXPECT_EQ(b.send({ch(U'x', kCmd)}), V{"change:aef"});
  EXPECT_EQ(clip.board->text, "bcd");
}

// A password never reaches the clipboard, by copy or cut; the field still takes the keys.
TEST(Edit, MaskedFieldNeverHandsItsTextToTheClipboard) {
  ClipboardFake clip;
  InputBench b("hunter2");
  b.records[0].masked = true;
  b.records[0].own_extras().key_bindings.clear();
  b.add(rec(9, {0, 0, 80, 25}));
  // These bindings would answer if the input let the keys pass, so the empty result below proves
  // that it consumed them.
  b.records[1].own_extras().key_bindings = {{element::KeySpec::command_char(U'c'), "page copy"},
                               {element::KeySpec::command_char(U'x'), "page cut"}};
  b.send({ch(U'a', kCmd)});
  EXPECT_EQ(b.send({ch(U'c', kCmd), ch(U'x', kCmd)}), V{});
  EXPECT_EQ(clip.board->writes, 0);
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 7u);
  EXPECT_EQ(b.send({ch(U'w', kCmd)}), V{"change:"});  // deleting still works
}

TEST(Edit, FieldTextFiltersControlCharacters) {
  InputBench b("");
  // The length is given because the text contains a zero byte, and the literal is split so that
  // "c" is not read as part of the hex escape. Of the escape sequence, just the control byte goes;
  // "[2J" is printable and stays.
  EXPECT_EQ(b.send({field(3, std::string("a\x1b[2Jb\x00" "c\r\nd", 11))}), V{"change:a[2Jbcd"});
  InputBench multi("", true, {0, 0, 20, 5});
  EXPECT_EQ(multi.send({field(3, "a\tb\nc")}), V{"change:ab\nc"});
}

// Caret placement and Up/Down use the whole laid-out rectangle, also where a clip hides its top.
TEST(Edit, ClippedInputUsesItsFullRectangle) {
  DispatchBench b;
  // Laid out at (0, -1), 10 x 6; the clip leaves (3, 2, 7, 3) visible.
  Record r = text_input(1, {3, 2, 7, 3}, "abcdef\nghijkl\nmnopqr\nstuvwx", true);
  // The record's rectangle is the visible part; origin and extent carry the full layout. Using the
  // visible width of 7 would wrap the text into shorter rows and give other caret positions.
  r.origin = gfx::Vec2{0, -1};
  r.extent_w = 10;
  r.extent_h = 6;
  b.add(r);
  b.state.focus = 1;
  // Row 3 ("stuvwx") lies at y = 3; x 5.2 is 3.2 cells into the text.
  b.send({down(5.2f, 3.5f), up(5.2f, 3.5f)});
  // Each row before it takes six letters and a newline, so row 3 starts at 21, and column 3 gives
  // 24. Up keeps that column in the row starting at 14, giving 17.
  EXPECT_EQ(b.state.carets[1], 24u);
  b.send({key(NamedKey::Up)});  // rows wrap at the full width (6), so "mnopqr" is one row
  EXPECT_EQ(b.state.carets[1], 17u);
}

TEST(EditField, CommandTable) {
  ClipboardFake clip;
  clip.board->text = "P";
  using edit::Edit;
  // In `want` the first flag tells whether the key was taken, the second whether the text changed.
  // Word deletion at position 0 is taken without a change, while a cut with no selection is not
  // taken at all.
  struct Case {
    const char* text;
    std::size_t caret;
    std::optional<std::size_t> anchor;
    char32_t c;
    Edit want;
    const char* after;
    std::size_t caret_after;
  } cases[] = {
      {"ab cd", 5, std::nullopt, U'w', {true, true}, "ab ", 3},
      {"ab cd", 0, std::nullopt, U'w', {true, false}, "ab cd", 0},
      {"ab cd", 5, 1u, U'w', {true, true}, "a", 1},
      {"ab cd", 2, std::nullopt, U'v', {true, true}, "abP cd", 3},
      {"ab cd", 2, std::nullopt, U'x', {false, false}, "ab cd", 2},
      {"ab cd", 2, std::nullopt, U'z', {false, false}, "ab cd", 2},
      {"ab cd", 2, std::nullopt, U'a', {true, false}, "ab cd", 5},
  };
  for (const Case& c : cases) {
    edit::Field f{edit::chars_of(c.text), c.caret, c.anchor};
    // This call edits f, so it must come before the checks of text and caret.
    EXPECT_EQ(edit::command_char(f, c.c, {}), c.want) << c.text << " " << char(c.c);
    EXPECT_EQ(f.utf8(), c.after) << c.text << " " << char(c.c);
    EXPECT_EQ(f.caret, c.caret_after) << c.text << " " << char(c.c);
  }
}

TEST(EditField, WordKeysTable) {
  using edit::Edit;
  // Moving right stops at the end of a word, before the space (0 to 3), and moving left at its
  // start (7 to 4). With shift, the anchor stays where the caret began, at 7. Home is not a word
  // key and is left untaken.
  struct Case {
    const char* text;
    std::size_t caret;
    NamedKey key;
    bool shift;
    Edit want;
    const char* after;
    std::size_t caret_after;
    std::optional<std::size_t> anchor_after;
  } cases[] = {
      {"foo bar", 7, NamedKey::Backspace, false, {true, true}, "foo ", 4, std::nullopt},
      {"foo bar", 0, NamedKey::Delete, false, {true, true}, " bar", 0, std::nullopt},
      {"foo bar", 7, NamedKey::Delete, false, {true, false}, "foo bar", 7, std::nullopt},
      {"foo bar", 7, NamedKey::Left, true, {true, false}, "foo bar", 4, 7u},
      {"foo bar", 0, NamedKey::Right, false, {true, false}, "foo bar", 3, std::nullopt},
      {"foo bar", 3, NamedKey::Home, false, {false, false}, "foo bar", 3, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each row starts without a selection, so an anchor found afterwards was set by the key
    // itself.
    edit::Field f{edit::chars_of(c.text), c.caret, std::nullopt};
    EXPECT_EQ(edit::word_key(f, c.key, c.shift), c.want) << c.text << " key " << int(c.key);
    EXPECT_EQ(f.utf8(), c.after);
    EXPECT_EQ(f.caret, c.caret_after);
    EXPECT_EQ(f.anchor, c.anchor_after);
  }
}

}  // namespace
}  // namespace ui::test
