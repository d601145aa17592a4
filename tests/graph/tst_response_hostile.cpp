// Images read back from a machine or a file can hold any byte. The response
// must stay finite, on the window's scale, and repeatable for all of them.
#include "graph/response_math.h"
#include "response_test_util.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QtTest>
#include <climits>
#include <cmath>
#include <functional>

using kx::ParamImage;
using kx::ResponseMath;
using kxtest::recompute;

namespace {

// Copies the image's raw bytes, exactly ParamImage::size() of them, into a QByteArray so a whole
// image can travel through a QTest data column; imageOf turns it back into an image.
QByteArray bytesOf(const ParamImage &img)
{
    return QByteArray(reinterpret_cast<const char *>(img.data()), ParamImage::size());
}

// Copies the bytes over a fresh image; every array passed here comes from bytesOf, so its length
// always equals ParamImage::size().
ParamImage imageOf(const QByteArray &bytes)
{
    ParamImage img;
    std::copy(bytes.begin(), bytes.end(), img.data());
    return img;
}

// Sets every byte to the same value, so multi-byte fields read as that byte repeated: 0xFF gives
// 65535 in a 16-bit frequency and 255 in a type or slope.
ParamImage filled(uint8_t byte)
{
    ParamImage img;
    std::fill(img.data(), img.data() + ParamImage::size(), byte);
    return img;
}

// Bounds from the stored ranges: 31 bands of at most +15 dB (60 units) and the
// fixed sections lift by at most 1861 units; each crossover at most 1920 units
// down (R = 1000, 48 dB/oct); each shelf 48 units either way.
constexpr int kYMin = 168 - 1861 - 96;
// Row 168 is zero response, and y is 168 minus the total, so lifts move y up and cuts move it
// down. kYMin = 168 - 1861 - 96 = -1789 allows every lift plus both shelves boosting. kYMax = 168
// + 1861 + 3840 + 96 = 5965 allows two full crossover cuts plus both shelves cutting.
constexpr int kYMax = 168 + 1861 + 2 * 1920 + 96;

using Field = std::function<void(ParamImage &, int value)>;

} // namespace

// Lets the setter lambdas be stored in and fetched from a QTest data column.
Q_DECLARE_METATYPE(Field)

class tst_ResponseHostile : public QObject
{
    Q_OBJECT

private slots:
    void staysFiniteAndOnScale_data();
    void staysFiniteAndOnScale();
    void outOfRangeDrawsAsRepaired_data();
    void outOfRangeDrawsAsRepaired();
    void channelOutOfRangeChangesNothing();
};

