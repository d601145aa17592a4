// Painters of the small pictures: buttons, handles, lamps, markers, keys,
// badges, speakers, the car and the product mark.
#include "tools/artgen/painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace artgen
{
namespace
{

// Maps a button state to the colour of its small glyph: the caption colour at rest (Nor), a
// lightened accent while hovered (Enter), and white when active (On).
QColor glyphInk(Look look)
{
    switch (look) {
    case Look::Nor:
        return theme::caption();
    case Look::Enter:
        return theme::accentHi().lighter(130);
    case Look::On:
        return QColor(255, 255, 255);
    }
    // Reached only for a value outside the three handled enumerators, which then gets the resting
    // colour.
    return theme::caption();
}

// Caption text is soft at rest and white in both the Enter and On states, so a highlighted plate
// always carries white lettering.
QColor letterInk(Look look)
{
    return look == Look::Nor ? theme::textSoft() : QColor(255, 255, 255);
}

// Source glyphs in a square box: 0 speaker-level wave, 1 3.5 mm plug,
// 2 Bluetooth rune, 3 optical port, 4 coaxial (RCA) socket.
void drawSourceGlyph(Ctx &c, int glyph, const QRectF &box, const QColor &ink)
{
    // Only the width sets the scale, and at() uses it for both axes. The glyph is therefore laid
    // out as a square of side s anchored at the box's top-left, whatever the box's height.
    const qreal s = box.width();
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    // The pen and brush are changed per case below, and restore() at the end keeps them from
    // leaking into the caller's later drawing.
    c.p.save();
    c.p.setBrush(Qt::NoBrush);
    QPen pen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    c.p.setPen(pen);
    // Glyphs 0 to 3 have their own cases. Every other value, including 4, falls to the default
    // socket drawing.
    switch (glyph) {
    case 0: {
        QPainterPath wave;
        // 41 samples cover one full sine period across the box. At t = 0.25 the point sits at 0.5
        // - 0.32 = 0.18 of the height, and at t = 0.75 it sits at 0.82, so the wave stays inside
        // the box.
        for (int i = 0; i <= 40; ++i) {
            const qreal t = i / 40.0;
            const QPointF pt = at(t, 0.5 - 0.32 * qSin(t * 2 * M_PI));
            if (i == 0)
                wave.moveTo(pt);
            else
                wave.lineTo(pt);
        }
        c.p.drawPath(wave);
        break;
    }
    case 1: {
        // The plug body, shaft and tip are filled shapes with no outline, so the 1.5 pen set above
        // is switched off for them.
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(ink);
        c.p.drawRoundedRect(QRectF(at(0.0, 0.30), at(0.42, 0.70)), 1.2, 1.2);
        c.p.drawRect(QRectF(at(0.42, 0.40), at(0.86, 0.60)));
        c.p.drawEllipse(QRectF(at(0.78, 0.36), at(1.0, 0.64)));
        // The two ring slots are painted in the deep background colour after the shaft, so they
        // read as cuts. Drawing them first would let the shaft cover them.
        c.p.setBrush(theme::deep());
        c.p.drawRect(QRectF(at(0.58, 0.38), at(0.62, 0.62)));
        c.p.drawRect(QRectF(at(0.72, 0.38), at(0.76, 0.62)));
        break;
    }
    case 2: {
        QPainterPath rune;
        // The rune is one open stroke: from the lower-left arm up through the right-hand points to
        // the top of the spine, then down the spine and back out to the left.
        rune.moveTo(at(0.26, 0.30));
        rune.lineTo(at(0.72, 0.70));
        rune.lineTo(at(0.50, 0.92));
        rune.lineTo(at(0.50, 0.08));
        rune.lineTo(at(0.72, 0.30));
        rune.lineTo(at(0.26, 0.70));
        c.p.drawPath(rune);
        break;
    }
    case 3: {
        QPainterPath port;
        port.moveTo(at(0.30, 0.08));
        port.lineTo(at(0.70, 0.08));
        port.lineTo(at(0.92, 0.30));
        port.lineTo(at(0.92, 0.92));
        port.lineTo(at(0.08, 0.92));
        port.lineTo(at(0.08, 0.30));
        port.closeSubpath();
        c.p.drawPath(port);
        // The glow gradient ends at 0.22·s, but the ellipse is 0.24·s. Qt's default pad spread
        // keeps the final transparent stop in the outer ring, so the glow fades out before the
        // ellipse edge.
        QRadialGradient light(at(0.5, 0.56), s * 0.22);
        light.setColorAt(0, QColor(255, 120, 110));
        light.setColorAt(1, QColor(200, 30, 30, 0));
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(light);
        c.p.drawEllipse(at(0.5, 0.56), s * 0.24, s * 0.24);
        c.p.setBrush(QColor(255, 90, 80));
        c.p.drawEllipse(at(0.5, 0.56), s * 0.09, s * 0.09);
        break;
    }
    default: {
        // The socket's outer ring is stroked with the glyph pen. The pen is then dropped so the
        // solid centre pin is filled without an outline.
        c.p.drawEllipse(at(0.5, 0.5), s * 0.42, s * 0.42);
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(ink);
        c.p.drawEllipse(at(0.5, 0.5), s * 0.16, s * 0.16);
        break;
    }
    }
    c.p.restore();
}

// A lit lamp gets a halo first, twice the radius, fading from alpha 90 to fully transparent in the
// lamp colour. The face is then drawn on top of it.
void drawLamp(Ctx &c, const QPointF &centre, qreal radius, const QColor &colour, bool lit)
{
    c.p.save();
    if (lit) {
        QRadialGradient glow(centre, radius * 2.0);
        QColor halo = colour;
        halo.setAlpha(90);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(glow);
        c.p.drawEllipse(centre, radius * 2.0, radius * 2.0);
    }
    // The face gradient's focus is shifted up and left by 0.3 and 0.35 of the radius to fake a
    // highlight. Its radius of 1.2·radius makes the darkest stop fall just outside the rim.
    QRadialGradient face(centre - QPointF(radius * 0.3, radius * 0.35), radius * 1.2);
    if (lit) {
        face.setColorAt(0, colour.lighter(170));
        face.setColorAt(0.5, colour);
        face.setColorAt(1, colour.darker(180));
    } else {
        face.setColorAt(0, QColor(80, 90, 102));
        face.setColorAt(1, QColor(30, 34, 40));
    }
    c.p.setBrush(face);
    // The rim is a much darker shade of the lamp colour when lit, and near-black when unlit.
    c.p.setPen(QPen(lit ? colour.darker(220) : QColor(14, 16, 19), 1));
    c.p.drawEllipse(centre, radius, radius);
    c.p.restore();
}

// The glyph sits in a 14 px square at x = 8 and is centred vertically. For a 24 px plate its top
// is (24 - 14) / 2 = 5. The caption starts at x = 24 and stops 4 px short of the right edge.
void paintSource(Ctx &c, const Picture &pic, const QRectF &r)
{
    drawPlate(c, r, pic.look, 4);
    const qreal g = 14;
    drawSourceGlyph(c, pic.variant, QRectF(8, (r.height() - g) / 2, g, g), glyphInk(pic.look));
    // Chinese captions get a slightly larger size, here 13 against 11.
    drawCaption(c, QRectF(24, 0, r.width() - 28, r.height()), pic.text, pic.lang == Lang::CN ? 13 : 11,
                letterInk(pic.look));
}

void paintCommand(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The caption area is inset 4 px on each side, and its size is chosen by language as in the
    // source buttons.
    drawPlate(c, r, pic.look, 4);
    drawCaption(c, r.adjusted(4, 0, -4, 0), pic.text, pic.lang == Lang::CN ? 12 : 10, letterInk(pic.look));
}

// Draws a filled downward-pointing triangle whose apex sits at the bottom centre of the box.
void drawChevron(Ctx &c, const QRectF &box, const QColor &ink)
{
    QPainterPath tri;
    tri.moveTo(box.left(), box.top());
    tri.lineTo(box.right(), box.top());
    tri.lineTo(box.center().x(), box.bottom());
    tri.closeSubpath();
    c.p.save();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(ink);
    c.p.drawPath(tri);
    c.p.restore();
}

void paintMenu(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The On picture is the hover state of the two menu buttons.
    drawPlate(c, r, pic.look == Look::On ? Look::Enter : Look::Nor, 4);
    // The caption leaves 16 px free on the right, which holds the 6 px-wide chevron placed at
    // width - 12.
    drawCaption(c, QRectF(3, 0, r.width() - 16, r.height()), pic.text, pic.lang == Lang::CN ? 12 : 10,
                letterInk(pic.look));
    // The chevron box is 4 px tall and runs from 1.5 px above to 2.5 px below the vertical middle.
    drawChevron(c, QRectF(r.width() - 12, r.height() / 2 - 1.5, 6, 4), glyphInk(pic.look));
}

void paintConnect(Ctx &c, const Picture &pic, const QRectF &r)
{
    // Lamp colour: red offline (Nor), blue offered (Enter), green online (On).
    QColor lamp = theme::red();
    // The Enter and Nor states use the stock plate. The On state gets its own green plate, so it
    // does not look like the ordinary active button.
    if (pic.look == Look::Enter) {
        drawPlate(c, r, Look::Enter, 4);
        lamp = theme::accentHi();
    } else if (pic.look == Look::On) {
        drawPlateColours(c, r, QColor(30, 74, 44), QColor(14, 40, 22), QColor(70, 190, 100), 4);
        lamp = theme::greenHi();
    } else {
        drawPlate(c, r, Look::Nor, 4);
    }
    // The lamp is drawn lit in every state, and only its colour reports the connection. It sits 11
    // px in, and the caption starts at x = 19, past the lamp's halo.
    drawLamp(c, QPointF(11, r.height() / 2), 3.2, lamp, true);
    drawCaption(c, QRectF(19, 0, r.width() - 22, r.height()), pic.text, pic.lang == Lang::CN ? 12 : 10,
                letterInk(pic.look));
}

void paintChannel(Ctx &c, const Picture &pic, const QRectF &r)
{
    drawPlate(c, r, pic.look, 4);
    // The dot colour comes from the picture's variant through channelColour, the same mapping the
    // badges use.
    const QColor dot = channelColour(pic.variant);
    c.p.save();
    c.p.setPen(QPen(QColor(0, 0, 0, 180), 1));
    c.p.setBrush(dot);
    c.p.drawEllipse(QPointF(11, r.height() / 2), 3.5, 3.5);
    c.p.restore();
    // This caption size is 12 in both languages, unlike the other buttons.
    drawCaption(c, QRectF(18, 0, r.width() - 22, r.height()), pic.text, 12, letterInk(pic.look));
}

void paintPhase(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The active phase button uses an amber plate with dark lettering, because white text would
    // have little contrast on amber.
    if (pic.look == Look::On)
        drawPlateColours(c, r, QColor(246, 184, 70), QColor(196, 118, 14), QColor(255, 214, 140), 3, 60);
    else
        drawPlate(c, r, pic.look, 3);
    const QColor ink = pic.look == Look::On ? QColor(28, 20, 8) : letterInk(pic.look);
    drawCaption(c, r.adjusted(1, 0, -1, 0), pic.text, pic.lang == Lang::CN ? 11 : 10, ink);
}

// Everything is scaled from the box height h, and box.width() is not read. The cone reaches x +
// 0.62h, and the waves or the cross extend to the right of it.
void drawSpeakerSymbol(Ctx &c, const QRectF &box, const QColor &ink, bool muted)
{
    const qreal h = box.height();
    const qreal x = box.left();
    const qreal y = box.top();
    QPainterPath cone;
    cone.moveTo(x, y + h * 0.34);
    cone.lineTo(x + h * 0.26, y + h * 0.34);
    cone.lineTo(x + h * 0.62, y);
    cone.lineTo(x + h * 0.62, y + h);
    cone.lineTo(x + h * 0.26, y + h * 0.66);
    cone.lineTo(x, y + h * 0.66);
    cone.closeSubpath();
    c.p.save();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(ink);
    c.p.drawPath(cone);
    QPen pen(ink, 1.3, Qt::SolidLine, Qt::RoundCap);
    c.p.setPen(pen);
    c.p.setBrush(Qt::NoBrush);
    const QPointF mid(x + h * 0.62, y + h / 2);
    // Muted draws a cross instead of waves. With l = x + 0.84h the cross spans x + 0.84h to x +
    // 1.28h, which fits the 1.3h-wide box that paintMute passes.
    if (muted) {
        const qreal l = mid.x() + h * 0.22;
        c.p.drawLine(QPointF(l, y + h * 0.28), QPointF(l + h * 0.44, y + h * 0.72));
        c.p.drawLine(QPointF(l, y + h * 0.72), QPointF(l + h * 0.44, y + h * 0.28));
    } else {
        // Qt arc angles are in 1/16 degree, and 0 means three o'clock. These arcs sweep from -50°
        // to +50°, facing right. Their radii are 0.28h and 0.52h, so the outer arc reaches x +
        // 1.14h.
        c.p.drawArc(QRectF(mid.x() - h * 0.28, mid.y() - h * 0.28, h * 0.56, h * 0.56), -50 * 16, 100 * 16);
        c.p.drawArc(QRectF(mid.x() - h * 0.52, mid.y() - h * 0.52, h * 1.04, h * 1.04), -50 * 16, 100 * 16);
    }
    c.p.restore();
}

void paintMute(Ctx &c, const Picture &pic, const QRectF &r)
{
    QColor ink = theme::caption();
    // On means muted: a red plate with white ink, and the speaker drawn with the cross. Enter
    // keeps the normal plate but switches the ink to white.
    if (pic.look == Look::On) {
        drawPlateColours(c, r, QColor(222, 70, 70), QColor(140, 24, 24), QColor(255, 150, 150), 3, 60);
        ink = QColor(255, 255, 255);
    } else {
        drawPlate(c, r, pic.look, 3);
        if (pic.look == Look::Enter) ink = QColor(255, 255, 255);
    }
    // The symbol is 7 px shorter than the plate and 1.3 times as wide as tall. For a 24 px plate,
    // h = 17 and w = 22.1, centred in both directions.
    const qreal h = r.height() - 7;
    const qreal w = h * 1.3;
    drawSpeakerSymbol(c, QRectF((r.width() - w) / 2, (r.height() - h) / 2, w, h), ink, pic.look == Look::On);
}

void paintArrow(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The arrow has a grey fill at rest and a white fill when hovered or active. Its outline is
    // the same colour darkened.
    const QColor ink = pic.look == Look::Nor ? QColor(150, 164, 178) : QColor(255, 255, 255);
    QPainterPath tri;
    // Variant 2 is inset 1 px on every side. Other variants lose only half a pixel at the top and
    // bottom.
    const QRectF b = pic.variant == 2 ? r.adjusted(1, 1, -1, -1) : r.adjusted(1, 0.5, -1, -0.5);
    // Variant 0 points up. Every other variant points down.
    if (pic.variant == 0) {
        tri.moveTo(b.left(), b.bottom());
        tri.lineTo(b.right(), b.bottom());
        tri.lineTo(b.center().x(), b.top());
    } else {
        tri.moveTo(b.left(), b.top());
        tri.lineTo(b.right(), b.top());
        tri.lineTo(b.center().x(), b.bottom());
    }
    tri.closeSubpath();
    c.p.save();
    c.p.setPen(QPen(ink.darker(140), 0.6));
    c.p.setBrush(ink);
    c.p.drawPath(tri);
    c.p.restore();
}

void paintWindowButton(Ctx &c, const Picture &pic, const QRectF &r)
{
    c.p.save();
    // Variant 0 is the close button, a cross. Any other variant is the minimise bar.
    if (pic.variant == 0) {
        QColor ink(176, 186, 198);
        // Only Enter and On draw a red disc behind the cross: bright red while hovered, dark red
        // when pressed. At rest the cross is drawn bare.
        if (pic.look != Look::Nor) {
            c.p.setPen(Qt::NoPen);
            c.p.setBrush(pic.look == Look::Enter ? QColor(226, 72, 72) : QColor(160, 28, 28));
            c.p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
            ink = QColor(255, 255, 255);
        }
        // With a disc behind it, the cross is inset twice as far so it stays inside the circle.
        // For a 16 px button, m is 2.24 at rest and 4.48 otherwise. The stroke is max(1.4, 16 / 8)
        // = 2.
        const qreal m = r.width() * (pic.look == Look::Nor ? 0.14 : 0.28);
        c.p.setPen(QPen(ink, qMax(1.4, r.width() / 8.0), Qt::SolidLine, Qt::RoundCap));
        c.p.drawLine(QPointF(m, m), QPointF(r.width() - m, r.height() - m));
        c.p.drawLine(QPointF(m, r.height() - m), QPointF(r.width() - m, m));
    } else {
        const QColor ink = pic.look == Look::Nor     ? QColor(176, 186, 198)
                           : pic.look == Look::Enter ? QColor(255, 255, 255)
                                                     : theme::accentHi();
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(ink);
        // The minimise bar is 2 px tall, centred vertically, and spans the width less half a pixel
        // on each side.
        c.p.drawRoundedRect(QRectF(0.5, r.height() / 2 - 1, r.width() - 1, 2), 1, 1);
    }
    c.p.restore();
}

void paintThumb(Ctx &c, const Picture &pic, const QRectF &r, bool vertical)
{
    // The half-pixel inset puts the 1 px outline on pixel centres, so its edges stay sharp under
    // antialiasing.
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // The metal shading runs along the thumb's length: top to bottom for the vertical thumb, left
    // to right for the horizontal one. The On state swaps the grey steel for a blue tint.
    QLinearGradient metal =
        vertical ? QLinearGradient(b.topLeft(), b.bottomLeft()) : QLinearGradient(b.topLeft(), b.topRight());
    if (pic.look == Look::On) {
        metal.setColorAt(0, QColor(226, 244, 255));
        metal.setColorAt(0.5, QColor(120, 194, 232));
        metal.setColorAt(1, QColor(34, 118, 164));
    } else {
        metal.setColorAt(0, QColor(246, 248, 250));
        metal.setColorAt(0.5, QColor(184, 193, 203));
        metal.setColorAt(1, QColor(110, 121, 134));
    }
    c.p.save();
    c.p.setPen(QPen(QColor(20, 24, 30), 1));
    c.p.setBrush(metal);
    c.p.drawRoundedRect(b, 2.5, 2.5);
    // The grip line takes the picture's ink when one is set, and a dark default otherwise. It runs
    // across the thumb, 3 px short of each side.
    const QColor line = pic.ink.isValid() ? pic.ink : QColor(32, 38, 46);
    c.p.setPen(QPen(line, 1.6, Qt::SolidLine, Qt::RoundCap));
    if (vertical)
        c.p.drawLine(QPointF(3, r.height() / 2), QPointF(r.width() - 3, r.height() / 2));
    else
        c.p.drawLine(QPointF(r.width() / 2, 3), QPointF(r.width() / 2, r.height() - 3));
    c.p.restore();
}

void paintLed(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The lamp fills the smaller side of the picture, less 1 px so the rim is not clipped.
    const qreal radius = qMin(r.width(), r.height()) / 2 - 1;
    // Only the On state lights the green lamp. Every other state shows the dark, unlit face.
    drawLamp(c, r.center(), radius, theme::greenHi(), pic.look == Look::On);
}

void paintMarker(Ctx &c, const Picture &, const QRectF &r)
{
    const QRectF b = r.adjusted(1, 1, -1, -1);
    QRadialGradient fill(b.center() - QPointF(1, 1), b.width() * 0.7);
    fill.setColorAt(0, theme::accentHi().lighter(140));
    fill.setColorAt(1, theme::accent());
    c.p.save();
    c.p.setPen(QPen(QColor(255, 255, 255), 1.4));
    c.p.setBrush(fill);
    c.p.drawEllipse(b);
    c.p.restore();
}

void paintCorner(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The colour comes entirely from pic.ink. On fills the disc with a gradient of it and uses a
    // white ring. Other states use a near-opaque dark fill (alpha 235) ringed in the ink.
    const QColor ink = pic.ink;
    const QRectF b = r.adjusted(1, 1, -1, -1);
    c.p.save();
    if (pic.look == Look::On) {
        QRadialGradient fill(b.center() - QPointF(2, 2), b.width() * 0.8);
        fill.setColorAt(0, ink.lighter(140));
        fill.setColorAt(1, ink.darker(130));
        c.p.setBrush(fill);
        c.p.setPen(QPen(QColor(255, 255, 255), 1.4));
    } else {
        c.p.setBrush(QColor(22, 26, 32, 235));
        c.p.setPen(QPen(ink, 1.6));
    }
    c.p.drawEllipse(b);
    c.p.restore();
    // When the disc is filled, the label colour comes from inkOn for that fill. On the dark fill
    // the label is white.
    drawCaption(c, r.adjusted(0, 0, 0, 0), pic.text, 10,
                pic.look == Look::On ? inkOn(ink) : QColor(255, 255, 255));
}

void paintGroup(Ctx &c, const Picture &pic, const QRectF &r)
{
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = QColor(200, 210, 220);
    c.p.save();
    // A valid pic.ink tints the group plate and sets its label colour through inkOn. Without one,
    // a neutral dark plate with light grey text is used.
    if (pic.ink.isValid()) {
        QLinearGradient fill(b.topLeft(), b.bottomLeft());
        fill.setColorAt(0, pic.ink.lighter(125));
        fill.setColorAt(1, pic.ink.darker(125));
        c.p.setBrush(fill);
        c.p.setPen(QPen(pic.ink.lighter(160), 1));
        ink = inkOn(pic.ink);
    } else {
        QLinearGradient fill(b.topLeft(), b.bottomLeft());
        fill.setColorAt(0, QColor(42, 48, 56));
        fill.setColorAt(1, QColor(24, 28, 33));
        c.p.setBrush(fill);
        c.p.setPen(QPen(QColor(92, 104, 118), 1));
    }
    c.p.drawRoundedRect(b, 3, 3);
    c.p.restore();
    drawCaption(c, r.adjusted(0, 0, 0, 0), pic.text, 10, ink);
}

void paintCheck(Ctx &c, const Picture &pic, const QRectF &r)
{
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    c.p.save();
    // Only On draws the green box and tick. Every other state shows an empty dark box.
    if (pic.look == Look::On) {
        QLinearGradient fill(b.topLeft(), b.bottomLeft());
        fill.setColorAt(0, QColor(60, 214, 110));
        fill.setColorAt(1, QColor(14, 130, 52));
        c.p.setBrush(fill);
        c.p.setPen(QPen(QColor(140, 240, 170), 1));
        c.p.drawRoundedRect(b, 3, 3);
        c.p.setPen(QPen(QColor(255, 255, 255), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        c.p.setBrush(Qt::NoBrush);
        // The tick is laid out on a 15-unit grid scaled by the width alone, so the box is assumed
        // square. At width 30, s = 2, and the tick runs (7.2, 15.6) → (12.8, 21.2) → (22.8, 9.2).
        const qreal s = r.width() / 15.0;
        QPainterPath tick;
        tick.moveTo(3.6 * s, 7.8 * s);
        tick.lineTo(6.4 * s, 10.6 * s);
        tick.lineTo(11.4 * s, 4.6 * s);
        c.p.drawPath(tick);
    } else {
        c.p.setBrush(QColor(14, 16, 20));
        c.p.setPen(QPen(QColor(96, 108, 122), 1));
        c.p.drawRoundedRect(b, 3, 3);
    }
    c.p.restore();
}

void paintBadge(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The badge colour comes from the variant through channelColour, matching the channel buttons'
    // dots. Its text colour is chosen from that base through inkOn.
    const QColor base = channelColour(pic.variant);
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, base.lighter(118));
    fill.setColorAt(1, base.darker(135));
    c.p.save();
    c.p.setBrush(fill);
    c.p.setPen(QPen(base.darker(200), 1));
    c.p.drawRoundedRect(b, 4, 4);
    c.p.restore();
    drawCaption(c, r.adjusted(1, 0, -1, 0), pic.text, 11, inkOn(base));
}

void paintSpeaker(Ctx &c, const Picture &pic, const QRectF &r)
{
    const QRectF cab = r.adjusted(0.5, 0.5, -0.5, -0.5);
    c.p.save();
    QLinearGradient box(cab.topLeft(), cab.bottomLeft());
    box.setColorAt(0, QColor(48, 56, 66));
    box.setColorAt(1, QColor(24, 28, 34));
    c.p.setBrush(box);
    c.p.setPen(QPen(QColor(110, 124, 140), 1));
    c.p.drawRoundedRect(cab, 2.5, 2.5);

    const QPointF centre = cab.center();
    // This is the largest driver radius that fits the cabinet with 1.5 px to spare. For a 40 × 60
    // picture, the cabinet is 39 × 59 and room = 19.5 - 1.5 = 18.
    const qreal room = qMin(cab.width(), cab.height()) / 2 - 1.5;
    if (pic.variant == 0) {
        // Tweeter: a bright dome in a thin flange.
        c.p.setPen(QPen(QColor(150, 164, 180), 0.8));
        c.p.setBrush(QColor(30, 34, 40));
        c.p.drawEllipse(centre, room, room);
        QRadialGradient dome(centre - QPointF(room * 0.3, room * 0.3), room);
        dome.setColorAt(0, QColor(250, 252, 255));
        dome.setColorAt(1, QColor(120, 176, 210));
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(dome);
        c.p.drawEllipse(centre, room * 0.62, room * 0.62);
    } else {
        // Cone driver: surround, cone and dust cap.
        QRadialGradient cone(centre, room);
        cone.setColorAt(0, QColor(70, 80, 92));
        cone.setColorAt(0.75, QColor(28, 32, 38));
        cone.setColorAt(1, QColor(60, 70, 82));
        // Variant 2 gets a heavier surround outline (1.4 against 0.9). Apart from that, every
        // non-zero variant draws the same cone driver.
        c.p.setPen(QPen(QColor(150, 164, 180), pic.variant == 2 ? 1.4 : 0.9));
        c.p.setBrush(cone);
        c.p.drawEllipse(centre, room, room);
        c.p.setPen(QPen(QColor(90, 102, 116), 0.8));
        c.p.setBrush(Qt::NoBrush);
        c.p.drawEllipse(centre, room * 0.78, room * 0.78);
        QRadialGradient cap(centre - QPointF(room * 0.1, room * 0.1), room * 0.35);
        cap.setColorAt(0, theme::accentHi().lighter(130));
        cap.setColorAt(1, theme::accentLo());
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(cap);
        c.p.drawEllipse(centre, room * 0.32, room * 0.32);
    }
    c.p.restore();
}

void paintCar(Ctx &c, const Picture &, const QRectF &r)
{
    // Plan view, front at the top; designed on a 104 x 210 grid.
    c.p.save();
    // Everything below is in 104 × 210 design units. If the picture's aspect ratio differs, the
    // car is stretched unevenly, and pen widths scale along with the shapes.
    c.p.scale(r.width() / 104.0, r.height() / 210.0);

    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(12, 13, 15));
    // The wheels are drawn before the body. The body then covers their inner parts, leaving only
    // the outer edges at x 3–8 and 96–101 visible.
    for (const QRectF &wheel :
         {QRectF(3, 34, 10, 30), QRectF(91, 34, 10, 30), QRectF(3, 148, 10, 30), QRectF(91, 148, 10, 30)})
        c.p.drawRoundedRect(wheel, 3, 3);
    c.p.setBrush(QColor(58, 66, 78));
    // The two small side ellipses are also painted before the body, so only their outer halves
    // show beside it.
    c.p.drawEllipse(QRectF(1, 66, 10, 7));
    c.p.drawEllipse(QRectF(93, 66, 10, 7));

    // The outline is symmetric about x = 52, running clockwise from the nose. Its widest point is
    // between x = 8 and x = 96 at the rear.
    QPainterPath body;
    body.moveTo(52, 3);
    body.cubicTo(80, 3, 92, 12, 94, 40);
    body.lineTo(96, 172);
    body.cubicTo(96, 198, 84, 207, 52, 207);
    body.cubicTo(20, 207, 8, 198, 8, 172);
    body.lineTo(10, 40);
    body.cubicTo(12, 12, 24, 3, 52, 3);
    // The paint gradient is horizontal and brightest at the centre line, which suggests a rounded
    // roofline.
    QLinearGradient paint(QPointF(8, 0), QPointF(96, 0));
    paint.setColorAt(0, QColor(40, 47, 57));
    paint.setColorAt(0.5, QColor(78, 90, 106));
    paint.setColorAt(1, QColor(40, 47, 57));
    c.p.setBrush(paint);
    c.p.setPen(QPen(QColor(120, 136, 154), 1.2));
    c.p.drawPath(body);

    // The windscreen glass shades from light at its top edge to dark at the bottom. It uses the
    // thin dark outline set just below, and the roof and rear window reuse that outline.
    QLinearGradient glass(QPointF(0, 56), QPointF(0, 88));
    glass.setColorAt(0, QColor(120, 160, 190));
    glass.setColorAt(1, QColor(30, 50, 68));
    QPainterPath shield;
    shield.moveTo(24, 58);
    shield.quadTo(52, 50, 80, 58);
    shield.lineTo(86, 86);
    shield.quadTo(52, 80, 18, 86);
    shield.closeSubpath();
    c.p.setPen(QPen(QColor(20, 24, 30), 1));
    c.p.setBrush(glass);
    c.p.drawPath(shield);

    QLinearGradient roof(QPointF(18, 0), QPointF(86, 0));
    roof.setColorAt(0, QColor(46, 54, 64));
    roof.setColorAt(0.5, QColor(66, 76, 90));
    roof.setColorAt(1, QColor(46, 54, 64));
    c.p.setBrush(roof);
    c.p.drawRoundedRect(QRectF(19, 90, 66, 58), 8, 8);

    // The rear window reverses the windscreen's gradient, dark at the top and light at the bottom.
    QLinearGradient back(QPointF(0, 152), QPointF(0, 174));
    back.setColorAt(0, QColor(30, 50, 68));
    back.setColorAt(1, QColor(100, 140, 170));
    QPainterPath rear;
    rear.moveTo(20, 152);
    rear.quadTo(52, 157, 84, 152);
    rear.lineTo(80, 172);
    rear.quadTo(52, 176, 24, 172);
    rear.closeSubpath();
    c.p.setBrush(back);
    c.p.drawPath(rear);

    // Side windows.
    c.p.setBrush(QColor(36, 56, 74));
    c.p.drawRoundedRect(QRectF(12, 92, 5, 54), 2, 2);
    c.p.drawRoundedRect(QRectF(87, 92, 5, 54), 2, 2);

    // Head and tail lamps.
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(230, 240, 250));
    c.p.drawRoundedRect(QRectF(17, 9, 16, 5), 2, 2);
    c.p.drawRoundedRect(QRectF(71, 9, 16, 5), 2, 2);
    c.p.setBrush(QColor(220, 40, 40));
    c.p.drawRoundedRect(QRectF(16, 199, 17, 4), 2, 2);
    c.p.drawRoundedRect(QRectF(71, 199, 17, 4), 2, 2);
    c.p.restore();
}

void paintLogo(Ctx &c, const Picture &, const QRectF &r)
{
    // The mark is a square 74 % of the width, centred horizontally 2 px from the top. For a 100 px
    // width, it spans x 13 to 87, and the name's band starts at y = 76.
    const qreal mark = r.width() * 0.74;
    drawMark(c, QRectF((r.width() - mark) / 2, 2, mark, mark));
    c.p.save();
    // Font size and letter spacing scale with the width, at 13 % and 2 %. The name keeps the same
    // proportions at any size.
    QFont f = captionFont(c.faces, QStringLiteral("KESTRIX"), r.width() * 0.13, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, r.width() * 0.02);
    c.p.setFont(f);
    c.p.setPen(QColor(236, 242, 248));
    c.p.drawText(QRectF(0, mark + 2, r.width(), r.height() - mark - 2), Qt::AlignCenter,
                 QStringLiteral("KESTRIX"));
    c.p.restore();
}

void paintTransport(Ctx &c, const Picture &pic, const QRectF &r)
{
    // The disc and its symbol use b.width() for both axes, so the picture is assumed square.
    const QRectF b = r.adjusted(1, 1, -1, -1);
    c.p.save();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, QColor(48, 56, 66));
    fill.setColorAt(1, QColor(24, 28, 34));
    c.p.setBrush(fill);
    c.p.setPen(QPen(theme::accentHi(), 1.2));
    c.p.drawEllipse(b);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(255, 255, 255));
    const qreal s = b.width();
    const QPointF o = b.topLeft();
    // Variant 0 draws a play triangle pointing right. Any other variant draws two pause bars, each
    // 0.12·s wide and 0.44·s tall.
    if (pic.variant == 0) {
        QPainterPath tri;
        tri.moveTo(o + QPointF(0.38 * s, 0.28 * s));
        tri.lineTo(o + QPointF(0.74 * s, 0.50 * s));
        tri.lineTo(o + QPointF(0.38 * s, 0.72 * s));
        tri.closeSubpath();
        c.p.drawPath(tri);
    } else {
        c.p.drawRoundedRect(QRectF(o + QPointF(0.32 * s, 0.28 * s), QSizeF(0.12 * s, 0.44 * s)), 1, 1);
        c.p.drawRoundedRect(QRectF(o + QPointF(0.56 * s, 0.28 * s), QSizeF(0.12 * s, 0.44 * s)), 1, 1);
    }
    c.p.restore();
}

} // namespace

