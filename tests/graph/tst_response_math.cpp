// Acoustic checkpoints of the channel response: flat defaults, band peaks and
// cuts, crossover families and slopes, shelves, curve points and the crossover
// marks.
#include "graph/response_math.h"
#include "response_test_util.h"

#include <QtTest>
#include <cmath>
#include <vector>

using kx::ResponseMath;
using kxtest::recompute;

namespace {

enum Side { High, Low };

constexpr int kLast = kx::kAxisPoints - 1;

// Units of a ratio: 80 * log10.
double units(double ratio) { return 80.0 * std::log10(ratio); }

void setFilter(kx::ParamImage &img, int c, int side, int freq, int slope, int type, int off)
{
    if (side == High) {
        img.HPF_Freq(c) = uint16_t(freq);
        img.HPF_Slope(c) = uint8_t(slope);
        img.HPF_Type(c) = uint8_t(type);
        img.HPF_Off(c) = uint8_t(off);
    } else {
        img.LPF_Freq(c) = uint16_t(freq);
        img.LPF_Slope(c) = uint8_t(slope);
        img.LPF_Type(c) = uint8_t(type);
        img.LPF_Off(c) = uint8_t(off);
    }
}

void setShelf(kx::ParamImage &img, int c, int side, int freq, int gain)
{
    if (side == High) {
        img.HighShift_Freq(c) = uint16_t(freq);
        img.HighShift_Gain(c) = uint8_t(gain);
    } else {
        img.LowShift_Freq(c) = uint16_t(freq);
        img.LowShift_Gain(c) = uint8_t(gain);
    }
}

void update(ResponseMath &m, int side, int c)
{
    if (side == High)
        m.HPF_Response_Update(c);
    else
        m.LPF_Response_Update(c);
}

const std::array<double, kx::kAxisPoints> &table(const ResponseMath &m, int side, int c)
{
    return side == High ? m.HPF_Response(c) : m.LPF_Response(c);
}

class RecordingSink : public kx::CrossoverMarkSink
{
public:
    std::vector<kx::CrossoverMarks> high, low;
    void hpfMarksPlaced(const kx::CrossoverMarks &m) override { high.push_back(m); }
    void lpfMarksPlaced(const kx::CrossoverMarks &m) override { low.push_back(m); }
};

} // namespace

class tst_ResponseMath : public QObject
{
    Q_OBJECT

private slots:
    void flatChannelSitsOnRow167();
    void fullBoostPeaksAtPoint72();
    void flatBandIgnoresFrequencyAndQ();
    void cutInvertsBoost_data();
    void cutInvertsBoost();
    void crossoverAtCornerAndFarAway_data();
    void crossoverAtCornerAndFarAway();
    void firstOrderFamiliesAgree_data();
    void firstOrderFamiliesAgree();
    void switchedOffFilterKeepsOnlyShelf_data();
    void switchedOffFilterKeepsOnlyShelf();
    void shelf_data();
    void shelf();
    void shelfCutInvertsBoost_data();
    void shelfCutInvertsBoost();
    void shelfIsAddedOncePerUpdate();
    void unknownTypeReadAsButterworth();
    void curvePointsSumAllThreeTables();
    void crossoverMarks_data();
    void crossoverMarks();
    void lastPlacementWinsAcrossChannels();
};

void tst_ResponseMath::flatChannelSitsOnRow167()
{
    kx::ParamImage img;
    img.loadDefaults(); // 0 dB bands, both crossovers off, shelves at 120
    ResponseMath m(img);
    for (int c = 0; c < kx::kChannels; ++c) {
        recompute(m, c);
        for (int k = 0; k < kx::kAxisPoints; ++k) {
            QCOMPARE(m.HPF_Response(c)[size_t(k)], 0.0);
            QCOMPARE(m.LPF_Response(c)[size_t(k)], 0.0);
            // Only the two fixed sections are left: a small lift everywhere.
            const double eq = m.EQ_Response(c)[size_t(k)];
            QVERIFY2(eq > 0.00007 && eq < 0.42, qPrintable(QString("k %1: %2").arg(k).arg(eq)));
            QCOMPARE(m.Curve_Points(c)[size_t(k)].y(), 167);
        }
    }
}

