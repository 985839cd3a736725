#pragma once

/**
 * Teach assistive technology what the window's own controls mean: the two
 * scroll bars announce their value as their field shows it, with its unit
 * ("0,05 mm", "500 nm"), and the cursor readout fields announce their value
 * as read-only text. Safe to call more than once.
 */
void installAccessibility();
