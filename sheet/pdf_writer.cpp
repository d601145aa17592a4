#include "sheet/pdf_writer.h"

#include <QDateTime>
#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>
#include <QVector>
#include <cmath>
#include <vector>
#include <zlib.h>

namespace kx {

namespace {

// A number as PDF writes it: at most `decimals` places, no trailing zeros.
void put(QByteArray &out, double v, int decimals = 2)
{
    static const long long scale[] = {1, 10, 100, 1000};
    if (!std::isfinite(v))
        v = 0;
    long long n = std::llround(v * double(scale[decimals]));
    char buf[32];
    int at = sizeof buf;
    buf[--at] = ' ';
    const bool negative = n < 0;
    if (negative)
        n = -n;
    long long whole = n / scale[decimals];
    long long part = n % scale[decimals];
    int places = decimals;
    while (places > 0 && part % 10 == 0) {
        part /= 10;
        --places;
    }
    if (places > 0) {
        for (int k = 0; k < places; ++k) {
            buf[--at] = char('0' + part % 10);
            part /= 10;
        }
        buf[--at] = '.';
    }
    do {
        buf[--at] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative && (n != 0))
        buf[--at] = '-';
    out.append(buf + at, int(sizeof buf) - at);
}

void putPoint(QByteArray &out, const QPointF &p)
{
    put(out, p.x());
    put(out, p.y());
}

void putColour(QByteArray &out, const QColor &c, const char *op)
{
    put(out, c.redF(), 3);
    put(out, c.greenF(), 3);
    put(out, c.blueF(), 3);
    out += op;
    out += '\n';
}

const char kHex[] = "0123456789ABCDEF";

void putHex16(QByteArray &out, quint32 v)
{
    out += kHex[(v >> 12) & 15];
    out += kHex[(v >> 8) & 15];
    out += kHex[(v >> 4) & 15];
    out += kHex[v & 15];
}

// A text string of the document's information: UTF-16 with its byte order mark.
QByteArray textString(const QString &s)
{
    QByteArray out = "<FEFF";
    for (const QChar ch : s)
        putHex16(out, ch.unicode());
    return out + '>';
}

// zlib's fastest level, one compressor for all of a file's streams (setting
// one up allocates and clears a quarter of a megabyte): a page of text and
// paths shrinks to a sixth.
class Deflater
{
public:
    Deflater() { ok = deflateInit(&z, Z_BEST_SPEED) == Z_OK; }
    ~Deflater()
    {
        if (ok)
            deflateEnd(&z);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // The data as one zlib stream; empty when zlib failed.
    QByteArray pack(const QByteArray &data)
    {
        if (!ok || deflateReset(&z) != Z_OK)
            return QByteArray();
        QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            return QByteArray();
        out.resize(int(z.total_out));
        return out;
    }

private:
    z_stream z{};
    bool ok = false;
};

} // namespace

class PdfPaintEngine;

class PdfPageDevice : public QPaintDevice
{
public:
    PdfPageDevice(PdfDocument::Private &doc, PdfPaintEngine &engine) : doc(doc), engine(engine) {}
    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    PdfDocument::Private &doc;
    PdfPaintEngine &engine;
};

struct PdfDocument::Private {
    QSizeF page;
    PdfFaces faces;
    QString title, creator;
    std::vector<QByteArray> pages; // content streams

    // A face as this document uses it: its glyphs in first-use order (the
    // subset's numbering) and the character each stands for.
    struct Used {
        std::shared_ptr<const PdfFace> face;
        QHash<quint16, quint16> ids{{0, 0}}; // characters in no face: the empty glyph, not extracted
        std::vector<quint16> glyphs{0};
        std::vector<char32_t> chars{0};
        bool any = false;
    };
    Used used[3]; // latin, latin bold, cjk
    std::vector<std::pair<QPointF, QPointF>> shadingAxes;
    std::vector<std::pair<QColor, QColor>> shadingColours;

    std::unique_ptr<PdfPaintEngine> engine;
    std::unique_ptr<PdfPageDevice> device;

    QByteArray &content() { return pages.back(); }
    void beginPage()
    {
        pages.emplace_back();
        QByteArray &c = pages.back();
        c.reserve(64 * 1024);
        // y down, as the sheet and the painter place things.
        c += "1 0 0 -1 0 ";
        put(c, page.height());
        c += "cm\n";
    }

    // Where a character of a run goes: its face (0 Latin, 1 Latin bold,
    // 2 Chinese), glyph and advance in that face's units. Looked up once per
    // character and run kind: a sheet measures and draws each of its few
    // hundred characters many times.
    struct Glyph {
        int face;
        quint16 glyph;
        qreal advance; // in ems
    };
    QHash<quint32, Glyph> glyphs;