void tst_ResponseMath::fullBoostPeaksAtPoint72()
{
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    m.EQ_Response_Update(0);
    const auto flat = m.EQ_Response(0);

    img.EQ_Gain(0, 17) = 300; // band 18: 1000 Hz, +15.0 dB, Q 3.0
    m.EQ_Response_Update(0);
    const auto &eq = m.EQ_Response(0);
    const auto peak = std::max_element(eq.begin(), eq.end()) - eq.begin();
    QCOMPARE(int(peak), 72);
    QVERIFY2(std::abs(eq[72] - flat[72] - 59.97) < 0.005, qPrintable(QString::number(eq[72] - flat[72])));
}

// A band at 0 dB is unity whatever its frequency and Q. The magnitude is
// evaluated in expanded form, which loses digits where poles and zeros crowd
// z = 1 (bands near 20 Hz): a few hundredths of a unit, far below a pixel.
void tst_ResponseMath::flatBandIgnoresFrequencyAndQ()
{
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    m.EQ_Response_Update(0);
    const auto flat = m.EQ_Response(0);
    for (int b = 0; b < kx::kBands; ++b) {
        img.EQ_Freq(0, b) = uint16_t(20 + 613 * b);
        img.EQ_Q(0, b) = uint8_t(4 + 3 * b);
    }
    m.EQ_Response_Update(0);
    for (int k = 0; k < kx::kAxisPoints; ++k)
        QVERIFY(std::abs(m.EQ_Response(0)[size_t(k)] - flat[size_t(k)]) < 0.05);
}

void tst_ResponseMath::cutInvertsBoost_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("q");    // Q x 10
    QTest::addColumn<int>("boost"); // raw gain above 150
    // The inverse is exact in the formula (a 50-digit evaluation agrees to
    // 1e-10); in double, bands low in the range keep up to 0.21 units of
    // rounding at the bottom of the axis (Q 10 at 20 Hz), bands from 200 Hz up
    // less than 1e-4. A cut designed with the boost's bandwidth would be off by
    // whole units on the skirts.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("15 dB, Q 3, 1 kHz") << 17 << 1000 << 30 << 150 << 1e-4;
    QTest::newRow("0.1 dB, Q 3, 1 kHz") << 17 << 1000 << 30 << 1 << 1e-4;
    QTest::newRow("12 dB, Q 0.4, 20 Hz") << 0 << 20 << 4 << 120 << 0.25;
    QTest::newRow("15 dB, Q 10, 20 Hz") << 0 << 20 << 100 << 150 << 0.25;
    QTest::newRow("6 dB, Q 10, 20 kHz") << 30 << 20000 << 100 << 60 << 1e-4;
    QTest::newRow("15 dB, Q 10, 100 Hz") << 7 << 100 << 100 << 150 << 0.25;
    QTest::newRow("3.7 dB, Q 1.3, 7777 Hz") << 25 << 7777 << 13 << 37 << 1e-4;
    QTest::newRow("15 dB, Q 0.4, 300 Hz") << 12 << 300 << 4 << 150 << 1e-4;
}

void tst_ResponseMath::cutInvertsBoost()
{
    QFETCH(int, band);
    QFETCH(int, freq);
    QFETCH(int, q);
    QFETCH(int, boost);
    QFETCH(double, tolerance);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    m.EQ_Response_Update(0);
    const auto flat = m.EQ_Response(0);

    img.EQ_Freq(0, band) = uint16_t(freq);
    img.EQ_Q(0, band) = uint8_t(q);
    img.EQ_Gain(0, band) = uint16_t(150 + boost);
    m.EQ_Response_Update(0);
    const auto up = m.EQ_Response(0);
    img.EQ_Gain(0, band) = uint16_t(150 - boost);
    m.EQ_Response_Update(0);
    const auto &down = m.EQ_Response(0);

    double largest = 0;
    for (int k = 0; k < kx::kAxisPoints; ++k) {
        const double u = up[size_t(k)] - flat[size_t(k)];
        const double d = down[size_t(k)] - flat[size_t(k)];
        QVERIFY2(std::abs(u + d) < tolerance, qPrintable(QString("k %1: %2 vs %3").arg(k).arg(u).arg(d)));
        largest = std::max(largest, u);
    }
    // The band must actually lift the curve, by no more than its gain (4 units per dB).
    QVERIFY(largest > 0.0);
    QVERIFY(largest <= 0.4 * boost + tolerance);
}

