"""Checks the program's accessible tree over AT-SPI, as a screen reader reads it.

Run by atspi.sh, with the program started and its window id in WID."""
import os
import subprocess
import sys
import time

import pyatspi

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if condition():
                return True
        except Exception:
            pass
        time.sleep(0.05)
    return False


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower().startswith("ondulix"):
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(root, name, role=None):
    for node in walk(root):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def has_text(node):
    try:
        node.queryText()
        return True
    except NotImplementedError:
        return False


def find_text(root, name):
    """The object named @name that holds text (a field, not its label)."""
    for node in walk(root):
        if node.name == name and has_text(node):
            return node
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


wid = os.environ["WID"]
check(wait_for(lambda: application() is not None), "the program is not on the AT-SPI bus")
app = application()
if app is None:
    sys.exit(1)

# The window is a window: the role Orca waits for to present anything.
window = app[0]
check(window.getRole() == pyatspi.ROLE_FRAME, f"the window's role is {window.getRoleName()}")
check(window.name == "Ondulix", f"the window is named {window.name!r}")

# Panels are panels, not windows of their own; the blank cover is left out.
for name in ("Optische Öffnung", "Befehle", "Kurvenwerte", "Wellenlänge", "Infobox"):
    panel = find(window, name)
    check(panel is not None, f"no panel {name!r}")
    if panel is not None:
        check(panel.getRole() in (pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING),
              f"the panel {name!r} has the role {panel.getRoleName()}")
frames = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_FRAME and n is not window]
check(not frames, f"windows inside the window: {frames}")
check(find(window, "Abdeckung") is None, "the blank cover panel is in the tree")

# The explanation, in full.
info = find_text(window, "Erklärung")
check(info is not None, "no explanation")
if info is not None:
    explanation = text_of(info)
    for words in ("Einzelspalt", "Kreisblende", "Besselfunktion", "1,22"):
        check(words in explanation, f"the explanation lacks {words!r}")

# While the info panel is shown, what it covers is not showing.
aperture = find(window, "Durchmesser der Öffnung in mm", pyatspi.ROLE_SCROLL_BAR)
wavelength = find(window, "Wellenlänge in nm", pyatspi.ROLE_SCROLL_BAR)
check(aperture is not None and wavelength is not None, "no scroll bars")
if aperture is None or wavelength is None:
    sys.exit(1)
check(not showing(aperture), "the aperture bar is showing behind the info panel")
close = find(window, "Infobox schließen", pyatspi.ROLE_PUSH_BUTTON)
check(close is not None and showing(close), "the close button is not showing")

# Close the info panel with Enter, as a keyboard user would.
xdotool("windowactivate", "--sync", wid)
xdotool("key", "--window", wid, "Return")
check(wait_for(lambda: showing(aperture)), "the aperture bar is not showing after the info panel closed")
check(wait_for(lambda: aperture.getState().contains(pyatspi.STATE_FOCUSED)),
      "the aperture bar does not have the focus")

# The scroll bars' values in the units the fields show.
check(abs(aperture.queryValue().currentValue - 0.05) < 1e-12,
      f"aperture value {aperture.queryValue().currentValue}")
check(abs(wavelength.queryValue().currentValue - 500) < 1e-9,
      f"wavelength value {wavelength.queryValue().currentValue}")
xdotool("key", "--window", wid, "Right")
check(wait_for(lambda: abs(aperture.queryValue().currentValue - 0.051) < 1e-12),
      f"aperture value after Right {aperture.queryValue().currentValue}")

# The readouts after the cursor moved to the +0.5 degree tick at 100 %.
angle = find_text(window, "Winkel in Grad")
percent = find_text(window, "Intensität in Prozent")
check(angle is not None and percent is not None, "no readouts")
if angle is not None and percent is not None:
    check(text_of(angle) == "", f"the angle reads {text_of(angle)!r} before the cursor came")
    xdotool("mousemove", "--window", wid, "10", "10")
    xdotool("mousemove", "--window", wid, str(8 + 407), str(8 + 20))
    check(wait_for(lambda: text_of(angle) == "0,50"), f"the angle reads {text_of(angle)!r}")
    check(wait_for(lambda: text_of(percent) == "100,00"), f"the intensity reads {text_of(percent)!r}")

sys.exit(1 if failures else 0)
