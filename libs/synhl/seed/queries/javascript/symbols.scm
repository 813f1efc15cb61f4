; Outline entries of JavaScript.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_declaration name: (identifier) @symbol.function)
(class_declaration name: (identifier) @symbol.class)
(method_definition name: (property_identifier) @symbol.method)
(lexical_declaration (variable_declarator name: (identifier) @symbol.variable value: [(arrow_function) (function_expression)]))
