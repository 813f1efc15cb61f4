; Languages embedded in JavaScript: doc comments, regular expressions, tagged templates.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((comment) @injection.content
  (#match? @injection.content "^/\\*\\*")
  (#set! injection.language "jsdoc"))

((comment) @injection.content
  (#set! injection.language "comment"))

((regex_pattern) @injection.content
  (#set! injection.language "regex"))

(call_expression
  function: (identifier) @_tag
  arguments: (template_string) @injection.content
  (#eq? @_tag "html")
  (#set! injection.language "html"))

(call_expression
  function: (identifier) @_tag
  arguments: (template_string) @injection.content
  (#any-of? @_tag "css" "styled")
  (#set! injection.language "css"))