void paintControl(Ctx &c, const Picture &pic)
{
    // Each painter works in the picture's own coordinates, with its origin at the top-left. The
    // painter must already be positioned on the picture's area.
    const QRectF r(0, 0, pic.width, pic.height);
    // Each listed kind returns straight into its painter. A kind value outside this list draws
    // nothing.
    switch (pic.kind) {
    case Kind::Source:
        return paintSource(c, pic, r);
    case Kind::Command:
        return paintCommand(c, pic, r);
    case Kind::Menu:
        return paintMenu(c, pic, r);
    case Kind::Connect:
        return paintConnect(c, pic, r);
    case Kind::Channel:
        return paintChannel(c, pic, r);
    case Kind::Phase:
        return paintPhase(c, pic, r);
    case Kind::Mute:
        return paintMute(c, pic, r);
    case Kind::Arrow:
        return paintArrow(c, pic, r);
    case Kind::WindowButton:
        return paintWindowButton(c, pic, r);
    case Kind::ThumbV:
        return paintThumb(c, pic, r, true);
    case Kind::ThumbH:
        return paintThumb(c, pic, r, false);
    case Kind::Led:
        return paintLed(c, pic, r);
    case Kind::Marker:
        return paintMarker(c, pic, r);
    case Kind::Corner:
        return paintCorner(c, pic, r);
    case Kind::Group:
        return paintGroup(c, pic, r);
    case Kind::Check:
        return paintCheck(c, pic, r);
    case Kind::Badge:
        return paintBadge(c, pic, r);
    case Kind::Speaker:
        return paintSpeaker(c, pic, r);
    case Kind::Car:
        return paintCar(c, pic, r);
    case Kind::Logo:
        return paintLogo(c, pic, r);
    case Kind::Transport:
        return paintTransport(c, pic, r);
    case Kind::Background:
        // Backgrounds take the variant and the size directly instead of the rectangle.
        return paintBackground(c, pic.variant, pic.width, pic.height);
    }
}

} // namespace artgen
