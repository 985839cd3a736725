#pragma once

/**
 * Teach assistive technology what the window's own controls mean, from
 * properties set in the layout: the window is a window and its panels are
 * groups (not windows of their own), the blank cover panel is left out
 * ("accessibleHidden"); the two scroll bars give their value as their field
 * shows it, with its unit ("displayField", "displayUnit", "displayScale":
 * 0,051 mm, 0.051 as a number); the cursor readouts (`Winkel`,
 * `Intensitaet`) and the info panel's explanation (`Image2`) are read-only
 * text that a screen reader can read. Safe to call more than once.
 */
void installAccessibility();

/**
 * Objects left out of the tree ("accessibleHidden") send no updates either.
 * A screen reader on a desktop walks the tree and never meets them; a
 * platform that mirrors the tree from the updates it hears (a browser page)
 * would otherwise show them.
 */
void leaveHiddenOutOfUpdates();
