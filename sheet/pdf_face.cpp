/*
 * Copies a TrueType face's raw tables out of Qt once, reads the few header values the PDF writer
 * needs, maps characters to glyph ids through a Unicode character-map subtable, and builds a
 * trimmed font file. load caches each face by family and boldness in a static hash, so later calls
 * get the same shared object, or the same null. glyph, advance and subset all rely on values set
 * by parse. subset renumbers the requested glyphs to their list positions, rewrites composite
 * references to match, and assembles a new table directory with checksums.
 */
#include "sheet/pdf_face.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <algorithm>

namespace kx {

namespace {

// Big-endian reads that give 0 past the end: a table shorter than its own
// counts says is read as zeros, never past its bytes.
quint32 u16(const QByteArray &b, qint64 at)
{
    // Returns 0 when either byte lies outside, negative offsets included; u32 builds on this, so a
    // 4-byte read crossing the end keeps its in-range first half.
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) << 8 | p[1];
}
// Reinterprets the 16 bits as two's complement: 0xFFFF becomes -1.
qint32 s16(const QByteArray &b, qint64 at) { return qint16(quint16(u16(b, at))); }
quint32 u32(const QByteArray &b, qint64 at) { return u16(b, at) << 16 | u16(b, at + 2); }

void put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void append16(QByteArray &b, quint32 v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}
void append32(QByteArray &b, quint32 v)
{
    append16(b, v >> 16);
    append16(b, v & 0xFFFF);
}

// Takes the table by value so the padding to a multiple of four touches only the copy; the sum of
// big-endian 32-bit words wraps modulo 2^32 through unsigned overflow.
quint32 checksum(QByteArray table)
{
    while (table.size() % 4)
        table.append('\0');
    quint32 sum = 0;
    for (int i = 0; i < table.size(); i += 4)
        sum += u32(table, i);
    return sum;
}

// Composite glyph flags.
constexpr quint32 kArgsAreWords = 0x0001, kHaveScale = 0x0008, kMoreComponents = 0x0020, kHaveXYScale = 0x0040,
                  kHaveTwoByTwo = 0x0080;

// Calls f(offset of the component's glyph index) for each component of a
// composite glyph's data.
template <typename F> void forEachComponent(const QByteArray &g, F f)
{
    // A composite glyph has a negative contour count in its first two bytes; its 10-byte header is
    // skipped before the first component.
    if (g.size() < 10 || s16(g, 0) >= 0)
        return;
    qint64 at = 10;
    quint32 flags = kMoreComponents;
    // Each component is 2 bytes of flags and 2 of glyph index, two arguments of 2 bytes each as
    // words or 1 each otherwise, then 0, 2, 4 or 8 bytes of transform; word arguments with one
    // scale advance 4 + 4 + 2 = 10 bytes.
    while ((flags & kMoreComponents) && at + 4 <= g.size()) {
        flags = u16(g, at);
        f(at + 2);
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale)
            at += 2;
        else if (flags & kHaveXYScale)
            at += 4;
        else if (flags & kHaveTwoByTwo)
            at += 8;
    }
}

} // namespace

