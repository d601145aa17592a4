// The automatic EQ fit judged on physics: error against the target on a grid
// the fitter did not use, the limits on every band, known answers recovered.
#include "graph/response_math.h"
#include "measure/auto_eq.h"
#include "tests/measure/cabin_response.h"

#include <QtTest>

#include <random>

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

// A peak or dip a speaker in a car shows: centre, height (dB), width (octaves at half height).
struct Deviation {
    double hz, db, octaves;
};
using Deviations = QVector<Deviation>;

// What the channel's crossovers alone do at f, dB, straight from the
// crossover formula (types 0..2 as stored).
double crossoverDb(const ParamImage &img, double f)
{
    double q = 0.0;
    if (img.HPF_Off(kCh) == 0)
        q += crossoverQuarterDb(img.HPF_Type(kCh), img.HPF_Slope(kCh), img.HPF_Freq(kCh), f, true);
    if (img.LPF_Off(kCh) == 0)
        q += crossoverQuarterDb(img.LPF_Type(kCh), img.LPF_Slope(kCh), img.LPF_Freq(kCh), f, false);
    return q / 4.0;
}

// A smooth speaker on a tilt, the deviations, 0.5 dB of measurement noise on
// every 1/48-octave point, measured through the channel as `img` sets it.
Curve speakerWith(const Deviations &d, unsigned seed, const ParamImage &img, double tilt)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.5);
    Curve c;
    c.freq = logGrid(20, 20000, 48);
    const std::vector<double> processing = processingDb(img, kCh, c.freq);
    for (size_t i = 0; i < c.size(); ++i) {
        double db = 82.0 + tilt * std::log2(c.freq[i] / 1000.0) + noise(rng) + processing[i];
        for (const Deviation &x : d)
            db += test::bell(c.freq[i], x.hz, x.db, x.octaves);
        c.db.push_back(db);
    }
    return c;
}

// RMS of the prediction against the target shaped by the crossovers, on a
// 1/48-octave grid offset from the fit's, mean removed.
double rmsAgainstCrossovers(const ChannelMeasurement &m, const ParamImage &img, const Target &t, double lo, double hi,
                            int smoothing)
{
    const Curve p = predicted(m, img, kCh, smoothing);
    std::vector<double> e;
    double mean = 0;
    for (double f : logGrid(lo, hi, 48, 0.5)) {
        e.push_back(levelAt(p, f) - t.at(f) - crossoverDb(img, f));
        mean += e.back();
    }
    mean /= double(e.size());
    double s = 0;
    for (double v : e)
        s += (v - mean) * (v - mean);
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

Q_DECLARE_METATYPE(Deviations)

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
    void aBandForEachDeviation_data();
    void aBandForEachDeviation();
    void wooferGetsNoBoostAboveHalfItsCorner_data();
    void wooferGetsNoBoostAboveHalfItsCorner();
    void lockedBandsStayFreeOnesAscend();
    void mostBandsIsHeld();
    void beforeDependsOnNoLimit_data();
    void beforeDependsOnNoLimit();
    void defaultRangeIsTheHalfPowerPassband_data();
    void defaultRangeIsTheHalfPowerPassband();
    void fitHalvesTheErrorAndNeverWorsens_data();
    void fitHalvesTheErrorAndNeverWorsens();
    void refitUnderTighterLimitsChangesNothing_data();
    void refitUnderTighterLimitsChangesNothing();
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
    s = {};
    s.maxBands = 0;
    QVERIFY(refused(s));
    s.maxBands = kBands + 1;
    QVERIFY(refused(s));
}

