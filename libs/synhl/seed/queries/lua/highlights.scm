; Highlights of Lua.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(string) @string
(escape_sequence) @constant.character.escape
(number) @number
[(true) (false)] @boolean
(nil) @constant.builtin
(function_declaration name: (identifier) @function)
(function_call name: (identifier) @function.call)
(parameters (identifier) @variable.parameter)
(identifier) @variable
[
  "and" "break" "do" "else" "elseif" "end" "for" "function" "goto" "if" "in" "local"
  "not" "or" "repeat" "return" "then" "until" "while"
] @keyword
["=" "+" "-" "*" "/" "%" "^" "#" "==" "~=" "<" "<=" ">" ">=" ".."] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ";" "." ":"] @punctuation.delimiter
