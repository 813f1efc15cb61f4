#pragma once
// The texts the configuration editor holds for a strategy's configuration, made by the workers
// that read the replies (the configuration's and the schema's), so that the frame that applies a
// reply only moves them in, and bounded by the configuration's own text whatever its shape.
//
//   config_text(value)        custom_config as the raw editor shows it: pretty when that fits
//                             the budget, else pretty only to the depth that fits, else compact,
//                             else the compact text's head (read-only)
//   editor_budget(bytes)      what the editor's text and its input's index may take for a
//                             configuration whose text has `bytes` bytes
//   editor_text(text, what)   a made text as an input holds it, with why it is read-only
//   MemberTexts               the field text of every member of the configuration, all of them
//                             together within one budget
//   SchemaFields              the schema's properties as the form reads them: names and types
//   MadeConfig                all the configuration's reply gives the editor, made at once
//
// Why a budget: the pretty text indents every line by its depth, so a configuration nested a
// hundred levels deep takes a hundred times its size pretty (a 10 MB one 1.27 GB); and the text
// input keeps an index entry per line, so a pretty text of millions of short lines costs more in
// its index than in its bytes. Compact is one line and never longer than the text the server
// sent, as every number is written as the token it was read (json::Numbers::AsRead) and every
// escape takes at least the bytes it stands for. A value whose compact text is past the budget
// all the same (one not read from a reply: a byte that is not UTF-8 is written as a three-byte
// U+FFFD) is shown as its head, and a save sends its tokens as they were loaded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records_schema.h"
#include "api/records_strategy.h"
#include "json/raw.h"
#include "ui/edit/shared_text.h"

namespace ui::edit {
class TextIndex;
}

namespace quarndesk::api {

struct ConfigText {
  enum class Form : uint8_t {
    Pretty,   // indented all the way down
    Levels,   // indented to `levels` levels, deeper containers compact
    Compact,  // one line
    Head,     // too large to edit: the compact text's first kConfigHeadBytes and the cut mark
  };
  std::string text;
  Form form = Form::Pretty;
  std::size_t levels = 0;       // Levels only
  std::size_t whole_bytes = 0;  // the compact text's size, for Head's message
  std::size_t budget = 0;       // editor_budget of the value's text
  bool container = false;       // Head of a field's array or object as sent, cut for its size
  // The text's index, made with it where the reply is read (index_text), so that the input that
  // first shows a long text does not read it whole in the applying frame.
  std::shared_ptr<const ui::edit::TextIndex> index;
  bool editable() const { return form != Form::Head; }
  // The same text in the same form; the index follows from the text and is not compared.
  friend bool operator==(const ConfigText& a, const ConfigText& b) {
    return a.text == b.text && a.form == b.form && a.levels == b.levels && a.whole_bytes == b.whole_bytes &&
           a.budget == b.budget && a.container == b.container;
  }
};

// The budget never falls below this: a configuration whose pretty text fits in it is always
// shown pretty, however compactly the server wrote it.
inline constexpr std::size_t kConfigBudgetFloor = 1024 * 1024;
// Times the value's own text that the editor's text and index may take above the floor.
inline constexpr std::size_t kConfigBudgetFactor = 2;
// How much of a configuration too large to edit is shown (a wrapped text keeps more than this
// with its mark).
inline constexpr std::size_t kConfigHeadBytes = 16 * 1024;

constexpr std::size_t editor_budget(std::size_t value_bytes) {
  return value_bytes > kConfigBudgetFloor / kConfigBudgetFactor ? value_bytes * kConfigBudgetFactor : kConfigBudgetFloor;
}
// The heap bytes the editor holds for a text of `bytes` bytes and `lines` lines: the text and
// the index its input keeps (ui::edit::TextIndex::held_bytes).
std::size_t editor_cost(std::size_t bytes, std::size_t lines);

ConfigText config_text(const json::RawValue& value);
// The same, its objects out of order written in `order` (json::KeyOrder of value) by each walk.
ConfigText config_text(const json::RawValue& value, const json::KeyOrder& order);
// Makes the index of a text an editor input will show (ConfigText::index).
void index_text(ConfigText& text);
std::shared_ptr<const ui::edit::TextIndex> index_of(std::string_view text);

// The Head form of `text` when an input cannot hold it within editor_budget(source_bytes) (its
// bytes and a line start for each of its lines), else nullopt: the status, bounded by the text
// it was read from.
std::optional<ConfigText> head_if_over_budget(std::string_view text, std::size_t source_bytes);

// A text as an input of the editor holds it: its shared body (with the index made with it), and
// when it is too large to edit, why: `text` is then its head with the cut mark, shown read-only
// beside the reason, and a save sends the value as it was loaded.
struct EditorText {
  ui::edit::SharedText text;
  std::optional<std::string> refused;
  bool operator==(const EditorText&) const = default;
};
// What a text of the editor holds, for the reason a refused one gives.
enum class EditorPart : uint8_t { Config, Field, Status };
EditorText editor_text(ConfigText text, EditorPart what);

// A member value whose JSON text is an array or object at least this long is not editable in a
// field: the field shows its head as it was sent, and the raw editor edits it.
inline constexpr std::size_t kFieldContainerBytes = 64 * 1024;
// A field text at least this long is made a body of its own with its index, shared with the
// input that shows it; a shorter one is kept with the others in one buffer and copied into the
// frame that shows it (a few dozen at most are in view).
inline constexpr std::size_t kOwnFieldBytes = 4 * 1024;

// The text a form field shows for a value: empty for null, a string's own text, the compact
// text of anything else with its numbers as read (Form::Compact). Not editable (the Head form):
// an array or object of kFieldContainerBytes or more, whose head is of its text as sent.
ConfigText field_text(const json::RawValue& value);

// The field text of every member of a configuration object, by the member's rank in its index
// (json::MemberIndex: by key, the last of a repeated key), made once by the worker that read
// it, whatever the schema that comes later makes fields of. All of them together stay within
// one budget (editor_budget of the configuration's text): a text kept here costs its bytes and
// 4 bytes, one with its own body its bytes and its index, and a member whose text would pass
// what is left is read-only, shown as its head. So is one that is not editable by itself
// (field_text). Memory: the texts (never longer than the members' text as sent), 4 bytes a
// member, and a body for each text of kOwnFieldBytes or more.
class MemberTexts {
 public:
  struct Field {
    std::string_view text;          // the field text; for a read-only member its head
    const EditorText* own = nullptr;  // its own body (a long text or a head that says why), else none
    bool read_only = false;         // past the budget or not editable
  };

