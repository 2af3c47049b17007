#!/usr/bin/env bash
# sameSong.sh CAPTURE REFERENCE: whether a capture from the audio server holds the song of
# REFERENCE. Both are signed 16-bit mono samples; the song is found in each by its first
# non-zero sample. From there the capture must equal the reference sample for sample until
# its stream stops, no more than half a second before the reference's end (closing a device
# may drop what it still held), and nothing but silence may follow.
set -uo pipefail
samples() { od -An -v -tx2 -w2 "$1" | awk 'started || $1 != "0000" { started = 1; print $1 }'; }
samples "$1" >"$1.samples"
samples "$2" >"$2.samples"
awk -v rate=44100 '
  NR == FNR { reference[FNR] = $1; total = FNR; next }
  !ended && FNR <= total && $1 == reference[FNR] { matched = FNR; next }
  { ended = 1 }
  ended && $1 != "0000" { noise++ }
  END {
    printf "     %d of the reference'\''s %d samples played, %d samples other than silence after\n", matched, total, noise
    exit !(total > 0 && matched >= total - rate / 2 && noise == 0)
  }' "$2.samples" "$1.samples"
