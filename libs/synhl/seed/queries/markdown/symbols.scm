; Outline entries of Markdown: the headings.

(atx_heading (inline) @symbol.heading)
(setext_heading (paragraph) @symbol.heading)
