; JavaScript highlighting is the shared ECMAScript base.
; inherits: ecma
