; Outline entries of Python.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_definition name: (identifier) @symbol.function)
(class_definition name: (identifier) @symbol.class)
