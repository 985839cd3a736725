#!/usr/bin/env python3
"""The worksheets' ODT and DOCX as made by scripts/worksheets.sh, read as a
word processor reads them: each sheet in each format on A4, every table cell
with its lines, a page begun at each page break of the source, the chart's
pictures in the file and at least 108 mm wide (the program's 640 pixels at
150 ppi), lettered lists labelled "a)", and the footer that names the sheet.
And what a printed sheet must not do: split a formula or a number from its
unit at the end of a line, split a word in a table column too narrow for it
(each word measured with the sheets' face, Liberation Sans), leave a lead-in
("… gezählt:", or any paragraph before a table) at the bottom of a page
without what it introduces, print a drawing's copy blurred (below 300 dpi),
give a table row less than 7 mm for handwriting, break a table across two
pages, or set a heading otherwise than upright and in the PDF's size. The
PDF's lines, as pdftotext lays them out, are read for the same breaks
inside a formula or between a number and its unit, and the students' PDF
for its six pages: five for the lesson, then the Zusatzblatt.

usage: tests/worksheets_formats.py FOLDER   (the made ondulix-*.odt/.docx/.pdf)
"""
import re
import struct
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent / 'docs' / 'worksheets'
SHEETS = ('arbeitsblaetter', 'loesungen')
# The headings' sizes in points, as the PDF prints them (druck.css).
HEADING_PT = {int(level): int(size) for level, size in re.findall(
    r'^h([1-3]) \{[^}]*?font-size: (\d+)pt', (SOURCE / 'druck.css').read_text(encoding='utf-8'), re.M)}
assert sorted(HEADING_PT) == [1, 2, 3], 'druck.css gives no size in whole points to each of h1, h2 and h3'
# Each page's footer, its page numbers as "#".
FOOTERS = {
    'arbeitsblaetter': 'Ondulix – Seite # von #',
    'loesungen': 'Ondulix – Lösungen – Seite # von #',
}
A4_MM = (210.0, 297.0)
PICTURE_MM = 640 / 150 * 25.4 - 0.5  # 108 mm: 640 pixels at 150 ppi, rounded down

TEXT_WIDTH_MM = 170.0  # A4 less the margins of 20 mm
TEXT_PT = 11
SVG_COPY_DPI = 300
ROW_MM = 7.0
WORD_JOINER = '\u2060'

# Where a line may not end: each a pattern over a paragraph's text, where a
# plain space (or a line break) stands between two parts that belong
# together. A fixed space (U+00A0) or, after a slash, a word joiner keeps
# them on one line.
UNBREAKABLE = [
    ('a number and its unit', re.compile(r'\d[ \n]+(?:mm|nm|µm|cm|m|Minuten|Pixel)\b|\d[ \n]+[%°′″]')),
    ('an equals sign or a dot and its neighbour', re.compile(r'[ \n][=≈·]|[=≈·][ \n](?=\S)')),
    ('a spaced slash and its neighbour', re.compile(r'\S\u00a0?[ \n]/|/[ \n]\u00a0?\S|\S[ \n]/[\u00a0 \n]|[\u00a0 ]/[ \n]')),
    ('a slash inside a formula or unit ("1/D", "1/mm")', re.compile(r'\S/(?!\u2060)\S')),
    ('sin or tan and its angle', re.compile(r'\b(?:sin|tan)[ \n]')),
]


def breaks(text, at=None):
    """The places in TEXT where a line could split a formula or a unit; with
    AT, only those across that position (where a line did end), each pattern
    tried from every place before it ("57,3° ·" ends a line: " ·" must not
    hide "·" and the break)."""
    found = []
    for name, pattern in UNBREAKABLE:
        if at is None:
            matches = pattern.finditer(text)
        else:
            matches = [m for m in (pattern.match(text, start) for start in range(at + 1)) if m and m.end() > at]
        found += [f'{name}: {text[max(0, m.start() - 12):m.end() + 12]!r}' for m in matches]
    return found


_faces = {}


