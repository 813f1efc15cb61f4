; Highlights of Markdown blocks; inline content is highlighted by markdown_inline.

(atx_heading (inline) @text.title)
(setext_heading (paragraph) @text.title)

[
  (atx_h1_marker) (atx_h2_marker) (atx_h3_marker)
  (atx_h4_marker) (atx_h5_marker) (atx_h6_marker)
  (setext_h1_underline) (setext_h2_underline)
] @punctuation.special

(indented_code_block) @markup.raw.block
(fenced_code_block_delimiter) @punctuation.delimiter
(info_string) @label

(link_destination) @text.uri
(link_label) @text.reference
(link_title) @text.literal

[
  (list_marker_plus) (list_marker_minus) (list_marker_star)
  (list_marker_dot) (list_marker_parenthesis)
  (thematic_break) (block_quote_marker)
] @punctuation.special

[(task_list_marker_checked) (task_list_marker_unchecked)] @constant
(backslash_escape) @string.escape
[(minus_metadata) (plus_metadata)] @comment
