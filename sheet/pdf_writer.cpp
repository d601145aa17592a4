#include "sheet/pdf_writer.h"

#include "sheet/pdf_paint_engine.h"
#include "sheet/pdf_syntax.h"

#include <QDateTime>
#include <QHash>
#include <QPaintDevice>
#include <vector>
#include <zlib.h>

namespace kx {

using namespace pdf;

namespace {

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

struct PdfDocument::Private {
    QSizeF page;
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

    std::unique_ptr<QPaintDevice> device; // QPainter's way onto the current page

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
    d->used[0].face = faces.latin;
    d->used[1].face = faces.latinBold;
    d->used[2].face = faces.cjk;
    d->device = makePdfPageDevice(*this);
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
QByteArray &PdfDocument::content() { return d->content(); }
int PdfDocument::shading(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b)
{
    return d->shading(from, to, a, b);
}

QByteArray PdfDocument::finish() { return d->finish(); }

} // namespace kx