// At R = 1 (high-pass corner 20 Hz at point 0, low-pass corner 20 kHz at point
// 127) and three decades away from the corner (R = 1000).
void tst_ResponseMath::crossoverAtCornerAndFarAway_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slope");
    QTest::addColumn<double>("atCorner");
    QTest::addColumn<double>("farAway");
    const char *sideNames[] = {"HPF", "LPF"};
    const char *typeNames[] = {"Butterworth", "Link", "Bessel"};
    for (int side : {High, Low}) {
        for (int type = 0; type <= 2; ++type) {
            for (int slope = 0; slope <= 7; ++slope) {
                const int n = slope + 1;
                double corner, far;
                if (n == 1 || type == 0) {
                    corner = units(1.0 / std::sqrt(2.0)); // -3.01 dB
                    far = -240.0 * n;                     // 6n dB per octave over ten octaves
                } else if (type == 1) {
                    corner = units(0.5); // -6.02 dB
                    far = -240.0 * n;
                } else {
                    corner = units((2.0 * n - 1) / (2.0 * n));
                    far = -240.0 * n + units(2.0 * n - 1);
                }
                QTest::addRow("%s %s slope %d", sideNames[side], typeNames[type], slope)
                    << side << type << slope << corner << far;
            }
        }
    }
}

void tst_ResponseMath::crossoverAtCornerAndFarAway()
{
    QFETCH(int, side);
    QFETCH(int, type);
    QFETCH(int, slope);
    QFETCH(double, atCorner);
    QFETCH(double, farAway);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);

    // The stop-band end of the axis: 20 Hz for the high-pass, 20 kHz for the low-pass.
    const size_t k = side == High ? 0 : kLast;
    const size_t passK = side == High ? kLast : 0;
    setFilter(img, 0, side, side == High ? 20 : 20000, slope, type, 0);
    update(m, side, 0);
    const auto &t = table(m, side, 0);
    QVERIFY2(std::abs(t[k] - atCorner) < 1e-6, qPrintable(QString("%1 vs %2").arg(t[k]).arg(atCorner)));
    if (type == 1 && slope > 0)
        QVERIFY(std::abs(t[k] - -24.08) < 0.005);
    if (type == 0)
        QVERIFY(std::abs(t[k] - -12.04) < 0.005);
    // Three decades into the pass band nothing is lost.
    QVERIFY(std::abs(t[passK]) < 1e-3);

    setFilter(img, 0, side, side == High ? 20000 : 20, slope, type, 0);
    update(m, side, 0);
    QVERIFY2(std::abs(t[k] - farAway) < 0.01, qPrintable(QString("%1 vs %2").arg(t[k]).arg(farAway)));
}

void tst_ResponseMath::firstOrderFamiliesAgree_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("freq");
    for (int freq : {20, 1000, 15000}) {
        QTest::addRow("HPF %d Hz", freq) << int(High) << freq;
        QTest::addRow("LPF %d Hz", freq) << int(Low) << freq;
    }
}

void tst_ResponseMath::firstOrderFamiliesAgree()
{
    QFETCH(int, side);
    QFETCH(int, freq);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    std::array<double, kx::kAxisPoints> tables[3];
    for (int type = 0; type <= 2; ++type) {
        setFilter(img, 0, side, freq, 0, type, 0);
        update(m, side, 0);
        tables[type] = table(m, side, 0);
    }
    QVERIFY(tables[0] == tables[1]);
    QVERIFY(tables[0] == tables[2]);
    // A second order differs, so the comparison above can fail.
    setFilter(img, 0, side, freq, 1, 1, 0);
    update(m, side, 0);
    QVERIFY(table(m, side, 0) != tables[0]);
}