void tst_AutoEq::aBandForEachDeviation_data()
{
    // Crossovers: type (0 Butterworth, 1 Linkwitz), slope index (3: 24 dB/oct), corner; 0 Hz: off.
    QTest::addColumn<Deviations>("deviations");
    QTest::addColumn<int>("highPassHz");
    QTest::addColumn<int>("lowPassHz");
    QTest::addColumn<int>("bands");   // what an installer would place: one a deviation a band may meet
    QTest::addColumn<double>("goalRms"); // off the fit's grid, over the default range
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("one peak") << Deviations{{250, 6, 0.5}} << 0 << 0 << 1 << 0.5 << 1u;
    QTest::newRow("three") << Deviations{{80, 7, 0.4}, {900, -4, 0.8}, {5000, 4, 0.6}} << 0 << 0 << 3 << 0.5 << 2u;
    QTest::newRow("six") << Deviations{{50, 6, 0.4}, {160, -5, 0.6}, {500, 4, 0.5}, {1500, -4, 1.0}, {4000, 5, 0.4},
                                       {10000, -3, 1.0}}
                         << 0 << 0 << 6 << 0.5 << 3u;
    QTest::newRow("three, high-pass 80 Hz") << Deviations{{300, 6, 0.5}, {1200, -4, 0.7}, {6000, 4, 0.5}} << 80 << 0
                                            << 3 << 0.5 << 4u;
    QTest::newRow("three, woofer low-passed at 3.5 kHz")
        << Deviations{{120, 6, 0.5}, {400, -4, 0.7}, {1000, 4, 0.5}} << 0 << 3500 << 3 << 0.5 << 5u;
    // A dip in the octave below the low-pass: filling it would push the
    // acoustic crossover up, so it stays (and the RMS with it); a peak there is cut.
    QTest::newRow("woofer, dip and peak below the corner")
        << Deviations{{150, 5, 0.5}, {600, 4, 0.6}, {2000, -5, 0.5}, {2700, 5, 0.3}} << 0 << 3500 << 3 << 1.6 << 6u;
    QTest::newRow("mid, high-pass 300 Hz and low-pass 3.5 kHz")
        << Deviations{{420, 5, 0.4}, {1000, 5, 0.4}, {2500, 4, 0.4}} << 300 << 3500 << 3 << 0.5 << 7u;
    // The dip an octave above the barred zone is filled only as far as its
    // band's skirt stays out of it: a little more is left over.
    QTest::newRow("tweeter high-passed at 3.5 kHz") << Deviations{{9000, 5, 0.5}, {14000, -4, 0.6}} << 3500 << 0 << 2
                                                    << 0.6 << 8u;
}

void tst_AutoEq::aBandForEachDeviation()
{
    QFETCH(Deviations, deviations);
    QFETCH(int, highPassHz);
    QFETCH(int, lowPassHz);
    QFETCH(int, bands);
    QFETCH(double, goalRms);
    QFETCH(unsigned, seed);
    ParamImage img = flatImage();
    if (highPassHz > 0) {
        img.HPF_Off(kCh) = 0;
        img.HPF_Type(kCh) = 1;
        img.HPF_Slope(kCh) = 3;
        img.HPF_Freq(kCh) = uint16_t(highPassHz);
    }
    if (lowPassHz > 0) {
        img.LPF_Off(kCh) = 0;
        img.LPF_Type(kCh) = 1;
        img.LPF_Slope(kCh) = 3;
        img.LPF_Freq(kCh) = uint16_t(lowPassHz);
    }
    // On a house curve whose tilt the speaker follows: the deviations are all there is to do.
    Target t;
    t.kind = Target::Kind::House;
    t.house.tiltDbPerOctave = -0.4;
    const ChannelMeasurement m = takeMeasurement(speakerWith(deviations, seed, img, -0.4), MeasuredWith::AsSet, img, kCh);
    FitSettings s;
    defaultFitRange(img, kCh, &s.lo, &s.hi);
    const double before = rmsAgainstCrossovers(m, img, t, s.lo, s.hi, kFitSmoothing);
    const FitResult r = fitInto(img, m, t, s, kFitSmoothing);
    QVERIFY2(r.ok, qPrintable(r.why));
    const double after = rmsAgainstCrossovers(m, img, t, s.lo, s.hi, kFitSmoothing);
    qInfo("%d bands, RMS %.2f -> %.2f dB over %.0f .. %.0f Hz", r.bandsUsed, before, after, s.lo, s.hi);

    // As many bands as there are deviations to meet, and the count is the truth.
    QVERIFY2(std::abs(r.bandsUsed - bands) <= 1, qPrintable(QString::number(r.bandsUsed)));
    int moved = 0;
    for (const BandValue &v : r.bands)
        moved += v.gain != 150;
    QCOMPARE(moved, r.bandsUsed);
    QVERIFY2(after <= goalRms, qPrintable(QStringLiteral("%1 -> %2 dB").arg(before).arg(after)));

    // Used bands ascend with their numbers; the others are flat at their standard frequency and Q.
    int last = 0;
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = r.bands[size_t(b)];
        if (v.gain == 150) {
            QCOMPARE(v, (BandValue{kDefaultEqFreq[size_t(b)], 150, 30}));
            continue;
        }
        QVERIFY2(v.freq > last, qPrintable(QStringLiteral("band %1 at %2 Hz after %3 Hz").arg(b + 1).arg(v.freq).arg(last)));
        last = v.freq;
    }

    // No band boosts within the octave above the high-pass corner or below
    // the low-pass corner, nor beyond them: the lifts of all bands add up to
    // 0.1 dB at most there (a cut beside a boost does not excuse it), on a
    // grid finer than any the fit used.
    const std::vector<double> f = logGrid(20, 20000, 192);
    std::vector<double> lift(f.size(), 0.0);
    for (int b = 0; b < kBands; ++b) {
        BandSet one{};
        one[size_t(b)] = r.bands[size_t(b)];
        const std::vector<double> db = bandsDb(one, f);
        for (size_t i = 0; i < f.size(); ++i)
            lift[i] += std::max(0.0, db[i]);
    }
    for (size_t i = 0; i < f.size(); ++i) {
        const bool barred = (highPassHz > 0 && f[i] <= 2.0 * highPassHz) || (lowPassHz > 0 && f[i] >= lowPassHz / 2.0);
        if (barred)
            QVERIFY2(lift[i] <= 0.1 + 1e-9, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(lift[i]).arg(f[i])));
    }
}

