#!/usr/bin/env python3
"""The worksheets' ODT and DOCX as printed sheets, for pandoc.

  office.py reference FORMAT FOOTER DEFAULT OUTPUT
      pandoc's own reference document DEFAULT (pandoc
      --print-default-data-file reference.odt or reference.docx) made into
      the worksheets' page: A4 with the PDF's margins (druck.css), the
      footer "FOOTER – Seite x von y", a grid around every table cell, and
      the paragraph style "Pagebreak" that begins a new page (the filter
      worksheets.lua puts it at each page break), and the style
      "Einleitung" of a paragraph that stays with what it leads in to. The
      text in Liberation Sans, 11 points, the headings black, upright and
      in the PDF's sizes, the pictures and their captions centred, as in
      the PDF.
  office.py keep DOCX
      pandoc's DOCX writer gives the first paragraph of a list item a style
      of its own: a lead-in there („Mit λ = 0,0005 mm und D = 0,1 mm:“ before
      its list) is kept with what follows by the paragraph's own property.
      Each table row is at least 7 mm high and stays on one page, and so
      does each table, as in the PDF.
  office.py grid ODT
      pandoc's ODT writer gives its tables and their cells styles of its
      own, without a border, that no reference document can change: this
      draws the grid around the cells in the written ODT, makes each row at
      least 7 mm high and keeps each table on one page, as in the PDF.

Every change is made on the XML's text and must find its place exactly once
(or, for the grid, at least once): a pandoc that writes its files otherwise
stops the build here rather than giving sheets without lines or breaks.
Every entry of a written file has the time SOURCE_DATE_EPOCH, so that two
runs give the same bytes.
"""
import os
import re
import sys
import time
import zipfile
from xml.sax.saxutils import escape

# The PDF's page (druck.css): A4, 18 mm at the top, 20 mm at the sides and
# at the bottom, where the footer stands in the middle of the margin.
PAGE_MM = (210, 297)
MARGIN_MM = {'top': 18, 'right': 20, 'bottom': 20, 'left': 20}
FOOTER_FROM_EDGE_MM = 7  # the footer's line, from the paper's bottom edge
FOOTER_HEIGHT_MM = 6
# The grid's line, as in the PDF: 0.6 pt, dark grey.
GRID_COLOUR = '444444'
# The PDF's face and size (druck.css), its captions' size, and a table row's
# least height, room for handwriting.
FACE = 'Liberation Sans'
TEXT_PT, CAPTION_PT = 11, 9.5
# The headings upright and bold, in the PDF's sizes (druck.css: "h2 {
# font-size: 14pt; …").
CSS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'druck.css')
with open(CSS, encoding='utf-8') as css:
    HEADING_PT = {int(level): int(size) for level, size in
                  re.findall(r'^h([1-3]) \{[^}]*?font-size: (\d+)pt', css.read(), re.M)}
if sorted(HEADING_PT) != [1, 2, 3]:
    sys.exit(f'office.py: {CSS} gives no size in whole points to each of h1, h2 and h3')
ROW_MM = 7


def fail(message):
    sys.stderr.write('office.py: ' + message + '\n')
    sys.exit(1)


def replace_once(text, pattern, replacement, what):
    new, count = re.subn(pattern, replacement, text, flags=re.S)
    if count != 1:
        fail(f'{what}: found {count} times, not once')
    return new


def entry_time():
    epoch = os.environ.get('SOURCE_DATE_EPOCH') or fail('SOURCE_DATE_EPOCH is not set')
    return max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))