// Each row is a whole byte image: uniform fills, fills with crossovers forced on, zeroed
// frequencies, crossed steep corners, and random images.
void tst_ResponseHostile::staysFiniteAndOnScale_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("all zero: 0 Hz, Q 0, filters on") << bytesOf(filled(0x00));
    QTest::newRow("all 0xFF: 65535 Hz, types and slopes 255, off") << bytesOf(filled(0xFF));

    // Starting from all 0xFF and clearing only the off flags makes the crossover code run with
    // type and slope 255. The next loop then gives known types, so only the slope stays out of
    // range.
    ParamImage on = filled(0xFF);
    for (int c = 0; c < kx::kChannels; ++c) {
        on.HPF_Off(c) = 0;
        on.LPF_Off(c) = 0;
    }
    QTest::newRow("all 0xFF, filters on") << bytesOf(on);
    for (int c = 0; c < kx::kChannels; ++c) {
        on.HPF_Type(c) = 0;
        on.LPF_Type(c) = 1;
    }
    QTest::newRow("all 0xFF, known types, slope 255") << bytesOf(on);

    // c % 3 cycles the channels through the three known filter types. Bands alternate by parity
    // between gain 0 and 65535, so both extremes appear in one channel.
    ParamImage zeroFreq = kxtest::imageWithFiltersOn();
    for (int c = 0; c < kx::kChannels; ++c) {
        zeroFreq.HPF_Freq(c) = 0;
        zeroFreq.LPF_Freq(c) = 0; // corner 0 divides by zero in the low-pass ratio
        zeroFreq.HighShift_Freq(c) = 0;
        zeroFreq.LowShift_Freq(c) = 0;
        zeroFreq.HighShift_Gain(c) = 0;
        zeroFreq.LowShift_Gain(c) = 255;
        zeroFreq.HPF_Type(c) = uint8_t(c % 3);
        zeroFreq.LPF_Type(c) = uint8_t(c % 3);
        zeroFreq.HPF_Slope(c) = 7;
        zeroFreq.LPF_Slope(c) = 7;
        for (int b = 0; b < kx::kBands; ++b) {
            zeroFreq.EQ_Freq(c, b) = 0;
            zeroFreq.EQ_Q(c, b) = 0;
            zeroFreq.EQ_Gain(c, b) = uint16_t(b % 2 ? 0 : 65535);
        }
    }
    QTest::newRow("frequencies 0, Q 0, gains at both ends") << bytesOf(zeroFreq);

    // The high-pass corner at 65535 sits above the low-pass corner at 1, so the two stop bands
    // cover the whole axis. Slopes of 8 + c and 200 are all beyond 7.
    ParamImage steep = kxtest::imageWithFiltersOn();
    for (int c = 0; c < kx::kChannels; ++c) {
        steep.HPF_Freq(c) = 65535;
        steep.LPF_Freq(c) = 1;
        steep.HPF_Slope(c) = uint8_t(8 + c);
        steep.LPF_Slope(c) = 200;
        steep.HPF_Type(c) = uint8_t(c % 3);
        steep.LPF_Type(c) = 2;
        for (int b = 0; b < kx::kBands; ++b) {
            steep.EQ_Freq(c, b) = 1000; // every band on one frequency at full boost
            steep.EQ_Gain(c, b) = 300;
            steep.EQ_Q(c, b) = 255;
        }
    }
    QTest::newRow("crossed corners, slopes above 7, 31 bands stacked") << bytesOf(steep);

    // A fixed seed makes the random rows identical on every run, so any failure can be repeated.
    QRandomGenerator rng(20240611);
    for (int i = 0; i < 6; ++i) {
        ParamImage img;
        for (int j = 0; j < ParamImage::size(); ++j)
            img[j] = uint8_t(rng.bounded(256));
        QTest::addRow("random image %d", i) << bytesOf(img);
    }
}

// Per channel, the recomputed tables must be finite, the curve x positions fixed, y inside the
// bounds, and the marks inside the window. A second recompute must then give the identical view.
void tst_ResponseHostile::staysFiniteAndOnScale()
{
    QFETCH(QByteArray, image);
    const ParamImage img = imageOf(image);
    ResponseMath m(img);
    for (int c = 0; c < kx::kChannels; ++c) {
        recompute(m, c);
        const kxtest::ChannelView first = kxtest::view(m, c);
        for (int k = 0; k < kx::kAxisPoints; ++k) {
            QVERIFY(std::isfinite(first.eq[size_t(k)]));
            QVERIFY(std::isfinite(first.hpf[size_t(k)]));
            QVERIFY(std::isfinite(first.lpf[size_t(k)]));
            const QPoint p = first.points[size_t(k)];
            // The x position depends on the point index alone, using integer division: k = 1 gives
            // 234 + 8 = 242, and k = 127 gives 234 + 1020 = 1254.
            QCOMPARE(p.x(), 234 + k * 1020 / 127);
            QVERIFY2(p.y() >= kYMin && p.y() <= kYMax, qPrintable(QString("ch %1 k %2 y %3").arg(c).arg(k).arg(p.y())));
        }
        // Marks stay where 20 .. 20000 Hz put them: Freq_To_X spans 234 .. 1246
        // (19999 Hz; 20000 Hz itself gives 1241).
        QVERIFY(m.HPF_Marks().Line_X >= 241 && m.HPF_Marks().Line_X <= 1253);
        // The high-pass marks sit at Freq_To_X + 7 for the line and + 12 for the marker; the
        // low-pass marks at - 7 and - 12. Over the 234 .. 1246 span this gives each range checked
        // here.
        QVERIFY(m.HPF_Marks().Marker_Left >= 246 && m.HPF_Marks().Marker_Left <= 1258);
        QVERIFY(m.LPF_Marks().Line_X >= 227 && m.LPF_Marks().Line_X <= 1239);
        QVERIFY(m.LPF_Marks().Marker_Left >= 222 && m.LPF_Marks().Marker_Left <= 1234);
        // Repeating the recompute changes nothing (no shelf stacking on unknown types).
        recompute(m, c);
        QVERIFY(kxtest::view(m, c) == first);
    }
}