void tst_AutoEq::wooferGetsNoBoostAboveHalfItsCorner_data()
{
    // A woofer behind a Linkwitz 24 dB/oct low-pass at 3.5 kHz in a cabin,
    // its range chosen by hand past the corner, or left to the default.
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        QTest::addRow("seed %u, default range", seed) << seed << 0.0 << 0.0;
        QTest::addRow("seed %u, 20 .. 20000 Hz", seed) << seed << 20.0 << 20000.0;
        QTest::addRow("seed %u, 40 .. 5000 Hz", seed) << seed << 40.0 << 5000.0;
    }
}

void tst_AutoEq::wooferGetsNoBoostAboveHalfItsCorner()
{
    QFETCH(unsigned, seed);
    QFETCH(double, lo);
    QFETCH(double, hi);
    ParamImage img = flatImage();
    img.LPF_Off(kCh) = 0;
    img.LPF_Type(kCh) = 1;
    img.LPF_Slope(kCh) = 3;
    img.LPF_Freq(kCh) = 3500;
    // The cabin as measured through the channel: the low-pass is in the measurement.
    Curve c = test::cabinResponse(seed);
    const std::vector<double> lowPass = processingDb(img, kCh, c.freq);
    for (size_t i = 0; i < c.size(); ++i)
        c.db[i] += lowPass[i];
    const ChannelMeasurement m = takeMeasurement(c, MeasuredWith::AsSet, img, kCh);
    FitSettings s;
    defaultFitRange(img, kCh, &s.lo, &s.hi);
    if (hi > 0) {
        s.lo = lo;
        s.hi = hi;
    }
    const FitResult r = fitInto(img, m, Target{}, s, kFitSmoothing);
    QVERIFY2(r.ok, qPrintable(r.why));
    QVERIFY(r.bandsUsed > 0);
    for (const BandValue &v : r.bands)
        if (v.gain > 150)
            QVERIFY2(v.freq < 1750, qPrintable(QStringLiteral("+%1 dB at %2 Hz").arg(gainDb(v)).arg(v.freq)));
    // Above 1.75 kHz the bands lower the response or leave it: the acoustic
    // crossover is not pushed up.
    const std::vector<double> f = logGrid(1750, 20000, 192);
    const std::vector<double> eq = bandsDb(r.bands, f);
    for (size_t i = 0; i < f.size(); ++i)
        QVERIFY2(eq[i] <= 0.1 + 1e-9, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(eq[i]).arg(f[i])));
    // Below the barred octave the fit still does its work.
    QVERIFY(rmsAgainstCrossovers(m, img, Target{}, std::max(s.lo, 40.0), 1500, kFitSmoothing) < 0.75);
}