def rewrite_zip(source, output, change, added=()):
    """Copies the zip SOURCE to OUTPUT in its order, each entry's text
    through change(name, text) (None: unchanged), ADDED (name, text) after
    them; every entry with the same time, the first (ODT's mimetype) stored
    as it was."""
    stamp = entry_time()
    with zipfile.ZipFile(source) as old:
        entries = [(info, old.read(info)) for info in old.infolist()]
    with zipfile.ZipFile(output + '.part', 'w') as new:
        for index, (info, data) in enumerate(entries):
            changed = change(info.filename, data.decode('utf-8')) if info.filename.endswith(('.xml', '.rels')) else None
            if changed is not None:
                data = changed.encode('utf-8')
            copy = zipfile.ZipInfo(info.filename, stamp)
            copy.compress_type = zipfile.ZIP_STORED if index == 0 and info.compress_type == zipfile.ZIP_STORED \
                else zipfile.ZIP_DEFLATED
            copy.external_attr = 0o644 << 16
            new.writestr(copy, data)
        for name, text in added:
            copy = zipfile.ZipInfo(name, stamp)
            copy.compress_type = zipfile.ZIP_DEFLATED
            copy.external_attr = 0o644 << 16
            new.writestr(copy, text.encode('utf-8'))
    os.replace(output + '.part', output)


# ODT ---------------------------------------------------------------------

