/*
 * Adapts QPainter to the PDF page's content stream. PdfPageDevice reports the page as a 72-dpi
 * device measured in points and hands out its one PdfPaintEngine, which keeps transform, pen,
 * brush and clip paths from updateState and turns drawing calls into PDF operators appended to
 * doc.content(). Paths are mapped to page points before they are written, and text goes through
 * PdfDocument::text. Fills, strokes, gradients, clips and text are each wrapped in a q/Q pair, so
 * none of their settings reach the next call.
 */
#include "sheet/pdf_paint_engine.h"

#include "sheet/pdf_syntax.h"
#include "sheet/pdf_writer.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>
#include <climits>
#include <cmath>
#include <vector>

namespace kx {

using namespace pdf;

// QPainter's drawing into the current page. Every drawing call writes its
// whole graphics state (in a saved state of its own), so it sits anywhere
// among the document's own text and rules.
class PdfPaintEngine : public QPaintEngine
{
public:
    explicit PdfPaintEngine(PdfDocument &doc) : QPaintEngine(AllFeatures), doc(doc) {}

    bool begin(QPaintDevice *) override
    {
        // Clips left from an earlier painter are cleared, since the engine lives as long as its
        // device and serves each painter in turn.
        clips.clear();
        clipOn = false;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &st) override
    {
        const DirtyFlags flags = st.state();
        if (flags & DirtyTransform)
            transform = st.transform();
        if (flags & DirtyPen)
            pen = st.pen();
        if (flags & DirtyBrush)
            brush = st.brush();
        if (flags & DirtyClipEnabled)
            clipOn = st.isClipEnabled();
        // A clip region is turned into a path so both kinds are written alike; clips are stored
        // already mapped by the current transform, so a later transform change does not move them.
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath path;
            if (flags & DirtyClipPath)
                path = st.clipPath();
            else
                path.addRegion(st.clipRegion());
            // Replace starts a new list; intersect appends, and the reader narrows the clip by
            // each path in turn.
            switch (st.clipOperation()) {
            case Qt::NoClip:
                clips.clear();
                break;
            case Qt::ReplaceClip:
                clips = {transform.map(path)};
                break;
            case Qt::IntersectClip:
                clips.push_back(transform.map(path));
                break;
            }
            // Any clip operation but NoClip switches clipping on, even when the enabled flag was
            // not marked dirty.
            clipOn = st.clipOperation() != Qt::NoClip;
        }
    }

