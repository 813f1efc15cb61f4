; Scopes, definitions and references of Zig.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(block) (function_declaration)] @local.scope

(variable_declaration (identifier) @local.definition.var)
(parameter name: (identifier) @local.definition.parameter)
(function_declaration name: (identifier) @local.definition.function)
(identifier) @local.reference