def odt_styles(text, footer):
    mm = lambda value: f'{value}mm'
    # The page: A4; the footer takes the bottom margin's lower part.
    page = (f'<style:page-layout-properties fo:page-width="{mm(PAGE_MM[0])}" fo:page-height="{mm(PAGE_MM[1])}"'
            ' style:num-format="1" style:print-orientation="portrait"'
            f' fo:margin-top="{mm(MARGIN_MM["top"])}" fo:margin-bottom="{mm(FOOTER_FROM_EDGE_MM)}"'
            f' fo:margin-left="{mm(MARGIN_MM["left"])}" fo:margin-right="{mm(MARGIN_MM["right"])}"'
            ' style:writing-mode="lr-tb" style:footnote-max-height="0mm"/>'
            '<style:header-style/>'
            '<style:footer-style><style:header-footer-properties'
            f' fo:min-height="{mm(FOOTER_HEIGHT_MM)}"'
            f' fo:margin-top="{mm(MARGIN_MM["bottom"] - FOOTER_FROM_EDGE_MM - FOOTER_HEIGHT_MM)}"'
            ' fo:margin-left="0mm" fo:margin-right="0mm" style:dynamic-spacing="false"/></style:footer-style>')
    text = replace_once(text, r'(<style:page-layout style:name="[^"]+">).*?(</style:page-layout>)',
                        lambda m: m.group(1) + page + m.group(2), "the reference ODT's page layout")
    # The footer's paragraph style: small, grey, centred.
    text = replace_once(text, r'(<style:style style:name="MP1" style:family="paragraph"[^>]*>).*?(</style:style>)',
                        lambda m: m.group(1) + '<style:paragraph-properties fo:text-align="center"'
                        ' style:justify-single-word="false"/><style:text-properties fo:font-size="9pt"'
                        ' style:font-size-asian="9pt" style:font-size-complex="9pt" fo:color="#555555"/>'
                        + m.group(2), "the reference ODT's footer style MP1")
    line = (f'<text:p text:style-name="MP1">{escape(footer)} – Seite '
            '<text:page-number text:select-page="current">1</text:page-number> von '
            '<text:page-count>1</text:page-count></text:p>')
    text = replace_once(text, r'(<style:master-page style:name="Standard"[^>]*>\s*<style:footer>).*?(</style:footer>)',
                        lambda m: m.group(1) + line + m.group(2), "the reference ODT's footer")
    # The page break: an empty paragraph, one point high, that begins a page.
    pagebreak = ('<style:style style:name="Pagebreak" style:family="paragraph" style:parent-style-name="Standard">'
                 '<style:paragraph-properties fo:break-before="page" fo:margin-top="0mm" fo:margin-bottom="0mm"'
                 ' fo:line-height="100%"/><style:text-properties fo:font-size="1pt" style:font-size-asian="1pt"'
                 ' style:font-size-complex="1pt"/></style:style>')
    # The face and size of the text, the headings' face.
    text = replace_once(text, r'(<office:font-face-decls>)', lambda m: m.group(1) + (
        f'<style:font-face style:name="{FACE}" svg:font-family="&apos;{FACE}&apos;"'
        ' style:font-family-generic="swiss" style:font-pitch="variable"/>'), "the reference ODT's faces")
    text = replace_once(text, r'(<style:default-style style:family="paragraph">.*?<style:text-properties )(.*?)(/>)',
                        lambda m: m.group(1) + re.sub(r'\b(style:font-name|fo:font-size)="[^"]*" ', '', m.group(2))
                        + f'style:font-name="{FACE}" fo:font-size="{TEXT_PT}pt" ' + m.group(3),
                        "the reference ODT's default paragraph style")
    text = replace_once(text, r'(<style:style [^>]*style:name="Heading"[^>]*>.*?)style:font-name="Arial"',
                        lambda m: m.group(1) + f'style:font-name="{FACE}"', "the reference ODT's heading face")
    for level, size in HEADING_PT.items():
        properties = ''.join(f'{prefix}:{name}="{value}" ' for name, value in
                             (('font-size', f'{size}pt'), ('font-style', 'normal'), ('font-weight', 'bold'))
                             for prefix in ('fo',))
        properties += ''.join(f'style:{name}-{script}="{value}" ' for name, value in
                              (('font-size', f'{size}pt'), ('font-style', 'normal'), ('font-weight', 'bold'))
                              for script in ('asian', 'complex'))
        text = replace_once(text, r'(<style:style style:name="Heading_20_' + str(level)
                            + r'"[^>]*>\s*<style:text-properties )[^>]*?(/>)',
                            lambda m: m.group(1) + properties + m.group(2), f"the reference ODT's heading {level}")
    # Pictures and their captions centred.
    for name in ('Figure', 'Caption'):
        text = replace_once(text, r'(<style:style [^>]*style:name="' + name + r'"[^>]*>\s*<style:paragraph-properties )',
                            lambda m: m.group(1) + 'fo:text-align="center" style:justify-single-word="false" ',
                            f"the reference ODT's style {name}")
    text = replace_once(text, r'(<style:style [^>]*style:name="Caption"[^>]*>.*?)fo:font-size="12pt"',
                        lambda m: m.group(1) + f'fo:font-size="{CAPTION_PT}pt"', "the reference ODT's caption size")
    for name in ('Pagebreak', 'Einleitung'):
        if f'style:name="{name}"' in text:
            fail(f'the reference ODT has its own style {name}')
    # A lead-in: the body text's paragraph, kept with the next.
    leadin = ('<style:style style:name="Einleitung" style:family="paragraph" style:parent-style-name="Text_20_body">'
              '<style:paragraph-properties fo:keep-with-next="always"/></style:style>')
    return replace_once(text, r'(</office:styles>)', lambda m: pagebreak + leadin + m.group(1),
                        "the end of the reference ODT's styles")


def odt_reference(default, output, footer):
    rewrite_zip(default, output, lambda name, text: odt_styles(text, footer) if name == 'styles.xml' else None)


def odt_grid(path):
    def change(name, text):
        if name != 'content.xml':
            return None
        new, count = re.subn(
            r'(<style:style style:name="[^"]+" style:family="table-cell">\s*<style:table-cell-properties) fo:border="none"',
            rf'\1 fo:border="0.6pt solid #{GRID_COLOUR}" fo:padding="1mm"', text)
        if '<table:table-cell' in text and count == 0:
            fail(f'{path}: no style of its table cells found')
        # Every table on one page, as the PDF's.
        new, count = re.subn(r'(<style:style style:name="[^"]+" style:family="table">\s*<style:table-properties) ',
                             r'\1 style:may-break-between-rows="false" ', new)
        if '<table:table ' in text and count == 0:
            fail(f'{path}: no style of its tables found')
        # Every row at least ROW_MM high: a row style of its own.
        if re.search(r'<table:table-row [^>]*table:style-name=', new):
            fail(f'{path}: a table row has a style already')
        new = new.replace('<table:table-row>', '<table:table-row table:style-name="OndulixRow">')
        return replace_once(new, r'(</office:automatic-styles>)', lambda m: (
            '<style:style style:name="OndulixRow" style:family="table-row"><style:table-row-properties'
            f' style:min-row-height="{ROW_MM}mm" fo:keep-together="always"/></style:style>' + m.group(1)),
            f"{path}: the end of its automatic styles")
    rewrite_zip(path, path, change)


