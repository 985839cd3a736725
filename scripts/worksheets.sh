#!/usr/bin/env bash
# The worksheets for a double lesson on diffraction, from their one source in
# docs/worksheets/: the students' sheets and the teacher's solutions, each as
# PDF (A4, for printing), ODT and DOCX (to adapt), in build-docs/ or the
# folder given. The chart's pictures are the program's own clipboard
# pictures (worksheet_pictures), the readings come from readings.tsv, which
# tests/tst_worksheets checks against the window. Two runs from one commit
# give the same bytes: every time stamp is the commit's (SOURCE_DATE_EPOCH).
#
# usage: scripts/worksheets.sh [OUTPUT_FOLDER]
#        ONDULIX_BUILT=1 scripts/worksheets.sh ...   with build/ built already
set -euo pipefail
source "$(dirname "$0")/setup.sh"
output=$(mkdir -p "${1:-$ONDULIX_ROOT/build-docs}" && cd "${1:-$ONDULIX_ROOT/build-docs}" && pwd)
sheets=$ONDULIX_ROOT/docs/worksheets

ondulix_install_packages build docs
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$ONDULIX_ROOT" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
export TZ=UTC LC_ALL=C.UTF-8
# ONDULIX_BUILT=1: the build folder is built already, and this run builds
# nothing (so that two runs can share it at once).
[[ -n ${ONDULIX_BUILT:-} ]] || ondulix_build --target worksheet_pictures > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bilder" "$work/runtime"
chmod 0700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen "$ONDULIX_BUILD/docs/worksheets/worksheet_pictures" "$sheets/bilder.tsv" "$work/bilder"
# A2's grid, and its sample with the readings, drawn from readings.tsv.
python3 "$sheets/a2_diagramm.py" "$sheets/readings.tsv" "$work/bilder"
# The board summary's sketch of I(α), from the formula.
python3 "$sheets/tafelbild.py" "$work/bilder"

cp "$sheets/druck.css" "$work/"
# The HTML carries its pictures and style itself, so that the PDF does not
# depend on where it was made (pandoc 2.19 renamed the option).
embed=--embed-resources
pandoc --help | grep -q -- --embed-resources || embed=--self-contained
declare -A titles=([arbeitsblaetter]="Arbeitsblätter" [loesungen]="Lösungen")
# Each page's footer says whose sheet it is ("Ondulix – Lösungen – Seite 2
# von 5"), in every format.
declare -A footers=([arbeitsblaetter]="Ondulix" [loesungen]="Ondulix – Lösungen")
# ODT and DOCX take their page (A4, the PDF's margins and footer), the grid
# of their tables and the style of their page breaks from reference
# documents, made from this pandoc's own (office.py).
for format in odt docx; do
    pandoc --print-default-data-file "reference.$format" > "$work/pandoc-reference.$format"
done
for sheet in arbeitsblaetter loesungen; do
    for format in odt docx; do
        python3 "$sheets/office.py" reference "$format" "${footers[$sheet]}" "$work/pandoc-reference.$format" \
            "$work/reference-$sheet.$format"
    done
    common=(--from=markdown --lua-filter="$sheets/worksheets.lua" --resource-path="$work" --fail-if-warning
        --metadata=lang:de-DE --metadata=pagetitle:"Ondulix – Beugung an Spalt und Kreisblende – ${titles[$sheet]}"
        "$sheets/$sheet.md")
    pandoc "${common[@]}" --to=odt --reference-doc="$work/reference-$sheet.odt" --output="$work/ondulix-$sheet.odt"
    python3 "$sheets/office.py" grid "$work/ondulix-$sheet.odt"
    # A word processor without SVG shows a PNG copy of A2's diagram, drawn
    # at 300 dpi for print.
    pandoc "${common[@]}" --to=docx --dpi=300 --reference-doc="$work/reference-$sheet.docx" --output="$work/ondulix-$sheet.docx"
    python3 "$sheets/office.py" keep "$work/ondulix-$sheet.docx"
    # The PDF through HTML (a page of our own, with nothing but the sheet and
    # its print style, A4) and WeasyPrint. WeasyPrint only reports a picture
    # or a style it cannot use: any word from it stops.
    pandoc "${common[@]}" --to=html5 --wrap=none --standalone --template="$sheets/blatt.html" "$embed" --css="$work/druck.css" \
        --variable=fusszeile:"${footers[$sheet]}" --output="$work/$sheet.html"
    weasyprint --base-url "$work/" "$work/$sheet.html" "$work/ondulix-$sheet.pdf" 2> "$work/weasyprint.log"
    if [[ -s $work/weasyprint.log ]]; then
        cat "$work/weasyprint.log" >&2
        echo "worksheets.sh: WeasyPrint could not make ondulix-$sheet.pdf as written" >&2
        exit 1
    fi
done
cp "$work"/ondulix-*.{pdf,odt,docx} "$output/"
echo "the worksheets: $output"
