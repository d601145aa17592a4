// The tuning sheet as a person reads it: its text (pdftotext) carries the
// scene's values in the console's units and the chosen language, its curve
// plots (rendered by pdftoppm) have the curve where the response math puts
// it, and a sheet that cannot be written leaves the old file alone.
#include "graph/graph_picture.h"
#include "graph/response_math.h"
#include "link/session.h"
#include "model/scene_address.h"
#include "model/store.h"
#include "sheet/sheet_command.h"
#include "sheet/tuning_sheet.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kx;

namespace {

// A scene with values that show in every part of the sheet.
ParamImage knownScene()
{
    auto store = std::make_unique<Store>();
    store->loadDefaults();
    ParamImage img = store->Param_Image;
    img.Source() = 2;                    // BT
    img.Master_Volume() = 550;           // -5.0 dB
    img.CH_Volume(2) = 475;              // CH3 -12.5 dB
    img.CH_Delay(2) = 120;               // 120 cm, 3.53 ms
    img.Output_Role(2) = 7;              // FR-Woofer
    img.CH_Phase(1) = 1;
    img.CH_Mute(3) = 1;
    img.HPF_Freq(0) = 80; // CH1 high-pass: Link, -24 dB/oct, 80 Hz
    img.HPF_Type(0) = 1;
    img.HPF_Slope(0) = 3;
    img.HPF_Off(0) = 0;
    img.EQ_Enable(0) = 1; // CH1 band 18: 1000 Hz, +12.0 dB, Q 2.5
    img.EQ_Gain(0, 17) = 270;
    img.EQ_Q(0, 17) = 25;
    img.EQ_Gain(1, 4) = 100; // CH2 has a band set but its EQ bypassed
    img.NoiseGate_Level() = 3;
    img.NoiseGate_On() = 1;
    for (int s = 0; s < kSources; ++s)
        for (int i = 0; i < kMatrixInputs; ++i)
            for (int o = 0; o < kChannels; ++o)
                img.Mix_Matrix(s, i, o) = 0x80; // off
    img.Mix_Matrix(2, 0, 2) = 75;              // BT page, IN1 to CH3 at 75 %
    return img;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

// Page `page` (0 first) rendered at `dpi`.
QImage pdfPage(const QString &pdf, int page, int dpi, const QString &prefix)
{
    const QString n = QString::number(page + 1);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), n,
                                         QStringLiteral("-l"), n, QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class tst_TuningSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesInUnitsAndLanguage_data();
    void valuesInUnitsAndLanguage();
    void curvesWhereTheMathPutsThem();
    void measurementInItsSidesPlot();
    void sheetFromTheConsoleDefaults();
    void sceneOfAnAllScenesFile();
    void letterPaper();
    void longLinesStayOnThePage();
    void longTitleLinesKeepTheFooter_data();
    void longTitleLinesKeepTheFooter();
    void hostileImages_data();
    void hostileImages();
    void unwritableSaveKeepsTheOldFile();

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

void tst_TuningSheet::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils missing");
    const ParamImage img = knownScene();
    QVERIFY(writeFile(QStringLiteral("known.SCE"), QByteArray(reinterpret_cast<const char *>(img.data()), kImageSize)));
}

void tst_TuningSheet::valuesInUnitsAndLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Units and captions shared by both languages.
    const QStringList common = {"-12.5dB", "120 cm", "3.53 ms", "-5.0dB", "80 Hz -24dB/Oct", "1000 Hz",
                                "12.0 dB", "2.5", "75%", "180°", "known.SCE"};
    QTest::newRow("English") << true
                             << common + QStringList{"Tuning sheet", "FR-Woofer", "Link", "Source", "BT", "L-3",
                                                     "muted", "bypassed", "Source page: BT", "CH1 · FL-Tweeter",
                                                     "not read back from a machine"}
                             << QStringList{"调音报告", "Source page: HI", "CH2 ·", "Groups and links"};
    QTest::newRow("Chinese") << false
                             << common + QStringList{"调音报告", "前右低频", "蓝牙", "3级", "静音", "旁通",
                                                     "音源页：蓝牙", "CH1 · 前左高频", "未从机器读取"}
                             << QStringList{"Tuning sheet", "FR-Woofer", "音源页：高电平", "CH2 ·"};
}

