// Style sheets of the recurring widget looks of the main window and its
// menus. The form uses them for its initial sheets; handlers that swap a
// widget's look at run time (selected channel, bypass, language) build the
// replacement from the same functions so the sheet text stays in one form.
//
// Image arguments are file names under ":/PNG/", for example "CH1Nor.png"
// or "PeqNor_EN.png". Every sheet that has a selector names the widget
// itself ("QPushButton#BT_CH1"), so it never leaks onto other widgets.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace kx::form
{

// Resource prefix of every picture.
inline constexpr char kImagePrefix[] = ":/PNG/";

// "<base>.png", or "<base>_EN.png" in English: the name of a picture with
// lettering in the interface language.
inline QString picture(const QString &base, bool english)
{
    return base + (english ? QStringLiteral("_EN.png") : QStringLiteral(".png"));
}
inline QString picture(const char *base, bool english) { return picture(QLatin1String(base), english); }

// Three-state image button: normal image with a transparent background,
// :hover and :pressed images.
QString imageButtonSheet(const QString &name, const QString &normal, const QString &hover,
                         const QString &pressed);

// One image for every state, optionally on a transparent background.
QString plainImageSheet(const QString &name, const QString &image, bool transparentBackground);

// A push button that shows nothing of its own: transparent background only.
QString transparentButtonSheet(const QString &name);

// Rule that hides a button's menu arrow; appended to the image sheets of the
// two menu-carrying image buttons of the top bar.
QString menuIndicatorNoneRule();

// Value field drawn over the background: white text (or textColor), no frame.
QString transparentFieldSheet(const QString &name,
                              const QString &textColor = QStringLiteral("rgb(255, 255, 255)"));

// The same declarations without a selector (the shelf fields carry them so).
QString transparentFieldDeclarations();

// Flat button that opens a drop-down menu: the sheet draws its arrow from two
// images; its colours (white on brown) are its palette, from
// giveMenuButtonColours. Given by a sheet, the colours would be laid on a new
// copy of the palette at every paint, and the platform style, which caches the
// button's bevel under the palette's identity, would add a picture to the
// process-wide pixmap cache each time the button is painted.
QString menuButtonSheet(const QString &name, const QString &indicatorNormal, const QString &indicatorHover);
void giveMenuButtonColours(QWidget *button, const QColor &background = QColor(37, 31, 29));

// Vertical slider: thumb images for normal and hover, the shared groove and
// the fallback handle. A non-empty handle background is added to the thumb rules.
QString verticalSliderSheet(const QString &name, const QString &thumbNormal, const QString &thumbHover,
                            const QString &handleBackground = QString(),
                            const QString &handleHoverBackground = QString());

// A band marker on the response graph.
QString bandMarkerSheet();

// Pop-up menu attached to a menu button: dark background, white text,
// selected item green.
QString dropDownMenuSheet();

} // namespace kx::form