    void drawPath(const QPainterPath &path) override { paint(transform.map(path)); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        // An empty point list draws nothing.
        if (count <= 0)
            return;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        // A polyline is stroked and never filled; the other modes close the shape and take their
        // fill rule from the mode.
        if (mode == PolylineMode) {
            strokeOnly(transform.map(path));
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        paint(transform.map(path));
    }

    void drawRects(const QRectF *rects, int count) override
    {
        QPainterPath path;
        for (int i = 0; i < count; ++i)
            path.addRect(rects[i]);
        paint(transform.map(path));
    }

    void drawLines(const QLineF *lines, int count) override
    {
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
        }
        strokeOnly(transform.map(path));
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        PdfFont f;
        // A pixel size is taken as points as it stands, which fits this device's one unit a point.
        f.points = font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
        f.bold = font.bold();
        // Text gets its own saved state so the clip applies to it alone.
        doc.content() += "q\n";
        putClips();
        doc.text(transform.map(p), item.text(), f, pen.color());
        doc.content() += "Q\n";
    }

private:
    // A path at a tenth of a point. Of a run of straight segments, a point
    // that lies within kTolerance of the line from the last point written
    // to the next (and so do the points left out before it) is left out:
    // the curves' flat stretches become single lines.
    static constexpr qreal kTolerance = 0.05;
    static qreal offLine(const QPointF &a, const QPointF &b, const QPointF &p)
    {
        const QPointF d = b - a;
        const qreal length = std::hypot(d.x(), d.y());
        // For a zero-length base the distance to a is used instead.
        if (length < 1e-9)
            return std::hypot(p.x() - a.x(), p.y() - a.y());
        // Cross product over base length gives the perpendicular distance: a = (0,0), b = (10,0),
        // p = (5,0.03) gives 0.03, within tolerance.
        return std::abs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / length;
    }
    void putPath(QByteArray &c, const QPainterPath &path) const
    {
        const auto point = [&c](const QPointF &p) {
            put(c, p.x(), 1);
            put(c, p.y(), 1);
        };
        QPointF last;           // the last point written
        std::vector<QPointF> skipped; // left out since, the newest last
        // Only the newest held point is written as a line end; the earlier ones lie near that line
        // and are dropped.
        const auto flush = [&] {
            if (skipped.empty())
                return;
            point(skipped.back());
            c += "l\n";
            last = skipped.back();
            skipped.clear();
        };
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                flush();
                point(e);
                c += "m\n";
                last = e;
                break;
            case QPainterPath::LineToElement: {
                // At most 16 points are held: with 16 already held, the next one forces a flush,
                // which bounds the check per segment.
                bool near = skipped.size() < 16;
                for (size_t k = 0; near && k < skipped.size(); ++k)
                    near = offLine(last, e, skipped[k]) <= kTolerance;
                // When the new end would pull any held point off the line, the run is closed at
                // its last point and the new point starts a fresh run.
                if (!near)
                    flush();
                skipped.push_back(e);
                break;
            }
            case QPainterPath::CurveToElement:
                flush();
                // A cubic uses this element and the two data elements after it as control and end
                // points; i skips past them.
                if (i + 2 < n) {
                    point(e);
                    point(path.elementAt(i + 1));
                    point(path.elementAt(i + 2));
                    c += "c\n";
                    last = path.elementAt(i + 2);
                }
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        flush();
    }
    void putClips()
    {
        if (!clipOn)
            return;
        // Each clip is set with W and ended with n, which paints nothing; successive clips
        // intersect in the reader.
        for (const QPainterPath &clip : clips) {
            putPath(doc.content(), clip);
            doc.content() += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }
    // The pen's width in points: the transform's scale applied (0 is the
    // thinnest line the reader draws, as a cosmetic pen).
    qreal penWidth() const
    {
        // The square root of the determinant's magnitude is the transform's mean scale: a uniform
        // 2× scale turns a 0.5 pen into 1 point.
        return pen.widthF() * std::sqrt(std::abs(transform.determinant()));
    }
    void putPen(QByteArray &c) const
    {
        putColour(c, pen.color(), "RG");
        const qreal w = penWidth();
        put(c, w);
        c += "w ";
        c += pen.capStyle() == Qt::RoundCap ? "1 J " : pen.capStyle() == Qt::FlatCap ? "0 J " : "2 J ";
        c += pen.joinStyle() == Qt::RoundJoin ? "1 j\n" : pen.joinStyle() == Qt::BevelJoin ? "2 j\n" : "0 j\n";
        if (pen.style() != Qt::SolidLine) {
            // Qt's dash lengths are in pen widths; a zero width uses 1 as the unit, so dashes 4
            // and 2 become 4 and 2 points.
            const qreal unit = w > 0 ? w : 1;
            c += '[';
            for (qreal d : pen.dashPattern())
                put(c, d * unit);
            c += "] ";
            put(c, pen.dashOffset() * unit);
            c += "d\n";
        }
    }
    void strokeOnly(const QPainterPath &path)
    {
        if (pen.style() == Qt::NoPen)
            return;
        QByteArray &c = doc.content();
        c += "q\n";
        putClips();
        putPen(c);
        putPath(c, path);
        c += "S\nQ\n";
    }
    void paint(const QPainterPath &path)
    {
        const bool stroke = pen.style() != Qt::NoPen;
        const Qt::BrushStyle style = brush.style();
        QByteArray &c = doc.content();
        // A linear gradient fills by clipping to the path and painting a shading between the
        // mapped start and stop, with the first and last stop colours; the outline, if any, is
        // stroked in a separate saved state.
        if (style == Qt::LinearGradientPattern) {
            const auto *g = static_cast<const QLinearGradient *>(brush.gradient());
            const QGradientStops stops = g->stops();
            if (!stops.isEmpty()) {
                const int sh = doc.shading(transform.map(g->start()), transform.map(g->finalStop()),
                                           stops.first().second, stops.last().second);
                c += "q\n";
                putClips();
                putPath(c, path);
                c += path.fillRule() == Qt::OddEvenFill ? "W* n\n/Sh" : "W n\n/Sh";
                c += QByteArray::number(sh);
                c += " sh\nQ\n";
            }
            if (stroke)
                strokeOnly(path);
            return;
        }
        const bool fill = style == Qt::SolidPattern;
        if (!fill && !stroke)
            return;
        c += "q\n";
        putClips();
        if (fill)
            putColour(c, brush.color(), "rg");
        if (stroke)
            putPen(c);
        putPath(c, path);
        const bool oddEven = path.fillRule() == Qt::OddEvenFill;
        // B fills and strokes, f only fills, S only strokes; the starred forms use the even-odd
        // rule.
        c += fill && stroke ? (oddEven ? "B*\n" : "B\n") : fill ? (oddEven ? "f*\n" : "f\n") : "S\n";
        c += "Q\n";
    }

    PdfDocument &doc;
    QTransform transform;
    QPen pen;
    QBrush brush;
    std::vector<QPainterPath> clips; // in page points, each narrowing the last
    bool clipOn = false;
};

// The page as a paint device, one unit a point.
class PdfPageDevice : public QPaintDevice
{
public:
    explicit PdfPageDevice(PdfDocument &doc) : doc(doc), engine(doc) {}
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    PdfDocument &doc;
    // Mutable because paintEngine is const yet must hand out the engine for painting.
    mutable PdfPaintEngine engine;
};


int PdfPageDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        // The page size in points serves as the size in device units, since the device reports 72
        // dpi.
        return qRound(doc.pageSize().width());
    case PdmHeight:
        return qRound(doc.pageSize().height());
    case PdmWidthMM:
        // Points to millimetres: a page 595 points wide gives 595 × 25.4 / 72 ≈ 210.
        return qRound(doc.pageSize().width() * 25.4 / 72);
    case PdmHeightMM:
        return qRound(doc.pageSize().height() * 25.4 / 72);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

// The caller owns the device, which keeps a reference to doc, so doc must outlive it.
std::unique_ptr<QPaintDevice> makePdfPageDevice(PdfDocument &doc) { return std::make_unique<PdfPageDevice>(doc); }

} // namespace kx
