// The automatic EQ fit judged on physics: error against the target on a grid
// the fitter did not use, the limits on every band, known answers recovered.
#include "graph/response_math.h"
#include "measure/auto_eq.h"
#include "tests/measure/cabin_response.h"

#include <QtTest>

using namespace kx;
using namespace kx::measure;

namespace {

constexpr int kCh = 2;

ParamImage flatImage()
{
    ParamImage img;
    img.loadDefaults();
    img.EQ_Enable(kCh) = 1;
    return img;
}

// The channel's predicted response with `img`'s settings against the target
// on a 1/48-octave grid offset by half a step from the fit's own grid: the
// mean difference removed, every point counted (dips left alone too).
double rmsOffGrid(const ChannelMeasurement &m, const ParamImage &img, const Target &t, double lo, double hi,
                  int smoothing, double *largest = nullptr)
{
    const Curve p = predicted(m, img, kCh, smoothing);
    const std::vector<double> g = logGrid(lo, hi, 48, 0.5);
    std::vector<double> e;
    double mean = 0;
    for (double f : g) {
        e.push_back(levelAt(p, f) - t.at(f));
        mean += e.back();
    }
    mean /= double(e.size());
    double s = 0, big = 0;
    for (double v : e) {
        s += (v - mean) * (v - mean);
        big = std::max(big, std::abs(v - mean));
    }
    if (largest)
        *largest = big;
    return std::sqrt(s / double(e.size()));
}

FitResult fitInto(ParamImage &img, const ChannelMeasurement &m, const Target &t, const FitSettings &s, int smoothing)
{
    const FitResult r = fitBands(problemFor(m, img, kCh, t, s, smoothing));
    if (r.ok)
        storeBands(img, kCh, r.bands);
    return r;
}

} // namespace

class tst_AutoEq : public QObject
{
    Q_OBJECT
private slots:
    void bandSlopesAreExact_data();
    void bandSlopesAreExact();
    void cabinResponsesReachTheTarget_data();
    void cabinResponsesReachTheTarget();
    void limitsHoldOnEveryBand();
    void onTargetGivesFlatBands();
    void knownBandsAreCancelled();
    void narrowDeepDipIsLeftAlone();
    void gainsOnlyKeepsFrequencyAndQ();
    void secondFitDoesNotCountTheFirstTwice();
    void refusesBadSettings();
};

void tst_AutoEq::bandSlopesAreExact_data()
{
    // The fit's derivatives against central differences of the band's own
    // response, where the response's rounding is far below the step's effect.
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("at");
    QTest::newRow("boost, on its centre") << 1000.0 << 6.0 << 2.0 << 1000.0;
    QTest::newRow("boost, flank") << 1000.0 << 6.0 << 2.0 << 1300.0;
    QTest::newRow("cut, flank") << 2500.0 << -9.0 << 4.5 << 2100.0;
    QTest::newRow("wide cut, far") << 800.0 << -12.0 << 0.4 << 9000.0;
    QTest::newRow("narrow boost near 20 kHz") << 18000.0 << 3.0 << 10.0 << 18300.0;
    QTest::newRow("bass cut, flank") << 120.0 << -5.0 << 1.5 << 150.0;
}

void tst_AutoEq::bandSlopesAreExact()
{
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(double, at);
    const EvalPoint p = evalPoint(at);
    const BandSlope s = eqBandSlope(eqBandDesign(freq, gain, q), p);
    auto db = [&](double f, double g, double qq) { return sectionDb(eqBandSection(f, g, qq), p); };
    QCOMPARE(s.db, db(freq, gain, q));
    // Central differences with Richardson's extrapolation: a step large enough
    // that the response's rounding (1e-6 dB in the bass) does not count, the
    // truncation error of fourth order.
    auto slope = [](const std::function<double(double)> &y) {
        auto d = [&](double h) { return (y(h) - y(-h)) / (2 * h); };
        return (4 * d(5e-4) - d(1e-3)) / 3;
    };
    const double dG = slope([&](double h) { return db(freq, gain + h, q); });
    const double dL = slope([&](double h) { return db(freq * std::exp(h), gain, q); });
    const double dQ = slope([&](double h) { return db(freq, gain, q + h); });
    auto close = [](double a, double b) { return std::abs(a - b) <= 1e-3 + 1e-3 * std::abs(b); };
    QVERIFY2(close(s.dGain, dG), qPrintable(QStringLiteral("%1 vs %2").arg(s.dGain).arg(dG)));
    QVERIFY2(close(s.dLnFreq, dL), qPrintable(QStringLiteral("%1 vs %2").arg(s.dLnFreq).arg(dL)));
    QVERIFY2(close(s.dQ, dQ), qPrintable(QStringLiteral("%1 vs %2").arg(s.dQ).arg(dQ)));
    QVERIFY(std::abs(s.dGain) + std::abs(s.dLnFreq) + std::abs(s.dQ) > 1e-4); // the band matters here
}