void tst_AutoEq::lockedBandsStayFreeOnesAscend()
{
    // Two locked bands out of order: they stay in their slots; the free ones
    // ascend around them.
    ParamImage img = flatImage();
    img.EQ_Freq(kCh, 1) = 12000;
    img.EQ_Gain(kCh, 1) = 130;
    img.EQ_Freq(kCh, 20) = 70;
    img.EQ_Gain(kCh, 20) = 170;
    img.EQ_Q(kCh, 20) = 14;
    const BandSet present = bandsOf(img, kCh);
    const ChannelMeasurement m = takeMeasurement(
        speakerWith({{60, 6, 0.4}, {300, -4, 0.6}, {1200, 5, 0.5}, {5000, -4, 0.8}}, 9, img, 0.0), MeasuredWith::AsSet,
        img, kCh);
    FitSettings s;
    s.locked[1] = s.locked[20] = true;
    const FitResult r = fitInto(img, m, Target{}, s, kFitSmoothing);
    QVERIFY(r.ok);
    QVERIFY(r.bandsUsed >= 3);
    QCOMPARE(r.bands[1], present[1]);
    QCOMPARE(r.bands[20], present[20]);
    int last = 0, used = 0;
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = r.bands[size_t(b)];
        if (s.locked[size_t(b)])
            continue;
        if (v.gain == 150) {
            QCOMPARE(v, (BandValue{kDefaultEqFreq[size_t(b)], 150, 30}));
            continue;
        }
        QVERIFY2(v.freq > last, qPrintable(QStringLiteral("band %1 at %2 Hz after %3 Hz").arg(b + 1).arg(v.freq).arg(last)));
        last = v.freq;
        ++used;
    }
    QCOMPARE(used, r.bandsUsed);
}

void tst_AutoEq::mostBandsIsHeld()
{
    // A cabin needing many bands, allowed four: four at most, and those four
    // still take most of the error.
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(3), MeasuredWith::Raw, img, kCh);
    FitSettings s;
    const double before = rmsOffGrid(m, img, Target{}, s.lo, s.hi, kFitSmoothing);
    ParamImage all = img;
    const FitResult unlimited = fitInto(all, m, Target{}, s, kFitSmoothing);
    QVERIFY(unlimited.ok);
    QVERIFY(unlimited.bandsUsed > 4);
    s.maxBands = 4;
    const FitResult r = fitInto(img, m, Target{}, s, kFitSmoothing);
    QVERIFY(r.ok);
    QVERIFY2(r.bandsUsed >= 1 && r.bandsUsed <= 4, qPrintable(QString::number(r.bandsUsed)));
    const double after = rmsOffGrid(m, img, Target{}, s.lo, s.hi, kFitSmoothing);
    QVERIFY2(after < before * 0.75, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QVERIFY(after > rmsOffGrid(m, all, Target{}, s.lo, s.hi, kFitSmoothing));
}

void tst_AutoEq::beforeDependsOnNoLimit_data()
{
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<double>("maxCut");
    QTest::addColumn<double>("minQ");
    QTest::addColumn<double>("maxQ");
    QTest::addColumn<int>("maxBands");
    QTest::newRow("boost") << 2.0 << -15.0 << 0.4 << 10.0 << kBands;
    QTest::newRow("cut") << 6.0 << -3.0 << 0.4 << 10.0 << kBands;
    QTest::newRow("Q range") << 6.0 << -15.0 << 1.0 << 3.0 << kBands;
    QTest::newRow("most bands") << 6.0 << -15.0 << 0.4 << 10.0 << 2;
    QTest::newRow("all of them") << 1.0 << -1.0 << 2.0 << 2.5 << 1;
}

void tst_AutoEq::beforeDependsOnNoLimit()
{
    // What the channel does now is the same whatever the fit may do.
    QFETCH(double, maxBoost);
    QFETCH(double, maxCut);
    QFETCH(double, minQ);
    QFETCH(double, maxQ);
    QFETCH(int, maxBands);
    ParamImage img = flatImage();
    img.LPF_Off(kCh) = 0;
    img.LPF_Freq(kCh) = 16000; // a fit range reaching where the grid would follow the Q limit
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(12), MeasuredWith::AsSet, img, kCh);
    FitSettings s;
    defaultFitRange(img, kCh, &s.lo, &s.hi);
    const FitResult base = fitBands(problemFor(m, img, kCh, Target{}, s, kFitSmoothing));
    s.maxBoostDb = maxBoost;
    s.maxCutDb = maxCut;
    s.minQ = minQ;
    s.maxQ = maxQ;
    s.maxBands = maxBands;
    const FitResult limited = fitBands(problemFor(m, img, kCh, Target{}, s, kFitSmoothing));
    QVERIFY(base.ok && limited.ok);
    for (int k = 0; k < kRegions; ++k) {
        QCOMPARE(limited.before[size_t(k)].points, base.before[size_t(k)].points);
        QCOMPARE(limited.before[size_t(k)].rms, base.before[size_t(k)].rms);
        QCOMPARE(limited.before[size_t(k)].largest, base.before[size_t(k)].largest);
    }
    QVERIFY(limited.after[WholeRange].rms > base.after[WholeRange].rms); // the limits did act
}