void tst_TuningSheet::valuesInUnitsAndLanguage()
{
    QFETCH(bool, english);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QString out = path(english ? QStringLiteral("en.pdf") : QStringLiteral("zh.pdf"));
    QString why;
    QCOMPARE(runSheetCommand({path(QStringLiteral("known.SCE")), out, english, false}, &why), 0);
    // The whole CJK font would be megabytes: only the glyphs used go in.
    QVERIFY(QFileInfo(out).size() < 1024 * 1024);
    const QString text = pdfText(out);
    QVERIFY(!text.isEmpty());
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(s));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s));
    // Every font is embedded (the reader needs none of its own).
    const QString fonts = run(QStringLiteral("pdffonts"), {out});
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(line.contains(QLatin1String(" yes ")), qPrintable(line));
    if (!english)
        QVERIFY(fonts.contains(QLatin1String("WenQuanYi")) || fonts.contains(QLatin1String("Noto")));
}

// Every plot is rendered and looked at in a few columns: the channel drawn
// last has its curve's colour within a few pixels of the row the response
// math gives, and nowhere far from it in that column.
void tst_TuningSheet::curvesWhereTheMathPutsThem()
{
    SheetContent content;
    content.image = knownScene();
    content.english = true;
    std::vector<SheetPlot> plots;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why;
    QVERIFY(writeSheetPdf(buffer, content, Paper::A4, &why, &plots));
    const QString pdf = path(QStringLiteral("curves.pdf"));
    QVERIFY(writeFile(QStringLiteral("curves.pdf"), buffer.data()));
    // All channels, then one per side of the car that has channels: with the
    // known roles front left, front right, rear left, rear right, centre, the rest.
    QCOMPARE(int(plots.size()), 7);
    QCOMPARE(int(plots[0].channels.size()), kChannels);

    ResponseMath math(content.image);
    for (int c = 0; c < kChannels; ++c) {
        math.HPF_Response_Update(c);
        math.LPF_Response_Update(c);
        math.EQ_Response_Update(c);
        math.Curve_Points_Update(c);
    }
    const int dpi = 288; // a 1-point pen is 4 pixels: its middle rows are unblended
    const qreal px = dpi / 72.0; // pixels per point
    QImage page;
    int pageShown = -1;
    int checked = 0;
    for (const SheetPlot &plot : plots) {
        if (plot.page != pageShown) {
            page = pdfPage(pdf, plot.page, dpi, path(QStringLiteral("page%1").arg(plot.page)));
            QVERIFY(!page.isNull());
            pageShown = plot.page;
        }
        const int last = plot.channels.back();
        const QColor colour = curveColour(last);
        const QPolygonF curve = exactCurve(math, last);
        const qreal sx = plot.frame.width() / kGraphFrame.width(), sy = plot.frame.height() / kGraphFrame.height();
        for (int k : {30, 64, 72, 100}) {
            const QPointF g = curve[k];
            if (g.y() < kGraphFrame.top() + 6 || g.y() > kGraphFrame.bottom() - 6)
                continue; // clipped, or on the frame
            const int x = qRound((plot.frame.left() + (g.x() - kGraphFrame.left()) * sx) * px);
            const qreal yExpected = (plot.frame.top() + (g.y() - kGraphFrame.top()) * sy) * px;
            const int top = qCeil(plot.frame.top() * px) + 2, bottom = qFloor(plot.frame.bottom() * px) - 2;
            int nearest = 1 << 20, farthest = 0;
            for (int y = top; y <= bottom; ++y) {
                if (!near(page.pixelColor(x, y), colour, 60))
                    continue;
                const int d = qAbs(y - qRound(yExpected));
                nearest = std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
            QVERIFY2(nearest <= 3, qPrintable(QStringLiteral("plot on page %1, CH%2, point %3: no curve pixel near row %4")
                                                  .arg(plot.page)
                                                  .arg(last + 1)
                                                  .arg(k)
                                                  .arg(yExpected)));
            QVERIFY2(farthest <= 8, qPrintable(QStringLiteral("CH%1, point %2: curve colour %3 px off its row")
                                                   .arg(last + 1)
                                                   .arg(k)
                                                   .arg(farthest)));
            ++checked;
        }
    }
    QVERIFY(checked >= 12);

    // CH1's +12 dB band at 1 kHz lifts its curve about 48 rows above 0 dB in
    // the plot of all channels, drawn in CH1's red.
    const SheetPlot &all = plots[0];
    page = pdfPage(pdf, all.page, dpi, path(QStringLiteral("all")));
    const QPointF peak = exactCurve(math, 0)[72];
    QVERIFY(peak.y() < 168 - 40);
    const qreal sx = all.frame.width() / kGraphFrame.width(), sy = all.frame.height() / kGraphFrame.height();
    const int x = qRound((all.frame.left() + (peak.x() - kGraphFrame.left()) * sx) * px);
    const int y = qRound((all.frame.top() + (peak.y() - kGraphFrame.top()) * sy) * px);
    bool red = false;
    for (int dy = -3; dy <= 3; ++dy)
        red = red || near(page.pixelColor(x, y + dy), curveColour(0), 60);
    QVERIFY(red);
}

// A channel's measurement strokes go into the plot of its side of the car,
// where the graph's coordinates put them, and not into the plot of all
// channels; a line under the plot says what they are.
void tst_TuningSheet::measurementInItsSidesPlot()
{
    SheetContent content;
    content.image = knownScene();
    content.english = true;
    const int ch = 2;                    // CH3, FR-Woofer: front right
    const qreal row = 168 - 4 * 10;      // +10 dB
    const QColor mark = paperInk(Qt::white); // the prediction's white, printed dark on the sheet's white plot
    GraphStroke line{QPolygonF(QVector<QPointF>{QPointF(234, row), QPointF(1254, row)}), mark, 1.5};
    content.measured[ch] = {line};
    std::vector<SheetPlot> plots;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why;
    QVERIFY(writeSheetPdf(buffer, content, Paper::A4, &why, &plots));
    QVERIFY(writeFile(QStringLiteral("measured.pdf"), buffer.data()));
    const QString pdf = path(QStringLiteral("measured.pdf"));
    QVERIFY(pdfText(pdf).contains(
        QLatin1String("CH3: measured (dark), predicted as set (black), target (dashed yellow)")));

    const int dpi = 144;
    const qreal px = dpi / 72.0;
    // How many pixels of the mark's ink sit within two pixels of the line's
    // row in a few columns of a plot.
    const auto inkNearRow = [&](const SheetPlot &plot, const QImage &page) {
        const qreal sy = plot.frame.height() / kGraphFrame.height();
        const int y = qRound((plot.frame.top() + (row - kGraphFrame.top()) * sy) * px);
        int found = 0;
        for (qreal share : {0.2, 0.5, 0.8}) {
            const int x = qRound((plot.frame.left() + plot.frame.width() * share) * px);
            bool inked = false;
            for (int dy = -2; dy <= 2; ++dy)
                inked = inked || near(page.pixelColor(x, y + dy), mark, 40);
            found += inked ? 1 : 0;
        }
        return found;
    };
    int sides = 0;
    for (size_t i = 0; i < plots.size(); ++i) {
        const SheetPlot &plot = plots[i];
        const bool mine = std::find(plot.channels.begin(), plot.channels.end(), ch) != plot.channels.end();
        const QImage page = pdfPage(pdf, plot.page, dpi, path(QStringLiteral("measured%1").arg(i)));
        QVERIFY(!page.isNull());
        if (i == 0) {
            QCOMPARE(inkNearRow(plot, page), 0); // all channels: curves only
        } else if (mine) {
            QCOMPARE(inkNearRow(plot, page), 3);
            ++sides;
        } else {
            QCOMPARE(inkNearRow(plot, page), 0);
        }
    }
    QCOMPARE(sides, 1);
}

void tst_TuningSheet::sheetFromTheConsoleDefaults()
{
    auto store = std::make_unique<Store>();
    store->loadDefaults();
    store->Sync_Groups[0][0] = store->Sync_Groups[1][0] = 1;
    store->Link_Table[4][5] = store->Link_Table[5][4] = 1;
    store->Link_Mode[4] = 1;
    LinkSession session;
    SheetContent notRead = sheetFromStore(*store, session, true);
    QVERIFY(notRead.machineName.isEmpty());
    store->Param_Image.Firmware_Version() = 17;
    session.Identity_Stage = 2;
    SheetContent content = sheetFromStore(*store, session, true);
    content.title = {QStringLiteral("Golf VII"), QStringLiteral("A. Customer"), QStringLiteral("B. Installer"),
                     QStringLiteral("Doors damped")};
    const QString out = path(QStringLiteral("defaults.pdf"));
    QString why;
    QVERIFY2(saveSheetPdf(out, content, Paper::A4, &why), qPrintable(why));
    const QString text = pdfText(out);
    for (const char *s : {"Golf VII", "A. Customer", "B. Installer", "Doors damped", "Kestrix, firmware version 17",
                          "FL-Tweeter", "Subwoofer", "CEN-FULL", "Group 1", "CH1, CH2", "CH5 <-> CH6 (EQ only)", "OFF",
                          "0.0dB"})
        QVERIFY2(text.contains(QLatin1String(s)), s);
    // Defaults: every band flat, so no EQ list; all crosspoints on at 0 %.
    QVERIFY(!text.contains(QLatin1String("EQ bands that differ from flat")));
    QCOMPARE(text.count(QStringLiteral("Source page:")), kSources);
}

void tst_TuningSheet::sceneOfAnAllScenesFile()
{
    QByteArray all;
    for (int k = 1; k <= kSceneSlots; ++k) {
        ParamImage img = knownScene();
        img.Master_Volume() = uint16_t(600 - 10 * k); // scene k: -k dB
        all += QByteArray(reinterpret_cast<const char *>(img.data()), kImageSize);
    }
    QVERIFY(writeFile(QStringLiteral("car.ALL"), all));
    const QString out = path(QStringLiteral("scene4.pdf"));
    QString why;
    QCOMPARE(runSheetCommand({path(QStringLiteral("car.ALL:4")), out, true, false}, &why), 0);
    const QString text = pdfText(out);
    QVERIFY(text.contains(QLatin1String("car.ALL:4")));
    QVERIFY(text.contains(QLatin1String("-4.0dB")));
    QVERIFY(!text.contains(QLatin1String("-3.0dB")) && !text.contains(QLatin1String("-5.0dB")));
}

void tst_TuningSheet::letterPaper()
{
    const QString out = path(QStringLiteral("letter.pdf"));
    QString why;
    QCOMPARE(runSheetCommand({path(QStringLiteral("known.SCE")), out, true, true}, &why), 0);
    const QString info = run(QStringLiteral("pdfinfo"), {out});
    QVERIFY2(info.contains(QLatin1String("612 x 792 pts")), qPrintable(info));
    QVERIFY(pdfText(out).contains(QLatin1String("FR-Woofer")));
}

// Title lines longer than the page break between words, around Chinese
// characters, and inside a word wider than a line; nothing is lost and
// nothing passes the right margin.
void tst_TuningSheet::longLinesStayOnThePage()
{
    SheetContent content;
    content.image = knownScene();
    content.english = true;
    const QString word = QStringLiteral("x").repeated(300);
    content.title.notes = QStringLiteral("Doors damped with two layers, ").repeated(8) + word +
                          QStringLiteral(" 门板已做隔音处理").repeated(12);
    content.title.car = QStringLiteral("Golf \U0001F600 \uE123 VII"); // characters in no face
    const QString out = path(QStringLiteral("long.pdf"));
    QString why;
    QVERIFY2(saveSheetPdf(out, content, Paper::A4, &why), qPrintable(why));
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), out, QStringLiteral("-")});
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QString words;
    int seen = 0, xs = 0;
    for (auto it = box.globalMatch(html); it.hasNext(); ++seen) {
        const auto m = it.next();
        QVERIFY2(m.captured(1).toDouble() >= 36 - 0.5, qPrintable(m.captured(3)));
        QVERIFY2(m.captured(2).toDouble() <= 595.28 - 36 + 0.5, qPrintable(m.captured(3)));
        words += m.captured(3);
        if (m.captured(3).count(QLatin1Char('x')) == m.captured(3).size())
            xs += m.captured(3).size();
    }
    QVERIFY(seen > 100);
    QCOMPARE(xs, word.size()); // the long word, broken over lines, whole
    QCOMPARE(words.count(QStringLiteral("门板已做隔音处理")), 12);
    QVERIFY(words.contains(QLatin1String("VII")));
}