# DOCX --------------------------------------------------------------------

def docx_keep(path):
    """Every paragraph that ends with a colon before a table, a list or a
    picture keeps with the next; every table row, as in the ODT, is at least
    ROW_MM high and kept on one page, and so is every table (each row's
    paragraphs keep with the next row, but the last row's)."""
    def change(name, text):
        if name != 'word/document.xml':
            return None
        if len(re.findall(r'<w:tr[ >]', text)) != text.count('<w:tr>') or '<w:trHeight' in text:
            fail(f'{path}: a table row has attributes or a height already')
        row = f'<w:trHeight w:val="{twips(ROW_MM)}" w:hRule="atLeast"/><w:cantSplit/>'
        text = re.sub(r'<w:tr>(<w:trPr>)?',
                      lambda m: '<w:tr><w:trPr>' + row + ('' if m.group(1) else '</w:trPr>'), text)

        def table_kept(table):
            rows = table.group(0).split('</w:tr>')
            # (keepNext after the paragraph's style, as the schema orders them)
            kept = [re.sub(r'<w:pPr>(<w:pStyle [^>]*/>)?', lambda m: m.group(0) + '<w:keepNext/>',
                           re.sub(r'<w:p>(?!<w:pPr>)', '<w:p><w:pPr></w:pPr>', part)) for part in rows[:-2]]
            return '</w:tr>'.join(kept + rows[-2:])
        text = re.sub(r'<w:tbl>.*?</w:tbl>', table_kept, text, flags=re.S)
        blocks = list(re.finditer(r'<w:p(?=[ >]).*?</w:p>|<w:tbl>', text, flags=re.S))
        edits = []
        for block, following in zip(blocks, blocks[1:]):
            words = ''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', block.group(0)))
            introduces = following.group(0) == '<w:tbl>' or '<w:numPr>' in following.group(0) \
                or '<w:drawing>' in following.group(0)
            if block.group(0) == '<w:tbl>' or not words.rstrip().endswith(':') or not introduces \
                    or '<w:keepNext' in block.group(0):
                continue
            paragraph = block.group(0)
            style = re.match(r'<w:p(?: [^>]*)?><w:pPr>(<w:pStyle [^>]*/>)?', paragraph)
            kept = (paragraph[:style.end()] + '<w:keepNext/>' + paragraph[style.end():]) if style \
                else re.sub(r'^(<w:p(?: [^>]*)?>)', r'\1<w:pPr><w:keepNext/></w:pPr>', paragraph)
            edits.append((block.start(), block.end(), kept))
        for start, end, kept in reversed(edits):
            text = text[:start] + kept + text[end:]
        return text
    rewrite_zip(path, path, change)


def twips(mm):
    return round(mm * 1440 / 25.4)


FOOTER_PART = 'word/footer1.xml'
FOOTER_ID = 'rIdOndulixFooter'