    Glyph lookup(char32_t ch, const PdfFont &f)
    {
        const quint32 key = quint32(ch) << 2 | (f.bold ? 2 : 0) | (f.cjkFirst ? 1 : 0);
        auto it = glyphs.constFind(key);
        if (it != glyphs.constEnd())
            return it.value();
        const int latin = f.bold && used[1].face ? 1 : 0;
        const int order[2] = {f.cjkFirst ? 2 : latin, f.cjkFirst ? latin : 2};
        Glyph g{used[order[0]].face ? order[0] : order[1], 0, 0};
        for (int k : order) {
            if (!used[k].face)
                continue;
            if (const quint16 id = used[k].face->glyph(ch)) {
                g = {k, id, 0};
                break;
            }
        }
        const PdfFace &face = *used[g.face].face;
        g.advance = qreal(face.advance(g.glyph)) / face.unitsPerEm();
        return glyphs.insert(key, g).value();
    }

    // The face a run starts in (its heights are the line's).
    int first(const PdfFont &f) const
    {
        const int latin = f.bold && used[1].face ? 1 : 0;
        if ((f.cjkFirst && used[2].face) || !used[latin].face)
            return 2;
        return latin;
    }

    // Calls each(character) for the characters of `s`, pairs of surrogates
    // as one.
    template <typename F> static void characters(const QString &s, F each)
    {
        const int n = s.size();
        const QChar *c = s.constData();
        for (int i = 0; i < n; ++i) {
            char32_t ch = c[i].unicode();
            if (QChar::isHighSurrogate(ch) && i + 1 < n && c[i + 1].isLowSurrogate()) {
                ch = QChar::surrogateToUcs4(c[i], c[i + 1]);
                ++i;
            }
            each(ch);
        }
    }

    qreal advance(const QString &s, const PdfFont &f)
    {
        qreal ems = 0;
        characters(s, [&](char32_t ch) { ems += lookup(ch, f).advance; });
        return ems * f.points;
    }

    void text(const QPointF &origin, const QString &s, const PdfFont &f, const QColor &colour)
    {
        if (s.isEmpty())
            return;
        QByteArray &c = content();
        c += "BT\n";
        putColour(c, colour, "rg");
        qreal x = origin.x();
        int face = -1;
        bool stroked = false;
        characters(s, [&](char32_t ch) {
            const Glyph g = lookup(ch, f);
            Used &u = used[g.face];
            if (g.face != face) { // a run in another face begins here
                if (face >= 0)
                    c += ">Tj\n";
                face = g.face;
                // Bold asked of a face without it: its outline stroked as well.
                const bool stroke = f.bold && !u.face->bold();
                if (stroke && !stroked) {
                    putColour(c, colour, "RG");
                    put(c, f.points / 30);
                    c += "w 2 Tr\n";
                } else if (!stroke && stroked) {
                    c += "0 Tr\n";
                }
                stroked = stroke;
                c += "/F";
                c += char('0' + face);
                c += ' ';
                put(c, f.points);
                c += "Tf 1 0 0 -1 ";
                put(c, x);
                put(c, origin.y());
                c += "Tm <";
                u.any = true;
            }
            auto it = u.ids.constFind(g.glyph);
            if (it == u.ids.constEnd()) {
                it = u.ids.insert(g.glyph, quint16(u.glyphs.size()));
                u.glyphs.push_back(g.glyph);
                u.chars.push_back(ch);
            }
            putHex16(c, it.value());
            x += g.advance * f.points;
        });
        c += ">Tj\n";
        if (stroked)
            c += "0 Tr\n";
        c += "ET\n";
    }

    int shading(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b)
    {
        shadingAxes.emplace_back(from, to);
        shadingColours.emplace_back(a, b);
        return int(shadingAxes.size()) - 1;
    }

    QByteArray finish();
    QByteArray fontObjects(int k, int first, std::vector<QByteArray> &objects, Deflater &deflater);
};

// QPainter's drawing into the current page. Every drawing call writes its
// whole graphics state (in a saved state of its own), so it sits anywhere
// among the document's own text and rules.
class PdfPaintEngine : public QPaintEngine
{
public:
    explicit PdfPaintEngine(PdfDocument::Private &doc) : QPaintEngine(AllFeatures), doc(doc) {}

    bool begin(QPaintDevice *) override
    {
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
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            QPainterPath path;
            if (flags & DirtyClipPath)
                path = st.clipPath();
            else
                path.addRegion(st.clipRegion());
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
            clipOn = st.clipOperation() != Qt::NoClip;
        }
    }