void tst_AutoEq::defaultRangeIsTheHalfPowerPassband_data()
{
    // type (0 Butterworth, 1 Linkwitz, 2 Bessel), slope index (0: 6 dB/oct .. 7: 48), corner; 0 Hz: off.
    QTest::addColumn<int>("hpType");
    QTest::addColumn<int>("hpSlope");
    QTest::addColumn<int>("hpHz");
    QTest::addColumn<int>("lpType");
    QTest::addColumn<int>("lpSlope");
    QTest::addColumn<int>("lpHz");
    QTest::newRow("Butterworth high-pass: the corner") << 0 << 3 << 45 << 0 << 0 << 0;
    QTest::newRow("Linkwitz low-pass 24 dB/oct: below the corner") << 0 << 0 << 0 << 1 << 3 << 3500;
    QTest::newRow("Bessel high-pass 12 dB/oct") << 2 << 1 << 80 << 0 << 0 << 0;
    QTest::newRow("band-pass, Linkwitz both sides") << 1 << 1 << 250 << 1 << 5 << 4000;
    QTest::newRow("Butterworth low-pass 6 dB/oct") << 0 << 0 << 0 << 0 << 0 << 12000;
}

void tst_AutoEq::defaultRangeIsTheHalfPowerPassband()
{
    QFETCH(int, hpType);
    QFETCH(int, hpSlope);
    QFETCH(int, hpHz);
    QFETCH(int, lpType);
    QFETCH(int, lpSlope);
    QFETCH(int, lpHz);
    ParamImage img = flatImage();
    img.HighShift_Gain(kCh) = 200; // shelves are no crossover
    img.HighShift_Freq(kCh) = 2000;
    if (hpHz > 0) {
        img.HPF_Off(kCh) = 0;
        img.HPF_Type(kCh) = uint8_t(hpType);
        img.HPF_Slope(kCh) = uint8_t(hpSlope);
        img.HPF_Freq(kCh) = uint16_t(hpHz);
    }
    if (lpHz > 0) {
        img.LPF_Off(kCh) = 0;
        img.LPF_Type(kCh) = uint8_t(lpType);
        img.LPF_Slope(kCh) = uint8_t(lpSlope);
        img.LPF_Freq(kCh) = uint16_t(lpHz);
    }
    // The half-power frequency of each side, by bisection on the crossover formula.
    auto halfPower = [&](bool high) {
        const uint8_t type = uint8_t(high ? hpType : lpType), slope = uint8_t(high ? hpSlope : lpSlope);
        const uint16_t corner = uint16_t(high ? hpHz : lpHz);
        double a = corner / 8.0, b = corner * 8.0;
        for (int k = 0; k < 100; ++k) {
            const double mid = std::sqrt(a * b);
            const bool pass = crossoverQuarterDb(type, slope, corner, mid, high) / 4.0 >= -10.0 * std::log10(2.0);
            (pass == high ? b : a) = mid;
        }
        return std::sqrt(a * b);
    };
    double lo = 0, hi = 0;
    defaultFitRange(img, kCh, &lo, &hi);
    QVERIFY2(std::abs(lo - (hpHz > 0 ? halfPower(true) : 20.0)) <= 0.5, qPrintable(QString::number(lo)));
    QVERIFY2(std::abs(hi - (lpHz > 0 ? std::min(20000.0, halfPower(false)) : 20000.0)) <= 0.5,
             qPrintable(QString::number(hi)));
    QCOMPARE(lo, std::round(lo)); // whole Hz, as the bands are set
    QCOMPARE(hi, std::round(hi));
}

