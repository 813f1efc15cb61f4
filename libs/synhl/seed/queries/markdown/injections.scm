; Languages embedded in Markdown: fenced code in the language of its info string, front
; matter, HTML blocks, and the inline grammar for the text of paragraphs and headings.

(fenced_code_block
  (info_string (language) @injection.language)
  (code_fence_content) @injection.content)

((minus_metadata) @injection.content
  (#set! injection.language "yaml"))

((plus_metadata) @injection.content
  (#set! injection.language "toml"))

((html_block) @injection.content
  (#set! injection.language "html"))

((inline) @injection.content
  (#set! injection.language "markdown_inline"))