def text_mm(text, bold):
    """TEXT's width in Liberation Sans at the sheets' size, without kerning."""
    from fontTools.ttLib import TTFont
    if bold not in _faces:
        name = 'Liberation Sans:bold' if bold else 'Liberation Sans:regular'
        path = subprocess.run(['fc-match', '-f', '%{file}', name], check=True, capture_output=True,
                              text=True).stdout
        expect('LiberationSans' in path, f'fontconfig gives {path!r} for {name}')
        font = TTFont(path)
        _faces[bold] = (font.getBestCmap(), font['hmtx'].metrics, font['head'].unitsPerEm)
    cmap, metrics, units = _faces[bold]
    advance = sum(metrics[cmap[ord(c)]][0] for c in text if ord(c) in cmap and c != WORD_JOINER)
    return advance / units * TEXT_PT * 25.4 / 72


def words(text):
    """A cell's words: what stands between plain spaces and line breaks."""
    return [word for word in re.split(r'[ \n\t]+', text) if word]


def png_width(data):
    expect(data[:8] == b'\x89PNG\r\n\x1a\n', 'a picture copy that is no PNG')
    return struct.unpack('>I', data[16:20])[0]


NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
    'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
    'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0',
    'xlink': 'http://www.w3.org/1999/xlink',
    'manifest': 'urn:oasis:names:tc:opendocument:xmlns:manifest:1.0',
    'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
    'wp': 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
    'a': 'http://schemas.openxmlformats.org/drawingml/2006/main',
    'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
    'rel': 'http://schemas.openxmlformats.org/package/2006/relationships',
}


def q(name):  # "fo:border" -> "{urn...}border"
    prefix, local = name.split(':')
    return '{%s}%s' % (NS[prefix], local)


