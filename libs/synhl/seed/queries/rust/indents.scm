; Indentation of Rust: each of these nodes indents its inner lines by one level.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[
  (block)
  (declaration_list)
  (field_declaration_list)
  (enum_variant_list)
  (match_block)
  (arguments)
  (parameters)
  (token_tree)
  (use_list)
  (struct_expression)
] @indent