    void drawPath(const QPainterPath &path) override { paint(transform.map(path)); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        if (count <= 0)
            return;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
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
        f.points = font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
        f.bold = font.bold();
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
        if (length < 1e-9)
            return std::hypot(p.x() - a.x(), p.y() - a.y());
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
                bool near = skipped.size() < 16;
                for (size_t k = 0; near && k < skipped.size(); ++k)
                    near = offLine(last, e, skipped[k]) <= kTolerance;
                if (!near)
                    flush();
                skipped.push_back(e);
                break;
            }
            case QPainterPath::CurveToElement:
                flush();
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
        for (const QPainterPath &clip : clips) {
            putPath(doc.content(), clip);
            doc.content() += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }
    // The pen's width in points: the transform's scale applied (0 is the
    // thinnest line the reader draws, as a cosmetic pen).
    qreal penWidth() const
    {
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
        c += fill && stroke ? (oddEven ? "B*\n" : "B\n") : fill ? (oddEven ? "f*\n" : "f\n") : "S\n";
        c += "Q\n";
    }

    PdfDocument::Private &doc;
    QTransform transform;
    QPen pen;
    QBrush brush;
    std::vector<QPainterPath> clips; // in page points, each narrowing the last
    bool clipOn = false;
};

QPaintEngine *PdfPageDevice::paintEngine() const { return &engine; }

int PdfPageDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return qRound(doc.page.width());
    case PdmHeight:
        return qRound(doc.page.height());
    case PdmWidthMM:
        return qRound(doc.page.width() * 25.4 / 72);
    case PdmHeightMM:
        return qRound(doc.page.height() * 25.4 / 72);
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

// ------------------------------------------------------------------ the file

namespace {

// A stream object: its data, compressed when `deflater` is given (and
// stored as it is should zlib fail), after its dictionary.
QByteArray stream(const QByteArray &data, Deflater *deflater, const QByteArray &dictionary = QByteArray())
{
    const QByteArray packed = deflater ? deflater->pack(data) : QByteArray();
    const bool compressed = !packed.isEmpty() || data.isEmpty();
    QByteArray out = "<< /Length " + QByteArray::number(compressed ? packed.size() : data.size()) +
                     (compressed ? " /Filter /FlateDecode " : " ") + dictionary + " >>\nstream\n";
    out += compressed ? packed : data;
    out += "\nendstream";
    return out;
}

QByteArray ref(int object) { return QByteArray::number(object) + " 0 R"; }

// The reader's map from the codes in the text to the characters they stand for.
QByteArray toUnicode(const std::vector<char32_t> &chars)
{
    QByteArray m = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<size_t> mapped;
    for (size_t k = 1; k < chars.size(); ++k)
        if (chars[k])
            mapped.push_back(k);
    for (size_t from = 0; from < mapped.size(); from += 100) {
        const size_t to = std::min(mapped.size(), from + 100);
        m += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            m += '<';
            putHex16(m, quint32(mapped[i]));
            m += "> <";
            const char32_t ch = chars[mapped[i]];
            if (ch > 0xFFFF) {
                putHex16(m, QChar::highSurrogate(ch));
                putHex16(m, QChar::lowSurrogate(ch));
            } else {
                putHex16(m, ch);
            }
            m += ">\n";
        }
        m += "endbfchar\n";
    }
    m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return m;
}

} // namespace

