/*
 * Paints a GraphPicture through any QPainter. A Mapper built from the target rectangle turns graph
 * pixels into painter coordinates and scales pens and fonts by one factor. paintGraph draws the
 * scale outside the frame, then clips to the graph area and layers grid, strokes, marks and legend
 * in that order, so later layers cover earlier ones. Paper mode swaps in a white plot and darkens
 * strokes that are too light through paperInk. The two curve builders turn ResponseMath data into
 * graph-pixel polygons.
 */
#include "graph/graph_picture.h"

#include "model/captions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace kx {

namespace {

const QColor kCurveColours[kChannels] = {
    {255, 0, 0},   {255, 246, 0}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 180, 0}, {190, 0, 255}, {255, 0, 190}, {200, 20, 20}, {190, 190, 0},
};

// Graph pixel rows of a level and columns of a frequency, unrounded.
qreal rowOf(qreal db) { return 168 - db * 4; }
// log10 of 20 is 1.30103, so 20 Hz lands on column 234. Each decade spans 42.333 × 7.96875 ≈
// 337.34 pixels, so 20 kHz, three decades on, lands near 1246.03.
qreal columnOf(qreal hz) { return (std::log10(hz) - 1.3010299956639813) * 42.333333333333336 * 7.96875 + 234; }

// The frequencies that carry a label, as the window's scale shows them.
const int kLabelledFreqs[] = {20, 50, 100, 500, 1000, 2000, 5000, 10000, 20000};

// Graph pixels to the painter's coordinates. Geometry is mapped point by
// point while pens and fonts grow with the smaller of the two scales, so a
// plot stretched to another aspect keeps even lines and round markers.
struct Mapper {
    QTransform t;
    qreal s = 1; // painter units per graph pixel, for pens and fonts

    // QTransform applies the last-added step to points first: subtract the frame's corner, scale,
    // then add the target's corner. Example: a 2040 × 320 target gives sx = sy = 2 and s = 2.
    Mapper(const QRectF &target)
    {
        const qreal sx = target.width() / kGraphFrame.width(), sy = target.height() / kGraphFrame.height();
        t.translate(target.left(), target.top());
        t.scale(sx, sy);
        t.translate(-kGraphFrame.left(), -kGraphFrame.top());
        s = std::min(sx, sy);
    }
    QPointF operator()(const QPointF &pt) const { return t.map(pt); }
    QRectF rect(const QRectF &r) const { return t.mapRect(r); }
    // A rectangle of graph-pixel size `size` (scaled by s) centred where `centre` maps.
    QRectF box(const QPointF &centre, const QSizeF &size) const
    {
        const QSizeF sz = size * s;
        return QRectF(t.map(centre) - QPointF(sz.width() / 2, sz.height() / 2), sz);
    }
    QPen pen(const QColor &colour, qreal width) const { return QPen(colour, width * s); }
    QFont font(int pixels, bool bold = false) const
    {
        QFont f;
        f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        // The pixel size never falls below 1, so a very small target still gets a usable font.
        f.setPixelSize(std::max(1, qRound(pixels * s)));
        f.setBold(bold);
        return f;
    }
};

// The grid's colours: the window's black plot, or white paper with a dark
// grid that costs little ink.
struct GridColours {
    QColor minor, major, zero, frame;
};
const GridColours kScreenGrid{{40, 48, 58}, {62, 76, 92}, {60, 120, 150}, {84, 100, 118}};
const GridColours kPaperGrid{{200, 204, 210}, {140, 146, 154}, {40, 90, 130}, {60, 66, 74}};

