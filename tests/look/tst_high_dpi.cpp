// The console on high-density screens: every window rendered by
// kx-scaled-render in a process of its own at the screen factors of scaled
// desktops and 4K laptops (1, 1.25, 1.5, 2) and on a 192-DPI screen. Each
// picture is its logical size times the factor; at 2 it is drawn at that
// resolution (downscaled it is the 1x picture, and it holds detail that the
// 1x picture enlarged cannot); no text leaves its field at 96 or 192 DPI; a
// marker drag and a typed field made at device pixels leave the machine
// with the values they leave at 1x.
//
// The offscreen platform's own screen reads as 100 DPI, which the console's
// unrounded scaling would take for 104 %: every run names its DPI
// (QT_FONT_DPI), 96 for a desktop at 100 %.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace
{

// Share of the pixels of a 2x picture, halved, that may differ from the 1x
// picture by more than a quarter of the colour range.
// (Measured: 0.5 to 1 % for the main window and most dialogs, 2.1 % for the
// car plan with its drawn badges.)
constexpr double kSharedTolerance = 0.025;

const QStringList kWindows = {QStringLiteral("main-before"), QStringLiteral("main"),       QStringLiteral("sources"),
                              QStringLiteral("car-map"),     QStringLiteral("sensitivity"), QStringLiteral("about"),
                              QStringLiteral("link"),        QStringLiteral("scenes")};

// Runs kx-scaled-render with the screen's DPI and factor; its error text
// when it fails.
QString run(const QStringList &args, int dpi, const QString &factor)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    if (factor.isEmpty())
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    else
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(KX_SCALED_RENDER), args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("kx-scaled-render did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("kx-scaled-render %1 ended with %2").arg(args.join(QLatin1Char(' '))).arg(p.exitCode());
    return {};
}

// Each 2 x 2 block of `dense` averaged: the 1x picture it would give.
QImage halved(const QImage &dense)
{
    const QImage d = dense.convertToFormat(QImage::Format_RGB32);
    QImage out(d.width() / 2, d.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(d.constScanLine(2 * y));
        const auto *b = reinterpret_cast<const QRgb *>(d.constScanLine(2 * y + 1));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            int r = 0, g = 0, bl = 0;
            for (QRgb q : p) {
                r += qRed(q);
                g += qGreen(q);
                bl += qBlue(q);
            }
            o[x] = qRgb((r + 2) / 4, (g + 2) / 4, (bl + 2) / 4);
        }
    }
    return out;
}

// Share of the pixels whose colour differs by more than `level` in a channel.
double differingShare(const QImage &a, const QImage &b, int level)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += qAbs(qRed(p[col]) - qRed(q[col])) > level || qAbs(qGreen(p[col]) - qGreen(q[col])) > level ||
                 qAbs(qBlue(p[col]) - qBlue(q[col])) > level;
    }
    return double(n) / (double(x.width()) * x.height());
}

// Detail finer than a logical pixel: the mean square of each device pixel's
// grey against the mean of its 2 x 2 block. A picture enlarged by pixel
// doubling has none; one drawn at 2x has it on every edge of text and curve.
double fineDetail(const QImage &dense)
{
    const QImage g = dense.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y + 1 < g.height(); y += 2) {
        const uchar *a = g.constScanLine(y);
        const uchar *b = g.constScanLine(y + 1);
        for (int x = 0; x + 1 < g.width(); x += 2) {
            const double v[4] = {double(a[x]), double(a[x + 1]), double(b[x]), double(b[x + 1])};
            const double m = (v[0] + v[1] + v[2] + v[3]) / 4;
            for (double q : v)
                sum += (q - m) * (q - m);
        }
    }
    return sum / (double(g.width()) * g.height());
}

QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureSizes_data();
    void pictureSizes();
    void sharpAtTwo_data();
    void sharpAtTwo();
    void textFits_data();
    void textFits();
    void gesturesAtFactors_data();
    void gesturesAtFactors();

private:
    QString dirOf(const QString &run) const { return out.filePath(run); }
    QTemporaryDir out;
    QMap<QString, QString> failed; // run -> its error
};

void tst_HighDpi::initTestCase()
{
    QVERIFY(out.isValid());
    const struct {
        const char *name;
        int dpi;
        const char *factor;
        const char *lang;
    } runs[] = {{"1", 96, "1", "en"},      {"1.25", 96, "1.25", "en"}, {"1.5", 96, "1.5", "en"},
                {"2", 96, "2", "en"},      {"192dpi", 192, "", "en"},  {"96dpi-zh", 96, "", "zh"},
                {"192dpi-zh", 192, "", "zh"}};
    for (const auto &r : runs) {
        const QString name = QLatin1String(r.name);
        const QString error = run({QStringLiteral("render"), dirOf(name), QLatin1String(r.lang)}, r.dpi,
                                  QLatin1String(r.factor));
        if (!error.isEmpty())
            failed[name] = error;
    }
}