// Five objects from `first`: the font, its glyphs' font, their descriptor,
// the subset file and the reader's character map.
QByteArray PdfDocument::Private::fontObjects(int k, int first, std::vector<QByteArray> &objects, Deflater &deflater)
{
    Used &u = used[k];
    const PdfFace &face = *u.face;
    const QByteArray file = face.subset(u.glyphs);
    // A subset's name begins with six capitals that set it apart from the
    // whole face (and from other subsets of it).
    QByteArray tag;
    quint32 h = qHash(file);
    for (int i = 0; i < 6; ++i, h /= 26)
        tag += char('A' + h % 26);
    const QByteArray name = tag + '+' + face.postScriptName();
    const double em = 1000.0 / face.unitsPerEm();
    QByteArray widths = "[0 [";
    for (quint16 g : u.glyphs) {
        put(widths, face.advance(g) * em, 0);
    }
    widths += "]]";
    objects.push_back("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                      " /Encoding /Identity-H /DescendantFonts [" + ref(first + 1) + "] /ToUnicode " +
                      ref(first + 4) + " >>");
    objects.push_back("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                      ref(first + 2) + " /CIDToGIDMap /Identity /W " + widths + " >>");
    QByteArray descriptor = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [";
    put(descriptor, face.xMin() * em, 0);
    put(descriptor, face.yMin() * em, 0);
    put(descriptor, face.xMax() * em, 0);
    put(descriptor, face.yMax() * em, 0);
    descriptor += "] /ItalicAngle 0 /Ascent ";
    put(descriptor, face.ascender() * em, 0);
    descriptor += "/Descent ";
    put(descriptor, -face.descender() * em, 0);
    descriptor += "/CapHeight ";
    put(descriptor, face.ascender() * em, 0);
    descriptor += "/StemV 80 /FontFile2 " + ref(first + 3) + " >>";
    objects.push_back(descriptor);
    // A subset's glyph outlines shrink by a third at most and would take
    // longer to compress than the sheet takes to draw: they go in as they are.
    objects.push_back(stream(file, nullptr, "/Length1 " + QByteArray::number(file.size())));
    objects.push_back(stream(toUnicode(u.chars), &deflater));
    return "/F" + QByteArray::number(k) + ' ' + ref(first);
}

QByteArray PdfDocument::Private::finish()
{
    // Objects 1 catalogue, 2 page tree, 3 information, 4 resources; then
    // five a font used; then two a page (the page and its contents).
    std::vector<QByteArray> objects(4);
    Deflater deflater;
    QByteArray fonts;
    for (int k = 0; k < 3; ++k)
        if (used[k].any && used[k].face)
            fonts += fontObjects(k, int(objects.size()) + 1, objects, deflater) + ' ';
    QByteArray shadings;
    for (size_t s = 0; s < shadingAxes.size(); ++s) {
        shadings += "/Sh" + QByteArray::number(qulonglong(s)) + " << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [";
        putPoint(shadings, shadingAxes[s].first);
        putPoint(shadings, shadingAxes[s].second);
        shadings += "] /Function << /FunctionType 2 /Domain [0 1] /C0 [";
        putColour(shadings, shadingColours[s].first, "");
        shadings += "] /C1 [";
        putColour(shadings, shadingColours[s].second, "");
        shadings += "] /N 1 >> /Extend [true true] >> ";
    }
    objects[3] = "<< /Font << " + fonts + ">> /Shading << " + shadings + ">> >>";

    QByteArray kids;
    const int firstPage = int(objects.size()) + 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        const int pageObject = firstPage + 2 * int(p);
        kids += ref(pageObject) + ' ';
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        put(page, this->page.width());
        put(page, this->page.height());
        page += "] /Resources 4 0 R /Contents " + ref(pageObject + 1) + " >>";
        objects.push_back(page);
        objects.push_back(stream(pages[p], &deflater));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qulonglong(pages.size())) + " >>";
    objects[2] = "<< /Title " + textString(title) + " /Creator " + textString(creator) + " /Producer " +
                 textString(creator) + " /CreationDate (D:" +
                 QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>";

    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<int> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = out.size();
    out += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (int at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// ------------------------------------------------------------------ the document

PdfDocument::PdfDocument(const QSizeF &page, const PdfFaces &faces) : d(new Private)
{
    d->page = page;
    d->faces = faces;
    d->used[0].face = faces.latin;
    d->used[1].face = faces.latinBold;
    d->used[2].face = faces.cjk;
    d->engine = std::make_unique<PdfPaintEngine>(*d);
    d->device = std::make_unique<PdfPageDevice>(*d, *d->engine);
    d->beginPage();
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::setTitle(const QString &title) { d->title = title; }
void PdfDocument::setCreator(const QString &creator) { d->creator = creator; }
QSizeF PdfDocument::pageSize() const { return d->page; }
void PdfDocument::newPage() { d->beginPage(); }
int PdfDocument::pageCount() const { return int(d->pages.size()); }

void PdfDocument::fillRect(const QRectF &r, const QColor &colour)
{
    QByteArray &c = d->content();
    putColour(c, colour, "rg");
    put(c, r.x());
    put(c, r.y());
    put(c, r.width());
    put(c, r.height());
    c += "re f\n";
}

void PdfDocument::line(const QPointF &a, const QPointF &b, const QColor &colour, qreal width)
{
    QByteArray &c = d->content();
    putColour(c, colour, "RG");
    put(c, width);
    c += "w ";
    putPoint(c, a);
    c += "m ";
    putPoint(c, b);
    c += "l S\n";
}

void PdfDocument::text(const QPointF &origin, const QString &s, const PdfFont &font, const QColor &colour)
{
    d->text(origin, s, font, colour);
}

qreal PdfDocument::advance(const QString &s, const PdfFont &font) { return d->advance(s, font); }

qreal PdfDocument::ascent(const PdfFont &font) const
{
    const PdfFace &face = *d->used[d->first(font)].face;
    return qreal(face.ascender()) * font.points / face.unitsPerEm();
}

qreal PdfDocument::descent(const PdfFont &font) const
{
    const PdfFace &face = *d->used[d->first(font)].face;
    return qreal(face.descender()) * font.points / face.unitsPerEm();
}

QPaintDevice &PdfDocument::painterDevice() { return *d->device; }

QByteArray PdfDocument::finish() { return d->finish(); }

} // namespace kx