void tst_ResponseMath::switchedOffFilterKeepsOnlyShelf_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("slope");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("off");
    QTest::newRow("HPF 1 kHz slope 7 Bessel") << int(High) << 1000 << 7 << 2 << 1;
    QTest::newRow("HPF 20 kHz slope 0 Link, off 2") << int(High) << 20000 << 0 << 1 << 2;
    QTest::newRow("HPF unknown type, off 255") << int(High) << 500 << 3 << 9 << 255;
    QTest::newRow("LPF 20 Hz slope 7 Butterworth") << int(Low) << 20 << 7 << 0 << 1;
    QTest::newRow("LPF 300 Hz slope 4 Link") << int(Low) << 300 << 4 << 1 << 1;
}

void tst_ResponseMath::switchedOffFilterKeepsOnlyShelf()
{
    QFETCH(int, side);
    QFETCH(int, freq);
    QFETCH(int, slope);
    QFETCH(int, type);
    QFETCH(int, off);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);

    // A curve left over from the filter switched on must go.
    setFilter(img, 0, side, freq, slope, type <= 2 ? type : 0, 0);
    update(m, side, 0);
    setFilter(img, 0, side, freq, slope, type, off);
    update(m, side, 0);
    for (double v : table(m, side, 0))
        QCOMPARE(v, 0.0);

    // The shelf is still added: the reference is the same shelf on a fresh image.
    setShelf(img, 0, side, 2000, 200);
    update(m, side, 0);
    kx::ParamImage ref;
    ref.loadDefaults();
    setShelf(ref, 0, side, 2000, 200);
    ResponseMath mr(ref);
    update(mr, side, 0);
    QVERIFY(table(m, side, 0) == table(mr, side, 0));
    QVERIFY(std::abs(table(m, side, 0)[side == High ? kLast : 0] - 0.4 * 80) < 0.01);
}

// Shelf gain g is (g - 120) / 10 dB, 4 units per dB; at its own corner a shelf
// gives half its gain in dB.
void tst_ResponseMath::shelf_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("high 1 kHz +12 dB, top") << int(High) << 1000 << 240 << kLast << 48.0 << 0.01;
    QTest::newRow("high 1 kHz +12 dB, bottom") << int(High) << 1000 << 240 << 0 << 0.0 << 0.01;
    QTest::newRow("high 20 Hz +12 dB, at corner") << int(High) << 20 << 240 << 0 << 24.0 << 1e-6;
    QTest::newRow("high 20 Hz +12 dB, top") << int(High) << 20 << 240 << kLast << 48.0 << 1e-6;
    QTest::newRow("high 1 kHz -12 dB, top") << int(High) << 1000 << 0 << kLast << -48.0 << 0.01;
    QTest::newRow("high 1 kHz +3.5 dB, top") << int(High) << 1000 << 155 << kLast << 14.0 << 0.01;
    QTest::newRow("low 1 kHz +12 dB, bottom") << int(Low) << 1000 << 240 << 0 << 48.0 << 0.01;
    QTest::newRow("low 1 kHz +12 dB, top") << int(Low) << 1000 << 240 << kLast << 0.0 << 0.01;
    QTest::newRow("low 20 kHz +12 dB, at corner") << int(Low) << 20000 << 240 << kLast << 24.0 << 1e-6;
    QTest::newRow("low 1 kHz -6 dB, bottom") << int(Low) << 1000 << 60 << 0 << -24.0 << 0.01;
}

void tst_ResponseMath::shelf()
{
    QFETCH(int, side);
    QFETCH(int, freq);
    QFETCH(int, gain);
    QFETCH(int, k);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    kx::ParamImage img;
    img.loadDefaults(); // crossover off: the table is the shelf alone
    ResponseMath m(img);
    setShelf(img, 0, side, freq, gain);
    update(m, side, 0);
    const double v = table(m, side, 0)[size_t(k)];
    QVERIFY2(std::abs(v - expected) < tolerance, qPrintable(QString::number(v, 'f', 6)));

    // Raw 120 is 0 dB and adds exactly nothing, wherever the corner is.
    setShelf(img, 0, side, freq, 120);
    update(m, side, 0);
    for (double u : table(m, side, 0))
        QCOMPARE(u, 0.0);
}