// A value outside its stored range is drawn as the nearest end of the range.
void tst_ResponseHostile::outOfRangeDrawsAsRepaired_data()
{
    // A row holds a setter, an out-of-range value and the in-range value the curve must match. EQ
    // Q is stored times ten, so raw 3 (Q 0.3) is expected to draw as 4 (Q 0.4).
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("hostile");
    QTest::addColumn<int>("nearest");
    // Every setter writes channel 0, and the EQ setters write band 9, so one recompute of channel
    // 0 shows the effect.
    const Field hpfFreq = [](ParamImage &i, int v) { i.HPF_Freq(0) = uint16_t(v); };
    const Field lpfFreq = [](ParamImage &i, int v) { i.LPF_Freq(0) = uint16_t(v); };
    const Field hpfSlope = [](ParamImage &i, int v) { i.HPF_Slope(0) = uint8_t(v); };
    const Field lpfSlope = [](ParamImage &i, int v) { i.LPF_Slope(0) = uint8_t(v); };
    const Field eqFreq = [](ParamImage &i, int v) { i.EQ_Freq(0, 9) = uint16_t(v); };
    const Field eqGain = [](ParamImage &i, int v) { i.EQ_Gain(0, 9) = uint16_t(v); };
    const Field eqQ = [](ParamImage &i, int v) { i.EQ_Q(0, 9) = uint8_t(v); };
    const Field hsFreq = [](ParamImage &i, int v) { i.HighShift_Freq(0) = uint16_t(v); };
    const Field hsGain = [](ParamImage &i, int v) { i.HighShift_Gain(0) = uint8_t(v); };
    const Field lsFreq = [](ParamImage &i, int v) { i.LowShift_Freq(0) = uint16_t(v); };
    const Field lsGain = [](ParamImage &i, int v) { i.LowShift_Gain(0) = uint8_t(v); };
    QTest::newRow("HPF 0 Hz") << hpfFreq << 0 << 20;
    QTest::newRow("HPF 19 Hz") << hpfFreq << 19 << 20;
    QTest::newRow("HPF 65535 Hz") << hpfFreq << 65535 << 20;
    QTest::newRow("LPF 0 Hz") << lpfFreq << 0 << 20000;
    QTest::newRow("LPF 20001 Hz") << lpfFreq << 20001 << 20000;
    QTest::newRow("HPF slope 8") << hpfSlope << 8 << 3;
    QTest::newRow("LPF slope 255") << lpfSlope << 255 << 3;
    QTest::newRow("EQ 0 Hz") << eqFreq << 0 << 20;
    QTest::newRow("EQ 65535 Hz") << eqFreq << 65535 << 20000;
    QTest::newRow("EQ gain 301") << eqGain << 301 << 300;
    QTest::newRow("EQ gain 65535") << eqGain << 65535 << 300;
    QTest::newRow("EQ Q 0") << eqQ << 0 << 4;
    QTest::newRow("EQ Q 0.3") << eqQ << 3 << 4;
    QTest::newRow("EQ Q 25.5") << eqQ << 255 << 100;
    QTest::newRow("HighShift 0 Hz") << hsFreq << 0 << 20;
    QTest::newRow("HighShift 65535 Hz") << hsFreq << 65535 << 20000;
    QTest::newRow("HighShift gain 255") << hsGain << 255 << 240;
    QTest::newRow("LowShift 0 Hz") << lsFreq << 0 << 20;
    QTest::newRow("LowShift gain 241") << lsGain << 241 << 240;
}

