#pragma once

/**
 * Load the toolkit's own German texts (context menus of the edit fields and
 * scroll bars, standard buttons) into the application, whatever the locale:
 * the program's interface is German everywhere. Number formats keep
 * following the regional settings. Returns whether the translation was found.
 */
bool installQtGermanTranslation();
