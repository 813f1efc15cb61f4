; Highlights of JSON.

(pair key: (string) @property)
(string) @string
(escape_sequence) @constant.character.escape
(number) @number
[(true) (false)] @boolean
(null) @constant.builtin
(comment) @comment
["{" "}" "[" "]"] @punctuation.bracket
["," ":"] @punctuation.delimiter
