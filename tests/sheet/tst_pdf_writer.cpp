// The sheet's PDF writer against known answers: its character map and
// advances agree with Qt's own reading of each face, a subset's glyphs are
// the face's glyphs (composite ones with their parts), and a document with
// text in every face, missing characters, paths, a gradient and clipping
// reads back cleanly in poppler with its text extractable.
#include "sheet/pdf_face.h"
#include "sheet/pdf_writer.h"
#include "sheet/sheet_canvas.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

using namespace kx;

namespace {

// Builds a font by its family name, with an optional bold weight.
QFont family(const char *name, bool bold = false)
{
    QFont f(QString::fromLatin1(name));
    f.setBold(bold);
    return f;
}

struct Run {
    QString out, err;
    // Stays -1 when the program did not finish in time.
    int status = -1;
};

// Waits up to 60 s; on a timeout the result keeps status -1 and empty output, so any comparison
// with exit code 0 fails.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.status = p.exitCode();
    return r;
}

} // namespace

class tst_PdfWriter : public QObject
{
    Q_OBJECT

private slots:
    void glyphsAndAdvancesAsQtReadsThem_data();
    void glyphsAndAdvancesAsQtReadsThem();
    void subsetHoldsTheFacesGlyphs();
    void facesThatCannotBeEmbedded();
    void documentReadsBack();

private:
    // One temporary directory shared by all the tests, removed along with the test object.
    QTemporaryDir dir;
};

void tst_PdfWriter::glyphsAndAdvancesAsQtReadsThem_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    // Besides ASCII: degree sign, middle dot, en dash and accented letters, all in the Basic
    // Multilingual Plane, so each character is one QChar.
    const QString latin = QStringLiteral("AZaz09 -+.,:%°·–<>()/ÄéøÅ");
    QTest::newRow("Liberation Sans") << family("Liberation Sans") << latin;
    QTest::newRow("Liberation Sans Bold") << family("Liberation Sans", true) << latin;
    QTest::newRow("WenQuanYi Micro Hei") << family("WenQuanYi Micro Hei")
                                         << latin + QStringLiteral("调音报告前左高频，：（）蓝牙光纤");
}

void tst_PdfWriter::glyphsAndAdvancesAsQtReadsThem()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    const auto face = PdfFace::load(font);
    QVERIFY(face);
    QCOMPARE(face->bold(), font.bold());
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    const QVector<quint32> expected = raw.glyphIndexesForString(text);
    // One glyph for each QChar, so the i-th glyph lines up with the i-th character.
    QCOMPARE(expected.size(), text.size());
    QRawFont design(raw);
    // With the pixel size set to units per em, design-metric advances come out in font units, the
    // same units face->advance reports; at 2048 units per em a 1139-unit advance reads 1139.
    design.setPixelSize(face->unitsPerEm());
    const QVector<QPointF> advances = design.advancesForGlyphIndexes(expected, QRawFont::UseDesignMetrics);
    for (int i = 0; i < text.size(); ++i) {
        // Glyph 0 would mean Qt found no glyph for this character in the face.
        QVERIFY2(expected[i] != 0, qPrintable(text.mid(i, 1)));
        QCOMPARE(quint32(face->glyph(text.at(i).unicode())), expected[i]);
        QCOMPARE(qreal(face->advance(quint16(expected[i]))), advances[i].x());
    }
    // A private-use code point maps to glyph 0 in every face tested.
    QCOMPARE(face->glyph(0xE123), quint16(0)); // private use: in no face
    QVERIFY(face->ascender() > 0 && face->descender() > 0);
}