namespace {

struct Word {
    qreal xMin, yMin, xMax, yMax;
    QString text;
};

// The words of each page, from pdftotext -bbox (points from the page's
// top-left corner).
QVector<QVector<Word>> pageWords(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QVector<QVector<Word>> pages;
    for (const QString &page : html.split(QStringLiteral("<page ")).mid(1)) {
        pages.append(QVector<Word>());
        for (auto it = box.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            pages.last().append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                 m.captured(4).toDouble(), m.captured(5)});
        }
    }
    return pages;
}

// The footer of a page: the words of its lowest line.
QVector<Word> footerOf(const QVector<Word> &words)
{
    qreal lowest = 0;
    for (const Word &w : words)
        lowest = std::max(lowest, w.yMin);
    QVector<Word> line;
    for (const Word &w : words)
        if (w.yMin > lowest - 1)
            line.append(w);
    return line;
}

} // namespace

// A title line of some 1,300 characters: the footer stays one line at its
// place on every page (as with a short title), everything else stays above
// it, and the line is cut with "…" after a few lines.
void tst_TuningSheet::longTitleLinesKeepTheFooter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("mostLines");
    QTest::newRow("car") << "car" << 3;
    QTest::newRow("customer") << "customer" << 3;
    QTest::newRow("installer") << "installer" << 3;
    QTest::newRow("notes") << "notes" << 12;
}

