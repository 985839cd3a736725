#!/usr/bin/env python3
"""The diagram of task A2, as SVG: the angle of the 1st minimum over 1/D.

  a2_diagramm.py READINGS OUTPUT_FOLDER

writes a2-raster.svg, the empty grid with its axes for the students' sheet,
and a2-muster.svg, the same grid with the readings of M1 and M2 at 500 nm
(readings.tsv) and the lines of the formula through the origin, for the
solutions: the slit's points as crosses, the circular hole's as circles
(as the sheet asks), its line solid, the other dashed, so that a black and
white copy tells them apart. The same readings
give the same bytes.
"""
import math
import sys
from pathlib import Path

# The plot: 1/D from 0 to 25 per mm to the right, the angle from 0° to 1°
# upwards; a square of the grid is 1 per mm wide and 0.05° high.
X_MAX, Y_MAX = 25, 1.0
LEFT, TOP, WIDTH, HEIGHT = 14.0, 7.0, 140.0, 60.0  # mm
PAGE_WIDTH, PAGE_HEIGHT = 160.0, 78.0
WAVELENGTH_MM = 0.0005
# sin α = c · λ / D for the 1st minimum (as on the sheets).
FACTORS = {'slit': 1.0, 'circle': 1.22}
NAMES = {'slit': 'Spaltblende', 'circle': 'Kreisblende'}
FONT = 'font-family="Liberation Sans, Arial, sans-serif"'


def x_at(value):
    return LEFT + value / X_MAX * WIDTH


def y_at(value):
    return TOP + HEIGHT - value / Y_MAX * HEIGHT


def mm(value):
    return f'{value:.2f}'


def german(value, decimals):
    return f'{value:.{decimals}f}'.replace('.', ',')


def readings(path):
    """{aperture: [(1/D, angle)]} of the 1st minimum at 500 nm, M1 and M2."""
    points = {'slit': [], 'circle': []}
    lines = Path(path).read_text(encoding='utf-8').splitlines()
    for line in lines[1:]:
        if not line:
            continue
        task, aperture, diameter, wavelength, feature, quantity, value = line.split('\t')
        if task in ('M1', 'M2') and wavelength == '500' and feature == 'minimum 1' and quantity == 'angle':
            points[aperture].append((1 / float(diameter.replace(',', '.')), float(value.replace(',', '.'))))
    for aperture, found in points.items():
        if len(found) < 2:
            sys.exit(f'a2_diagramm.py: fewer than two readings of the {NAMES[aperture]} in {path}')
        found.sort()
    return points


def grid():
    parts = []
    for step in range(0, X_MAX + 1):
        x = x_at(step)
        weight = '0.35' if step % 5 == 0 else '0.12'
        parts.append(f'<line x1="{mm(x)}" y1="{mm(TOP)}" x2="{mm(x)}" y2="{mm(TOP + HEIGHT)}" '
                     f'stroke="#777" stroke-width="{weight}"/>')
    for step in range(0, 21):
        y = y_at(step * 0.05)
        weight = '0.35' if step % 2 == 0 else '0.12'
        parts.append(f'<line x1="{mm(LEFT)}" y1="{mm(y)}" x2="{mm(LEFT + WIDTH)}" y2="{mm(y)}" '
                     f'stroke="#777" stroke-width="{weight}"/>')
    # The axes, and their numbers and names.
    parts.append(f'<line x1="{mm(LEFT)}" y1="{mm(TOP + HEIGHT)}" x2="{mm(LEFT + WIDTH + 3)}" '
                 f'y2="{mm(TOP + HEIGHT)}" stroke="black" stroke-width="0.5"/>')
    parts.append(f'<line x1="{mm(LEFT)}" y1="{mm(TOP + HEIGHT)}" x2="{mm(LEFT)}" y2="{mm(TOP - 3)}" '
                 f'stroke="black" stroke-width="0.5"/>')
    for step in range(0, X_MAX + 1, 5):
        parts.append(f'<text x="{mm(x_at(step))}" y="{mm(TOP + HEIGHT + 4.5)}" font-size="3.2" '
                     f'text-anchor="middle" {FONT}>{step}</text>')
    for step in range(0, 11, 2):
        parts.append(f'<text x="{mm(LEFT - 1.5)}" y="{mm(y_at(step / 10) + 1.1)}" font-size="3.2" '
                     f'text-anchor="end" {FONT}>{german(step / 10, 1)}</text>')
    parts.append(f'<text x="{mm(LEFT + WIDTH)}" y="{mm(TOP + HEIGHT + 9.5)}" font-size="3.5" '
                 f'text-anchor="end" {FONT}>1/D in 1/mm</text>')
    parts.append(f'<text x="{mm(LEFT + 1.5)}" y="{mm(TOP - 2)}" font-size="3.5" {FONT}>'
                 f'α<tspan font-size="2.5" dy="0.8">1</tspan><tspan dy="-0.8"> in Grad</tspan></text>')
    return parts


