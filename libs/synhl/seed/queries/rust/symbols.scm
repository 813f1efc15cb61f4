; Outline entries of Rust.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_item name: (identifier) @symbol.fn)
(struct_item name: (type_identifier) @symbol.struct)
(enum_item name: (type_identifier) @symbol.enum)
(trait_item name: (type_identifier) @symbol.trait)
(mod_item name: (identifier) @symbol.mod)
(type_item name: (type_identifier) @symbol.type)
(const_item name: (identifier) @symbol.const)
(static_item name: (identifier) @symbol.static)
(macro_definition name: (identifier) @symbol.macro)
