; Scopes, definitions and references of Python.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(function_definition) (class_definition) (lambda)] @local.scope

(assignment left: (identifier) @local.definition.var)
(parameters (identifier) @local.definition.parameter)
(function_definition name: (identifier) @local.definition.function)
(import_statement name: (dotted_name (identifier) @local.definition.import))
(identifier) @local.reference
