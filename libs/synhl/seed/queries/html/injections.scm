; Languages embedded in HTML: styles, scripts and style attributes.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((style_element (raw_text) @injection.content)
  (#set! injection.language "css"))

((script_element (raw_text) @injection.content)
  (#set! injection.language "javascript"))

((attribute
   (attribute_name) @_attr
   (quoted_attribute_value (attribute_value) @injection.content))
  (#eq? @_attr "style")
  (#set! injection.language "css"))

((comment) @injection.content
  (#set! injection.language "comment"))