void tst_TuningSheet::longTitleLinesKeepTheFooter()
{
    QFETCH(QString, field);
    QFETCH(int, mostLines);
    SheetContent content;
    content.image = knownScene();
    content.english = true;
    const QString shortOut = path(QStringLiteral("short-title-%1.pdf").arg(field));
    content.title.car = QStringLiteral("Golf");
    QString why;
    QVERIFY2(saveSheetPdf(shortOut, content, Paper::A4, &why), qPrintable(why));

    const QString longLine = QStringLiteral("Zanzibar ").repeated(145); // 1,305 characters
    QString *typed = field == QLatin1String("car")        ? &content.title.car
                     : field == QLatin1String("customer") ? &content.title.customer
                     : field == QLatin1String("installer") ? &content.title.installer
                                                          : &content.title.notes;
    *typed = longLine;
    const QString out = path(QStringLiteral("long-title-%1.pdf").arg(field));
    QVERIFY2(saveSheetPdf(out, content, Paper::A4, &why), qPrintable(why));

    const QVector<QVector<Word>> want = pageWords(shortOut), got = pageWords(out);
    QCOMPARE(got.size(), want.size());
    const qreal pageW = 595.28, margin = 36;
    for (int p = 0; p < got.size(); ++p) {
        const QVector<Word> foot = footerOf(got[p]), wantFoot = footerOf(want[p]);
        QVERIFY(!foot.isEmpty());
        // At the short title's place, one line, inside the margins, the page
        // number last.
        QVERIFY2(qAbs(foot.first().yMin - wantFoot.first().yMin) < 0.5, qPrintable(QString::number(foot.first().yMin)));
        QVERIFY(qAbs(foot.first().yMax - wantFoot.first().yMax) < 0.5);
        for (const Word &w : foot) {
            QVERIFY(qAbs(w.yMin - foot.first().yMin) < 0.5);
            QVERIFY2(w.xMin >= margin - 0.5 && w.xMax <= pageW - margin + 0.5, qPrintable(w.text));
        }
        QCOMPARE(foot.last().text, QString::number(p + 1));
        QCOMPARE(foot.first().text, QStringLiteral("Tuning"));
        // Everything else above it.
        for (const Word &w : got[p])
            if (w.yMin < foot.first().yMin - 0.5)
                QVERIFY2(w.yMax <= foot.first().yMin, qPrintable(QStringLiteral("page %1: %2 at %3").arg(p + 1).arg(w.text).arg(w.yMax)));
    }
    // The long line on the first page: at most `mostLines` lines, the last
    // ending in "…", and its start kept.
    QSet<int> lines;
    bool dots = false;
    for (const Word &w : got[0]) {
        if (!w.text.startsWith(QLatin1Char('Z')) && w.text != QStringLiteral("…"))
            continue; // no other word of the sheet starts with Z
        if (w.yMin > footerOf(got[0]).first().yMin - 0.5)
            continue; // the car's name in the footer, cut to its room
        lines.insert(qRound(w.yMin * 10));
        dots = dots || w.text.endsWith(QStringLiteral("…"));
    }
    QCOMPARE(lines.size(), mostLines);
    QVERIFY(dots);
    if (field == QLatin1String("car")) { // the footer names the car, cut
        QString foot;
        for (const Word &w : footerOf(got[0]))
            foot += w.text + QLatin1Char(' ');
        QVERIFY2(foot.contains(QStringLiteral("Zanzibar Zanzibar")) && foot.contains(QStringLiteral("…")), qPrintable(foot));
    }
}