void tst_AutoEq::cabinResponsesReachTheTarget_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("smoothing");
    QTest::addColumn<bool>("house");
    QTest::addColumn<double>("goalRms");
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        QTest::addRow("seed %u, 1/6 octave, flat", seed) << seed << 6 << false << 0.5;
        QTest::addRow("seed %u, 1/24 octave, flat", seed) << seed << 24 << false << 0.75;
        QTest::addRow("seed %u, 1/12 octave, house", seed) << seed << 12 << true << 0.75;
    }
}

void tst_AutoEq::cabinResponsesReachTheTarget()
{
    QFETCH(unsigned, seed);
    QFETCH(int, smoothing);
    QFETCH(bool, house);
    QFETCH(double, goalRms);
    ParamImage img = flatImage();
    // The house curve's bass rise takes 3 dB of the boost: the dips keep to the rest.
    test::CabinOptions cabin;
    if (house)
        cabin.deepestDipDb = cabin.notchDepthDb = 3.0;
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(seed, cabin), MeasuredWith::Raw, img, kCh);
    Target t;
    if (house) {
        t.kind = Target::Kind::House;
        t.house = {-0.3, 3.0, 90.0, 1.5, 8000.0};
    }
    FitSettings s;
    const double before = rmsOffGrid(m, img, t, s.lo, s.hi, smoothing);
    const FitResult r = fitInto(img, m, t, s, smoothing);
    QVERIFY2(r.ok, qPrintable(r.why));
    const double after = rmsOffGrid(m, img, t, s.lo, s.hi, smoothing);
    qInfo("RMS %.3f dB -> %.3f dB, %d bands", before, after, r.bandsUsed);
    QVERIFY2(after <= goalRms, qPrintable(QStringLiteral("RMS %1 dB (before %2)").arg(after).arg(before)));
    // The fit's own figures tell the same story as the independent grid.
    QVERIFY(std::abs(r.after[WholeRange].rms - after) < 0.25);
    QVERIFY(std::abs(r.before[WholeRange].rms - before) < 0.25);
}

void tst_AutoEq::limitsHoldOnEveryBand()
{
    ParamImage img = flatImage();
    // A few bands locked at values outside the limits the fit must keep.
    img.EQ_Gain(kCh, 3) = 270; // +12 dB
    img.EQ_Freq(kCh, 3) = 60;
    img.EQ_Q(kCh, 7) = 95;
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(11, {12.0, 12.0, 48}), MeasuredWith::AsSet, img, kCh);
    FitSettings s;
    s.lo = 60;
    s.hi = 9000;
    s.maxBoostDb = 3.0;
    s.maxCutDb = -8.0;
    s.minQ = 0.7;
    s.maxQ = 6.0;
    s.locked[3] = s.locked[7] = true;
    const BandSet present = bandsOf(img, kCh);
    const FitResult r = fitBands(problemFor(m, img, kCh, Target{}, s, 12));
    QVERIFY(r.ok);
    QVERIFY(r.bandsUsed > 3);
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = r.bands[size_t(b)];
        if (s.locked[size_t(b)]) {
            QCOMPARE(v, present[size_t(b)]);
            continue;
        }
        QVERIFY2(gainDb(v) <= 3.0 && gainDb(v) >= -8.0, qPrintable(QString::number(gainDb(v))));
        if (v.gain == 150)
            continue;
        QVERIFY(v.q >= 7 && v.q <= 60);
        QVERIFY(v.freq >= 60 && v.freq <= 9000);
    }
}

void tst_AutoEq::onTargetGivesFlatBands()
{
    // Already on a house curve, at some level and with a touch of noise-free
    // ripple well under what a band would be placed for.
    ParamImage img = flatImage();
    Target t;
    t.kind = Target::Kind::House;
    t.house = {-0.5, 4.0, 120.0, 1.0, 6000.0};
    Curve c;
    c.freq = logGrid(20, 20000, 48);
    for (double f : c.freq)
        c.db.push_back(84.0 + t.at(f) + 0.05 * std::sin(std::log2(f) * 9.0));
    const FitResult r = fitInto(img, takeMeasurement(c, MeasuredWith::Raw, img, kCh), t, FitSettings{}, 0);
    QVERIFY(r.ok);
    QCOMPARE(r.bandsUsed, 0);
    for (const BandValue &v : r.bands)
        QCOMPARE(v.gain, uint16_t(150));
}