void paintGrid(QPainter &p, const Mapper &m, bool paper)
{
    // Plot: the +20 dB to -20 dB rows, 20 Hz to the right edge of the area.
    const QRectF plot = m.rect(QRectF(234, rowOf(20), 1020, rowOf(-20) - rowOf(20)));
    if (paper) {
        p.fillRect(plot, Qt::white);
    } else {
        QLinearGradient fill(0, plot.top(), 0, plot.bottom());
        fill.setColorAt(0, QColor(12, 15, 19));
        fill.setColorAt(1, QColor(7, 8, 10));
        p.fillRect(plot, fill);
    }
    const GridColours &g = paper ? kPaperGrid : kScreenGrid;

    QPainterPath minor, major, zero;
    // Rows every 5 dB from +15 to -15. 0 dB goes to the zero path, ±10 to major, and ±5 and ±15 to
    // minor. The ±20 dB rows are the plot's edges, drawn by the frame.
    for (int db = 15; db >= -15; db -= 5) {
        QPainterPath &path = db == 0 ? zero : db % 10 == 0 ? major : minor;
        path.moveTo(m(QPointF(234, rowOf(db))));
        path.lineTo(m(QPointF(1254, rowOf(db))));
    }
    for (int decade = 10; decade <= 10000; decade *= 10)
        for (int k = 1; k <= 9; ++k) {
            const int f = decade * k;
            // This drops 10 and 20 Hz and everything from 20 kHz up, so columns run from 30 Hz to
            // 10 kHz. The 20 Hz column is the frame's left edge.
            if (f <= 20 || f >= 20000)
                continue;
            bool labelled = false;
            for (int l : kLabelledFreqs)
                labelled = labelled || l == f;
            // Columns at a labelled frequency (50, 100, 500, 1k, 2k, 5k, 10k among those drawn)
            // take the major pen.
            QPainterPath &path = labelled ? major : minor;
            path.moveTo(m(QPointF(columnOf(f), rowOf(20))));
            path.lineTo(m(QPointF(columnOf(f), rowOf(-20))));
        }
    // One path per class and one pen each, drawn minor, major, zero, then frame, so a later class
    // lies over an earlier one where they cross.
    p.setBrush(Qt::NoBrush);
    p.setPen(m.pen(g.minor, 1));
    p.drawPath(minor);
    p.setPen(m.pen(g.major, 1));
    p.drawPath(major);
    p.setPen(m.pen(g.zero, 1));
    p.drawPath(zero);
    p.setPen(m.pen(g.frame, 1));
    p.drawRect(plot);
}