std::shared_ptr<const PdfFace> PdfFace::load(const QFont &font)
{
    // A face that fails to load is cached as null too, so a missing family is not read again; the
    // key keeps bold and regular of one family apart.
    static QHash<QString, std::shared_ptr<const PdfFace>> faces;
    const QString key = font.family() + (font.bold() ? QStringLiteral(":bold") : QString());
    const auto found = faces.constFind(key);
    if (found != faces.constEnd())
        return found.value();

    std::shared_ptr<PdfFace> face(new PdfFace);
    const QRawFont raw = QRawFont::fromFont(font);
    // A raw font whose family name differs from the one asked for is a substitute and is rejected
    // like an invalid one.
    if (!raw.isValid() || raw.familyName().compare(font.family(), Qt::CaseInsensitive) != 0) {
        face.reset();
    } else {
        const std::pair<const char *, QByteArray PdfFace::*> tables[] = {
            {"head", &PdfFace::head_}, {"hhea", &PdfFace::hhea_}, {"maxp", &PdfFace::maxp_}, {"hmtx", &PdfFace::hmtx_},
            {"loca", &PdfFace::loca_}, {"glyf", &PdfFace::glyf_}, {"cmap", &PdfFace::cmap_}, {"name", &PdfFace::name_},
            {"OS/2", &PdfFace::os2_},  {"cvt ", &PdfFace::cvt_},  {"fpgm", &PdfFace::fpgm_}, {"prep", &PdfFace::prep_},
            {"post", &PdfFace::post_},
        };
        // Each tag pairs with a member pointer, so one loop fills all thirteen byte arrays; a
        // table the face lacks comes back empty.
        for (const auto &table : tables)
            (*face).*table.second = raw.fontTable(table.first);
        // Of the glyph names only the header is kept, as a version 3 table
        // (no names): readers that look for the table find it.
        face->post_ = face->post_.size() >= 32 ? face->post_.left(32) : QByteArray();
        if (!face->post_.isEmpty()) {
            // Version 3.0 as 16.16 fixed point: the word 3, then the word 0.
            put16(face->post_, 0, 3);
            put16(face->post_, 2, 0);
        }
        if (!face->parse())
            face.reset();
    }
    faces.insert(key, face);
    return face;
}

bool PdfFace::parse()
{
    // The minimum sizes cover the furthest bytes read below: up to 52 in head, 36 in hhea and 6 in
    // maxp.
    if (head_.size() < 54 || hhea_.size() < 36 || maxp_.size() < 6 || glyf_.isEmpty() || loca_.isEmpty() ||
        hmtx_.isEmpty() || cmap_.isEmpty())
        return false;
    // Fixed offsets: unitsPerEm at 18 of head, the bounding box as four signed words from 36, the
    // bold bit of the style flags at 44, the offset format at 50; ascender and descender at 4 and
    // 6 of hhea, the descender's sign flipped so it counts down from the baseline.
    upem_ = int(u16(head_, 18));
    for (int i = 0; i < 4; ++i)
        bbox_[i] = s16(head_, 36 + 2 * i);
    bold_ = u16(head_, 44) & 1;
    longLoca_ = s16(head_, 50) == 1;
    ascender_ = s16(hhea_, 4);
    descender_ = -s16(hhea_, 6);
    hMetrics_ = int(u16(hhea_, 34));
    glyphs_ = int(u16(maxp_, 4));
    // loca holds one offset more than there are glyphs: with 100 glyphs it needs at least 202
    // bytes with short offsets, 404 with long.
    if (upem_ < 16 || hMetrics_ < 1 || glyphs_ < 1 || loca_.size() < (glyphs_ + 1) * (longLoca_ ? 4 : 2))
        return false;

    // The Unicode character map: the full-repertoire subtable (format 12)
    // when there is one, else the basic plane's (format 4).
    const int tables = int(u16(cmap_, 2));
    // Encoding records are 8 bytes each after a 4-byte header: platform, encoding, and a 32-bit
    // offset to the subtable.
    for (int i = 0; i < tables; ++i) {
        const quint32 platform = u16(cmap_, 4 + 8 * i), encoding = u16(cmap_, 6 + 8 * i);
        const qint64 at = u32(cmap_, 8 + 8 * i);
        const int format = int(u16(cmap_, at));
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || (format != 4 && format != 12) || at >= cmap_.size())
            continue;
        // The last format 12 subtable found wins; without one, the first format 4 is kept.
        if (format == 12 || cmapFormat_ == 0) {
            cmapFormat_ = format;
            cmapAt_ = int(at);
        }
    }
    if (cmapFormat_ == 0)
        return false;

    // The PostScript name (name 6), else the family without its spaces.
    const int names = int(u16(name_, 2)), strings = int(u16(name_, 4));
    // Name records are 12 bytes from offset 6: platform, encoding, language, name id, length,
    // offset; the offsets count from the string storage at `strings`.
    for (int i = 0; i < names && psName_.isEmpty(); ++i) {
        const qint64 rec = 6 + 12 * i;
        if (u16(name_, rec + 6) != 6)
            continue;
        const quint32 platform = u16(name_, rec);
        const qint64 at = strings + qint64(u16(name_, rec + 10)), length = u16(name_, rec + 8);
        const int step = platform == 1 ? 1 : 2; // Macintosh: one byte a character; else UTF-16
        // Starting at at + step - 1 reads every byte for Macintosh and the low byte of each UTF-16
        // unit otherwise; only letters, digits and hyphens are kept, so "My Font-Bold" gives
        // "MyFont-Bold".
        for (qint64 k = at + step - 1; k < at + length && k < name_.size(); k += step) {
            const char ch = name_[int(k)];
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')
                psName_ += ch;
        }
    }
    if (psName_.isEmpty())
        psName_ = "Face";
    return true;
}