void tst_AutoEq::knownBandsAreCancelled()
{
    // A response made of the machine's own bands: the fit must find bands
    // whose sum is its mirror image, to within the machine's steps.
    ParamImage made = flatImage();
    const struct {
        uint16_t f, g;
        uint8_t q;
    } known[] = {{63, 210, 40}, {180, 110, 20}, {900, 195, 12}, {4200, 120, 60}, {11000, 175, 25}};
    for (size_t k = 0; k < std::size(known); ++k) {
        made.EQ_Freq(kCh, int(k)) = known[k].f;
        made.EQ_Gain(kCh, int(k)) = known[k].g;
        made.EQ_Q(kCh, int(k)) = known[k].q;
    }
    Curve c;
    c.freq = logGrid(20, 20000, 48);
    c.db = bandsDb(bandsOf(made, kCh), c.freq);
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(c, MeasuredWith::Raw, img, kCh);
    const FitResult r = fitInto(img, m, Target{}, FitSettings{}, 0);
    QVERIFY(r.ok);
    double largest = 0;
    const double rms = rmsOffGrid(m, img, Target{}, 20, 20000, 0, &largest);
    QVERIFY2(rms < 0.1 && largest < 0.4, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
}

void tst_AutoEq::narrowDeepDipIsLeftAlone()
{
    // A 14 dB notch a tenth of an octave wide at 3 kHz on an otherwise flat
    // response: no band boosts there.
    Curve c;
    c.freq = logGrid(20, 20000, 96);
    for (double f : c.freq)
        c.db.push_back(80.0 + test::bell(f, 3000, -14.0, 0.1));
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(c, MeasuredWith::Raw, img, kCh);
    const FitResult r = fitInto(img, m, Target{}, FitSettings{}, 0);
    QVERIFY(r.ok);
    const std::vector<double> eq = bandsDb(r.bands, {2500.0, 3000.0, 3600.0});
    for (double v : eq)
        QVERIFY2(v < 0.5, qPrintable(QString::number(v)));
    // Away from it the response stays flat.
    QVERIFY(rmsOffGrid(m, img, Target{}, 20, 1500, 0) < 0.1);
}

void tst_AutoEq::gainsOnlyKeepsFrequencyAndQ()
{
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(5), MeasuredWith::Raw, img, kCh);
    FitSettings s;
    s.gainsOnly = true;
    const BandSet present = bandsOf(img, kCh);
    const double before = rmsOffGrid(m, img, Target{}, 20, 20000, 6);
    const FitResult r = fitInto(img, m, Target{}, s, 6);
    QVERIFY(r.ok);
    for (int b = 0; b < kBands; ++b) {
        QCOMPARE(r.bands[size_t(b)].freq, present[size_t(b)].freq);
        QCOMPARE(r.bands[size_t(b)].q, present[size_t(b)].q);
        QVERIFY(gainDb(r.bands[size_t(b)]) <= s.maxBoostDb);
    }
    const double after = rmsOffGrid(m, img, Target{}, 20, 20000, 6);
    QVERIFY2(after < before / 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void tst_AutoEq::secondFitDoesNotCountTheFirstTwice()
{
    // Measured as set, with a high-pass and some bands already in: the
    // prediction takes that response out, so fitting again from the result
    // changes nothing that matters.
    ParamImage img = flatImage();
    img.HPF_Off(kCh) = 0;
    img.HPF_Freq(kCh) = 45;
    img.EQ_Gain(kCh, 10) = 100;
    img.EQ_Gain(kCh, 20) = 200;
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(8), MeasuredWith::AsSet, img, kCh);
    FitSettings s;
    defaultFitRange(img, kCh, &s.lo, &s.hi);
    QCOMPARE(s.lo, 45.0);
    const FitResult first = fitInto(img, m, Target{}, s, 6);
    QVERIFY(first.ok);
    const double once = rmsOffGrid(m, img, Target{}, s.lo, s.hi, 6);
    const FitResult second = fitInto(img, m, Target{}, s, 6);
    QVERIFY(second.ok);
    // The same response, up to interpolation between the measurement's points.
    QVERIFY2(std::abs(second.before[WholeRange].rms - first.after[WholeRange].rms) < 0.02,
             qPrintable(QStringLiteral("%1 vs %2").arg(second.before[WholeRange].rms).arg(first.after[WholeRange].rms)));
    QVERIFY(rmsOffGrid(m, img, Target{}, s.lo, s.hi, 6) <= once + 0.05);
}

void tst_AutoEq::refusesBadSettings()
{
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(1), MeasuredWith::Raw, img, kCh);
    auto refused = [&](FitSettings s) {
        const FitResult r = fitBands(problemFor(m, img, kCh, Target{}, s, 0));
        return !r.ok && !r.why.isEmpty() && r.bands == bandsOf(img, kCh);
    };
    FitSettings s;
    s.maxBoostDb = 16;
    QVERIFY(refused(s));
    s = {};
    s.lo = 1000;
    s.hi = 1100;
    QVERIFY(refused(s));
    s = {};
    s.minQ = 0.2;
    QVERIFY(refused(s));
    s = {};
    s.hi = std::nan("");
    QVERIFY(refused(s));
}

QTEST_APPLESS_MAIN(tst_AutoEq)
#include "tst_auto_eq.moc"