void tst_ResponseMath::shelfCutInvertsBoost_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("boost"); // raw gain above 120
    QTest::newRow("high 1 kHz 12 dB") << int(High) << 1000 << 120;
    QTest::newRow("high 50 Hz 0.1 dB") << int(High) << 50 << 1;
    QTest::newRow("low 8 kHz 7.7 dB") << int(Low) << 8000 << 77;
    QTest::newRow("low 20 Hz 12 dB") << int(Low) << 20 << 120;
}

void tst_ResponseMath::shelfCutInvertsBoost()
{
    QFETCH(int, side);
    QFETCH(int, freq);
    QFETCH(int, boost);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    setShelf(img, 0, side, freq, 120 + boost);
    update(m, side, 0);
    const auto up = table(m, side, 0);
    setShelf(img, 0, side, freq, 120 - boost);
    update(m, side, 0);
    const auto &down = table(m, side, 0);
    for (int k = 0; k < kx::kAxisPoints; ++k)
        QVERIFY(std::abs(up[size_t(k)] + down[size_t(k)]) < 1e-9);
    // At least half the shelf's gain shows (a corner at the axis end gives exactly half).
    QVERIFY(*std::max_element(up.begin(), up.end()) > 0.19 * boost);
}

// The crossover table is rewritten before the shelf goes on top, so repeating
// an update never stacks the shelf.
void tst_ResponseMath::shelfIsAddedOncePerUpdate()
{
    kx::ParamImage img = kxtest::imageWithFiltersOn();
    setFilter(img, 0, High, 80, 3, 1, 0);
    setShelf(img, 0, High, 5000, 200);
    setFilter(img, 0, Low, 8000, 2, 0, 0);
    setShelf(img, 0, Low, 100, 30);
    ResponseMath m(img);
    recompute(m, 0);
    const auto first = kxtest::view(m, 0);
    recompute(m, 0);
    recompute(m, 0);
    QVERIFY(kxtest::view(m, 0) == first);
}

// A type above 2 is read as the console reads it after a read-back: a
// Butterworth, with the shelf added once; a slope above 7 as -24 dB/oct.
void tst_ResponseMath::unknownTypeReadAsButterworth()
{
    for (const auto &[type, slope] : {std::pair{3, 3}, std::pair{255, 3}, std::pair{7, 9}}) {
        kx::ParamImage stored, meant;
        stored.loadDefaults();
        meant.loadDefaults();
        setFilter(stored, 0, High, 500, slope, type, 0);
        setShelf(stored, 0, High, 3000, 180);
        setFilter(meant, 0, High, 500, 3, 0, 0);
        setShelf(meant, 0, High, 3000, 180);
        ResponseMath ms(stored), mm(meant);
        ms.HPF_Response_Update(0);
        mm.HPF_Response_Update(0);
        QVERIFY(ms.HPF_Response(0)[0] < -100.0);
        QVERIFY(ms.HPF_Response(0) == mm.HPF_Response(0));
        QCOMPARE(ms.HPF_Marks().Line_X, ResponseMath::Freq_To_X(500) + 7);
    }
}

void tst_ResponseMath::curvePointsSumAllThreeTables()
{
    kx::ParamImage img = kxtest::imageWithFiltersOn();
    // Three bands at +15 dB on one frequency lift the curve above the top of
    // the window, where truncation toward zero differs from rounding down.
    for (int b = 0; b < 3; ++b) {
        img.EQ_Freq(0, b) = 1000;
        img.EQ_Gain(0, b) = 300;
    }
    setFilter(img, 0, High, 200, 3, 1, 0);
    setShelf(img, 0, High, 4000, 150);
    setFilter(img, 0, Low, 10000, 1, 2, 0);
    setShelf(img, 0, Low, 60, 100);
    ResponseMath m(img);
    recompute(m, 0);
    int negative = 0;
    for (int k = 0; k < kx::kAxisPoints; ++k) {
        const double total = m.HPF_Response(0)[size_t(k)] + m.LPF_Response(0)[size_t(k)] +
                             m.EQ_Response(0)[size_t(k)];
        const double y = 168.0 - total;
        const int got = m.Curve_Points(0)[size_t(k)].y();
        QVERIFY2(std::abs(got - y) < 1.0 && std::abs(got) <= std::abs(y),
                 qPrintable(QString("k %1: %2 for %3").arg(k).arg(got).arg(y)));
        if (y < -1.0)
            ++negative;
    }
    QVERIFY(negative > 0);
    QVERIFY(m.HPF_Response(0)[0] < -100.0); // 20 Hz, 3.3 octaves below a 24 dB/oct corner
    QVERIFY(m.LPF_Response(0)[kLast] < -10.0);
}

