; Outline entries of Go.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_declaration name: (identifier) @symbol.func)
(method_declaration name: (field_identifier) @symbol.method)
(type_spec name: (type_identifier) @symbol.type)
