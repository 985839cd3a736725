#!/usr/bin/env bash
# The worksheets' text: every reading in readings.tsv is used by a sheet,
# every sheet's reading is in the table (the filter fills them), and the
# sheets, the solutions and LIESMICH.txt pass a German spell check (hunspell
# with Debian's de_DE dictionary and the short list of the program's own
# words, docs/worksheets/woerter.txt).
# usage: tests/worksheets_text.sh
set -euo pipefail
# hunspell reads the text in the locale's encoding: UTF-8 whatever the
# environment says (a fresh root has no locale at all).
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
sheets=$root/docs/worksheets
status=0

# Each row's key, or its task's whole table, appears in a sheet.
used=$(cat "$sheets"/arbeitsblaetter.md "$sheets"/loesungen.md)
while IFS=$'\t' read -r task aperture diameter wavelength feature quantity value; do
    key="$task/$aperture/$diameter/$wavelength/$feature/$quantity"
    if ! grep -qF "[$key]{." <<< "$used" && ! grep -qF "{.ablesungen task=\"$task\"}" <<< "$used"; then
        echo "readings.tsv: no sheet uses $key"
        status=1
    fi
done < <(tail -n +2 "$sheets/readings.tsv")

# The program's own words as a second dictionary beside Debian's: hunspell's
# personal word list (-p) goes unread where HOME is not set.
own=$(mktemp -d)
trap 'rm -rf "$own"' EXIT
printf 'SET UTF-8\n' > "$own/woerter.aff"
{ grep -c . "$sheets/woerter.txt"; grep . "$sheets/woerter.txt"; } > "$own/woerter.dic"

# The words hunspell does not know, in the text as it is printed.
misspelled() { # $1 a name to show, $2 the text
    local words
    # (Table rules in the plain text are no words.)
    words=$(hunspell -i utf-8 -d "de_DE,$own/woerter" -l <<< "$2" | { grep '[[:alpha:]]' || true; } |
        LC_ALL=C sort -u)
    if [[ -n $words ]]; then
        echo "$1: not in the dictionary: $(tr '\n' ' ' <<< "$words")"
        status=1
    fi
}
for sheet in arbeitsblaetter loesungen; do
    text=$(pandoc --from=markdown --to=plain --wrap=none --lua-filter="$sheets/worksheets.lua" "$sheets/$sheet.md")
    misspelled "docs/worksheets/$sheet.md" "$text"
done
# LIESMICH.txt without what is no German text: the commands to type, which
# stand indented on lines of their own, the embed code, and file names.
misspelled packaging/LIESMICH.txt "$(sed -E -e 's/(^| )(sudo|sha256sum) .*$//' -e '/^<iframe /d' \
    -e 's/[^[:space:]]*[[:alnum:]][._@~][[:alnum:]@][^[:space:]]*//g' -e 's/\<[A-Z]+[0-9]+[A-Z]+\>//g' \
    "$root/packaging/LIESMICH.txt")"
if ((status == 0)); then
    echo "the worksheets' text: every reading used, every word known"
fi
exit $status
