; Scopes, definitions and references of Go.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(block) (function_declaration) (method_declaration) (func_literal)] @local.scope

(short_var_declaration left: (expression_list (identifier) @local.definition.var))
(var_spec name: (identifier) @local.definition.var)
(parameter_declaration name: (identifier) @local.definition.parameter)
(function_declaration name: (identifier) @local.definition.function)
(import_spec name: (package_identifier) @local.definition.import)
(identifier) @local.reference
