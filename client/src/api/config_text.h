#pragma once
// The text the configuration editor holds for a strategy's custom_config, printed once by the
// worker that read the reply, and bounded by the configuration's own text whatever its shape.
//
//   config_text(value)        pretty when that fits the budget, else pretty only to the depth
//                             that fits, else compact, else the compact text's head (read-only)
//   editor_budget(bytes)      what the editor's text and its input's index may take for a
//                             configuration whose text has `bytes` bytes
//
// Why a budget: the pretty text indents every line by its depth, so a configuration nested a
// hundred levels deep takes a hundred times its size pretty (a 10 MB one 1.27 GB); and the text
// input keeps an index entry per line, so a pretty text of millions of short lines costs more in
// its index than in its bytes. Compact is one line and never longer than the text the server
// sent, as every number is written as the token it was read (json::Numbers::AsRead) and every
// escape takes at least the bytes it stands for. A value whose compact text is past the budget
// all the same (one not read from a reply: a byte that is not UTF-8 is written as a three-byte
// U+FFFD) is shown as its head, and a save sends its text as it was loaded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records_schema.h"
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
  // first shows a long text does not read it whole in the applying frame. It follows from the
  // text, so equality ignores it.
  struct MadeIndex {
    std::shared_ptr<const ui::edit::TextIndex> made;
    bool operator==(const MadeIndex&) const { return true; }
  } index;
  bool editable() const { return form != Form::Head; }
  bool operator==(const ConfigText&) const = default;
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
// Makes the index of a text an editor input will show (ConfigText::index).
void index_text(ConfigText& text);
std::shared_ptr<const ui::edit::TextIndex> index_of(std::string_view text);

// The Head form of `text` when an input cannot hold it within editor_budget(source_bytes) (its
// bytes and a line start for each of its lines), else nullopt: a form field's string and the
// status, each bounded by the text it was read from.
std::optional<ConfigText> head_if_over_budget(std::string_view text, std::size_t source_bytes);

// A member value whose JSON text is at least this long has its field text made where the reply
// is read (prepared_fields); a shorter one is made when the form is built, at no cost a frame
// notices. A JSON value that is not a string or a scalar and this long is not editable in a
// field: the field shows its head, and the raw editor edits it.
inline constexpr std::size_t kPreparedFieldBytes = 64 * 1024;

// The text a form field shows for a property's value: empty for null,
// a string's own text, the compact text of anything else (Form::Compact). Not editable (the
// Head form): a string past head_if_over_budget of the value's text, and a container of
// kPreparedFieldBytes or more, whose head is then of its text as sent.
ConfigText field_text(const json::RawValue& value);

// The field texts of a configuration's long members, made once by the worker that read it, so
// that neither the frame that applies the configuration nor the schema's that follows makes
// one. `at` is the offset of the member's value in the configuration's text; ordered by it.
struct PreparedField {
  std::size_t at = 0;
  std::size_t size = 0;  // of the value's text
  ConfigText text;
  bool operator==(const PreparedField&) const = default;
};
std::vector<PreparedField> prepared_fields(const json::RawValue& config);
// The names the configuration form keys its fields by under a schema: the schema's properties
// before the first nested one, which has no one-line field (such a configuration is edited as
// raw JSON), in byte order. Made once where the schema is read and shared by every form built
// under it (its fields, its read-only notes, the handlers that name a property), so a name of
// megabytes is copied neither per form nor per frame.
struct FieldNames {
  std::vector<ui::edit::SharedText> names;
  bool all = false;  // every property has a field: the form stands in for the raw text
  // The properties they were made of, by the address of the first name and the count: a map
  // keeps its entries where they are when it moves, so names made of another schema (or of
  // none) do not match it. Names of no property match nothing: there is nothing to share.
  const void* of = nullptr;
  std::size_t count = 0;
  bool made_from(const SchemaNode& schema) const;
  bool operator==(const FieldNames&) const = default;
};
// The field names of a schema with properties; an empty set of names for one without.
FieldNames field_names(const SchemaNode& schema);
// The type a property's field reads its text by.
std::string effective_type(const SchemaNode& property);

// The value an absent custom_config is edited as: an empty object.
const json::RawValue& empty_config();

}  // namespace quarndesk::api