void tst_HighDpi::pictureSizes_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<double>("factor");
    QTest::newRow("125 %") << QStringLiteral("1.25") << 1.25;
    QTest::newRow("150 %") << QStringLiteral("1.5") << 1.5;
    QTest::newRow("200 %") << QStringLiteral("2") << 2.0;
    QTest::newRow("192 DPI screen") << QStringLiteral("192dpi") << 2.0;
}

// Logical size x factor: the window keeps its layout and gains pixels.
void tst_HighDpi::pictureSizes()
{
    QFETCH(QString, run);
    QFETCH(double, factor);
    QVERIFY2(!failed.contains(QStringLiteral("1")), qPrintable(failed.value(QStringLiteral("1"))));
    QVERIFY2(!failed.contains(run), qPrintable(failed.value(run)));
    for (const QString &w : kWindows) {
        const QImage one(dirOf(QStringLiteral("1")) + QLatin1Char('/') + w + QStringLiteral(".png"));
        const QImage scaled(dirOf(run) + QLatin1Char('/') + w + QStringLiteral(".png"));
        QVERIFY2(!one.isNull() && !scaled.isNull(), qPrintable(w));
        QVERIFY2(qAbs(scaled.width() - one.width() * factor) <= 1 && qAbs(scaled.height() - one.height() * factor) <= 1,
                 qPrintable(QStringLiteral("%1: %2 x %3 at 1x, %4 x %5 at %6")
                                .arg(w)
                                .arg(one.width())
                                .arg(one.height())
                                .arg(scaled.width())
                                .arg(scaled.height())
                                .arg(factor)));
    }
    const QImage main(dirOf(run) + QStringLiteral("/main.png"));
    QCOMPARE(main.size(), QSize(qRound(1260 * factor), qRound(700 * factor)));
}

void tst_HighDpi::sharpAtTwo_data()
{
    QTest::addColumn<QString>("window");
    // How much more detail within a logical pixel the 2x picture holds than
    // the 1x picture smoothly enlarged: the graph, text and pictures drawn
    // at 2x give some three times as much; the sources dialog's flat plates
    // and its 80 small fields less.
    QTest::addColumn<double>("moreDetail");
    for (const QString &w : kWindows)
        QTest::newRow(qPrintable(w)) << w
                                     << (w == QLatin1String("sources") ? 0.9 : w == QLatin1String("sensitivity") ? 1.5 : 2.0);
}

// At 2x the picture is drawn, not enlarged: halved again it is the 1x
// picture but for the letters' and lines' antialiasing, and it holds detail
// within each logical pixel that the 1x picture enlarged (smoothly) lacks.
void tst_HighDpi::sharpAtTwo()
{
    QFETCH(QString, window);
    QFETCH(double, moreDetail);
    QVERIFY2(!failed.contains(QStringLiteral("2")), qPrintable(failed.value(QStringLiteral("2"))));
    const QImage one = QImage(dirOf(QStringLiteral("1")) + QLatin1Char('/') + window + QStringLiteral(".png"))
                           .convertToFormat(QImage::Format_RGB32);
    const QImage two(dirOf(QStringLiteral("2")) + QLatin1Char('/') + window + QStringLiteral(".png"));
    QVERIFY(!one.isNull() && two.size() == one.size() * 2);

    // A colour change of more than a quarter of the range: a different
    // picture, not a differently antialiased edge.
    const double share = differingShare(halved(two), one, 64);
    qInfo("%s: halved 2x against 1x %.3f %%", qPrintable(window), share * 100);
    QVERIFY2(share <= kSharedTolerance,
             qPrintable(QStringLiteral("halved 2x picture differs from 1x in %1 % of its pixels").arg(share * 100)));

    const double drawn = fineDetail(two);
    const double enlarged = fineDetail(one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const double doubled = fineDetail(one.scaled(two.size()));
    QCOMPARE(doubled, 0.0);
    qInfo("%s: fine detail drawn %.1f, enlarged %.1f", qPrintable(window), drawn, enlarged);
    QVERIFY2(drawn > moreDetail * enlarged,
             qPrintable(QStringLiteral("detail within a logical pixel: drawn %1, 1x enlarged %2").arg(drawn).arg(enlarged)));
}

void tst_HighDpi::textFits_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("base");
    QTest::newRow("96 DPI English") << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("192 DPI English") << QStringLiteral("192dpi") << QStringLiteral("1");
    QTest::newRow("96 DPI Chinese") << QStringLiteral("96dpi-zh") << QStringLiteral("96dpi-zh");
    QTest::newRow("192 DPI Chinese") << QStringLiteral("192dpi-zh") << QStringLiteral("96dpi-zh");
    QTest::newRow("125 % English") << QStringLiteral("1.25") << QStringLiteral("1");
    QTest::newRow("150 % English") << QStringLiteral("1.5") << QStringLiteral("1");
    QTest::newRow("200 % English") << QStringLiteral("2") << QStringLiteral("1");
}

