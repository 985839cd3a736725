#pragma once

/** What the program sets for the whole application, once. */
namespace Application {

/**
 * Sets up the application before its first window: what the platform needs
 * (Platform::setUpApplication), one look on every platform and under every
 * desktop theme, light or dark (the Fusion style and windowPalette()), the
 * face the layout names, and the accessible objects of the program's own
 * controls. The program's entry point calls it, and so does every test and
 * benchmark that opens the window.
 */
void setUp();

} // namespace Application
