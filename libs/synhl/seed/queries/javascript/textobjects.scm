; JavaScript text objects come from the shared bases.
; inherits: _javascript,ecma
