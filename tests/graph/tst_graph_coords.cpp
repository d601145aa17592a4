// Pixel and frequency mappings of the response graph and its fixed axes.
#include "graph/response_math.h"

#include <QtTest>
#include <climits>
#include <cmath>
#include <limits>

using kx::ResponseMath;

// Data-driven QtTest case for ResponseMath's static pixel and frequency mappings and its axes;
// each *_data slot supplies the rows for the slot of the same name.
class tst_GraphCoords : public QObject
{
    Q_OBJECT

private slots:
    void freqToX_data();
    void freqToX();
    void xToFreq_data();
    void xToFreq();
    void mappingsNeverRunBackwards();
    void axes();
    void curveXIsFixed();
};

void tst_GraphCoords::freqToX_data()
{
    QTest::addColumn<double>("freq");
    QTest::addColumn<int>("x");
    const double inf = std::numeric_limits<double>::infinity();
    // 337.34375 px per decade from x 234 at 20 Hz.
    QTest::newRow("20 Hz is the left edge") << 20.0 << 234;
    QTest::newRow("1000 Hz") << 1000.0 << 807;
    QTest::newRow("100 Hz: 234 + 0.69897 * 337.34") << 100.0 << 469;
    QTest::newRow("19999 Hz, unshifted") << 19999.0 << 1246;
    // The expected values set exactly 20000 Hz five pixels left of 19999 Hz's column, so two
    // neighbouring inputs map out of order here.
    QTest::newRow("20000 Hz exactly, 5 px left") << 20000.0 << 1241;
    // Outside 20..20000 the marker stays at the nearest end.
    QTest::newRow("0 Hz") << 0.0 << 234;
    QTest::newRow("negative") << -5.0 << 234;
    QTest::newRow("19 Hz") << 19.0 << 234;
    QTest::newRow("65535 Hz") << 65535.0 << 1241;
    // NaN is expected at the left edge, and each infinity at the end of its own sign.
    QTest::newRow("NaN") << std::nan("") << 234;
    QTest::newRow("+inf") << inf << 1241;
    QTest::newRow("-inf") << -inf << 234;
}

void tst_GraphCoords::freqToX()
{
    QFETCH(double, freq);
    QFETCH(int, x);
    QCOMPARE(ResponseMath::Freq_To_X(freq), x);
}

void tst_GraphCoords::xToFreq_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("freq");
    QTest::newRow("1241") << 1241 << 19324;
    QTest::newRow("right drag limit 1246: 19995.7 + 5") << 1246 << 20000;
    QTest::newRow("1247") << 1247 << 20000;
    QTest::newRow("807: 999.07 truncated") << 807 << 999;
    QTest::newRow("234") << 234 << 20;
    QTest::newRow("233") << 233 << 20;
    QTest::newRow("0") << 0 << 20;
    QTest::newRow("-1") << -1 << 20;
    // The int extremes must clamp to the ends of the scale rather than wrap.
    QTest::newRow("INT_MIN") << INT_MIN << 20;
    QTest::newRow("INT_MAX") << INT_MAX << 20000;
}

void tst_GraphCoords::xToFreq()
{
    QFETCH(int, x);
    QFETCH(int, freq);
    // int() truncates toward zero, so 999.07 compares as 999.
    QCOMPARE(int(ResponseMath::X_To_Freq(x)), freq);
}

// A sign or order slip in either formula shows as a step backwards somewhere.
void tst_GraphCoords::mappingsNeverRunBackwards()
{
    // The loop stops at 19999 because 20000 maps to 1241 and would step back from 1246.
    int lastX = ResponseMath::Freq_To_X(20);
    for (int f = 21; f <= 19999; ++f) {
        const int x = ResponseMath::Freq_To_X(f);
        QVERIFY2(x >= lastX, qPrintable(QString("Freq_To_X(%1)").arg(f)));
        lastX = x;
    }
    int lastF = ResponseMath::X_To_Freq(234);
    for (int x = 235; x <= 1246; ++x) {
        const int f = ResponseMath::X_To_Freq(x);
        QVERIFY2(f >= lastF, qPrintable(QString("X_To_Freq(%1)").arg(x)));
        lastF = f;
    }
}

void tst_GraphCoords::axes()
{
    kx::ParamImage img;
    // The axes are read from an image never given its defaults, so they are expected not to depend
    // on parameter values.
    const ResponseMath m(img);
    const auto &f = m.Freq_Axis();
    const auto &w = m.Omega_Axis();
    QVERIFY(std::abs(f[0] - 20.0) < 1e-9);
    QVERIFY(std::abs(f[127] - 20000.0) < 1e-7);
    // 72/127 of three decades is 1.70079 decades, and 20 * 10^1.70079 gives 1004.19.
    QVERIFY(std::abs(f[72] - 1004.19) < 0.005);
    for (int k = 0; k < kx::kAxisPoints; ++k) {
        // 127/3 points per decade, and radians per sample at 48 kHz with pi taken as 3.14.
        QVERIFY(std::abs(f[size_t(k)] / (20.0 * std::pow(1000.0, k / 127.0)) - 1.0) < 1e-12);
        QVERIFY(std::abs(w[size_t(k)] - f[size_t(k)] * 2 * 3.14 / 48000) < 1e-15);
    }
}

void tst_GraphCoords::curveXIsFixed()
{
    kx::ParamImage img;
    img.loadDefaults();
    img.EQ_Gain(0, 17) = 300;
    img.HPF_Off(0) = 0;
    ResponseMath m(img);
    // The first pass reads the curve as built; the second reads it after the HPF, EQ and curve
    // updates, so x must not move when y does.
    for (int pass = 0; pass < 2; ++pass) {
        const auto &pts = m.Curve_Points(0);
        for (int k = 0; k < kx::kAxisPoints; ++k) {
            // Integer division: k = 1 gives 234 + 8 = 242, and k = 127 gives 234 + 1020 = 1254.
            QCOMPARE(pts[size_t(k)].x(), 234 + k * 1020 / 127); // 234 .. 1254
            if (pass == 0)
                QCOMPARE(pts[size_t(k)].y(), 168);
        }
        m.HPF_Response_Update(0);
        m.EQ_Response_Update(0);
        m.Curve_Points_Update(0);
    }
    // The last column, 1254, lies right of the 1246 drag limit.
    QCOMPARE(m.Curve_Points(0)[127].x(), 1254);
}

// No QApplication is created, which suits these slots because they build no widgets.
QTEST_APPLESS_MAIN(tst_GraphCoords)
#include "tst_graph_coords.moc"
