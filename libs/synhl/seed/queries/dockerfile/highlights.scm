; Highlights of Dockerfiles.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[
  "FROM" "AS" "RUN" "CMD" "LABEL" "EXPOSE" "ENV" "ADD" "COPY" "ENTRYPOINT" "VOLUME"
  "USER" "WORKDIR" "ARG" "ONBUILD" "STOPSIGNAL" "HEALTHCHECK" "SHELL"
] @keyword
[(double_quoted_string) (single_quoted_string)] @string
(image_spec) @type
(expansion) @special
["=" "@" ":"] @operator
