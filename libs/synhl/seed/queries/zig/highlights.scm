; Highlights of Zig.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(comment)] @comment
[(string) (character)] @string
(escape_sequence) @constant.character.escape
(integer) @number
(float) @float
[(boolean)] @boolean
(builtin_identifier) @function.builtin
(function_declaration name: (identifier) @function)
(call_expression function: (identifier) @function.call)
(builtin_type) @type.builtin
(parameter name: (identifier) @variable.parameter)
(identifier) @variable

[
  "const" "var" "fn" "pub" "return" "if" "else" "while" "for" "switch" "break" "continue"
  "defer" "errdefer" "try" "catch" "comptime" "struct" "enum" "union" "error" "test"
  "and" "or" "orelse" "inline" "extern" "export"
] @keyword

["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ";" "." ":"] @punctuation.delimiter
