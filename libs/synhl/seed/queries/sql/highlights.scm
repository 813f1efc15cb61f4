; Highlights of SQL.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(literal) @string
(identifier) @variable
(invocation (object_reference name: (identifier) @function.call))
(relation alias: (identifier) @variable)
(field name: (identifier) @field)

[
  (keyword_select) (keyword_from) (keyword_where) (keyword_insert) (keyword_into)
  (keyword_values) (keyword_update) (keyword_set) (keyword_delete) (keyword_create)
  (keyword_table) (keyword_join) (keyword_on) (keyword_as) (keyword_and) (keyword_or)
  (keyword_not) (keyword_null) (keyword_order) (keyword_group) (keyword_by)
] @keyword

["=" "<" "<=" ">" ">=" "!=" "<>" "+" "-" "*" "/"] @operator
["(" ")"] @punctuation.bracket
["," ";" "."] @punctuation.delimiter