// A scene file is untrusted: any 4096 bytes make a sheet, with the values the
// console cannot show put back into range as after a read-back.
void tst_TuningSheet::hostileImages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("all 0xFF") << QByteArray(kImageSize, char(0xFF));
    QByteArray noise(kImageSize, '\0');
    quint32 x = 12345;
    for (char &b : noise) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    QTest::newRow("noise") << noise;
}

void tst_TuningSheet::hostileImages()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFile(QStringLiteral("hostile.SCE"), bytes));
    const QString out = path(QStringLiteral("hostile.pdf"));
    QString why;
    QCOMPARE(runSheetCommand({path(QStringLiteral("hostile.SCE")), out, true, false}, &why), 0);
    const QString text = pdfText(out);
    QVERIFY(text.contains(QLatin1String("CH10")));
    // Every "dB" figure within the ranges the console shows: levels -60.0 ..
    // 0.0, input gains up to +3.0, digital input sensitivity 0.0 .. 7.0.
    const QRegularExpression level(QStringLiteral("(-?\\d+\\.\\d)dB"));
    auto it = level.globalMatch(text);
    int seen = 0;
    while (it.hasNext()) {
        const double db = it.next().captured(1).toDouble();
        QVERIFY2(db >= -60.0 && db <= 7.0, qPrintable(QString::number(db)));
        ++seen;
    }
    QVERIFY(seen >= kChannels);
}

// A sheet that cannot be written completely (the file size limit of the
// process stops the write) leaves the old file as it was.
void tst_TuningSheet::unwritableSaveKeepsTheOldFile()
{
    QVERIFY(writeFile(QStringLiteral("old.pdf"), QByteArray("the old sheet")));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // SIGXFSZ ignored: the write fails with EFBIG instead of killing.
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 8; exec \"$0\" --sheet \"$1\" -o \"$2\""),
             QStringLiteral(KX_CONSOLE_BIN), path(QStringLiteral("known.SCE")), path(QStringLiteral("old.pdf"))});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), kSheetRefused);
    QVERIFY(p.readAll().contains("old.pdf: cannot be written"));
    QFile old(path(QStringLiteral("old.pdf")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old sheet"));

    // In process: a folder that does not exist.
    QString why;
    SheetContent content;
    content.image = knownScene();
    QVERIFY(!saveSheetPdf(path(QStringLiteral("no/such/folder.pdf")), content, Paper::A4, &why));
    QVERIFY(why.contains(QLatin1String("folder.pdf: cannot be written")));
}

QTEST_MAIN(tst_TuningSheet)
#include "tst_tuning_sheet.moc"