  MemberTexts() = default;  // of no object
  static MemberTexts of(const json::MemberIndex& members, std::size_t budget);

  std::size_t size() const { return ends_.size(); }
  Field at(std::size_t rank) const;
  // Why a member past the budget is read-only.
  const std::string& past_budget_reason() const { return past_budget_; }
  bool operator==(const MemberTexts&) const = default;

 private:
  static constexpr uint32_t kReadOnly = uint32_t{1} << 31;
  struct Own {
    std::size_t rank = 0;
    EditorText text;
    bool operator==(const Own&) const = default;
  };
  std::string bytes_;
  std::vector<uint32_t> ends_;  // per rank: the end of its text in bytes_, kReadOnly set when read-only
  std::vector<Own> own_;        // by rank
  std::string past_budget_;
};

// The schema's properties as the configuration form reads them, made once by the worker that
// read the schema and shared by every form built under it: each property's name and the type
// its field reads its text by, in byte order of the names, and how many of them (from the
// first) have a field: those before the first nested one ("object" or "array"), which has no
// one-line field (such a configuration is edited as raw JSON). The names are the schema's own
// (shared with it), and a type is a byte a property.
class SchemaFields {
 public:
  // The types a field text is read by: "null", "number", "integer", "boolean", and every other
  // name (a string, or a type with no field of its own) as the text typed.
  enum class Type : uint8_t { Null, Number, Integer, Boolean, Text };

  SchemaFields() = default;  // of a schema without properties
  static SchemaFields of(const SchemaNode& schema);

  bool has_properties() const { return properties_; }
  std::size_t size() const { return types_.size(); }
  std::string_view name(std::size_t i) const { return names_.name(i); }
  Type type(std::size_t i) const { return types_[i]; }
  // The first `fields()` properties have a field each; all() when that is every one of them.
  std::size_t fields() const { return fields_; }
  bool all() const { return properties_ && fields_ == types_.size(); }
  // The position of the property `name`, or nullopt.
  std::optional<std::size_t> find(std::string_view name) const { return names_.find(name); }
  bool operator==(const SchemaFields&) const = default;

 private:
  SchemaProperties names_;
  std::vector<Type> types_;
  std::size_t fields_ = 0;
  bool properties_ = false;
};

// The type a property's field reads its text by, by name: of its type, "string" for none.
std::string effective_type(const std::optional<SchemaTypeVal>& type);
std::string effective_type(const SchemaNode& property);

// Everything the editor takes of a configuration reply, made at once by the worker that read it
// (ApiMsg::StrategyConfig) and shared by every form built of it:
struct MadeConfig {
  json::RawValue loaded;                  // custom_config as loaded; an empty object when absent
  bool absent = false;                    // custom_config was absent (or null)
  EditorText printed;                     // custom_config as the raw editor shows it
  std::optional<EditorText> status_head;  // the status's head when its input cannot hold it
  json::MemberIndex members;              // custom_config's members by key
  MemberTexts fields;                     // their field texts
  bool operator==(const MadeConfig&) const = default;
};
// Makes all of it for a configuration; the status's own index, when the form takes the status
// whole, goes to `status_index`.
MadeConfig made_config(const StrategyRuntimeConfig& config, std::shared_ptr<const ui::edit::TextIndex>* status_index);

// The value an absent custom_config is edited as: an empty object.
const json::RawValue& empty_config();

}  // namespace quarndesk::api
