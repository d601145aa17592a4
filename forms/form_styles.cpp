/*
 * Builds the Qt style sheet text for the main window's recurring widget looks by joining fixed
 * rule fragments around an object-name selector and image URLs made by url(). One function instead
 * writes palette roles for menu buttons. The sheet builders keep no state, so a handler can call
 * them again at run time and get the same text for the same arguments.
 */
#include "forms/form_styles.h"

#include <QPalette>
#include <QWidget>

namespace kx::form
{

namespace
{

// Wraps a bare file name in the resource prefix: "CH1Nor.png" becomes "url(:/PNG/CH1Nor.png)".
// Callers pass the name alone, because a path that already carries the prefix would get it twice.
QString url(const QString &image)
{
    return QStringLiteral("url(") + QLatin1String(kImagePrefix) + image + QLatin1Char(')');
}

} // namespace

QString imageButtonSheet(const QString &name, const QString &normal, const QString &hover,
                         const QString &pressed)
{
    // Three rules share one ID selector. Only the base rule clears the background; :hover and
    // :pressed change just the border image, so the transparent background holds in every state.
    // For "BT_CH1" the first rule reads QPushButton#BT_CH1{border-image:
    // url(:/PNG/...);background-color: transparent;}.
    const QString sel = QStringLiteral("QPushButton#") + name;
    return sel + QStringLiteral("{border-image: ") + url(normal) +
           QStringLiteral(";background-color: transparent;}") + sel +
           QStringLiteral(":hover{border-image: ") + url(hover) + QStringLiteral(";}") + sel +
           QStringLiteral(":pressed{border-image: ") + url(pressed) + QStringLiteral(";}");
}

QString plainImageSheet(const QString &name, const QString &image, bool transparentBackground)
{
    // With transparentBackground false the rule sets only the image, and the button's background
    // is left to other rules or to the style.
    return QStringLiteral("QPushButton#") + name + QStringLiteral("{border-image: ") + url(image) +
           (transparentBackground ? QStringLiteral(";background-color: transparent;}")
                                  : QStringLiteral(";}"));
}

QString transparentButtonSheet(const QString &name)
{
    return QStringLiteral("QPushButton#") + name + QStringLiteral("{background-color: transparent;}");
}

QString menuIndicatorNoneRule()
{
    return QStringLiteral("QPushButton::menu-indicator { image:none; }");
}

QString transparentFieldDeclarations()
{
    // Has no selector, so the declarations apply to whichever widget's own sheet they are set on.
    return QStringLiteral(
        "color: rgb(255, 255, 255);background-color: transparent;border-width:0;border-style:outset;");
}

QString transparentFieldSheet(const QString &name, const QString &textColor)
{
    // textColor is pasted in unchanged, so it must already be valid sheet syntax, such as the
    // default rgb(255, 255, 255).
    return QStringLiteral("QLineEdit#") + name + QStringLiteral("{color: ") + textColor +
           QStringLiteral(";background-color: transparent;border-width:0;border-style:outset;}");
}

QString menuButtonSheet(const QString &name, const QString &indicatorNormal, const QString &indicatorHover)
{
    // Styles only the ::menu-indicator sub-control, in its normal and hover states. The button's
    // colours come from its palette, through giveMenuButtonColours.
    const QString sel = QStringLiteral("QPushButton#") + name;
    return sel + QStringLiteral("::menu-indicator{border-image: ") + url(indicatorNormal) + QStringLiteral(";}") +
           sel + QStringLiteral("::menu-indicator:hover{border-image: ") + url(indicatorHover) +
           QStringLiteral(";}");
}

void giveMenuButtonColours(QWidget *button, const QColor &background)
{
    // Exactly the roles a sheet's "background-color: ...; color: rgb(255,
    // 255, 255)" would set.
    const QBrush text(QColor(255, 255, 255));
    // Starts from the button's current palette, so roles not set here keep their values. The
    // shades follow QColor: darker(150) divides the colour's value by 1.5, and darker(300) divides
    // it by 3.
    QPalette p = button->palette();
    p.setBrush(QPalette::Button, background);
    p.setBrush(QPalette::Window, background);
    p.setBrush(QPalette::Light, background.lighter(115));
    p.setBrush(QPalette::Midlight, background.lighter(107));
    p.setBrush(QPalette::Dark, background.darker(150));
    p.setBrush(QPalette::Shadow, background.darker(300));
    p.setBrush(QPalette::ButtonText, text);
    p.setBrush(QPalette::WindowText, text);
    p.setBrush(QPalette::Text, text);
    button->setPalette(p);
}

QString verticalSliderSheet(const QString &name, const QString &thumbNormal, const QString &thumbHover,
                            const QString &handleBackground, const QString &handleHoverBackground)
{
    // An empty colour adds nothing, so the thumb rule then holds the border image alone.
    const auto background = [](const QString &colour) {
        return colour.isEmpty() ? QString()
                                : QStringLiteral("background-color: ") + colour + QLatin1Char(';');
    };
    const QString sel = QStringLiteral("QSlider#") + name;
    // The ID-qualified handle rules outrank the trailing unqualified QSlider::handle:vertical rule
    // by selector specificity, so their images win. That rule still supplies the 11 px height and
    // the margins. The unqualified groove and handle rules reach any slider the sheet covers.
    return sel + QStringLiteral("::handle:vertical{border-image: ") + url(thumbNormal) + QLatin1Char(';') +
           background(handleBackground) + QLatin1Char('}') + sel +
           QStringLiteral("::handle:vertical:hover{border-image: ") + url(thumbHover) + QLatin1Char(';') +
           background(handleHoverBackground) + QLatin1Char('}') +
           QStringLiteral("QSlider::groove:vertical{width: 9px;"
                          "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0.722, y2:0.676, "
                          "stop:0 rgba(0, 0, 0, 255), stop:1 rgba(26, 123, 169, 255));"
                          "border: 2px solid #ffffff;"
                          "padding-left: -2px;padding-right: -2px;padding-top: -2px;padding-bottom: -2px;}"
                          "QSlider::handle:vertical{height: 11px;border-image: ") +
           url(QStringLiteral("EqThumbNor.png")) + QStringLiteral(";margin-left: -4px;margin-right: -3px;}");
}

QString bandMarkerSheet()
{
    // Has no ID selector, so every push button under the widget carrying this sheet gets the
    // marker image.
    return QStringLiteral("QPushButton{border-image: url(:/PNG/Marker.png);background-color: transparent;}");
}

QString dropDownMenuSheet()
{
    // Only the selected item turns green; the other entries keep the dark background and white
    // text.
    return QStringLiteral("QMenu{background-color: rgb(15,16,18);color: rgb(255,255,255);}"
                          "QMenu::item:selected{background-color: rgb(0,128,0);}");
}

} // namespace kx::form
