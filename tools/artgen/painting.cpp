/*
 * Shared drawing helpers for the picture painters: colour picks, caption fitting and the plate,
 * well, panel, tag and mark shapes. Each takes a Ctx and draws with its painter (c.p); captions
 * also use its typefaces (c.faces). The shape helpers wrap their pen and brush changes in
 * save/restore, so they leave the painter as they found it. drawPlate passes fixed colours to
 * drawPlateColours. drawPanelTitle and drawTag draw their shape, restore the painter, then call
 * drawCaption, which picks fonts through hasCjk and captionFont.
 */
#include "tools/artgen/painting.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace artgen
{

QColor channelColour(int ch)
{
    static const QRgb colours[10] = {
        qRgb(255, 0, 0),   qRgb(255, 246, 0), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 180, 0), qRgb(190, 0, 255), qRgb(255, 0, 190), qRgb(200, 20, 20), qRgb(190, 190, 0)};
    // Out-of-range indices are clamped instead of rejected: channel 12 gets index 9's colour, and
    // -1 gets index 0's.
    return QColor(colours[qBound(0, ch, 9)]);
}

QColor inkOn(const QColor &fill)
{
    // Weighted brightness on a 0..255 scale. Yellow (255, 246, 0) gives about 221, so it gets dark
    // ink; pure blue gives about 29, so it gets white.
    const double luma = 0.299 * fill.red() + 0.587 * fill.green() + 0.114 * fill.blue();
    return luma > 150 ? QColor(16, 18, 20) : QColor(255, 255, 255);
}

bool hasCjk(const QString &text)
{
    for (const QChar ch : text) {
        // Tests UTF-16 units, so a surrogate half also counts as CJK. One such unit anywhere
        // selects the CJK family for the whole caption.
        if (ch.unicode() >= 0x2E80) return true;
    }
    return false;
}

QFont captionFont(const Typefaces &faces, const QString &text, qreal pixels, bool bold, bool narrow)
{
    QFont f(hasCjk(text) ? faces.cjk : (narrow ? faces.narrow : faces.latin));
    // Rounded to whole pixels and never below 1.
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void drawCaption(Ctx &c, const QRectF &r, const QString &text, qreal pixels, const QColor &colour,
                 Qt::Alignment align, bool bold)
{
    // An empty caption draws nothing, not even its shadow.
    if (text.isEmpty()) return;
    const qreal room = r.width();
    QFont f = captionFont(c.faces, text, pixels, bold);
    // Shrink a little first; a caption that still does not fit goes narrow.
    for (int px = qRound(pixels); px >= qMax(7, qRound(pixels) - 3); --px) {
        f = captionFont(c.faces, text, px, bold);
        if (QFontMetricsF(f, c.p.device()).horizontalAdvance(text) <= room) break;
    }
    // CJK text has no narrow family, so only Latin captions get this second pass. It starts again
    // at full size in the narrow family and goes down to 6 px.
    if (QFontMetricsF(f, c.p.device()).horizontalAdvance(text) > room && !hasCjk(text)) {
        for (int px = qRound(pixels); px >= 6; --px) {
            f = captionFont(c.faces, text, px, bold, true);
            if (QFontMetricsF(f, c.p.device()).horizontalAdvance(text) <= room) break;
        }
    }
    const qreal width = QFontMetricsF(f, c.p.device()).horizontalAdvance(text);
    // If nothing fits, the last font tried is still drawn. The message is printed only when the
    // overflow is more than half a pixel.
    if (width > room + 0.5)
        std::fprintf(stderr, "kx-artgen: caption \"%s\" is %.0f px wide in a %.0f px box\n", qPrintable(text),
                     width, room);
    c.p.save();
    c.p.setFont(f);
    const QRect box = r.toAlignedRect();
    // The shadow is drawn one pixel lower, under light text only. Dark text gets an invisible pen,
    // so it has no shadow.
    c.p.setPen(QColor(0, 0, 0, colour.lightness() > 128 ? 150 : 0));
    c.p.drawText(box.translated(0, 1), int(align), text);
    c.p.setPen(colour);
    c.p.drawText(box, int(align), text);
    c.p.restore();
}

void drawPlate(Ctx &c, const QRectF &r, Look look, qreal radius)
{
    switch (look) {
    case Look::Nor:
        drawPlateColours(c, r, QColor(46, 52, 61), QColor(26, 30, 36), QColor(72, 82, 94), radius);
        break;
    case Look::Enter:
        drawPlateColours(c, r, QColor(52, 64, 78), QColor(30, 38, 48), theme::accentHi(), radius);
        break;
    case Look::On:
        // The On look passes gloss 70 instead of the default 34, for a brighter highlight.
        drawPlateColours(c, r, QColor(46, 160, 214), QColor(18, 88, 124), QColor(132, 210, 244), radius, 70);
        break;
    }
}

void drawPlateColours(Ctx &c, const QRectF &r, const QColor &top, const QColor &bottom, const QColor &border,
                      qreal radius, int gloss)
{
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is drawn sharp instead
    // of blurred across two rows.
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    c.p.save();
    c.p.setPen(QPen(border, 1));
    c.p.setBrush(fill);
    c.p.drawRoundedRect(b, radius, radius);
    // Light from above on the upper half of the face.
    QPainterPath face;
    face.addRoundedRect(b.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The gradient ends at the vertical centre. The lower half takes its transparent end colour,
    // so only the upper half of the face is lit.
    QLinearGradient light(b.topLeft(), QPointF(b.left(), b.center().y()));
    light.setColorAt(0, QColor(255, 255, 255, gloss));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(light);
    c.p.drawPath(face);
    c.p.restore();
}

void drawWell(Ctx &c, const QRectF &r, qreal radius)
{
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    c.p.save();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, QColor(4, 5, 6));
    fill.setColorAt(1, theme::well());
    c.p.setBrush(fill);
    c.p.setPen(QPen(QColor(38, 44, 52), 1));
    c.p.drawRoundedRect(b, radius, radius);
    // Shadow along the top inner edge.
    c.p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    // The line starts and ends `radius` in from each side, so it stays clear of the rounded
    // corners.
    c.p.drawLine(QPointF(b.left() + radius, b.top() + 1), QPointF(b.right() - radius, b.top() + 1));
    c.p.restore();
}

void drawPanel(Ctx &c, const QRectF &r, qreal radius)
{
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    c.p.save();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, theme::panelHi());
    fill.setColorAt(1, theme::panel());
    c.p.setBrush(fill);
    c.p.setPen(QPen(theme::edge(), 1));
    c.p.drawRoundedRect(b, radius, radius);
    c.p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    c.p.drawLine(QPointF(b.left() + radius, b.top() + 1), QPointF(b.right() - radius, b.top() + 1));
    c.p.restore();
}