void tst_ResponseHostile::outOfRangeDrawsAsRepaired()
{
    QFETCH(Field, field);
    QFETCH(int, hostile);
    QFETCH(int, nearest);
    // Every part of the channel active, so each field shows in the curve.
    ParamImage base = kxtest::imageWithFiltersOn();
    base.HPF_Freq(0) = 300;
    base.LPF_Freq(0) = 3000;
    base.HPF_Type(0) = 1;
    base.LPF_Type(0) = 2;
    base.HPF_Slope(0) = 1; // not the -24 dB/oct an out-of-range slope reads as
    base.LPF_Slope(0) = 1;
    base.HighShift_Freq(0) = 5000;
    base.HighShift_Gain(0) = 90;
    base.LowShift_Freq(0) = 100;
    base.LowShift_Gain(0) = 160;
    // Gain 80 is below the 0 dB value of 150, so band 9 cuts and its frequency and Q change the
    // curve.
    base.EQ_Gain(0, 9) = 80;

    // Two copies of one base differ only in the field under test. Equal views and mark lines mean
    // the hostile value is drawn exactly as the nearest one.
    ParamImage bad = base;
    field(bad, hostile);
    ParamImage good = base;
    field(good, nearest);
    ResponseMath mb(bad);
    ResponseMath mg(good);
    recompute(mb, 0);
    recompute(mg, 0);
    QVERIFY(kxtest::view(mb, 0) == kxtest::view(mg, 0));
    QCOMPARE(mb.HPF_Marks().Line_X, mg.HPF_Marks().Line_X);
    QCOMPARE(mb.LPF_Marks().Line_X, mg.LPF_Marks().Line_X);

    // The nearest value itself is drawn differently from the base, so the
    // comparison above would see the field being ignored.
    ResponseMath m0(base);
    recompute(m0, 0);
    QVERIFY(!(kxtest::view(m0, 0) == kxtest::view(mg, 0)));
}

// Snapshots every channel, then calls recompute with indices outside 0 .. kChannels - 1; none may
// touch a table or the marks.
void tst_ResponseHostile::channelOutOfRangeChangesNothing()
{
    ParamImage img = kxtest::imageWithFiltersOn();
    ResponseMath m(img);
    for (int c = 0; c < kx::kChannels; ++c)
        recompute(m, c);
    std::vector<kxtest::ChannelView> before;
    for (int c = 0; c < kx::kChannels; ++c)
        before.push_back(kxtest::view(m, c));
    const int hpfLine = m.HPF_Marks().Line_X;

    // The image is changed after m is built. A recompute of any valid channel reading it would
    // move channel 9's curve and the high-pass line.
    img.HPF_Freq(9) = 5000; // a change an out-of-range index must not pick up
    for (int c : {-1, 10, 255, INT_MIN, INT_MAX})
        recompute(m, c);
    for (int c = 0; c < kx::kChannels; ++c)
        QVERIFY(kxtest::view(m, c) == before[size_t(c)]);
    QCOMPARE(m.HPF_Marks().Line_X, hpfLine);
    // The last valid recompute in the first loop was channel 9, so the marks must still name it.
    QCOMPARE(m.HPF_Marks().Channel, 9);
}

// The tests create no widgets, so no QApplication is started.
QTEST_APPLESS_MAIN(tst_ResponseHostile)
#include "tst_response_hostile.moc"