def docx_footer(footer):
    def run(text):
        return ('<w:r><w:rPr><w:sz w:val="18"/><w:szCs w:val="18"/><w:color w:val="555555"/></w:rPr>'
                f'<w:t xml:space="preserve">{escape(text)}</w:t></w:r>')

    def field(instruction):
        return f'<w:fldSimple w:instr=" {instruction} ">{run("1")}</w:fldSimple>'
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
            ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<w:p><w:pPr><w:spacing w:before="0" w:after="0"/><w:jc w:val="center"/></w:pPr>'
            + run(f'{footer} – Seite ') + field('PAGE') + run(' von ') + field('NUMPAGES')
            + '</w:p></w:ftr>')


def docx_styles(text):
    # The text in 11 points, as in the PDF (pandoc's own: 12).
    text = replace_once(text, r'(<w:rPrDefault>\s*<w:rPr>.*?)<w:sz w:val="24" />\s*<w:szCs w:val="24" />',
                        lambda m: m.group(1) + '<w:sz w:val="22"/><w:szCs w:val="22"/>',
                        "the reference DOCX's text size")
    borders = ''.join(f'<w:{side} w:val="single" w:sz="5" w:space="0" w:color="{GRID_COLOUR}"/>'
                      for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    cell_borders = ''.join(f'<w:{side} w:val="single" w:sz="5" w:space="0" w:color="{GRID_COLOUR}"/>'
                           for side in ('top', 'left', 'bottom', 'right'))
    table = r'(<w:style w:type="table" w:default="1" w:styleId="Table">.*?'
    # The table style: a grid, around the header row too.
    text = replace_once(text, table + r'<w:tblPr>.*?<w:tblInd [^>]*/>)(.*?</w:style>)',
                        lambda m: m.group(1) + f'<w:tblBorders>{borders}</w:tblBorders>' + m.group(2),
                        "the reference DOCX's table style")
    text = replace_once(text, table + r'<w:tblStylePr w:type="firstRow">.*?<w:tcBorders>).*?(</w:tcBorders>)',
                        lambda m: m.group(1) + cell_borders + m.group(2),
                        "the reference DOCX's table style's header row")
    # The PDF's face everywhere, the headings black.
    face = f'<w:rFonts w:ascii="{FACE}" w:hAnsi="{FACE}" w:eastAsia="{FACE}" w:cs="{FACE}"/>'
    text = replace_once(text, r'(<w:rPrDefault>\s*<w:rPr>\s*)<w:rFonts [^>]*/>', lambda m: m.group(1) + face,
                        "the reference DOCX's text face")
    text, count = re.subn(r'<w:rFonts w:asciiTheme="majorHAnsi"[^>]*/>', face, text)
    if count == 0:
        fail("the reference DOCX's headings have no face of their own")
    coloured = []

    def black(match):
        coloured.append(match.group(1))
        return re.sub(r'<w:color [^>]*/>', '<w:color w:val="000000"/>', match.group(0))
    text = re.sub(r'<w:style [^>]*w:styleId="((?:Heading[1-9]|Title|AbstractTitle|TOCHeading))".*?</w:style>', black,
                  text, flags=re.S)
    if 'Heading1' not in coloured:
        fail("the reference DOCX has no style Heading1")
    for level, size in HEADING_PT.items():
        text = replace_once(text, r'(<w:style [^>]*w:styleId="Heading' + str(level) + r'".*?)<w:sz w:val="\d+" ?/>'
                            r'(\s*<w:szCs w:val=")\d+(" ?/>)',
                            lambda m: m.group(1) + f'<w:sz w:val="{size * 2}"/>' + m.group(2) + str(size * 2) + m.group(3),
                            f"the reference DOCX's heading {level}")
    # Pictures and their captions centred, the captions small.
    text = replace_once(text, r'(<w:style [^>]*w:styleId="Figure"[^>]*>.*?<w:basedOn [^>]*/>)',
                        lambda m: m.group(1) + '<w:pPr><w:jc w:val="center"/></w:pPr>', "the reference DOCX's Figure")
    text = replace_once(text, r'(<w:style [^>]*w:styleId="ImageCaption"[^>]*>.*?<w:basedOn [^>]*/>)',
                        lambda m: m.group(1) + '<w:pPr><w:jc w:val="center"/></w:pPr>'
                        f'<w:rPr><w:sz w:val="{round(CAPTION_PT * 2)}"/><w:szCs w:val="{round(CAPTION_PT * 2)}"/></w:rPr>',
                        "the reference DOCX's ImageCaption")
    for name in ('Pagebreak', 'Einleitung'):
        if f'w:styleId="{name}"' in text:
            fail(f'the reference DOCX has its own style {name}')
    leadin = ('<w:style w:type="paragraph" w:customStyle="1" w:styleId="Einleitung"><w:name w:val="Einleitung"/>'
              '<w:basedOn w:val="BodyText"/><w:pPr><w:keepNext/></w:pPr></w:style>')
    pagebreak = ('<w:style w:type="paragraph" w:customStyle="1" w:styleId="Pagebreak"><w:name w:val="Pagebreak"/>'
                 '<w:basedOn w:val="Normal"/><w:pPr><w:pageBreakBefore/><w:spacing w:before="0" w:after="0"'
                 ' w:line="20" w:lineRule="exact"/></w:pPr><w:rPr><w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr>'
                 '</w:style>')
    return replace_once(text, r'(</w:styles>)', lambda m: pagebreak + leadin + m.group(1),
                        "the end of the reference DOCX's styles")


def docx_reference(default, output, footer):
    section = (f'<w:sectPr><w:footerReference w:type="default" r:id="{FOOTER_ID}"/>'
               f'<w:pgSz w:w="{twips(PAGE_MM[0])}" w:h="{twips(PAGE_MM[1])}"/>'
               f'<w:pgMar w:top="{twips(MARGIN_MM["top"])}" w:right="{twips(MARGIN_MM["right"])}"'
               f' w:bottom="{twips(MARGIN_MM["bottom"])}" w:left="{twips(MARGIN_MM["left"])}"'
               f' w:header="{twips(FOOTER_FROM_EDGE_MM)}" w:footer="{twips(FOOTER_FROM_EDGE_MM)}" w:gutter="0"/>'
               '</w:sectPr>')

    def change(name, text):
        if name == 'word/document.xml':
            if 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"' not in text:
                fail("the reference DOCX's document does not name relationships r")
            return replace_once(text, r'<w:sectPr\s*/>', section, "the reference DOCX's empty section")
        if name == 'word/styles.xml':
            return docx_styles(text)
        if name == 'word/_rels/document.xml.rels':
            return replace_once(text, r'(</Relationships>)', lambda m: (
                f'<Relationship Id="{FOOTER_ID}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                f'relationships/footer" Target="{FOOTER_PART[len("word/"):]}"/>' + m.group(1)),
                "the end of the reference DOCX's relationships")
        if name == '[Content_Types].xml':
            return replace_once(text, r'(</Types>)', lambda m: (
                f'<Override PartName="/{FOOTER_PART}" ContentType="application/'
                'vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>' + m.group(1)),
                "the end of the reference DOCX's content types")
        return None
    with zipfile.ZipFile(default) as old:
        if FOOTER_PART in old.namelist():
            fail(f'the reference DOCX has its own {FOOTER_PART}')
    rewrite_zip(default, output, change, [(FOOTER_PART, docx_footer(footer))])


def main(args):
    if len(args) == 5 and args[0] == 'reference' and args[1] in ('odt', 'docx'):
        (odt_reference if args[1] == 'odt' else docx_reference)(args[3], args[4], args[2])
    elif len(args) == 2 and args[0] == 'grid':
        odt_grid(args[1])
    elif len(args) == 2 and args[0] == 'keep':
        docx_keep(args[1])
    else:
        fail('usage: office.py reference odt|docx FOOTER DEFAULT OUTPUT | office.py grid ODT | office.py keep DOCX')


if __name__ == '__main__':
    main(sys.argv[1:])