// When both flags are set, dotted wins over dashed. The width scales by s like every pen here.
QPen strokePen(const Mapper &m, const GraphStroke &s, bool paper)
{
    QPen pen = m.pen(paper ? paperInk(s.colour) : s.colour, s.width);
    if (s.dotted)
        pen.setStyle(Qt::DotLine);
    else if (s.dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

// The named strokes, one a row in the top right corner of the area: a short
// line in the stroke's pen, then its words, on a box that keeps them legible
// over the curves.
void paintLegend(QPainter &p, const Mapper &m, const GraphPicture &picture)
{
    std::vector<const GraphStroke *> named;
    for (const GraphStroke &s : picture.strokes)
        if (!s.name.isEmpty())
            named.push_back(&s);
    if (named.empty())
        return;
    const QFont font = m.font(10);
    const QFontMetricsF metrics(font);
    qreal textW = 0;
    for (const GraphStroke *s : named)
        textW = std::max(textW, metrics.horizontalAdvance(s->name));
    // Graph pixels: rows 13 high, a 20-pixel line, 6 pixels of margin.
    const qreal row = 13 * m.s, swatch = 20 * m.s, pad = 6 * m.s, gap = 5 * m.s;
    const QRectF area = m.rect(kGraphFrame);
    // Across: margin, swatch, gap, widest name, margin. Down: a row per name plus both margins,
    // less 2 pixels. Example at s = 1, two names, widest 60: 97 by 36.
    const QSizeF size(pad + swatch + gap + textW + pad, pad + row * qreal(named.size()) + pad - 2 * m.s);
    // The box sits 8 pixels in from the area's right edge and 6 below its top.
    const QRectF box(QPointF(area.right() - 8 * m.s - size.width(), area.top() + 6 * m.s), size);
    const QColor text = picture.paper ? QColor(20, 22, 26) : QColor(220, 226, 232);
    p.setPen(m.pen(picture.paper ? QColor(140, 146, 154) : QColor(84, 100, 118), 1));
    p.setBrush(picture.paper ? QColor(255, 255, 255, 235) : QColor(10, 12, 16, 225));
    p.drawRect(box);
    p.setFont(font);
    for (size_t k = 0; k < named.size(); ++k) {
        // The swatch sits 1 pixel above the row's centre, and the words' box starts 1 pixel above
        // the row.
        const qreal top = box.top() + pad + row * qreal(k), mid = top + row / 2 - m.s;
        QPen pen = strokePen(m, *named[k], picture.paper);
        // The swatch is at least 1.5 pixels wide, so a stroke of width 1 still reads in the
        // legend.
        pen.setWidthF(std::max(pen.widthF(), 1.5 * m.s));
        p.setPen(pen);
        p.drawLine(QPointF(box.left() + pad, mid), QPointF(box.left() + pad + swatch, mid));
        const QRectF words(box.left() + pad + swatch + gap, top - m.s, textW + m.s, row);
        if (picture.drawLabel) {
            picture.drawLabel(words, Qt::AlignLeft | Qt::AlignVCenter, named[k]->name, text, font.pixelSize());
        } else {
            p.setPen(text);
            p.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, named[k]->name);
        }
    }
}

void paintScale(QPainter &p, const Mapper &m, qreal px, const GraphPicture &picture)
{
    QFont font = m.font(10);
    // px replaces the size m.font picked, so a caller's labelSize sets the text height directly in
    // painter units.
    font.setPixelSize(std::max(1, qRound(px)));
    const QColor colour(110, 118, 128);
    p.setFont(font);
    p.setPen(colour);
    const auto label = [&](const QRectF &box, Qt::Alignment align, const QString &text) {
        if (picture.drawLabel)
            picture.drawLabel(box, align, text, colour, px);
        else
            p.drawText(box, int(align), text);
    };
    const qreal left = m(kGraphFrame.topLeft()).x();
    for (int db = 20; db >= -20; db -= 10) {
        const qreal y = m(QPointF(234, rowOf(db))).y();
        // A dB label every 10 dB, right-aligned in a box 3 px wide that ends 0.4 px left of the
        // frame and is centred on its row. Positive values get a "+".
        label(QRectF(left - 3.4 * px, y - 0.7 * px, 3.0 * px, 1.4 * px), Qt::AlignRight | Qt::AlignVCenter,
              (db > 0 ? QStringLiteral("+") : QString()) + QString::number(db) + QStringLiteral("dB"));
    }
    const qreal top = m(QPointF(234, kGraphFrame.bottom())).y() + 0.2 * px;
    for (int f : kLabelledFreqs) {
        // Values of 1000 and up are shown in thousands: 2000 becomes "2k", 500 stays "500".
        const QString text = f >= 1000 ? QString::number(f / 1000) + QStringLiteral("k") : QString::number(f);
        const qreal x = m(QPointF(columnOf(f), 0)).x();
        const qreal w = 4 * px;
        // The end labels align inward: 20 Hz starts at its column and 20 kHz ends at it, so
        // neither reaches past the frame's sides. The others are centred in a box 4 px wide.
        const Qt::Alignment align = f == 20 ? Qt::AlignLeft : f == 20000 ? Qt::AlignRight : Qt::AlignHCenter;
        const qreal boxLeft = f == 20 ? x : f == 20000 ? x - w : x - w / 2;
        label(QRectF(boxLeft, top, w, 1.4 * px), align | Qt::AlignTop, text);
    }
}

void paintMarks(QPainter &p, const Mapper &m, const GraphPicture &picture)
{
    p.setFont(m.font(10, true));
    for (const GraphPicture::BandMark &b : picture.bandMarks) {
        // The band marker's centre is topLeft plus 5.5, the middle of its 11 × 11 square. Its
        // number sits in a 19 × 14 box 14 pixels higher.
        const QPointF centre = b.topLeft + QPointF(5.5, 5.5);
        p.setPen(m.pen(QColor(230, 236, 242), 1.2));
        p.setBrush(QColor(26, 123, 169));
        p.drawEllipse(m.box(centre, QSizeF(9.8, 9.8)));
        p.setPen(QColor(220, 226, 232));
        p.drawText(m.box(centre - QPointF(0, 14), QSizeF(19, 14)), Qt::AlignCenter, QString::number(b.number));
    }
    for (const GraphPicture::CrossoverMark &x : picture.crossoverMarks) {
        const qreal half = CrossoverMarks::Marker_Size / 2.0;
        // Centred half of Marker_Size in from topLeft and drawn 14.5 pixels square, so the outline
        // fits inside the marker's own square.
        const QRectF r = m.box(x.topLeft + QPointF(half, half), QSizeF(14.5, 14.5));
        p.setPen(m.pen(x.colour, 1.5));
        p.setBrush(QColor(20, 24, 30));
        p.drawRoundedRect(r, 3 * m.s, 3 * m.s);
        p.setPen(x.colour);
        p.drawText(r, Qt::AlignCenter, x.high ? QStringLiteral("H") : QStringLiteral("L"));
    }
}

} // namespace

