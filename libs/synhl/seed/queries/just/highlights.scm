; Highlights of justfiles.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(string) @string
(recipe_header name: (identifier) @function)
(assignment left: (identifier) @variable)
(parameter name: (identifier) @variable.parameter)
(shebang) @comment
["export" "set" "alias" "if" "else" "import" "mod"] @keyword
[":=" "=" "+" "&&" "==" "!="] @operator
["(" ")" "{{" "}}" "[" "]"] @punctuation.bracket
