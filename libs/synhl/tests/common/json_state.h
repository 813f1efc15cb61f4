#pragma once
// A SyntaxState of the JSON test grammar with query texts chosen by the test.

#include "grammar_fixture.h"
#include "synhl/grammar/registry.h"
#include "synhl/highlight.h"

namespace synhl::test {

class JsonState : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_TRUE(have_fixture("json")) << "test grammar json missing: run scripts/setup";
    write(home() / "grammars.toml", manifest_entry("json", "{ path = \"" + fixture_dir("json").string() + "\" }"));
    ASSERT_FALSE(grammar::load("json"));
  }
  // kind -> text; the other query slots stay empty.
  highlight::SyntaxState state(std::string_view text, const std::vector<std::pair<grammar::QueryKind, std::string>>& queries) {
    highlight::SyntaxState s(lang::LanguageId::Json);
    grammar::QueryTexts texts;
    for (const auto& [kind, q] : queries) texts[static_cast<std::size_t>(kind)] = q;
    s.set_language_grammar(grammar::get(lang::LanguageId::Json)->language, texts);
    s.set_text(text);
    return s;
  }
};

}  // namespace synhl::test