// Every label's, button's and field's text measured against its rectangle
// with the widget's own font (kx-scaled-render's fit.txt): at 192 DPI and at
// every factor no text leaves its field that does not at 96 DPI, 100 %.
// (The texts that overflow at 96 DPI already are listed by the 96 DPI rows'
// messages: the matrix's "1.00" fields, "UnMark", the About dialog's
// firmware caption; the 1x look keeps them for now.)
void tst_HighDpi::textFits()
{
    QFETCH(QString, run);
    QFETCH(QString, base);
    QVERIFY2(!failed.contains(run), qPrintable(failed.value(run)));
    QVERIFY2(!failed.contains(base), qPrintable(failed.value(base)));
    const auto names = [](QStringList lines) {
        QStringList out;
        for (const QString &l : lines)
            out << l.section(QLatin1Char('"'), 0, 1); // window, widget and text, not the figures
        return out;
    };
    QStringList lines = readLines(dirOf(run) + QStringLiteral("/fit.txt"));
    QVERIFY(!lines.isEmpty());
    const QString last = lines.takeLast();
    QVERIFY2(last.startsWith(QLatin1String("checked ")), qPrintable(last));
    // Every window's texts were measured (some 500 widgets).
    QVERIFY2(last.mid(8).toInt() >= 400, qPrintable(last));
    QStringList baseLines = readLines(dirOf(base) + QStringLiteral("/fit.txt"));
    QVERIFY(!baseLines.isEmpty());
    QCOMPARE(baseLines.takeLast(), last);
    if (run == base) {
        if (!lines.isEmpty())
            qInfo("overflowing at 96 DPI, 100 %%:\n%s", qPrintable(lines.join(QLatin1Char('\n'))));
        return;
    }
    QStringList added;
    const QStringList before = names(baseLines);
    for (const QString &l : lines)
        if (!before.contains(l.section(QLatin1Char('"'), 0, 1)))
            added << l;
    QVERIFY2(added.isEmpty(), qPrintable(added.join(QLatin1Char('\n'))));
}

void tst_HighDpi::gesturesAtFactors_data()
{
    QTest::addColumn<QString>("factor");
    QTest::newRow("150 %") << QStringLiteral("1.5");
    QTest::newRow("200 %") << QStringLiteral("2");
}

// The same band-marker drag and typed frequency, made at the device pixels
// of each factor, leave the machine with the same values as at 1x.
void tst_HighDpi::gesturesAtFactors()
{
    QFETCH(QString, factor);
    const QString at1 = out.filePath(QStringLiteral("frames-1.txt"));
    if (!QFile::exists(at1))
        QCOMPARE(run({QStringLiteral("frames"), at1}, 96, QStringLiteral("1")), QString());
    const QString here = out.filePath(QStringLiteral("frames-%1.txt").arg(factor));
    QCOMPARE(run({QStringLiteral("frames"), here}, 96, factor), QString());
    const QStringList one = readLines(at1);
    // The drag moved band 11 and the field set band 13: frames of both.
    QVERIFY2(one.size() >= 2, qPrintable(one.join(QLatin1Char(' '))));
    const auto sent = [&one](const char *head) {
        return std::any_of(one.cbegin(), one.cend(), [head](const QString &f) { return f.startsWith(QLatin1String(head)); });
    };
    QVERIFY2(sent("0508000a") && sent("0508000c"), qPrintable(one.join(QLatin1Char(' '))));
    // While the marker moves, the frame pacer may merge moves that find the
    // line busy, so the count of drag frames depends on timing; what each
    // band was last sent may not.
    const auto lastOfEach = [](const QStringList &frames) {
        QMap<QString, QString> last;
        for (const QString &f : frames)
            last[f.left(8)] = f; // command, channel, band
        return last;
    };
    QCOMPARE(lastOfEach(readLines(here)), lastOfEach(one));
}

QTEST_MAIN(tst_HighDpi)
#include "tst_high_dpi.moc"
