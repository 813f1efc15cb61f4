; Outline entries of justfiles: the recipes.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(recipe_header name: (identifier) @symbol.recipe)
