// The picture bundle: every picture the console names exists at the size of
// the widget that shows it, the English pictures carry other lettering than
// the Chinese ones, the main background's graph grid stands on the graph's
// pixel mapping, qt.conf carries its setting, and the font substitutions give
// the forms' families Chinese glyphs.
#include "resources/resources.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QRawFont>
#include <QSettings>
#include <QtTest>
#include <cmath>

namespace
{

// Every picture the console references. Width and height are those of the
// widget (or slider handle) that shows it; 0 x 0 where no widget fixes a size.
// Vertical slider handles: 9 px groove + 4 px + 3 px margins = 16 wide, 11 high.
// Horizontal handles: 5 px + 2.5 + 2 px padding ~ 10 wide, 5 px groove + 6 +
// 4.5 px margins ~ 16 high.
struct Expected {
    const char *name;
    int width, height;
};

// clang-format off
const Expected kPictures[] = {
    // Input sources, 98 x 24.
    {"AUXEnter", 98, 24}, {"AUXEnter_EN", 98, 24}, {"AUXNor", 98, 24}, {"AUXNor_EN", 98, 24},
    {"AUXOn", 98, 24}, {"AUXOn_EN", 98, 24}, {"BtEnter", 98, 24}, {"BtEnter_EN", 98, 24},
    {"BtNor", 98, 24}, {"BtNor_EN", 98, 24}, {"BtOn", 98, 24}, {"BtOn_EN", 98, 24},
    {"CoaxEnter", 98, 24}, {"CoaxEnter_EN", 98, 24}, {"CoaxNor", 98, 24}, {"CoaxNor_EN", 98, 24},
    {"CoaxOn", 98, 24}, {"CoaxOn_EN", 98, 24}, {"HlEnter", 98, 24}, {"HlEnter_EN", 98, 24},
    {"HlNor", 98, 24}, {"HlNor_EN", 98, 24}, {"HlOn", 98, 24}, {"HlOn_EN", 98, 24},
    {"OptiEnter", 98, 24}, {"OptiEnter_EN", 98, 24}, {"OptiNor", 98, 24}, {"OptiNor_EN", 98, 24},
    {"OptiOn", 98, 24}, {"OptiOn_EN", 98, 24},
    // Commands of the left panel, 74 x 26.
    {"AllocMapEnter", 74, 26}, {"AllocMapEnter_EN", 74, 26}, {"AllocMapNor", 74, 26},
    {"AllocMapNor_EN", 74, 26}, {"AllocMapOn", 74, 26}, {"AllocMapOn_EN", 74, 26},
    {"AuxDispEnter", 74, 26}, {"AuxDispEnter_EN", 74, 26}, {"AuxDispNor", 74, 26},
    {"AuxDispNor_EN", 74, 26}, {"AuxDispOn", 74, 26}, {"AuxDispOn_EN", 74, 26},
    {"EqBypassEnter", 74, 26}, {"EqBypassEnter_EN", 74, 26}, {"EqBypassNor", 74, 26},
    {"EqBypassNor_EN", 74, 26}, {"EqBypassOn", 74, 26}, {"EqBypassOn_EN", 74, 26},
    {"EqGrapEnter", 74, 26}, {"EqGrapEnter_EN", 74, 26}, {"EqGrapNor", 74, 26},
    {"EqGrapNor_EN", 74, 26}, {"EqGrapOn", 74, 26}, {"EqGrapOn_EN", 74, 26},
    {"EqResetEnter", 74, 26}, {"EqResetEnter_EN", 74, 26}, {"EqResetNor", 74, 26},
    {"EqResetNor_EN", 74, 26}, {"EqResetOn", 74, 26}, {"EqResetOn_EN", 74, 26},
    {"PeqEnter", 74, 26}, {"PeqEnter_EN", 74, 26}, {"PeqNor", 74, 26}, {"PeqNor_EN", 74, 26},
    {"PeqOn", 74, 26}, {"PeqOn_EN", 74, 26}, {"SourceSetEnter", 74, 26},
    {"SourceSetEnter_EN", 74, 26}, {"SourceSetNor", 74, 26}, {"SourceSetNor_EN", 74, 26},
    {"SourceSetOn", 74, 26}, {"SourceSetOn_EN", 74, 26}, {"UniAdjLREnter", 74, 26},
    {"UniAdjLREnter_EN", 74, 26}, {"UniAdjLRNor", 74, 26}, {"UniAdjLRNor_EN", 74, 26},
    {"UniAdjLROn", 74, 26}, {"UniAdjLROn_EN", 74, 26},
    // Top bar.
    {"MenuOptiNor", 60, 21}, {"MenuOptiNor_EN", 60, 21}, {"MenuOptiOn", 60, 21},
    {"MenuOptiOn_EN", 60, 21}, {"MenuSceneNor", 60, 21}, {"MenuSceneNor_EN", 60, 21},
    {"MenuSceneOn", 60, 21}, {"MenuSceneOn_EN", 60, 21}, {"ConnectNor", 88, 21},
    {"ConnectNor_EN", 88, 21}, {"ConnectOn", 88, 21}, {"ConnectOn_EN", 88, 21},
    {"Disconnect", 88, 21}, {"Disconnect_EN", 88, 21}, {"MainClose", 12, 12},
    {"MainCloseEnter", 12, 12}, {"MainCloseOn", 12, 12}, {"MainMin", 12, 4},
    {"MainMinEnter", 12, 4}, {"MainMinOn", 12, 4},
    // Channel selectors, 74 x 22.
    {"CH1Enter", 74, 22}, {"CH2Enter", 74, 22}, {"CH3Enter", 74, 22}, {"CH4Enter", 74, 22},
    {"CH5Enter", 74, 22}, {"CH6Enter", 74, 22}, {"CH7Enter", 74, 22}, {"CH8Enter", 74, 22},
    {"CH9Enter", 74, 22}, {"CH10Enter", 74, 22}, {"CH1Nor", 74, 22}, {"CH2Nor", 74, 22},
    {"CH3Nor", 74, 22}, {"CH4Nor", 74, 22}, {"CH5Nor", 74, 22}, {"CH6Nor", 74, 22},
    {"CH7Nor", 74, 22}, {"CH8Nor", 74, 22}, {"CH9Nor", 74, 22}, {"CH10Nor", 74, 22},
    {"CH1On", 74, 22}, {"CH2On", 74, 22}, {"CH3On", 74, 22}, {"CH4On", 74, 22},
    {"CH5On", 74, 22}, {"CH6On", 74, 22}, {"CH7On", 74, 22}, {"CH8On", 74, 22},
    {"CH9On", 74, 22}, {"CH10On", 74, 22},
    // Channel strip.
    {"CHMuteEnter", 31, 18}, {"CHMuteNor", 31, 18}, {"CHMuteOn", 31, 18},
    {"CHPhaseInv", 31, 18}, {"CHPhaseInv_EN", 31, 18}, {"CHPhaseNonInv", 31, 18},
    {"CHPhaseNonInvEnter", 31, 18}, {"CHPhaseNonInvEnter_EN", 31, 18}, {"CHPhaseNonInv_EN", 31, 18},
    {"W1", 15, 15}, {"W2", 15, 15}, {"W3", 15, 15}, {"W4", 15, 15}, {"R1", 15, 15},
    {"G2", 15, 15}, {"O3", 15, 15}, {"P4", 15, 15}, {"S_Nor", 15, 15}, {"S_On", 15, 15},
    // Slider handles.
    {"CHThumbNor", 16, 11}, {"CHThumbOn", 16, 11}, {"EqThumbNor", 16, 11}, {"EqThumbOn", 16, 11},
    {"MainThumbNor", 16, 11}, {"MainThumbOn", 16, 11}, {"PreThumbNor", 10, 16},
    {"PreThumbOn", 10, 16}, {"SliderHorizontalNor", 10, 16}, {"SliderHorizontalOn", 10, 16},
    // Arrows: frequency steppers 10 x 7; menu indicators have no fixed size.
    {"UpdownDnNor", 10, 7}, {"UpdownDnOn", 10, 7}, {"UpdownUpNor", 10, 7}, {"UpdownUpOn", 10, 7},
    {"DownNor", 0, 0}, {"DownOn", 0, 0},
    // Graph.
    {"LedNor", 10, 11}, {"LedOn", 10, 11}, {"Marker", 11, 11}, {"H_Nor", 16, 16},
    {"H_On", 16, 16}, {"L_Nor", 16, 16}, {"L_On", 16, 16},
    // Matrix dialog.
    {"MatrixDisEnable", 15, 15}, {"MatrixEnable", 15, 15},
    {"HI_8CH", 1061, 688}, {"HI_8CH_EN", 1061, 688}, {"AUX_2CH", 1061, 688},
    {"AUX_2CH_EN", 1061, 688}, {"BT_2CH", 1061, 688}, {"BT_2CH_EN", 1061, 688},
    {"OP_2CH", 1061, 688}, {"OP_2CH_EN", 1061, 688}, {"COAX_2CH", 1061, 688},
    {"COAX_2CH_EN", 1061, 688},
    // Car plan.
    {"CarCH1On", 33, 19}, {"CarCH2On", 33, 19}, {"CarCH3On", 33, 19}, {"CarCH4On", 33, 19},
    {"CarCH5On", 33, 19}, {"CarCH6On", 33, 19}, {"CarCH7On", 33, 19}, {"CarCH8On", 33, 19},
    {"CarCH9On", 33, 19}, {"CarCH10On", 33, 19}, {"CarMapNor", 380, 380},
    {"CarMapNor_EN", 380, 380}, {"CarNor", 104, 210}, {"SpkHiNor", 15, 17},
    {"SpkMidNor", 15, 17}, {"SpkLowNor", 31, 29},
    // Other dialogs, the logo and the transport symbols.
    {"GainForm", 374, 360}, {"GainForm_En", 374, 360}, {"SenceManage", 563, 311},
    {"Loggic", 130, 130}, {"Play", 0, 0}, {"Pause", 0, 0},
    // The main window.
    {"MainBackGround", 1260, 700}, {"MainBackGround_EN", 1260, 700},
};
// clang-format on

QImage picture(const QString &name)
{
    return QImage(QStringLiteral(":/PNG/%1.png").arg(name));
}

// Freq_To_X of the graph: 337.34375 pixels per decade from x 234 at 20 Hz,
// 20000 Hz itself pulled 5 pixels left.
int freqToX(double f)
{
    double v = (std::log10(f) - 1.3010299956639813) * 42.333333333333336 * 7.96875;
    if (f == 20000) v -= 5;
    return int(v + 234);
}

int brightness(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y));
}

} // namespace

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // kxInitResources ran before the application object (main()).
        kxRegisterFonts();
    }

    void everyReferencedPictureLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const Expected &e : kPictures)
            QTest::newRow(e.name) << QString::fromLatin1(e.name) << e.width << e.height;
    }
    void everyReferencedPictureLoads()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        const QImage img = picture(name);
        QVERIFY2(!img.isNull(), qPrintable(name + " is missing from the bundle"));
        if (width == 0) {
            QVERIFY(img.width() >= 6 && img.width() <= 64);
            QVERIFY(img.height() >= 4 && img.height() <= 64);
            return;
        }
        // Window and dialog backgrounds must match their forms pixel for pixel;
        // small pictures are stretched by border-image, so a pixel or two off
        // only scales them.
        const int tolW = width >= 200 ? 0 : qMax(1, width / 10);
        const int tolH = height >= 200 ? 0 : qMax(1, height / 10);
        QVERIFY2(qAbs(img.width() - width) <= tolW && qAbs(img.height() - height) <= tolH,
                 qPrintable(QStringLiteral("%1 is %2 x %3, its widget %4 x %5")
                                .arg(name)
                                .arg(img.width())
                                .arg(img.height())
                                .arg(width)
                                .arg(height)));
    }

    void listHoldsTheDocumentsCount() { QCOMPARE(int(sizeof kPictures / sizeof kPictures[0]), 206); }

    // An English picture is not a copy of the Chinese one: its lettering differs.
    void englishPicturesCarryOtherLettering_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        for (const Expected &e : kPictures) {
            QString name = QString::fromLatin1(e.name);
            if (name.endsWith(QLatin1String("_EN")) || name.endsWith(QLatin1String("_En")))
                QTest::newRow(e.name) << name << name.left(name.size() - 3);
        }
    }
    void englishPicturesCarryOtherLettering()
    {
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const QImage en = picture(english);
        const QImage cn = picture(chinese);
        QVERIFY2(!cn.isNull(), qPrintable(chinese + " has no Chinese counterpart"));
        QCOMPARE(en.size(), cn.size());
        QVERIFY(en.convertToFormat(QImage::Format_ARGB32) != cn.convertToFormat(QImage::Format_ARGB32));
    }

    // The graph grid is part of the background: a vertical line where each axis
    // label's frequency falls, horizontal lines at 4 pixels per dB around row 168.
    void graphGridFollowsThePixelMapping_data()
    {
        QTest::addColumn<QString>("background");
        QTest::newRow("Chinese") << QStringLiteral("MainBackGround");
        QTest::newRow("English") << QStringLiteral("MainBackGround_EN");
    }
    void graphGridFollowsThePixelMapping()
    {
        QFETCH(QString, background);
        const QImage img = picture(background);
        QVERIFY(!img.isNull());

        // Row 100 lies between the +20 dB (88) and +15 dB (108) lines.
        for (int f : {20, 50, 100, 500, 1000, 2000, 5000, 10000, 20000}) {
            const int x = freqToX(f);
            const int line = brightness(img, x, 100);
            QVERIFY2(line > brightness(img, x + 3, 100) + 8,
                     qPrintable(QStringLiteral("no line at %1 Hz").arg(f)));
            if (f > 20)
                QVERIFY2(line > brightness(img, x - 3, 100) + 8,
                         qPrintable(QStringLiteral("no line at %1 Hz").arg(f)));
        }
        QCOMPARE(freqToX(1000), 807);
        QCOMPARE(freqToX(20000), 1241);

        // Column 600 crosses no frequency line (200 Hz is 571, 300 Hz 630).
        for (int db : {20, 10, 0, -10, -20}) {
            const int y = 168 - 4 * db;
            QVERIFY2(brightness(img, 600, y) > brightness(img, 600, y - 3) + 8,
                     qPrintable(QStringLiteral("no line at %1 dB").arg(db)));
        }
        // 0 dB stands out from the other level lines.
        QVERIFY(brightness(img, 600, 168) > brightness(img, 600, 128));
    }

    void qtConfDeclaresTheConsoleNotDpiAware()
    {
        QSettings conf(QStringLiteral(":/qt/etc/qt.conf"), QSettings::IniFormat);
        QCOMPARE(conf.status(), QSettings::NoError);
        QCOMPARE(conf.allKeys(), QStringList{QStringLiteral("Platforms/WindowsArguments")});
        QCOMPARE(conf.value(QStringLiteral("Platforms/WindowsArguments")).toString(),
                 QStringLiteral("dpiawareness=0"));
    }

    // The families the forms name reach a font that has Chinese glyphs itself
    // (QRawFont::fromFont takes the primary font, not the fallbacks).
    void chineseFamiliesCoverChinese_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("微软雅黑") << QStringLiteral("微软雅黑");
        QTest::newRow("微软雅黑 Light") << QStringLiteral("微软雅黑 Light");
    }
    void chineseFamiliesCoverChinese()
    {
        QFETCH(QString, family);
        QFont font(family);
        font.setPixelSize(14);
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        for (const char32_t ch : {U'高', U'电', U'平', U'场', U'景'})
            QVERIFY2(raw.supportsCharacter(uint(ch)), qPrintable(raw.familyName()));
        QVERIFY(raw.supportsCharacter(uint('A')));
    }

    // Latin families keep rendering Chinese captions ("关于Corvane Kestrix" is Arial).
    void latinFamiliesStillDrawChinese_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Arial") << QStringLiteral("Arial");
        QTest::newRow("Agency FB") << QStringLiteral("Agency FB");
    }
    void latinFamiliesStillDrawChinese()
    {
        QFETCH(QString, family);
        const QFontMetrics metrics{QFont(family)};
        QVERIFY(metrics.inFontUcs4(U'关'));
        QVERIFY(metrics.inFontUcs4(U'场'));
    }

    void arialMapsToAMetricCompatibleSans()
    {
        if (!QFontDatabase().families().contains(QStringLiteral("Liberation Sans")))
            QSKIP("Liberation Sans is not installed");
        if (QFontDatabase().families().contains(QStringLiteral("Arial"))) QSKIP("Arial itself is installed");
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
    }

    void agencyFbMapsToACondensedSans()
    {
        const QStringList installed = QFontDatabase().families();
        if (installed.contains(QStringLiteral("Agency FB"))) QSKIP("Agency FB itself is installed");
        if (!installed.contains(QStringLiteral("Liberation Sans Narrow")) &&
            !installed.contains(QStringLiteral("DejaVu Sans Condensed")))
            QSKIP("no condensed sans is installed");
        QFont agency(QStringLiteral("Agency FB"));
        QFont arial(QStringLiteral("Arial"));
        agency.setPixelSize(20);
        arial.setPixelSize(20);
        const QString text = QStringLiteral("Selete Position Name State 123");
        QVERIFY(QFontMetricsF(agency).horizontalAdvance(text) <
                0.9 * QFontMetricsF(arial).horizontalAdvance(text));
    }

    // The largest pictures, the window's backgrounds at 2x (2520 x 1400, 14 MB
    // decoded), are decoded once: taken again they are the cached copy. The
    // window takes its background four times as it starts. (main() below
    // calls kxInitResources before the application object, as the console
    // does.)
    void denseBackgroundsAreDecodedOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Chinese") << QStringLiteral(":/PNG/MainBackGround@2x.png");
        QTest::newRow("English") << QStringLiteral(":/PNG/MainBackGround_EN@2x.png");
    }

    void denseBackgroundsAreDecodedOnce()
    {
        QFETCH(QString, name);
        const QPixmap first(name);
        QVERIFY(!first.isNull());
        const QPixmap again(name);
        QCOMPARE(again.cacheKey(), first.cacheKey());
        // The other backgrounds taken between do not push it out.
        const QPixmap other(name == QLatin1String(":/PNG/MainBackGround@2x.png")
                                ? QStringLiteral(":/PNG/MainBackGround_EN@2x.png")
                                : QStringLiteral(":/PNG/MainBackGround@2x.png"));
        QVERIFY(!other.isNull());
        QCOMPARE(QPixmap(name).cacheKey(), first.cacheKey());
    }
};

int main(int argc, char *argv[])
{
    // As the console starts: the bundle (and the pixmap cache's size) before
    // the application object exists.
    kxInitResources();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Resources test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_resources.moc"
