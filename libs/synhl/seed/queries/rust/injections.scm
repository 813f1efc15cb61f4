; Languages embedded in Rust: format strings of the formatting macros, comments.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((macro_invocation
   macro: (identifier) @_macro
   (token_tree . (string_literal) @injection.content))
  (#any-of? @_macro "format" "print" "println" "eprint" "eprintln" "write" "writeln" "panic" "format_args")
  (#set! injection.language "rust_format_args"))

([(line_comment) (block_comment)] @injection.content
  (#set! injection.language "comment"))