void tst_AutoEq::fitHalvesTheErrorAndNeverWorsens_data()
{
    // A cabin measured raw (processing off), fitted over the channel's
    // half-power passband from the bands' standard frequencies and Q 3, in GEQ
    // mode (only gains move) or not. Crossovers: type (0 Butterworth, 1
    // Linkwitz), slope index (0: 6 dB/oct, 1: 12, 3: 24), corner; 0 Hz: off.
    QTest::addColumn<bool>("gainsOnly");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("hpType");
    QTest::addColumn<int>("hpSlope");
    QTest::addColumn<int>("hpHz");
    QTest::addColumn<int>("lpType");
    QTest::addColumn<int>("lpSlope");
    QTest::addColumn<int>("lpHz");
    QTest::addColumn<double>("maxBoost");
    QTest::addColumn<bool>("locks");  // bands 3 and 20 locked (at 0 dB)
    QTest::addColumn<bool>("halves"); // the error over the range must halve
    // A woofer between a 12 dB/oct high-pass at 60 Hz and a 24 dB/oct
    // low-pass at 3.5 kHz: a third of its passband lies in the octaves where
    // no band may boost, the rest is open to the bands, and the cabin's
    // deviations there can be taken out whatever the mode.
    QTest::newRow("woofer, GEQ, seed 7, bands 3 and 20 locked, +4 dB")
        << true << 7u << 0 << 1 << 60 << 1 << 3 << 3500 << 4.0 << true << true;
    QTest::newRow("woofer, PEQ, seed 7, bands 3 and 20 locked, +4 dB")
        << false << 7u << 0 << 1 << 60 << 1 << 3 << 3500 << 4.0 << true << true;
    for (bool geq : {true, false})
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const char *mode = geq ? "GEQ" : "PEQ";
            QTest::addRow("woofer, %s, seed %u", mode, seed)
                << geq << seed << 0 << 1 << 60 << 1 << 3 << 3500 << 6.0 << false << true;
            // Where the octaves no band may boost hold much of the range, or
            // the cabin's bass modes (35 .. 350 Hz) fall into the octave above
            // a 45 Hz high-pass, the dips there are left alone and stay in the
            // error: the fit must still never make it worse.
            QTest::addRow("full range, high-pass 45 Hz, %s, seed %u", mode, seed)
                << geq << seed << 0 << 3 << 45 << 0 << 0 << 0 << 6.0 << false << false;
            QTest::addRow("mid, 300 .. 3500 Hz, %s, seed %u", mode, seed)
                << geq << seed << 1 << 3 << 300 << 1 << 3 << 3500 << 6.0 << false << false;
            QTest::addRow("sub, low-pass 80 Hz, %s, seed %u", mode, seed)
                << geq << seed << 0 << 0 << 0 << 1 << 3 << 80 << 6.0 << false << false;
        }
}

