; Scopes, definitions and references of the JavaScript family.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(statement_block) (function_declaration) (arrow_function) (function_expression) (class_body)] @local.scope

(variable_declarator name: (identifier) @local.definition.var)
(function_declaration name: (identifier) @local.definition.function)
(formal_parameters (identifier) @local.definition.parameter)
(import_specifier (identifier) @local.definition.import)
(identifier) @local.reference
