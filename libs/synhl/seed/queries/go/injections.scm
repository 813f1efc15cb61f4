; Languages embedded in Go.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((comment) @injection.content
  (#set! injection.language "comment"))

((call_expression
   function: (selector_expression field: (field_identifier) @_fn)
   arguments: (argument_list . [(raw_string_literal) (interpreted_string_literal)] @injection.content))
  (#any-of? @_fn "MustCompile" "Compile")
  (#set! injection.language "regex"))