void tst_AutoEq::fitHalvesTheErrorAndNeverWorsens()
{
    QFETCH(bool, gainsOnly);
    QFETCH(unsigned, seed);
    QFETCH(int, hpType);
    QFETCH(int, hpSlope);
    QFETCH(int, hpHz);
    QFETCH(int, lpType);
    QFETCH(int, lpSlope);
    QFETCH(int, lpHz);
    QFETCH(double, maxBoost);
    QFETCH(bool, locks);
    QFETCH(bool, halves);
    ParamImage img = flatImage();
    if (hpHz > 0) {
        img.HPF_Off(kCh) = 0;
        img.HPF_Type(kCh) = uint8_t(hpType);
        img.HPF_Slope(kCh) = uint8_t(hpSlope);
        img.HPF_Freq(kCh) = uint16_t(hpHz);
    }
    if (lpHz > 0) {
        img.LPF_Off(kCh) = 0;
        img.LPF_Type(kCh) = uint8_t(lpType);
        img.LPF_Slope(kCh) = uint8_t(lpSlope);
        img.LPF_Freq(kCh) = uint16_t(lpHz);
    }
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(seed), MeasuredWith::Raw, img, kCh);
    FitSettings s;
    defaultFitRange(img, kCh, &s.lo, &s.hi);
    s.gainsOnly = gainsOnly;
    s.maxBoostDb = maxBoost;
    s.locked[2] = s.locked[19] = locks;
    const BandSet present = bandsOf(img, kCh);
    const double offBefore = rmsAgainstCrossovers(m, img, Target{}, s.lo, s.hi, kFitSmoothing);
    const FitResult r = fitInto(img, m, Target{}, s, kFitSmoothing);
    QVERIFY2(r.ok, qPrintable(r.why));
    const double before = r.before[WholeRange].rms, after = r.after[WholeRange].rms;
    const double offAfter = rmsAgainstCrossovers(m, img, Target{}, s.lo, s.hi, kFitSmoothing);
    qInfo("RMS %.2f -> %.2f dB over %.0f .. %.0f Hz (off the fit's grid %.2f -> %.2f), %d bands%s%s", before, after,
          s.lo, s.hi, offBefore, offAfter, r.bandsUsed, r.note.isEmpty() ? "" : "; ", qPrintable(r.note));
    const QString figures = QStringLiteral("%1 -> %2 dB").arg(before).arg(after);
    QVERIFY2(after <= before, qPrintable(figures));
    if (halves) {
        QVERIFY2(after < before / 2, qPrintable(figures));
        QVERIFY2(offAfter < offBefore / 2, qPrintable(QStringLiteral("%1 -> %2 dB").arg(offBefore).arg(offAfter)));
    }
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = r.bands[size_t(b)];
        if (s.locked[size_t(b)])
            QCOMPARE(v, present[size_t(b)]);
        if (gainsOnly) {
            QCOMPARE(v.freq, present[size_t(b)].freq);
            QCOMPARE(v.q, present[size_t(b)].q);
        }
        QVERIFY(gainDb(v) <= maxBoost);
    }
    // Within the octave above the high-pass corner and below the low-pass
    // corner and beyond, the boosts' skirts add up to 0.1 dB at most.
    const std::vector<double> f = logGrid(20, 20000, 192);
    std::vector<double> lift(f.size(), 0.0);
    for (int b = 0; b < kBands; ++b) {
        BandSet one{};
        one[size_t(b)] = r.bands[size_t(b)];
        const std::vector<double> db = bandsDb(one, f);
        for (size_t i = 0; i < f.size(); ++i)
            lift[i] += std::max(0.0, db[i]);
    }
    for (size_t i = 0; i < f.size(); ++i)
        if ((hpHz > 0 && f[i] <= 2.0 * hpHz) || (lpHz > 0 && f[i] >= lpHz / 2.0))
            QVERIFY2(lift[i] <= 0.1 + 1e-9, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(lift[i]).arg(f[i])));
}

void tst_AutoEq::refitUnderTighterLimitsChangesNothing_data()
{
    QTest::addColumn<bool>("gainsOnly");
    QTest::addColumn<unsigned>("seed");
    for (bool geq : {true, false})
        for (unsigned seed : {2u, 5u})
            QTest::addRow("%s, seed %u", geq ? "GEQ" : "PEQ", seed) << geq << seed;
}

void tst_AutoEq::refitUnderTighterLimitsChangesNothing()
{
    // Bands fitted with room to work, then fitted again allowed 0.5 dB each
    // way: no such setting comes near what the channel does now, and flat
    // bands do worse still, so the refit refuses and leaves the bands.
    QFETCH(bool, gainsOnly);
    QFETCH(unsigned, seed);
    ParamImage img = flatImage();
    const ChannelMeasurement m = takeMeasurement(test::cabinResponse(seed), MeasuredWith::Raw, img, kCh);
    FitSettings s;
    s.gainsOnly = gainsOnly;
    const FitResult first = fitInto(img, m, Target{}, s, kFitSmoothing);
    QVERIFY(first.ok && first.bandsUsed > 3);
    const BandSet fitted = bandsOf(img, kCh);
    s.maxBoostDb = 0.5;
    s.maxCutDb = -0.5;
    const FitResult again = fitBands(problemFor(m, img, kCh, Target{}, s, kFitSmoothing));
    QVERIFY(!again.ok);
    QVERIFY(!again.why.isEmpty());
    QVERIFY(again.bands == fitted);
    QCOMPARE(again.before[WholeRange].rms, again.after[WholeRange].rms);
    // The same fit from flat bands does what it can and says nothing.
    ParamImage flat = flatImage();
    const FitResult fromFlat = fitBands(problemFor(m, flat, kCh, Target{}, s, kFitSmoothing));
    QVERIFY(fromFlat.ok && fromFlat.note.isEmpty());
    QVERIFY(fromFlat.after[WholeRange].rms < fromFlat.before[WholeRange].rms);
}

QTEST_APPLESS_MAIN(tst_AutoEq)
#include "tst_auto_eq.moc"
