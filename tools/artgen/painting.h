// Theme colours and drawing primitives shared by every painter.
#pragma once

#include "tools/artgen/art.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

namespace artgen
{

// The dark theme. The window's menus use rgb(15,16,18) with a green selection
// rgb(0,128,0); the slider grooves run from black to rgb(26,123,169). The
// pictures take their darks, accent and lamp colours from the same family.
namespace theme
{
inline QColor deep()
{
    return QColor(15, 16, 18);
}
inline QColor deeper()
{
    return QColor(9, 10, 12);
}
inline QColor panel()
{
    return QColor(24, 27, 32);
}
inline QColor panelHi()
{
    return QColor(31, 35, 41);
}
inline QColor edge()
{
    return QColor(46, 52, 60);
}
inline QColor edgeHi()
{
    return QColor(66, 76, 88);
}
inline QColor well()
{
    return QColor(8, 9, 11);
}
inline QColor text()
{
    return QColor(255, 255, 255);
}
inline QColor textSoft()
{
    return QColor(214, 222, 230);
}
inline QColor caption()
{
    return QColor(138, 160, 180);
}
inline QColor muted()
{
    return QColor(98, 110, 124);
}
inline QColor accent()
{
    return QColor(26, 123, 169);
}
inline QColor accentHi()
{
    return QColor(52, 168, 220);
}
inline QColor accentLo()
{
    return QColor(16, 78, 110);
}
inline QColor green()
{
    return QColor(0, 128, 0);
}
inline QColor greenHi()
{
    return QColor(40, 200, 90);
}
inline QColor red()
{
    return QColor(210, 52, 52);
}
inline QColor amber()
{
    return QColor(232, 158, 30);
}
inline QColor grid()
{
    return QColor(40, 48, 58);
}
inline QColor gridMajor()
{
    return QColor(62, 76, 92);
}
} // namespace theme

// Curve colours of the ten output channels (index 0..9), as the graph draws them.
QColor channelColour(int ch);
// Black or white, whichever reads better on the given fill.
QColor inkOn(const QColor &fill);

bool hasCjk(const QString &text);

// Font for a caption: the CJK family when the text holds Chinese, the narrow
// family on request, otherwise the Latin family. Sizes are in pixels.
QFont captionFont(const Typefaces &faces, const QString &text, qreal pixels, bool bold, bool narrow = false);

// Draws text in r with the given alignment, shrinking the font in half-pixel
// steps (down to 6 px, then the narrow family) until it fits r's width.
void drawCaption(Ctx &c, const QRectF &r, const QString &text, qreal pixels, const QColor &colour,
                 Qt::Alignment align = Qt::AlignCenter, bool bold = true);

// Raised button plate in one of the three looks.
void drawPlate(Ctx &c, const QRectF &r, Look look, qreal radius);
// Plate in explicit colours (for lamps that are not the accent: mute, polarity).
void drawPlateColours(Ctx &c, const QRectF &r, const QColor &top, const QColor &bottom, const QColor &border,
                      qreal radius, int gloss = 34);
// Recessed field behind a transparent value field.
void drawWell(Ctx &c, const QRectF &r, qreal radius = 3);
// Flat panel with a hairline edge and a faint top light.
void drawPanel(Ctx &c, const QRectF &r, qreal radius = 6);
// Panel title strip: caption at the left on a slightly lighter band.
void drawPanelTitle(Ctx &c, const QRectF &r, const QString &title);
// Small rounded tag with a caption (section tags, source counts).
void drawTag(Ctx &c, const QRectF &r, const QString &text, const QColor &fill, const QColor &ink);
// Round plate behind a window button (close, minimise).
void drawButtonSeat(Ctx &c, const QRectF &r);

// Small product mark (the bird's wing in a ring) scaled into r.
void drawMark(Ctx &c, const QRectF &r);

} // namespace artgen
