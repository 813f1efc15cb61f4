; Highlights of HCL.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[(string_lit) (heredoc_template)] @string
(numeric_lit) @number
(bool_lit) @boolean
(null_lit) @constant.builtin
(block (identifier) @type)
(attribute (identifier) @property)
(function_call (identifier) @function.call)
(identifier) @variable
["for" "in" "if" "else" "endif" "endfor"] @keyword
["=" "==" "!=" "<" "<=" ">" ">=" "&&" "||" "!" "+" "-" "*" "/" "%" "?" "=>"] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," "." ":"] @punctuation.delimiter
