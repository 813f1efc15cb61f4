; Languages embedded in Python.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((comment) @injection.content
  (#set! injection.language "comment"))

((call
   function: (attribute attribute: (identifier) @_fn)
   arguments: (argument_list . (string) @injection.content))
  (#any-of? @_fn "compile" "match" "search" "fullmatch" "sub" "findall")
  (#set! injection.language "regex"))