def marker(aperture, x, y):
    """The slit's point a cross, the circular hole's a circle, as the sheet asks."""
    if aperture == 'slit':
        return (f'<path d="M {mm(x - 1.2)} {mm(y - 1.2)} L {mm(x + 1.2)} {mm(y + 1.2)} '
                f'M {mm(x - 1.2)} {mm(y + 1.2)} L {mm(x + 1.2)} {mm(y - 1.2)}" stroke="black" stroke-width="0.45"/>')
    return f'<circle cx="{mm(x)}" cy="{mm(y)}" r="1.2" fill="white" stroke="black" stroke-width="0.4"/>'


def sample(points):
    parts = []
    for aperture, dash in (('slit', ''), ('circle', ' stroke-dasharray="2.5,1.5"')):
        # For small angles α ≈ c · λ / D in radians: a line through the origin.
        slope = math.degrees(FACTORS[aperture] * WAVELENGTH_MM)
        end = min(X_MAX, Y_MAX / slope)
        parts.append(f'<line x1="{mm(x_at(0))}" y1="{mm(y_at(0))}" x2="{mm(x_at(end))}" y2="{mm(y_at(slope * end))}" '
                     f'stroke="black" stroke-width="0.35"{dash}/>')
        for x, y in points[aperture]:
            parts.append(marker(aperture, x_at(x), y_at(y)))
    # The key, top left, on white.
    parts.append(f'<rect x="{mm(LEFT + 3)}" y="{mm(TOP + 2)}" width="46.00" height="13.00" fill="white" '
                 f'stroke="black" stroke-width="0.25"/>')
    for row, (aperture, dash) in enumerate((('slit', ''), ('circle', ' stroke-dasharray="2.5,1.5"'))):
        y = TOP + 6 + row * 5.5
        parts.append(f'<line x1="{mm(LEFT + 5)}" y1="{mm(y)}" x2="{mm(LEFT + 13)}" y2="{mm(y)}" stroke="black" '
                     f'stroke-width="0.35"{dash}/>')
        parts.append(marker(aperture, LEFT + 9, y))
        parts.append(f'<text x="{mm(LEFT + 15)}" y="{mm(y + 1.2)}" font-size="3.3" {FONT}>{NAMES[aperture]}</text>')
    return parts


def svg(parts):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{mm(PAGE_WIDTH)}mm" height="{mm(PAGE_HEIGHT)}mm" '
            f'viewBox="0 0 {mm(PAGE_WIDTH)} {mm(PAGE_HEIGHT)}">\n'
            f'<rect width="{mm(PAGE_WIDTH)}" height="{mm(PAGE_HEIGHT)}" fill="white"/>\n'
            + '\n'.join(parts) + '\n</svg>\n')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: a2_diagramm.py READINGS OUTPUT_FOLDER')
    points = readings(sys.argv[1])
    folder = Path(sys.argv[2])
    (folder / 'a2-raster.svg').write_text(svg(grid()), encoding='utf-8')
    (folder / 'a2-muster.svg').write_text(svg(grid() + sample(points)), encoding='utf-8')


if __name__ == '__main__':
    main()
