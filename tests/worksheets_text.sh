#!/usr/bin/env bash
# The worksheets' text: every reading in readings.tsv is used by a sheet,
# every sheet's reading is in the table (the filter fills them), numbers
# keep their units and equals signs on their line, formulas their parts
# („sin α = k · λ / D“), and the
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

# A number stays on one line with its unit, and with the equals sign before
# it and the name before that („D = 0,1 mm“, „λ = 646 nm“, „≈ 0,0286“):
# the sheets hold a fixed space there (U+00A0), never a plain space or a
# line break.
broken=$(perl -CSD -0ne '
    my $name = $ARGV;
    while (/((?:\d|\]\{\.[a-z]+\})[ \t]*\n[ \t]*|(?:\d|\]\{\.[a-z]+\})[ \t]+)(?=(?:mm|nm|µm|cm|m|Minuten|Pixel)\b|%|°|′|″)/g) {
        my $at = substr($_, 0, pos($_)) =~ tr/\n//;
        print "$name:", $at + 1, ": a plain space between a number and its unit\n";
    }
    while (/\S([ \t\n\x{a0}]*)[=≈]([ \t\n\x{a0}]*)(?=[\d\[−-])/g) {
        next unless "$1$2" =~ /[ \t\n]/;
        my $at = substr($_, 0, pos($_)) =~ tr/\n//;
        print "$name:", $at + 1, ": a plain space beside an equals sign before a number\n";
    }
    # Inside a formula: beside a dot or a spaced slash („k · λ / D“), and
    # after sin and tan („sin α“).
    while (/[ \t\n]+[·\/][ \t\n\x{a0}]|[\x{a0}][·\/][ \t\n]+|\b(?:sin|tan)[ \t\n]+(?=\S)/g) {
        my $at = substr($_, 0, pos($_)) =~ tr/\n//;
        print "$name:", $at + 1, ": a plain space inside a formula\n";
    }' "$sheets"/arbeitsblaetter.md "$sheets"/loesungen.md)
if [[ -n $broken ]]; then
    echo "$broken"
    status=1
fi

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
# LIESMICH.txt with the scroll bars' ranges filled in, as the release has
# it, and without what is no German text: the commands to type, which
# stand indented on lines of their own, the embed code, and file names.
cmake -DINPUT="$root/packaging/LIESMICH.txt" -DOUTPUT="$own/LIESMICH.txt" -P "$root/cmake/ScrollBarRanges.cmake"
misspelled packaging/LIESMICH.txt "$(sed -E -e 's/(^| )(sudo|sha256sum) .*$//' -e '/^<iframe /d' \
    -e 's/[^[:space:]]*[[:alnum:]][._@~][[:alnum:]@][^[:space:]]*//g' -e 's/\<[A-Z]+[0-9]+[A-Z]+\>//g' \
    "$own/LIESMICH.txt")"
if ((status == 0)); then
    echo "the worksheets' text: every reading used, every word known"
fi
exit $status
