/*
 * Lays the sheet's lines of text into their boxes, picks the font families and the faces the PDF
 * writer embeds, and draws the sheet either through a QPainter on a paged device or through the
 * sheet's own PDF writer. PainterCanvas takes positions and sizes in points and multiplies them by
 * u, the device's dots per point, caching fonts and advances along the way. PdfCanvas hands the
 * graph's scale labels to the writer's text and the rest of the graph to a painter on the writer's
 * page.
 */
#include "sheet/sheet_canvas.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace kx {

// Baseline of a line `w` wide and `lineH` high in `r`: with r (10,20,100,30), w 40, lineH 12,
// ascent 9, right-aligned gives (70,29), and vertically centred moves the top to 29 and the
// baseline to 38.
QPointF lineOrigin(const QRectF &r, Qt::Alignment align, qreal w, qreal lineH, qreal ascent)
{
    const qreal x = align & Qt::AlignRight ? r.right() - w : align & Qt::AlignHCenter ? r.center().x() - w / 2 : r.left();
    const qreal top = align & Qt::AlignVCenter ? r.center().y() - lineH / 2 : r.top();
    return QPointF(x, top + ascent);
}

QStringList latinFamilies()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
}

QStringList cjkFamilies()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei")};
}

PdfFaces sheetFaces()
{
    // First family in the list that loads; a null face when none does, which leaves PdfFaces
    // incomplete.
    const auto first = [](const QStringList &families, bool bold) {
        for (const QString &family : families) {
            QFont f(family);
            f.setBold(bold);
            if (auto face = PdfFace::load(f))
                return face;
        }
        return std::shared_ptr<const PdfFace>();
    };
    PdfFaces faces;
    faces.latin = first(latinFamilies(), false);
    faces.latinBold = first(latinFamilies(), true);
    faces.cjk = first(cjkFamilies(), false);
    return faces;
}

// ------------------------------------------------------------ a painter

PainterCanvas::PainterCanvas(QPagedPaintDevice &device, QPainter &painter, bool english)
    : dev(device), p(painter), en(english), u(device.logicalDpiX() / 72.0)
{
}

PainterCanvas::Face &PainterCanvas::face(SheetFont f)
{
    // Tenths of a point doubled plus the bold bit: 10.5 bold gives 211, so sizes within a tenth
    // share a font.
    const int key = int(f.points * 10) * 2 + (f.bold ? 1 : 0);
    auto it = faces.find(key);
    if (it == faces.end()) {
        QFont font;
        // Latin text in the forms' Arial-metric family, Chinese in the CJK
        // sans the package depends on; either falls back to the other.
        font.setFamilies(en ? latinFamilies() + cjkFamilies() : cjkFamilies() + latinFamilies());
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        // Metrics are taken against the device, so they measure in device units.
        it = faces.emplace(key, Face{font, QFontMetricsF(font, &dev), {}}).first;
    }
    return it->second;
}

qreal PainterCanvas::advance(const QString &s, SheetFont f)
{
    Face &face = this->face(f);
    auto it = face.advances.constFind(s);
    if (it == face.advances.constEnd())
        it = face.advances.insert(s, face.metrics.horizontalAdvance(s) / u);
    return it.value();
}

void PainterCanvas::text(const QPointF &origin, const QString &s, SheetFont f, const QColor &colour)
{
    p.setFont(face(f).font);
    p.setPen(colour);
    p.drawText(origin * u, s);
}

void PainterCanvas::fillRect(const QRectF &r, const QColor &colour)
{
    p.fillRect(QRectF(r.topLeft() * u, r.size() * u), colour);
}

void PainterCanvas::line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width * u));
    p.drawLine(a * u, b * u);
}

void PainterCanvas::graph(const QRectF &frame, GraphPicture &pic)
{
    // The label size is scaled in `pic` itself, together with the frame.
    pic.labelSize *= u;
    paintGraph(p, QRectF(frame.topLeft() * u, frame.size() * u), pic);
}

void PainterCanvas::newPage() { dev.newPage(); }

// ------------------------------------------------------------ the sheet's writer

void PdfCanvas::graph(const QRectF &frame, GraphPicture &pic)
{
    // The scale's labels are set by the writer, in the Latin face the
    // graph's routine asks for.
    pic.drawLabel = [this](const QRectF &box, Qt::Alignment align, const QString &text, const QColor &colour,
                           qreal size) {
        const PdfFont f{size, false, false};
        // The line height is ascent plus descent, which the writer gives as positive below the
        // baseline.
        doc.text(lineOrigin(box, align, doc.advance(text, f), doc.ascent(f) + doc.descent(f), doc.ascent(f)), text, f,
                 colour);
    };
    // The writer's device is already in points, so the frame goes to the painter unscaled.
    QPainter p(&doc.painterDevice());
    paintGraph(p, frame, pic);
}

} // namespace kx
