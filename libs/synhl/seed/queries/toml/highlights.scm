; Highlights of TOML.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(bare_key) @property
(quoted_key) @property
(table (bare_key) @type)
(table_array_element (bare_key) @type)
(string) @string
(escape_sequence) @constant.character.escape
[(integer) (float)] @number
(boolean) @boolean
[(offset_date_time) (local_date_time) (local_date) (local_time)] @constant
["=" "."] @operator
["[" "]" "[[" "]]" "{" "}"] @punctuation.bracket
"," @punctuation.delimiter
