#!/usr/bin/python3
"""What a student would write: recompute the two 641-point curves with numpy
and redraw them with matplotlib's Agg backend, once per scroll step. Run by
hand for comparison (needs python3-matplotlib and python3-scipy)."""
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from scipy.special import j1

theta = (np.arange(641) - 320) * 1e-4
fig = plt.figure(figsize=(6.4, 6.8), dpi=100)
ax = fig.add_axes([0, 0, 1, 1])
ax.set_xlim(-0.032, 0.032)
ax.set_ylim(-0.1, 1.03)
slit_line, = ax.plot(theta, theta, color="black", lw=2)
circle_line, = ax.plot(theta, theta, color="red", lw=2)


def curves(diameter_um, wavelength_nm):
    v = np.sin(theta) * (diameter_um * 1e-6 * np.pi / (wavelength_nm * 1e-9))
    with np.errstate(invalid="ignore", divide="ignore"):
        slit = np.where(v == 0, 1.0, (np.sin(v) / v) ** 2)
        circle = np.where(v == 0, 1.0, (2 * j1(v) / v) ** 2)
    slit_line.set_ydata(slit)
    circle_line.set_ydata(circle)


def full_redraw(diameter_um, wavelength_nm):
    curves(diameter_um, wavelength_nm)
    fig.canvas.draw()


fig.canvas.draw()
slit_line.set_animated(True)
circle_line.set_animated(True)
fig.canvas.draw()
background = fig.canvas.copy_from_bbox(fig.bbox)


def blitted_redraw(diameter_um, wavelength_nm):
    # The fast way: restore the saved axes, draw only the two lines.
    curves(diameter_um, wavelength_nm)
    fig.canvas.restore_region(background)
    ax.draw_artist(slit_line)
    ax.draw_artist(circle_line)
    fig.canvas.blit(fig.bbox)


def median_ms(step):
    for d in range(20, 60):  # warm up
        step(d, 500)
    timings = []
    for repeat in range(5):
        start = time.perf_counter()
        for d in range(20, 301):
            step(d, 500)
        timings.append((time.perf_counter() - start) / 281)
    return sorted(timings)[2] * 1e3


print(f"blitted redraw: median {median_ms(blitted_redraw):.2f} ms")
slit_line.set_animated(False)
circle_line.set_animated(False)
print(f"full redraw: median {median_ms(full_redraw):.2f} ms")
