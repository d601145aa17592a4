// What the tuning sheet is drawn on, in points from a page's top-left corner:
// the sheet's own PDF writer (PdfCanvas), or a painter on a printer or on
// Qt's PDF writer (PainterCanvas, also taken when the sheet's fonts are not
// TrueType faces the writer can embed). Each measures its own text; the
// sheet places every line itself, so both break lines and pages alike.
#pragma once

#include "graph/graph_picture.h"
#include "sheet/pdf_writer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <map>

class QPagedPaintDevice;
class QPainter;

namespace kx {

struct SheetFont {
    qreal points;
    bool bold;
};

// Where one line `w` wide starts in box `r` (its origin on the baseline), for
// a font of that line height and ascent.
QPointF lineOrigin(const QRectF &r, Qt::Alignment align, qreal w, qreal lineH, qreal ascent);

class SheetCanvas
{
public:
    virtual ~SheetCanvas() = default;
    virtual qreal advance(const QString &s, SheetFont f) = 0;
    virtual qreal ascent(SheetFont f) = 0;
    virtual qreal height(SheetFont f) = 0; // one line's
    virtual void text(const QPointF &origin, const QString &s, SheetFont f, const QColor &colour) = 0;
    virtual void fillRect(const QRectF &r, const QColor &colour) = 0;
    virtual void line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width) = 0;
    // The graph's routine, with the graph area on `frame` and its scale's
    // text `pic.labelSize` points high.
    virtual void graph(const QRectF &frame, GraphPicture &pic) = 0;
    virtual void newPage() = 0;
};

// The sheet's font families, Latin and Chinese, in the order they are tried.
QStringList latinFamilies();
QStringList cjkFamilies();
// The faces the sheet's own writer embeds: the first of each list that is
// installed with TrueType outlines.
PdfFaces sheetFaces();

class PainterCanvas : public SheetCanvas
{
public:
    PainterCanvas(QPagedPaintDevice &device, QPainter &painter, bool english);
    qreal advance(const QString &s, SheetFont f) override;
    qreal ascent(SheetFont f) override { return face(f).metrics.ascent() / u; }
    qreal height(SheetFont f) override { return face(f).metrics.height() / u; }
    void text(const QPointF &origin, const QString &s, SheetFont f, const QColor &colour) override;
    void fillRect(const QRectF &r, const QColor &colour) override;
    void line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width) override;
    void graph(const QRectF &frame, GraphPicture &pic) override;
    void newPage() override;

private:
    // Fonts and their metrics are made once per size: a sheet draws
    // hundreds of cells in a handful of fonts.
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, qreal> advances;
    };
    Face &face(SheetFont f);

    QPagedPaintDevice &dev;
    QPainter &p;
    const bool en;
    const qreal u; // device pixels per point
    std::map<int, Face> faces; // a map: the metrics' addresses stay put
};

class PdfCanvas : public SheetCanvas
{
public:
    PdfCanvas(PdfDocument &document, bool english) : doc(document), en(english) {}
    qreal advance(const QString &s, SheetFont f) override { return doc.advance(s, font(f)); }
    qreal ascent(SheetFont f) override { return doc.ascent(font(f)); }
    qreal height(SheetFont f) override { return doc.ascent(font(f)) + doc.descent(font(f)); }
    void text(const QPointF &origin, const QString &s, SheetFont f, const QColor &colour) override
    {
        doc.text(origin, s, font(f), colour);
    }
    void fillRect(const QRectF &r, const QColor &colour) override { doc.fillRect(r, colour); }
    void line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width) override
    {
        doc.line(a, b, colour, width);
    }
    void graph(const QRectF &frame, GraphPicture &pic) override;
    void newPage() override { doc.newPage(); }

private:
    PdfFont font(SheetFont f) const { return {f.points, f.bold, !en}; }
    PdfDocument &doc;
    const bool en;
};

} // namespace kx