void tst_ResponseMath::crossoverMarks_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("lineX");
    QTest::addColumn<int>("markerLeft");
    // Freq_To_X: 20 Hz 234, 1000 Hz 807, 20000 Hz 1241. High-pass +7 / +12, low-pass -7 / -12.
    QTest::newRow("HPF 20 Hz") << int(High) << 20 << 0 << 241 << 246;
    QTest::newRow("HPF 1 kHz") << int(High) << 1000 << 0 << 814 << 819;
    QTest::newRow("HPF 20 kHz") << int(High) << 20000 << 0 << 1248 << 1253;
    QTest::newRow("HPF 1 kHz, off") << int(High) << 1000 << 1 << 814 << 819;
    QTest::newRow("LPF 20 Hz") << int(Low) << 20 << 0 << 227 << 222;
    QTest::newRow("LPF 1 kHz") << int(Low) << 1000 << 0 << 800 << 795;
    QTest::newRow("LPF 20 kHz, off") << int(Low) << 20000 << 1 << 1234 << 1229;
}

void tst_ResponseMath::crossoverMarks()
{
    QFETCH(int, side);
    QFETCH(int, freq);
    QFETCH(int, off);
    QFETCH(int, lineX);
    QFETCH(int, markerLeft);
    kx::ParamImage img;
    img.loadDefaults();
    ResponseMath m(img);
    RecordingSink sink;
    m.setMarkSink(&sink);
    setFilter(img, 3, side, freq, 3, 0, off);
    update(m, side, 3);

    const auto &own = side == High ? sink.high : sink.low;
    const auto &other = side == High ? sink.low : sink.high;
    QCOMPARE(int(own.size()), 1);
    QVERIFY(other.empty());
    const kx::CrossoverMarks stored = side == High ? m.HPF_Marks() : m.LPF_Marks();
    for (const kx::CrossoverMarks &marks : {own.front(), stored}) {
        QCOMPARE(marks.Channel, 3);
        QCOMPARE(marks.Line_X, lineX);
        QCOMPARE(marks.Marker_Left, markerLeft);
        QCOMPARE(marks.Marker_Top, 173);
    }
    QCOMPARE(kx::CrossoverMarks::Marker_Size, 16);
}

// The group display recomputes several channels in a row: the marks show the
// corner of the last one.
void tst_ResponseMath::lastPlacementWinsAcrossChannels()
{
    kx::ParamImage img;
    img.loadDefaults();
    img.HPF_Freq(2) = 1000;
    img.HPF_Freq(5) = 20;
    img.LPF_Freq(2) = 20;
    img.LPF_Freq(5) = 1000;
    ResponseMath m(img);
    QCOMPARE(m.HPF_Marks().Channel, -1);
    RecordingSink sink;
    m.setMarkSink(&sink);
    for (int c : {2, 5}) {
        m.HPF_Response_Update(c);
        m.LPF_Response_Update(c);
    }
    QCOMPARE(int(sink.high.size()), 2);
    QCOMPARE(int(sink.low.size()), 2);
    QCOMPARE(m.HPF_Marks().Channel, 5);
    QCOMPARE(m.HPF_Marks().Line_X, 241);
    QCOMPARE(m.LPF_Marks().Channel, 5);
    QCOMPARE(m.LPF_Marks().Line_X, 800);
    QCOMPARE(sink.high.front().Line_X, 814);
}

QTEST_APPLESS_MAIN(tst_ResponseMath)
#include "tst_response_math.moc"