quint16 PdfFace::glyph(char32_t c) const
{
    quint32 g = 0;
    if (cmapFormat_ == 12) {
        // Format 12 groups are 12 bytes from offset 16: start code, end code, start glyph. The
        // search finds the first group whose end is not below c; hi is clamped to the groups the
        // table's bytes actually hold.
        const qint64 groups = u32(cmap_, cmapAt_ + 12);
        qint64 lo = 0, hi = std::min<qint64>(groups, (cmap_.size() - cmapAt_ - 16) / 12);
        while (lo < hi) {
            const qint64 mid = (lo + hi) / 2, at = cmapAt_ + 16 + 12 * mid;
            if (c > u32(cmap_, at + 4))
                lo = mid + 1;
            else
                hi = mid;
        }
        const qint64 at = cmapAt_ + 16 + 12 * lo;
        // Inside a group codes map in step: a group from 0x4E00 starting at glyph 500 gives 0x4E05
        // glyph 505.
        if (lo < groups && c >= u32(cmap_, at))
            g = u32(cmap_, at + 8) + (c - u32(cmap_, at));
    } else if (c <= 0xFFFF) {
        // Format 4 keeps twice the segment count at offset 6; end codes start at 14, start codes
        // follow after a 2-byte pad, then deltas and range offsets, each array segs words long.
        const qint64 segs = u16(cmap_, cmapAt_ + 6) / 2;
        const qint64 ends = cmapAt_ + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                     ranges = deltas + 2 * segs;
        qint64 lo = 0, hi = segs;
        while (lo < hi) {
            const qint64 mid = (lo + hi) / 2;
            if (c > u16(cmap_, ends + 2 * mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        const quint32 start = u16(cmap_, starts + 2 * lo);
        if (lo < segs && c >= start) {
            const quint32 delta = u16(cmap_, deltas + 2 * lo), range = u16(cmap_, ranges + 2 * lo);
            if (range == 0) {
                // With no range offset the delta is added modulo 65536: c = 0x41 with delta 0xFFE3
                // gives (65 + 65507) & 0xFFFF = 36.
                g = (c + delta) & 0xFFFF;
            } else {
                // A nonzero range offset is a byte distance from its own word into the glyph id
                // array, so c's entry lies at ranges + 2*lo + range + 2*(c - start); an entry of 0
                // stays glyph 0.
                const quint32 id = u16(cmap_, ranges + 2 * lo + range + 2 * (c - start));
                g = id ? (id + delta) & 0xFFFF : 0;
            }
        }
    }
    // Any id outside the face's glyph count falls back to glyph 0.
    return g < quint32(glyphs_) ? quint16(g) : 0;
}

int PdfFace::advance(quint16 glyph) const
{
    // Glyphs past the last long metric share its advance: with 10 metrics, glyph 25 reads the
    // advance of glyph 9 at byte 36.
    return int(u16(hmtx_, 4 * std::min<int>(glyph, hMetrics_ - 1)));
}

QByteArray PdfFace::glyphData(quint16 glyph) const
{
    if (glyph >= glyphs_)
        return QByteArray();
    // Short offsets are stored halved, hence the doubling; an empty or out-of-range span yields no
    // outline data.
    const qint64 from = longLoca_ ? u32(loca_, 4 * glyph) : 2 * u16(loca_, 2 * glyph);
    const qint64 to = longLoca_ ? u32(loca_, 4 * glyph + 4) : 2 * u16(loca_, 2 * glyph + 2);
    if (to <= from || to > glyf_.size())
        return QByteArray();
    return glyf_.mid(int(from), int(to - from));
}

QByteArray PdfFace::subset(std::vector<quint16> &glyphs) const
{
    // Old ids map to their new positions; the order of the caller's list sets the numbering.
    QHash<quint16, quint16> renumbered;
    for (size_t k = 0; k < glyphs.size(); ++k)
        renumbered.insert(glyphs[k], quint16(k));

    QByteArray glyf, loca, hmtx;
    // Indexing, not iterators, because the component callback can push_back and reallocate the
    // vector; appended parts are handled in later rounds, their own parts too.
    for (size_t k = 0; k < glyphs.size(); ++k) { // grows as composites bring their parts
        append32(loca, quint32(glyf.size()));
        const quint16 old = glyphs[k];
        QByteArray data = glyphData(old);
        forEachComponent(data, [&](qint64 at) {
            const quint16 part = quint16(u16(data, at));
            auto it = renumbered.constFind(part);
            if (it == renumbered.constEnd()) {
                it = renumbered.insert(part, quint16(glyphs.size()));
                glyphs.push_back(part);
            }
            // The component's reference is rewritten in this glyph's copy to the part's new id.
            put16(data, int(at), it.value());
        });
        glyf += data;
        // Each glyph is padded to four bytes, which the long offset format set below can address.
        while (glyf.size() % 4)
            glyf.append('\0');
        // Every glyph gets a full advance and left side bearing; for an old id past the long
        // metrics the bearing comes from the trailing array, at 4*hMetrics + 2*(old - hMetrics).
        const int metric = std::min<int>(old, hMetrics_ - 1);
        append16(hmtx, u16(hmtx_, 4 * metric));
        append16(hmtx, old < hMetrics_ ? u16(hmtx_, 4 * old + 2)
                                       : u16(hmtx_, 4 * hMetrics_ + 2 * (old - hMetrics_)));
    }
    append32(loca, quint32(glyf.size()));

    QByteArray head = head_, hhea = hhea_, maxp = maxp_;
    put16(head, 8, 0); // the whole file's checksum adjustment: left 0
    put16(head, 10, 0);
    put16(head, 50, 1); // long offsets
    // Metric count and glyph count both become the new total, since every glyph now has its own
    // long metric.
    put16(hhea, 34, quint32(glyphs.size()));
    put16(maxp, 4, quint32(glyphs.size()));
    // The tables a PDF reader needs of an embedded TrueType font, in the
    // order of their tags (no character map: the document maps its codes to
    // glyphs itself).
    std::vector<std::pair<const char *, QByteArray>> tables = {
        {"OS/2", os2_}, {"cvt ", cvt_}, {"fpgm", fpgm_}, {"glyf", glyf}, {"head", head},  {"hhea", hhea},
        {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp},  {"name", name_}, {"post", post_}, {"prep", prep_},
    };
    // Tables the face lacks are dropped, so the directory count matches the tables written.
    tables.erase(std::remove_if(tables.begin(), tables.end(), [](const auto &t) { return t.second.isEmpty(); }),
                 tables.end());
    const int n = int(tables.size());
    // The search fields come from the largest power of two not above n: 11 tables give power 8,
    // log2 3, search range 128, range shift 48.
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    append32(file, 0x00010000);
    append16(file, quint32(n));
    append16(file, quint32(power * 16));
    append16(file, quint32(log2));
    append16(file, quint32(n * 16 - power * 16));
    // Table data starts after the 12-byte header and n 16-byte records; each offset advances by
    // the table's length rounded up to four, matching the padding appended below.
    quint32 at = quint32(12 + 16 * n);
    for (const auto &t : tables) {
        file.append(t.first, 4);
        append32(file, checksum(t.second));
        append32(file, at);
        append32(file, quint32(t.second.size()));
        at += quint32((t.second.size() + 3) & ~3);
    }
    for (const auto &t : tables) {
        file += t.second;
        while (file.size() % 4)
            file.append('\0');
    }
    return file;
}

} // namespace kx
