; JavaScript locals come from the shared bases.
; inherits: _javascript,ecma