// An index outside 0..kChannels-1, such as -1 or kChannels, gets channel 0's colour.
QColor curveColour(int c) { return kCurveColours[c >= 0 && c < kChannels ? c : 0]; }

QString measurementCurveName(int k, bool english)
{
    static const char *const en[] = {"Measured", "Predicted", "Target"};
    static const char *const zh[] = {"测量", "预测", "目标"};
    // Out-of-range k clamps: -1 gives the measurement's word, 5 the target's.
    const int i = std::clamp(k, 0, 2);
    return QString::fromUtf8(english ? en[i] : zh[i]);
}

QColor paperInk(const QColor &colour)
{
    // Greys and white (the prediction, the group overlay's light curves)
    // vanish on white; coloured strokes keep their colour.
    const bool grey = colour.hsvSaturation() < 40;
    // Example: (200, 200, 200) has saturation 0 and lightness 200, so it prints near black. Pure
    // red has full saturation and keeps its colour.
    return grey && colour.lightness() > 150 ? QColor(30, 32, 36) : colour;
}

void paintGraph(QPainter &p, const QRectF &target, const GraphPicture &picture)
{
    const Mapper m(target);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The scale is drawn before the clip is set, so its labels outside the frame survive. A
    // labelSize of 0 falls back to 10 graph pixels times s.
    if (picture.scale)
        paintScale(p, m, picture.labelSize > 0 ? picture.labelSize : 10 * m.s, picture);
    // IntersectClip narrows any clip the caller already set instead of replacing it.
    p.setClipRect(m.rect(kGraphFrame), Qt::IntersectClip);
    if (picture.grid)
        paintGrid(p, m, picture.paper);
    p.setBrush(Qt::NoBrush);
    for (const GraphStroke &s : picture.strokes) {
        p.setPen(strokePen(m, s, picture.paper));
        // One path per stroke: a vector file keeps each curve as one path.
        QPainterPath path;
        // The points go through the Mapper rather than a painter transform. The pen's width
        // therefore stays at strokePen's uniform scale instead of stretching with sx and sy.
        path.addPolygon(m.t.map(s.points));
        p.drawPath(path);
    }
    paintMarks(p, m, picture);
    paintLegend(p, m, picture);
    p.restore();
}

QPolygonF exactCurve(const ResponseMath &math, int c)
{
    QPolygonF points;
    points.reserve(kAxisPoints);
    const auto &hpf = math.HPF_Response(c), &lpf = math.LPF_Response(c), &eq = math.EQ_Response(c);
    for (int k = 0; k < kAxisPoints; ++k)
        points << QPointF(k * 1020.0 / 127.0 + 234.0, 168.0 - (hpf[size_t(k)] + lpf[size_t(k)] + eq[size_t(k)]));
    return points;
}

QPolygonF windowCurve(const ResponseMath &math, int c)
{
    QPolygonF points;
    points.reserve(kAxisPoints);
    // The points are copied as they are, whole pixels turned into QPointF, with no arithmetic of
    // their own.
    for (const QPoint &pt : math.Curve_Points(c))
        points << QPointF(pt);
    return points;
}

} // namespace kx