void drawPanelTitle(Ctx &c, const QRectF &r, const QString &title)
{
    c.p.save();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(theme::accentHi());
    // A 3-pixel accent bar, inset 3 pixels at top and bottom. The caption starts 7 pixels in,
    // beside it.
    c.p.drawRoundedRect(QRectF(r.left(), r.top() + 3, 3, r.height() - 6), 1.5, 1.5);
    c.p.restore();
    drawCaption(c, r.adjusted(7, 0, 0, 0), title, hasCjk(title) ? 11 : 10, theme::caption(),
                Qt::AlignLeft | Qt::AlignVCenter);
}

void drawTag(Ctx &c, const QRectF &r, const QString &text, const QColor &fill, const QColor &ink)
{
    c.p.save();
    c.p.setPen(QPen(fill.lighter(130), 1));
    c.p.setBrush(fill);
    c.p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    c.p.restore();
    // The caption keeps 2 pixels clear of each rounded side. Chinese is set at 11 px and Latin at
    // 9 px.
    drawCaption(c, r.adjusted(2, 0, -2, 0), text, hasCjk(text) ? 11 : 9, ink);
}

void drawButtonSeat(Ctx &c, const QRectF &r)
{
    c.p.save();
    c.p.setPen(QPen(theme::edge(), 1));
    c.p.setBrush(QColor(20, 23, 28));
    c.p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    c.p.restore();
}

void drawMark(Ctx &c, const QRectF &r)
{
    // The mark is drawn in the largest square centred in r. `at` maps unit coordinates into it: in
    // a 130 x 130 rectangle, at(0.30, 0.24) is (39, 31.2).
    const qreal s = qMin(r.width(), r.height());
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    auto at = [&](qreal x, qreal y) { return QPointF(sq.left() + x * s, sq.top() + y * s); };

    c.p.save();
    // Dark disc inside a blue ring.
    QRadialGradient disc(sq.center(), s / 2);
    disc.setColorAt(0, QColor(34, 42, 52));
    disc.setColorAt(1, QColor(12, 14, 17));
    c.p.setBrush(disc);
    QLinearGradient ring(sq.topLeft(), sq.bottomRight());
    ring.setColorAt(0, theme::accentHi());
    ring.setColorAt(1, theme::accentLo());
    // The ring is 6% of the square wide, but at least 1.2 px: 7.8 px at 130.
    c.p.setPen(QPen(QBrush(ring), qMax(1.2, s * 0.06)));
    c.p.drawEllipse(sq.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));

    // A "K" whose upper arm is a swept wing.
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(240, 244, 248));
    QPainterPath stem;
    stem.addRoundedRect(QRectF(at(0.30, 0.24), at(0.40, 0.76)), s * 0.02, s * 0.02);
    c.p.drawPath(stem);

    QPainterPath wing;
    // The wing is four cubic segments that go out to the tip at (0.80, 0.19), back in and out
    // again, then back to the stem.
    wing.moveTo(at(0.41, 0.53));
    wing.cubicTo(at(0.52, 0.40), at(0.62, 0.26), at(0.80, 0.19));
    wing.cubicTo(at(0.74, 0.30), at(0.66, 0.36), at(0.60, 0.40));
    wing.cubicTo(at(0.66, 0.39), at(0.72, 0.37), at(0.77, 0.33));
    wing.cubicTo(at(0.64, 0.48), at(0.52, 0.55), at(0.41, 0.60));
    wing.closeSubpath();
    QLinearGradient wingInk(at(0.4, 0.6), at(0.8, 0.2));
    wingInk.setColorAt(0, QColor(240, 244, 248));
    wingInk.setColorAt(1, theme::accentHi());
    c.p.setBrush(wingInk);
    c.p.drawPath(wing);

    // The leg is drawn last and overlaps the wing's lower edge near the stem.
    QPainterPath leg;
    leg.moveTo(at(0.43, 0.56));
    leg.lineTo(at(0.52, 0.51));
    leg.lineTo(at(0.74, 0.76));
    leg.lineTo(at(0.62, 0.76));
    leg.closeSubpath();
    c.p.setBrush(QColor(240, 244, 248));
    c.p.drawPath(leg);
    c.p.restore();
}

} // namespace artgen
