; Scopes, definitions and references of Rust.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(block) (function_item) (closure_expression) (match_arm)] @local.scope

(let_declaration pattern: (identifier) @local.definition.var)
(parameter pattern: (identifier) @local.definition.parameter)
(closure_parameters (identifier) @local.definition.parameter)
(function_item name: (identifier) @local.definition.function)
(use_declaration argument: (identifier) @local.definition.import)
(identifier) @local.reference
