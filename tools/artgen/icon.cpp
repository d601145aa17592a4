// The application icon of the desktop menu: the product mark on a dark tile
// with a faint response curve behind it, drawn at any size (the hicolor theme
// takes 48, 128 and 256 px).
#include "tools/artgen/art.h"
#include "tools/artgen/painting.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace artgen
{

QImage renderAppIcon(int size, const Typefaces &faces)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    Ctx c{p, faces, Lang::EN};
    const qreal s = size;

    // Tile: rounded square with a 1/16 margin (the theme's usual optical
    // margin), dark to darker from top to bottom, hairline accent edge.
    const QRectF tile(s / 16, s / 16, s * 14 / 16, s * 14 / 16);
    const qreal radius = s * 0.18;
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, theme::panelHi());
    fill.setColorAt(1, theme::deeper());
    p.setPen(QPen(theme::accentLo(), qMax(1.0, s / 64)));
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);

    // Behind the mark: three grid lines and one EQ-like curve (a low shelf
    // and a presence bump) in the colours of the first two channels. Left out
    // at small sizes, where they would only blur the mark.
    if (size >= 96) {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(tile, radius, radius);
        p.setClipPath(clip);
        p.setPen(QPen(theme::grid(), s / 128));
        for (int i = 1; i <= 3; ++i) {
            const qreal y = tile.top() + tile.height() * i / 4;
            p.drawLine(QPointF(tile.left(), y), QPointF(tile.right(), y));
        }
        for (int ch = 0; ch < 2; ++ch) {
            QPainterPath curve;
            for (int i = 0; i <= 64; ++i) {
                const qreal t = i / 64.0; // log-frequency position, 0..1
                const qreal shelf = 0.10 / (1 + std::exp((t - 0.25) * 18));
                const qreal bump = 0.08 * std::exp(-std::pow((t - 0.68 - 0.06 * ch) / 0.09, 2));
                const qreal y = tile.top() + tile.height() * (0.72 - shelf - bump + 0.03 * ch);
                const QPointF pt(tile.left() + tile.width() * t, y);
                if (i == 0)
                    curve.moveTo(pt);
                else
                    curve.lineTo(pt);
            }
            QColor ink = channelColour(ch);
            ink.setAlpha(150);
            p.setPen(QPen(ink, s / 96, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(curve);
        }
        p.restore();
    }

    drawMark(c, tile.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
    p.end();
    return img;
}

} // namespace artgen
