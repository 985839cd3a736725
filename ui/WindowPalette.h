#pragma once

#include <QPalette>

/**
 * The colours of the controls that the layout leaves to the palette: the
 * grey of buttons and scroll bars, the white of fields and check boxes, the
 * blue of the focus frame. They are the toolkit's light colours, stated here
 * so that a dark desktop theme, which would hand the window its own palette,
 * leaves the window as it is.
 */
QPalette windowPalette();
