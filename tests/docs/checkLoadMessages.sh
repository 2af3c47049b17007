#!/usr/bin/env bash
# Every message a load can leave in lastError must stand in the README's "Load messages" table,
# written as in the source (C escapes such as \n included). The messages are the msg... texts of
# the formats/ headers and any text given to setLastError directly in the engine's sources.
#   checkLoadMessages.sh SOURCE_DIR
# Exit 0 when the table holds them all, 1 when some are missing (listed), 77 (skipped) while
# the README has no such section yet.
set -euo pipefail
src=${1:?source directory}
readme=$src/README.md

messages=$(
  {
    grep -rhoE 'constexpr char msg[A-Za-z0-9]+\[\] = "([^"\\]|\\.)*"' "$src/formats" "$src/music" \
      "$src/api" 2>/dev/null | sed -E 's/^[^"]*"//; s/"$//'
    grep -rhoE 'setLastError\("([^"\\]|\\.)*"\)' "$src/formats" "$src/music" "$src/api" \
      2>/dev/null | sed -E 's/^setLastError\("//; s/"\)$//'
  } | grep -v '^$' | sort -u
)
if [ -z "$messages" ]; then
  echo "checkLoadMessages: no load message found in the sources" >&2
  exit 1
fi

# The section: from its heading to the next heading of the same or a higher level.
section=$(awk '
  /^#+ / {
    level = index($0, " ") - 1
    if (inside && level <= depth) exit
    if (tolower($0) ~ /load messages/) { inside = 1; depth = level }
  }
  inside { print }
' "$readme")
if [ -z "$section" ]; then
  echo "checkLoadMessages: README.md has no \"Load messages\" section yet; messages to list:"
  sed 's/^/  "/; s/$/"/' <<<"$messages"
  exit 77
fi

missing=0
while IFS= read -r m; do
  if ! grep -qF -- "$m" <<<"$section"; then
    echo "checkLoadMessages: not in the README's Load messages table: \"$m\""
    missing=1
  fi
done <<<"$messages"
[ "$missing" = 0 ] && echo "checkLoadMessages: all $(wc -l <<<"$messages") messages are listed"
exit $missing