// The subset, loaded as a font of its own, draws each kept glyph exactly as
// the whole face does, under its new number.
void tst_PdfWriter::subsetHoldsTheFacesGlyphs()
{
    QFont font = family("Liberation Sans");
    // Without hinting the outlines are not adjusted to the pixel grid, so whole face and subset
    // can be compared element by element.
    font.setHintingPreference(QFont::PreferNoHinting);
    const auto face = PdfFace::load(font);
    QVERIFY(face);
    // Glyph 0 stays first because sorting starts after it; unique then drops repeats such as the
    // two 'n's in "Tuning".
    std::vector<quint16> glyphs{0};
    for (const QChar ch : QStringLiteral("Tuning é Å 8"))
        glyphs.push_back(face->glyph(ch.unicode()));
    std::sort(glyphs.begin() + 1, glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    const size_t asked = glyphs.size();
    // subset appends the component glyphs to the list it is given, so afterwards the list is
    // longer than what was asked.
    const QByteArray file = face->subset(glyphs);
    // The accented letters are built of parts, which came along.
    QVERIFY(glyphs.size() > asked);

    const qreal size = 200;
    QRawFont whole = QRawFont::fromFont(font);
    whole.setPixelSize(size);
    const QRawFont part(file, size, QFont::PreferNoHinting);
    QVERIFY(part.isValid());
    QVERIFY(file.size() < 40 * 1024);
    for (size_t k = 0; k < glyphs.size(); ++k) {
        // The subset numbers glyphs by their position in the list: glyph k of the subset must
        // match glyphs[k] of the whole face.
        const QPainterPath a = whole.pathForGlyph(glyphs[k]), b = part.pathForGlyph(quint32(k));
        QCOMPARE(b.elementCount(), a.elementCount());
        QCOMPARE(b.boundingRect(), a.boundingRect());
    }
}

// A family that is not installed is not taken for another (Qt would
// substitute one): the sheet then goes through Qt's writer.
void tst_PdfWriter::facesThatCannotBeEmbedded()
{
    QVERIFY(!PdfFace::load(family("No Such Family 1234")));
}

void tst_PdfWriter::documentReadsBack()
{
    QVERIFY(dir.isValid());
    const PdfFaces faces = sheetFaces();
    QVERIFY(faces.complete());
    // A4 in points.
    PdfDocument doc(QSizeF(595.28, 841.89), faces);
    doc.setTitle(QStringLiteral("调音报告 Tuning"));
    doc.setCreator(QStringLiteral("Kestrix Console"));
    PdfFont latin;
    latin.points = 12;
    PdfFont latinBold = latin;
    latinBold.bold = true;
    PdfFont chineseBold;
    chineseBold.points = 14;
    chineseBold.bold = true;
    chineseBold.cjkFirst = true;
    // Advances add up character by character; a missing character takes
    // the first face's empty glyph.
    QCOMPARE(doc.advance(QStringLiteral("CH1 CH2"), latin),
             doc.advance(QStringLiteral("CH1 "), latin) + doc.advance(QStringLiteral("CH2"), latin));
    QVERIFY(doc.advance(QStringLiteral("调音"), chineseBold) > doc.advance(QStringLiteral("CH"), chineseBold));
    doc.text(QPointF(72, 100), QStringLiteral("Level -12.5dB, delay 3.53 ms"), latin, Qt::black);
    doc.text(QPointF(72, 130), QStringLiteral("前右低频 FR-Woofer 蓝牙"), chineseBold, Qt::darkBlue);
    doc.text(QPointF(72, 145), QStringLiteral("Output channels"), latinBold, Qt::black);
    // An emoji outside the BMP and a private-use character are in no face; the text around them
    // must still extract.
    doc.text(QPointF(72, 160), QStringLiteral("Golf \U0001F600 \uE123 end"), latin, Qt::black);
    doc.fillRect(QRectF(72, 200, 200, 20), QColor(232, 236, 240));
    doc.line(QPointF(72, 230), QPointF(272, 230), Qt::red, 1);
    {
        // Drawn through the document's QPainter device: a gradient, a clip, a dashed line, an
        // ellipse and text.
        QPainter p(&doc.painterDevice());
        QLinearGradient fill(0, 250, 0, 350);
        fill.setColorAt(0, QColor(12, 15, 19));
        fill.setColorAt(1, QColor(7, 8, 10));
        p.fillRect(QRectF(72, 250, 300, 100), fill);
        p.setClipRect(QRectF(72, 250, 300, 100));
        QPen pen(QColor(255, 0, 0), 2);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        // The line runs from 60 to 400 while the clip spans 72 to 372, so its ends must be cut
        // off.
        p.drawLine(QPointF(60, 300), QPointF(400, 300));
        p.drawEllipse(QPointF(200, 300), 30, 20);
        p.drawText(QPointF(80, 340), QStringLiteral("20k"));
    }
    doc.newPage();
    doc.text(QPointF(72, 100), QStringLiteral("page two 第二页"), latin, Qt::black);
    QCOMPARE(doc.pageCount(), 2);

    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(doc.finish());
    f.close();

    const Run info = run(QStringLiteral("pdfinfo"), {path});
    QCOMPARE(info.status, 0);
    QVERIFY2(info.err.isEmpty(), qPrintable(info.err));
    QVERIFY(info.out.contains(QLatin1String("Pages:           2")));
    QVERIFY(info.out.contains(QStringLiteral("调音报告 Tuning")));
    const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QCOMPARE(text.status, 0);
    QVERIFY2(text.err.isEmpty(), qPrintable(text.err));
    for (const char *s : {"Level -12.5dB, delay 3.53 ms", "前右低频 FR-Woofer 蓝牙", "Output channels", "Golf", "end",
                          "20k", "page two 第二页"})
        QVERIFY2(text.out.contains(QString::fromUtf8(s)), s);
    const Run fonts = run(QStringLiteral("pdffonts"), {path});
    QVERIFY2(fonts.err.isEmpty(), qPrintable(fonts.err));
    // The first two lines of pdffonts output are the header and the rule beneath it.
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QCOMPARE(lines.size(), 3); // Latin, Latin bold, Chinese: each a subset with its character map
    for (const QString &line : lines)
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes yes yes"))),
                 qPrintable(line));

    // Rendered: the gradient fills its rectangle, the dashed red line stops
    // at the clip.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QCOMPARE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), path, prefix})
                 .status,
             0);
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // At 72 dpi one point is one pixel, so (300, 260) lies inside the dark gradient.
    QVERIFY(qGray(page.pixel(300, 260)) < 30);
    // (200, 210) lies inside the filled rectangle, which must keep its exact colour.
    QCOMPARE(page.pixelColor(200, 210), QColor(232, 236, 240));
    bool red = false;
    // The dashes leave gaps, so the search scans a range of pixels for a red one.
    for (int x = 80; x < 120 && !red; ++x)
        red = page.pixelColor(x, 300).red() > 200 && page.pixelColor(x, 300).green() < 60;
    QVERIFY(red);
    // Past the clip's right edge at 372 the page stays white.
    for (int x = 380; x < 400; ++x)
        QVERIFY(page.pixelColor(x, 300).red() > 200 && page.pixelColor(x, 300).green() > 200); // white: clipped
}

QTEST_MAIN(tst_PdfWriter)
#include "tst_pdf_writer.moc"
