/*
 * Builds a palette from a fixed table that gives each colour role one colour for enabled controls
 * and one for disabled ones. A loop writes every row into the active, inactive and disabled
 * groups, and the finished palette is returned by value. A role without a row is not set here and
 * keeps what a default-constructed palette gives it.
 */
#include "WindowPalette.h"

QPalette windowPalette()
{
    struct RoleColours {
        QPalette::ColorRole role;
        QRgb enabled; // active and inactive windows alike
        QRgb disabled;
    };
    // Values are 0xAARRGGBB, so 0x80000000 is black at about half opacity. The Accent role exists
    // only from Qt 6.6, hence the version check around its row.
    static const RoleColours colours[] = {
        { QPalette::WindowText, 0xff000000, 0xffbebebe },
        { QPalette::Button, 0xffefefef, 0xffefefef },
        { QPalette::Light, 0xffffffff, 0xffffffff },
        { QPalette::Midlight, 0xffcacaca, 0xffcacaca },
        { QPalette::Dark, 0xff9f9f9f, 0xffbebebe },
        { QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8 },
        { QPalette::Text, 0xff000000, 0xffbebebe },
        { QPalette::BrightText, 0xffffffff, 0xffffffff },
        { QPalette::ButtonText, 0xff000000, 0xffbebebe },
        { QPalette::Base, 0xffffffff, 0xffefefef },
        { QPalette::Window, 0xffefefef, 0xffefefef },
        { QPalette::Shadow, 0xff767676, 0xffb1b1b1 },
        { QPalette::Highlight, 0xff308cc6, 0xff919191 },
        { QPalette::HighlightedText, 0xffffffff, 0xffffffff },
        { QPalette::Link, 0xff0000ff, 0xff0000ff },
        { QPalette::LinkVisited, 0xffff00ff, 0xffff00ff },
        { QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7 },
        { QPalette::NoRole, 0xff000000, 0xff000000 },
        { QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc },
        { QPalette::ToolTipText, 0xff000000, 0xff000000 },
        { QPalette::PlaceholderText, 0x80000000, 0x80000000 },
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        { QPalette::Accent, 0xff308cc6, 0xff919191 },
#endif
    };
    QPalette palette;
    for (const RoleColours &c : colours) {
        // fromRgba keeps the alpha byte; constructing a QColor directly from the QRgb would drop
        // it and make the placeholder text solid black.
        const QColor enabled = QColor::fromRgba(c.enabled);
        palette.setColor(QPalette::Active, c.role, enabled);
        palette.setColor(QPalette::Inactive, c.role, enabled);
        palette.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return palette;
}
