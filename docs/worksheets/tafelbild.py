#!/usr/bin/env python3
"""The board summary's sketch, as SVG: the intensity behind a slit over the
angle, I(α) = (sin v / v)² with v = π · D · sin α / λ, labelled as the
sheets name its parts (Hauptmaximum, 1. Minimum, 1. Nebenmaximum, α₁).

  tafelbild.py OUTPUT_FOLDER

writes tafelbild.svg. The curve is the formula's, drawn in black, so that a
grey copy loses nothing; the same run gives the same bytes.
"""
import math
import sys
from pathlib import Path

# The plot: v from -3.6 π to 3.6 π to the right, I from 0 to 1 upwards.
V_MAX = 3.6 * math.pi
LEFT, TOP, WIDTH, HEIGHT = 8.0, 10.0, 144.0, 52.0  # mm
PAGE_WIDTH, PAGE_HEIGHT = 160.0, 78.0
FONT = 'font-family="Liberation Sans, Arial, sans-serif"'
# The 1st side maximum of (sin v / v)², in units of π (as on the sheets).
SIDE_MAXIMUM = 1.4303


def intensity(v):
    return 1.0 if v == 0 else (math.sin(v) / v) ** 2


def x_at(v):
    return LEFT + (v + V_MAX) / (2 * V_MAX) * WIDTH


def y_at(value):
    return TOP + HEIGHT - value * HEIGHT


def mm(value):
    return f'{value:.2f}'


def label(x, y, text, anchor='middle', size=3.6):
    return f'<text x="{mm(x)}" y="{mm(y)}" font-size="{size}" text-anchor="{anchor}" {FONT}>{text}</text>'


def arrow(x1, y1, x2, y2):
    """A thin line from (x1, y1) with an arrowhead at (x2, y2)."""
    angle = math.atan2(y2 - y1, x2 - x1)
    head = [(x2 - 1.8 * math.cos(angle + turn), y2 - 1.8 * math.sin(angle + turn)) for turn in (0.4, -0.4)]
    return (f'<line x1="{mm(x1)}" y1="{mm(y1)}" x2="{mm(x2)}" y2="{mm(y2)}" stroke="black" stroke-width="0.3"/>'
            f'<path d="M {mm(head[0][0])} {mm(head[0][1])} L {mm(x2)} {mm(y2)} L {mm(head[1][0])} {mm(head[1][1])}" '
            'fill="none" stroke="black" stroke-width="0.3"/>')


def sketch():
    parts = []
    # The axes: α to the right, I upwards from the centre.
    base = y_at(0)
    parts.append(f'<line x1="{mm(LEFT)}" y1="{mm(base)}" x2="{mm(LEFT + WIDTH + 3)}" y2="{mm(base)}" '
                 'stroke="black" stroke-width="0.4"/>')
    parts.append(label(LEFT + WIDTH + 3, base + 5, 'α', 'end', 4))
    centre = x_at(0)
    parts.append(f'<line x1="{mm(centre)}" y1="{mm(base)}" x2="{mm(centre)}" y2="{mm(TOP - 6)}" '
                 'stroke="black" stroke-width="0.4" stroke-dasharray="1.2,1"/>')
    parts.append(label(centre + 1.5, TOP - 3, 'I', 'start', 4))
    # The curve.
    steps = 720
    points = [(x_at(-V_MAX + 2 * V_MAX * i / steps), y_at(intensity(-V_MAX + 2 * V_MAX * i / steps)))
              for i in range(steps + 1)]
    parts.append('<path d="M ' + ' L '.join(f'{mm(x)} {mm(y)}' for x, y in points)
                 + '" fill="none" stroke="black" stroke-width="0.6"/>')
    # Its parts, named as on the sheets.
    # Each name clear of the curve and of the other arrows: the main
    # maximum's left of its peak, the minimum's below the axis, the side
    # maximum's above.
    parts.append(label(centre - 5, TOP + 2, 'Hauptmaximum', 'end'))
    minimum = x_at(math.pi)
    parts.append(arrow(minimum + 8, base + 7, minimum + 0.4, base + 0.8))
    parts.append(label(minimum + 8.5, base + 9, '1. Minimum', 'start'))
    side = x_at(SIDE_MAXIMUM * math.pi)
    top = y_at(intensity(SIDE_MAXIMUM * math.pi))
    parts.append(arrow(side + 14, base - 24, side + 0.4, top - 1))
    parts.append(label(side + 14.5, base - 25, '1. Nebenmaximum', 'start'))
    # α₁: from the centre to the 1st minimum, under the axis.
    below = base + 6
    parts.append(f'<line x1="{mm(minimum)}" y1="{mm(base)}" x2="{mm(minimum)}" y2="{mm(below + 1.5)}" '
                 'stroke="black" stroke-width="0.3"/>')
    parts.append(arrow(centre + 6, below, minimum, below))
    parts.append(arrow(minimum - 6, below, centre, below))
    parts.append(f'<text x="{mm((centre + minimum) / 2)}" y="{mm(below + 5)}" font-size="4" text-anchor="middle" '
                 f'{FONT}>α<tspan font-size="2.8" dy="0.9">1</tspan></text>')
    parts.append(label(centre, below + 5, '0', 'middle', 3.4))
    return parts


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: tafelbild.py OUTPUT_FOLDER')
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{mm(PAGE_WIDTH)}mm" height="{mm(PAGE_HEIGHT)}mm" '
           f'viewBox="0 0 {mm(PAGE_WIDTH)} {mm(PAGE_HEIGHT)}">\n'
           f'<rect width="{mm(PAGE_WIDTH)}" height="{mm(PAGE_HEIGHT)}" fill="white"/>\n'
           + '\n'.join(sketch()) + '\n</svg>\n')
    (Path(sys.argv[1]) / 'tafelbild.svg').write_text(svg, encoding='utf-8')


if __name__ == '__main__':
    main()