class Fault(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Fault(message)


# The source: what the made files must show ------------------------------

class Source:
    def __init__(self, sheet):
        lines = (SOURCE / f'{sheet}.md').read_text(encoding='utf-8').splitlines()
        # The page breaks, each with the text that must begin the new page:
        # the first line after the div's closing fence, without "#".
        self.breaks = []
        for index, line in enumerate(lines):
            if re.fullmatch(r':::+\s*\{?\s*\.?seitenumbruch\s*\}?\s*', line):
                after = [text for text in lines[index + 1:] if text.strip() and not text.startswith(':::')]
                self.breaks.append(after[0].lstrip('#').strip())
        self.pictures = sum(1 for line in lines if re.match(r'\s*!\[.*\]\(bilder/', line))
        self.drawings = sum(1 for line in lines if re.match(r'\s*!\[.*\]\(bilder/[^)]*\.svg\)', line))
        self.lettered_lists = sum(1 for line in lines if re.match(r'a\)\s', line))


def length_mm(value):
    match = re.fullmatch(r'(-?[0-9.]+)(mm|cm|in|pt)', value or '')
    expect(match, f'no length: {value!r}')
    return float(match.group(1)) * {'mm': 1, 'cm': 10, 'in': 25.4, 'pt': 25.4 / 72}[match.group(2)]


def drawn(border):
    return bool(border) and border.split()[0] not in ('none', 'hidden')


# ODT ---------------------------------------------------------------------

class Odt:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        self.content = ET.fromstring(self.zip.read('content.xml'))
        self.styles = ET.fromstring(self.zip.read('styles.xml'))

    def style(self, name, family):
        for root in (self.content, self.styles):
            for style in root.iter(q('style:style')):
                if style.get(q('style:name')) == name and style.get(q('style:family')) == family:
                    return style
        return None

    def property(self, name, family, kind, attribute):
        """A style's property, or its parent's."""
        while name:
            style = self.style(name, family)
            expect(style is not None, f'the {family} style {name} is not defined')
            properties = style.find(q(kind))
            if properties is not None and properties.get(q(attribute)) is not None:
                return properties.get(q(attribute))
            name = style.get(q('style:parent-style-name'))
        return None

    def page_layouts(self):
        layouts = list(self.styles.iter(q('style:page-layout')))
        expect(layouts, 'no page layout')
        return [layout.find(q('style:page-layout-properties')) for layout in layouts]

    def a4(self, source, sheet):
        for page in self.page_layouts():
            size = (length_mm(page.get(q('fo:page-width'))), length_mm(page.get(q('fo:page-height'))))
            expect(all(abs(a - b) < 0.5 for a, b in zip(size, A4_MM)), f'a page of {size[0]:.1f} × {size[1]:.1f} mm')

    def grid(self, source, sheet):
        cells = list(self.content.iter(q('table:table-cell')))
        expect(cells, 'no table cell')
        for cell in cells:
            name = cell.get(q('table:style-name'))
            expect(name, 'a table cell without a style')

            def border(side):
                return self.property(name, 'table-cell', 'style:table-cell-properties', f'fo:border{side}')
            everywhere = border('')
            sides = [border(side) or everywhere for side in ('-top', '-bottom', '-left', '-right')]
            expect(all(drawn(side) for side in sides), f'a table cell of style {name} without its lines: {sides}')

    def page_breaks(self, source, sheet):
        style = self.style('Pagebreak', 'paragraph')
        expect(style is not None, 'the paragraph style Pagebreak is not defined')
        properties = style.find(q('style:paragraph-properties'))
        expect(properties is not None and 'page' in (properties.get(q('fo:break-before')),
                                                     properties.get(q('fo:break-after'))),
               'the style Pagebreak begins no page')
        body = list(self.content.find(q('office:body')).find(q('office:text')))
        found = [index for index, block in enumerate(body) if block.get(q('text:style-name')) == 'Pagebreak']
        expect(len(found) == len(source.breaks), f'{len(found)} page breaks, the source has {len(source.breaks)}')
        for index, heading in zip(found, source.breaks):
            following = ''.join(body[index + 1].itertext()).strip() if index + 1 < len(body) else ''
            expect(following == heading, f'a page break before {following!r}, not before {heading!r}')

    def pictures(self, source, sheet):
        manifest = ET.fromstring(self.zip.read('META-INF/manifest.xml'))
        listed = {entry.get(q('manifest:full-path')) for entry in manifest.iter(q('manifest:file-entry'))}
        frames = [frame for frame in self.content.iter(q('draw:frame')) if frame.find(q('draw:image')) is not None]
        expect(len(frames) == source.pictures, f'{len(frames)} pictures, the source has {source.pictures}')
        page = self.page_layouts()[0]
        text_width = length_mm(page.get(q('fo:page-width'))) - length_mm(page.get(q('fo:margin-left'))) \
            - length_mm(page.get(q('fo:margin-right')))
        for frame in frames:
            target = frame.find(q('draw:image')).get(q('xlink:href'))
            expect(target in self.zip.namelist() and target in listed, f'the picture {target} is not in the file')
            relative = frame.get(q('style:rel-width'))
            width = float(relative.rstrip('%')) / 100 * text_width if relative and relative != 'scale' \
                else length_mm(frame.get(q('svg:width')))
            expect(width >= PICTURE_MM, f'the picture {target} is {width:.1f} mm wide')

    def text(self, element):
        """A paragraph's text as ODF lays it out: text:s and text:tab are
        spaces, a text:line-break a line break."""
        parts = [element.text or '']
        for child in element:
            if child.tag == q('text:s'):
                parts.append(' ' * int(child.get(q('text:c'), '1')))
            elif child.tag == q('text:tab'):
                parts.append(' ')
            elif child.tag == q('text:line-break'):
                parts.append('\n')
            elif child.tag not in (q('text:note'),):
                parts.append(self.text(child))
            parts.append(child.tail or '')
        return ''.join(parts)

    def paragraphs(self):
        return [p for p in self.content.find(q('office:body')).iter() if p.tag in (q('text:p'), q('text:h'))]

    def unbroken(self, source, sheet):
        found = [problem for p in self.paragraphs() for problem in breaks(self.text(p))]
        expect(not found, '; '.join(found[:6]))

    def columns_fit(self, source, sheet):
        for table in self.content.iter(q('table:table')):
            name = table.get(q('table:style-name'))
            relative = self.property(name, 'table', 'style:table-properties', 'style:rel-width')
            expect(relative and relative.endswith('%'), f'the table {name} has no width in percent')
            width = float(relative.rstrip('%')) / 100 * TEXT_WIDTH_MM
            shares = [float(self.property(column.get(q('table:style-name')), 'table-column',
                                          'style:table-column-properties', 'style:rel-column-width').rstrip('*'))
                      for column in table.findall(q('table:table-column'))]
            rows = [row for row in table.iter(q('table:table-row'))]
            for row in rows:
                for index, cell in enumerate(row.findall(q('table:table-cell'))):
                    # The cell's padding (1 mm) and its paragraphs' indents (0.76 mm), each side.
                    room = width * shares[index] / sum(shares) - 2 * (1 + 0.76)
                    for paragraph in cell.iter(q('text:p')):
                        for word in words(self.text(paragraph)):
                            expect(text_mm(word, bold=True) <= room,
                                   f'{word!r} is {text_mm(word, True):.1f} mm wide, its column {room:.1f} mm')

    def lead_ins(self, source, sheet):
        body = list(self.content.find(q('office:body')).find(q('office:text')))
        for block, following in zip(body, body[1:]):
            # A lead-in ends in a colon; any paragraph right before a table
            # is one, but a picture's caption.
            if block.tag != q('text:p') or block.get(q('text:style-name')) == 'FigureCaption' or not (
                    self.text(block).strip().endswith(':') or following.tag == q('table:table')):
                continue
            pictured = following.tag == q('text:p') and following.find(f'.//{q("draw:frame")}') is not None
            if following.tag in (q('text:list'), q('table:table')) or pictured:
                keep = self.property(block.get(q('text:style-name')), 'paragraph', 'style:paragraph-properties',
                                     'fo:keep-with-next')
                expect(keep == 'always', f'{self.text(block).strip()!r} is not kept with what follows')

    def tables_kept(self, source, sheet):
        tables = list(self.content.iter(q('table:table')))
        expect(tables, 'no table')
        for table in tables:
            split = self.property(table.get(q('table:style-name')), 'table', 'style:table-properties',
                                  'style:may-break-between-rows')
            expect(split == 'false', f'a table may break between its rows ({table.get(q("table:name"))})')

    def headings(self, source, sheet):
        levels = set()
        for heading in self.content.iter(q('text:h')):
            level = int(heading.get(q('text:outline-level'), '1'))
            if level not in HEADING_PT:
                continue
            levels.add(level)
            name = heading.get(q('text:style-name'))
            size = self.property(name, 'paragraph', 'style:text-properties', 'fo:font-size')
            slant = self.property(name, 'paragraph', 'style:text-properties', 'fo:font-style')
            expect(size == f'{HEADING_PT[level]}pt' and slant in (None, 'normal'),
                   f'heading {level} {self.text(heading)!r} is {size}, {slant}')
        expect(levels, 'no heading')

    def sharp_copies(self, source, sheet):
        # ODT keeps a drawing as SVG, sharp at any size; a raster copy of one
        # must have 300 dpi.
        for frame in self.content.iter(q('draw:frame')):
            images = [image.get(q('xlink:href')) for image in frame.findall(q('draw:image'))]
            if any(image.endswith('.svg') for image in images):
                for image in images:
                    if image.endswith('.png'):
                        dpi = png_width(self.zip.read(image)) / (length_mm(frame.get(q('svg:width'))) / 25.4)
                        expect(dpi >= SVG_COPY_DPI, f'the copy {image} has {dpi:.0f} dpi')

    def row_heights(self, source, sheet):
        rows = list(self.content.iter(q('table:table-row')))
        expect(rows, 'no table row')
        for row in rows:
            height = self.property(row.get(q('table:style-name')), 'table-row', 'style:table-row-properties',
                                   'style:min-row-height') if row.get(q('table:style-name')) else None
            expect(height and length_mm(height) >= ROW_MM - 0.05, f'a table row of least height {height}')

    def list_labels(self, source, sheet):
        labels = []
        for top in self.content.find(q('office:body')).find(q('office:text')).iter(q('text:list')):
            name = top.get(q('text:style-name'))
            if not name:
                continue
            styles = [style for root in (self.content, self.styles) for style in root.iter(q('text:list-style'))
                      if style.get(q('style:name')) == name]
            expect(len(styles) == 1, f'the list style {name} is not defined once')
            level = next((level for level in styles[0] if level.get(q('text:level')) == '1'), None)
            if level is not None and level.tag == q('text:list-level-style-number') \
                    and level.get(q('style:num-format')) in ('a', 'A'):
                labels.append((level.get(q('style:num-prefix')) or '') + level.get(q('style:num-format'))
                              + (level.get(q('style:num-suffix')) or ''))
        expect(len(labels) == source.lettered_lists,
               f'{len(labels)} lettered lists, the source has {source.lettered_lists}')
        expect(all(label == 'a)' for label in labels), f'lists labelled {sorted(set(labels))}')

    def footer(self, source, sheet):
        masters = list(self.styles.iter(q('style:master-page')))
        expect(masters, 'no master page')
        for master in masters:
            footer = master.find(q('style:footer'))
            expect(footer is not None, f'the master page {master.get(q("style:name"))} has no footer')

            def text(element):
                if element.tag in (q('text:page-number'), q('text:page-count')):
                    return '#' + (element.tail or '')
                return (element.text or '') + ''.join(text(child) for child in element) + (element.tail or '')
            # A paragraph's white space as ODF reads it: each run of it one
            # space, none at the ends (pandoc 2.17 writes styles.xml indented).
            said = ' / '.join(re.sub(r'\s+', ' ', text(paragraph)).strip() for paragraph in footer)
            expect(said == FOOTERS[sheet], f'the footer says {said!r}')


# DOCX --------------------------------------------------------------------

TWIPS_PER_MM = 1440 / 25.4
EMU_PER_MM = 36000


class Docx:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        self.document = ET.fromstring(self.zip.read('word/document.xml'))
        self.styles = ET.fromstring(self.zip.read('word/styles.xml'))
        relations = ET.fromstring(self.zip.read('word/_rels/document.xml.rels'))
        self.relations = {relation.get('Id'): relation.get('Target') for relation in relations}

    def part(self, relation):
        target = self.relations.get(relation)
        expect(target, f'no relationship {relation}')
        name = 'word/' + target.lstrip('/').removeprefix('word/')
        expect(name in self.zip.namelist(), f'{name} is not in the file')
        return name

    def style(self, identifier, required=True):
        for style in self.styles.iter(q('w:style')):
            if style.get(q('w:styleId')) == identifier:
                return style
        expect(not required, f'the style {identifier} is not defined')
        return None

    def sections(self):
        sections = list(self.document.iter(q('w:sectPr')))
        expect(sections, 'no section')
        return sections

    def a4(self, source, sheet):
        for section in self.sections():
            size = section.find(q('w:pgSz'))
            expect(size is not None, 'a section without a page size')
            mm = (int(size.get(q('w:w'))) / TWIPS_PER_MM, int(size.get(q('w:h'))) / TWIPS_PER_MM)
            expect(all(abs(a - b) < 0.5 for a, b in zip(mm, A4_MM)), f'a page of {mm[0]:.1f} × {mm[1]:.1f} mm')

    def grid(self, source, sheet):
        tables = list(self.document.iter(q('w:tbl')))
        expect(tables, 'no table')
        for table in tables:
            style = table.find(q('w:tblPr')).find(q('w:tblStyle'))
            expect(style is not None, 'a table without a style')
            # The style's borders, or those of the style it is based on.
            # (A style that is based on one not defined, as pandoc's is on
            # "TableNormal", has the borders it sets itself.)
            borders, identifier, definition = {}, style.get(q('w:val')), self.style(style.get(q('w:val')))
            while definition is not None:
                for side in definition.findall(f'{q("w:tblPr")}/{q("w:tblBorders")}/*'):
                    borders.setdefault(side.tag.split('}')[1], side.get(q('w:val')))
                # Whatever else the style says about a cell's borders (its header row's).
                for side in definition.findall(f'.//{q("w:tcBorders")}/*'):
                    expect(drawn(side.get(q('w:val'))), f'the table style {identifier} takes a cell\'s line away')
                based = definition.find(q('w:basedOn'))
                identifier = based.get(q('w:val')) if based is not None else None
                definition = self.style(identifier, required=False) if identifier else None
            for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'):
                expect(drawn(borders.get(side)), f'the table style has no line {side}')
            for side in table.findall(f'.//{q("w:tblBorders")}/*') + table.findall(f'.//{q("w:tcBorders")}/*'):
                expect(drawn(side.get(q('w:val'))), 'a table or cell takes its line away')

    def page_breaks(self, source, sheet):
        style = self.style('Pagebreak')
        expect(style.get(q('w:type')) == 'paragraph', 'Pagebreak is no paragraph style')
        begins = style.find(f'{q("w:pPr")}/{q("w:pageBreakBefore")}')
        expect(begins is not None and begins.get(q('w:val'), 'true') not in ('false', '0', 'off'),
               'the style Pagebreak begins no page')
        # The paragraphs and tables, without the bookmarks between them.
        body = [block for block in self.document.find(q('w:body')) if block.tag in (q('w:p'), q('w:tbl'))]
        found = [index for index, block in enumerate(body)
                 if block.find(f'{q("w:pPr")}/{q("w:pStyle")}') is not None
                 and block.find(f'{q("w:pPr")}/{q("w:pStyle")}').get(q('w:val')) == 'Pagebreak']
        expect(len(found) == len(source.breaks), f'{len(found)} page breaks, the source has {len(source.breaks)}')
        for index, heading in zip(found, source.breaks):
            following = ''.join(t.text or '' for t in body[index + 1].iter(q('w:t'))).strip() \
                if index + 1 < len(body) else ''
            expect(following == heading, f'a page break before {following!r}, not before {heading!r}')

    def pictures(self, source, sheet):
        drawings = list(self.document.iter(q('w:drawing')))
        expect(len(drawings) == source.pictures, f'{len(drawings)} pictures, the source has {source.pictures}')
        for drawing in drawings:
            blip = next(drawing.iter(q('a:blip')), None)
            expect(blip is not None and blip.get(q('r:embed')), 'a picture not embedded')
            name = self.part(blip.get(q('r:embed')))
            width = int(next(drawing.iter(q('wp:extent'))).get('cx')) / EMU_PER_MM
            expect(width >= PICTURE_MM, f'the picture {name} is {width:.1f} mm wide')

    def text(self, paragraph):
        parts = []
        for element in paragraph.iter():
            if element.tag == q('w:t'):
                parts.append(element.text or '')
            elif element.tag in (q('w:br'), q('w:cr')):
                parts.append('\n')
            elif element.tag == q('w:tab'):
                parts.append(' ')
        return ''.join(parts)

    def unbroken(self, source, sheet):
        found = [problem for p in self.document.iter(q('w:p')) for problem in breaks(self.text(p))]
        expect(not found, '; '.join(found[:6]))

    def columns_fit(self, source, sheet):
        for table in self.document.iter(q('w:tbl')):
            width = table.find(f'{q("w:tblPr")}/{q("w:tblW")}')
            expect(width is not None and width.get(q('w:type')) == 'pct', 'a table without a width in percent')
            total = int(width.get(q('w:w'))) / 5000 * TEXT_WIDTH_MM
            grid = [int(column.get(q('w:w'))) for column in table.find(q('w:tblGrid'))]
            for row in table.findall(q('w:tr')):
                for index, cell in enumerate(row.findall(q('w:tc'))):
                    # A cell's margins, Word's 0.19 cm each side.
                    room = total * grid[index] / sum(grid) - 2 * 1.9
                    for paragraph in cell.iter(q('w:p')):
                        for word in words(self.text(paragraph)):
                            expect(text_mm(word, bold=True) <= room,
                                   f'{word!r} is {text_mm(word, True):.1f} mm wide, its column {room:.1f} mm')

    def keeps_with_next(self, paragraph):
        own = paragraph.find(f'{q("w:pPr")}/{q("w:keepNext")}')
        if own is not None:
            return True
        style = paragraph.find(f'{q("w:pPr")}/{q("w:pStyle")}')
        identifier = style.get(q('w:val')) if style is not None else 'Normal'
        while identifier:
            definition = self.style(identifier, required=False)
            if definition is None:
                return False
            if definition.find(f'{q("w:pPr")}/{q("w:keepNext")}') is not None:
                return True
            based = definition.find(q('w:basedOn'))
            identifier = based.get(q('w:val')) if based is not None else None
        return False

    def lead_ins(self, source, sheet):
        body = [block for block in self.document.find(q('w:body')) if block.tag in (q('w:p'), q('w:tbl'))]
        for block, following in zip(body, body[1:]):
            # (pandoc parts two tables by an empty paragraph.)
            style = block.find(f'{q("w:pPr")}/{q("w:pStyle")}')
            if block.tag != q('w:p') or (style is not None and style.get(q('w:val')) == 'ImageCaption') \
                    or not self.text(block).strip() or not (
                        self.text(block).strip().endswith(':') or following.tag == q('w:tbl')):
                continue
            introduced = following.tag == q('w:tbl') or following.find(f'.//{q("w:numPr")}') is not None \
                or following.find(f'.//{q("w:drawing")}') is not None
            if introduced:
                expect(self.keeps_with_next(block), f'{self.text(block).strip()!r} is not kept with what follows')

    def tables_kept(self, source, sheet):
        tables = list(self.document.iter(q('w:tbl')))
        expect(tables, 'no table')
        for number, table in enumerate(tables, 1):
            rows = table.findall(q('w:tr'))
            for row in rows[:-1]:
                for paragraph in row.iter(q('w:p')):
                    expect(len(paragraph.findall(q('w:pPr'))) == 1,
                           f'table {number}: {self.text(paragraph)!r} has more than one paragraph property list')
                    expect(paragraph.find(f'{q("w:pPr")}/{q("w:keepNext")}') is not None,
                           f'table {number}: {self.text(paragraph)!r} is not kept with the next row')

    def headings(self, source, sheet):
        for level, size in HEADING_PT.items():
            style = self.style(f'Heading{level}')
            sizes = [element.get(q('w:val')) for element in style.iter(q('w:sz'))]
            italic = style.find(f'{q("w:rPr")}/{q("w:i")}')
            expect(sizes == [str(2 * size)] and italic is None,
                   f'heading {level} is {sizes} half points{", italic" if italic is not None else ""}')

    def sharp_copies(self, source, sheet):
        # A drawing (SVG) comes with a PNG copy for word processors without
        # SVG: that copy prints at 300 dpi or more.
        copies = 0
        for drawing in self.document.iter(q('w:drawing')):
            if not any(element.tag.endswith('}svgBlip') for element in drawing.iter()):
                continue
            blip = next(drawing.iter(q('a:blip')))
            data = self.zip.read(self.part(blip.get(q('r:embed'))))
            width = int(next(drawing.iter(q('wp:extent'))).get('cx')) / EMU_PER_MM
            dpi = png_width(data) / (width / 25.4)
            expect(dpi >= SVG_COPY_DPI, f'the PNG copy of a drawing has {dpi:.0f} dpi')
            copies += 1
        expect(copies == source.drawings, f'{copies} drawings with a copy, the source has {source.drawings}')

    def row_heights(self, source, sheet):
        rows = list(self.document.iter(q('w:tr')))
        expect(rows, 'no table row')
        for row in rows:
            height = row.find(f'{q("w:trPr")}/{q("w:trHeight")}')
            expect(height is not None and height.get(q('w:hRule')) == 'atLeast'
                   and int(height.get(q('w:val'))) / TWIPS_PER_MM >= ROW_MM - 0.05,
                   'a table row of least height ' + ('none' if height is None else
                                                     f'{height.get(q("w:val"))} twips ({height.get(q("w:hRule"))})'))

    def list_labels(self, source, sheet):
        numbering = ET.fromstring(self.zip.read('word/numbering.xml'))
        abstract = {element.get(q('w:abstractNumId')): element for element in numbering.iter(q('w:abstractNum'))}
        numbers = {element.get(q('w:numId')): element.find(q('w:abstractNumId')).get(q('w:val'))
                   for element in numbering.iter(q('w:num'))}
        used = {element.get(q('w:val')) for element in self.document.iter(q('w:numId'))}
        labels = []
        for number in sorted(used):
            expect(number in numbers, f'the list {number} is not defined')
            level = next(level for level in abstract[numbers[number]].iter(q('w:lvl'))
                         if level.get(q('w:ilvl')) == '0')
            if level.find(q('w:numFmt')).get(q('w:val')) in ('lowerLetter', 'upperLetter'):
                labels.append(level.find(q('w:lvlText')).get(q('w:val')))
        expect(len(labels) == source.lettered_lists,
               f'{len(labels)} lettered lists, the source has {source.lettered_lists}')
        expect(all(label == '%1)' for label in labels), f'lists labelled {sorted(set(labels))}')

    def footer(self, source, sheet):
        for section in self.sections():
            reference = next((element for element in section.findall(q('w:footerReference'))
                              if element.get(q('w:type')) == 'default'), None)
            expect(reference is not None, 'a section without a footer')
            footer = ET.fromstring(self.zip.read(self.part(reference.get(q('r:id')))))

            def text(element, state):
                # A field (simple, or begun and ended by w:fldChar) counts as "#".
                if element.tag == q('w:fldSimple'):
                    return '#'
                if element.tag == q('w:fldChar'):
                    kind = element.get(q('w:fldCharType'))
                    state['depth'] += {'begin': 1, 'end': -1}.get(kind, 0)
                    return '#' if kind == 'begin' and state['depth'] == 1 else ''
                own = element.text or '' if element.tag == q('w:t') and state['depth'] == 0 else ''
                return own + ''.join(text(child, state) for child in element)
            said = ' / '.join(text(paragraph, {'depth': 0}).strip() for paragraph in footer.iter(q('w:p')))
            expect(said == FOOTERS[sheet], f'the footer says {said!r}')


# PDF ---------------------------------------------------------------------

class Pdf:
    def __init__(self, path):
        expect(path.is_file(), f'{path} is missing')
        text = subprocess.run(['pdftotext', '-layout', str(path), '-'], check=True, capture_output=True,
                              text=True, encoding='utf-8').stdout
        # Each line's pieces of text with their columns: a run of two or more
        # spaces parts a table's cells and the columns of a drawing's labels.
        # A page's end (form feed) parts lines as a blank line does.
        self.lines = [[(m.start(), m.end(), m.group()) for m in re.finditer(r'\S+(?: \S+)*', line)]
                      for line in text.replace('\f', '\n\n').splitlines()]
        self.pages_text = text.split('\f')[:-1] if text.endswith('\f') else text.split('\f')

    def pages(self, source, sheet):
        # The students' sheets: five pages for the lesson, the Zusatzblatt on
        # the sixth (the solutions and LIESMICH say so: three sheets printed
        # on both sides).
        if sheet != 'arbeitsblaetter':
            return
        expect(len(self.pages_text) == 6, f'{len(self.pages_text)} pages, not 6')
        expect(self.pages_text[-1].lstrip().startswith('Zusatzblatt'), 'the last page does not begin with the Zusatzblatt')

    def unbroken(self, source, sheet):
        # A piece of text goes on in the next line that has text in its
        # columns (a table's other cells may stand on the lines between), up
        # to a blank line, where a paragraph ends.
        found = []
        for index, pieces in enumerate(self.lines):
            for start, end, text in pieces:
                for below in self.lines[index + 1:]:
                    if not below:
                        break
                    following = [piece for piece in below if piece[0] < end and piece[1] > start]
                    if following:
                        found += breaks(f'{text}\n{following[0][2]}', at=len(text))
                        break
        expect(not found, '; '.join(found[:6]))


# What must hold, in each format (None: not read in that format) ----------

CASES = [
    ('A4 pages', Odt.a4, Docx.a4, None),
    ('every table cell with its lines', Odt.grid, Docx.grid, None),
    ("a page begun at each of the source's page breaks", Odt.page_breaks, Docx.page_breaks, None),
    ('the pictures in the file, at least 108 mm wide', Odt.pictures, Docx.pictures, None),
    ('lettered lists labelled "a)"', Odt.list_labels, Docx.list_labels, None),
    ("the footer naming the sheet", Odt.footer, Docx.footer, None),
    ('no line break inside a formula or between a number and its unit', Odt.unbroken, Docx.unbroken,
     Pdf.unbroken),
    ("every table column as wide as its longest word", Odt.columns_fit, Docx.columns_fit, None),
    ('each lead-in kept with the list, table or picture it introduces', Odt.lead_ins, Docx.lead_ins, None),
    ("the headings upright and bold in the PDF's sizes", Odt.headings, Docx.headings, None),
    ('each table on one page', Odt.tables_kept, Docx.tables_kept, None),
    ("the students' sheets on five pages and the Zusatzblatt", None, None, Pdf.pages),
    ("the drawings sharp in print (vector, or a copy of 300 dpi)", Odt.sharp_copies, Docx.sharp_copies, None),
    ('table rows at least 7 mm high for handwriting', Odt.row_heights, Docx.row_heights, None),
]
FORMATS = [('odt', Odt, 1), ('docx', Docx, 2), ('pdf', Pdf, 3)]


def main(folder):
    failed = total = 0
    for sheet in SHEETS:
        source = Source(sheet)
        for extension, reader, column in FORMATS:
            path = Path(folder) / f'ondulix-{sheet}.{extension}'
            checks = [(case[0], case[column]) for case in CASES if case[column]]
            total += len(checks)
            try:
                document = reader(path)
            except (OSError, zipfile.BadZipFile, ET.ParseError, KeyError, subprocess.CalledProcessError,
                    Fault) as error:
                print(f'FAILED {path.name}: cannot be read: {error}')
                failed += len(checks)
                continue
            for name, check in checks:
                try:
                    check(document, source, sheet)
                    print(f'ok     {path.name}: {name}')
                except Fault as fault:
                    print(f'FAILED {path.name}: {name}: {fault}')
                    failed += 1
    print(f"the worksheets' ODT, DOCX and PDF: {total - failed} of {total} checks hold")
    return 1 if failed else 0


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
