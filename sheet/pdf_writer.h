// A small PDF writer for the tuning sheet: pages of rectangles, lines, paths
// and text, the text in subsets of embedded TrueType faces, written in one
// pass. Text is placed by the caller, one line at a time, with the advances
// the writer measures from the faces themselves (no shaping: the sheet's
// Latin and Chinese need none), so a sheet costs a fraction of a general
// PDF engine. What a QPainter draws (the graph's routine) goes through
// painterDevice() into the same page.
#pragma once

#include "sheet/pdf_face.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPaintDevice;

namespace kx {

// The faces a document writes its text in. Each character of a run goes to
// the first face of the run's order (Latin first, or Chinese first) that has
// it; a bold run takes the Latin bold face, or is stroked a little wider in a
// face that has no bold.
struct PdfFaces {
    std::shared_ptr<const PdfFace> latin, latinBold, cjk;
    bool complete() const { return latin && latinBold && cjk; }
};

struct PdfFont {
    qreal points = 10;
    bool bold = false;
    bool cjkFirst = false;
};

class PdfDocument
{
public:
    // `page` in points; the first page is begun.
    PdfDocument(const QSizeF &page, const PdfFaces &faces);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void setTitle(const QString &title);
    void setCreator(const QString &creator);

    QSizeF pageSize() const;
    void newPage();
    int pageCount() const;

    // Coordinates: points from the page's top-left corner, y down.
    void fillRect(const QRectF &r, const QColor &colour);
    void line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width);
    // One line of text, starting on its baseline at `origin`.
    void text(const QPointF &origin, const QString &s, const PdfFont &font, const QColor &colour);
    qreal advance(const QString &s, const PdfFont &font);
    qreal ascent(const PdfFont &font) const;  // of the run's first face
    qreal descent(const PdfFont &font) const; // positive, below the baseline

    // A device a QPainter draws on into the current page, one unit a point
    // (sheet/pdf_paint_engine.h says what it keeps).
    QPaintDevice &painterDevice();

    // The whole file: fonts as subsets of the glyphs used, page contents
    // compressed.
    QByteArray finish();

private:
    // The painter's engine writes into the current page's content and names
    // its gradients through these.
    friend class PdfPaintEngine;
    QByteArray &content();
    int shading(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kx
