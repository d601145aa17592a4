// Filter lists: what is read, what is refused (by line), and conversion by
// response in both directions.
#include "measure/filter_list.h"

#include <QtTest>

using namespace kx;
using namespace kx::measure;

namespace {

// RMS and largest difference of two responses on a 1/48-octave grid the fits did not use.
double rmsBetween(const std::function<double(double)> &a, const std::function<double(double)> &b,
                  double *largest)
{
    double s = 0;
    *largest = 0;
    const std::vector<double> g = logGrid(20, 20000, 48, 0.5);
    for (double f : g) {
        const double d = a(f) - b(f);
        s += d * d;
        *largest = std::max(*largest, std::abs(d));
    }
    return std::sqrt(s / double(g.size()));
}

double listDb(const std::vector<PeakingFilter> &l, double f)
{
    double s = 0;
    for (const PeakingFilter &p : l)
        s += peakingDb(p, f);
    return s;
}

double bandSetDb(const BandSet &b, double f)
{
    return bandsDb(b, {f})[0];
}

BandSet flatBands()
{
    ParamImage img;
    img.loadDefaults();
    return bandsOf(img, 0);
}

} // namespace

class tst_FilterList : public QObject
{
    Q_OBJECT
private slots:
    void readsLines();
    void refusalNamesTheLine_data();
    void refusalNamesTheLine();
    void peakingFilterShape();
    void importedListKeepsItsResponse();
    void exportImportRoundTripByResponse();
};

void tst_FilterList::readsLines()
{
    const QByteArray text = "Preamp: -6.5 dB\n"
                            "# from a measurement program\n"
                            "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 4.00\n"
                            "Filter  2 :  ON   PK  Fc   63.5 Hz   Gain 5 dB  Q 0.7\r\n"
                            "Filter: ON PK Fc 12000 Hz Gain 2.5 dB Q 1.41\n"
                            "Filter 4: OFF PK Fc 500 Hz Gain 9 dB Q 2\n"
                            "Filter 5: ON None\n"
                            "Filter 6: ON LS Fc 100 Hz Gain 3 dB\n"
                            "Filter 7: ON HSC 12 dB Fc 8000 Hz Gain -2 dB\n"
                            "\n";
    FilterList l;
    Refusal why;
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    QVERIFY(l.hasPreamp);
    QCOMPARE(l.preampDb, -6.5);
    QCOMPARE(int(l.filters.size()), 3);
    QCOMPARE(l.filters[1].freqHz, 63.5);
    QCOMPARE(l.filters[1].gainDb, 5.0);
    QCOMPARE(l.filters[1].q, 0.7);
    QCOMPARE(l.filters[2].freqHz, 12000.0);
    QCOMPARE(l.notImported, QStringList({"line 8: LS", "line 9: HSC"}));
}

void tst_FilterList::refusalNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");
    const QByteArray ok = "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 4.00\n";
    QTest::newRow("nan gain") << ok + "Filter 2: ON PK Fc 100 Hz Gain nan dB Q 1\n" << 2 << "Gain is not";
    QTest::newRow("inf Q") << ok + ok + "Filter 3: ON PK Fc 100 Hz Gain 1 dB Q inf\n" << 3 << "Q is not";
    QTest::newRow("Q zero") << ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB Q 0\n" << 2 << "Q 0 out of range";
    QTest::newRow("Fc at Nyquist") << QByteArray("Filter 1: ON PK Fc 24000 Hz Gain 1 dB Q 1\n") << 1 << "Fc 24000 out of range";
    QTest::newRow("gain too large") << ok + "Filter 2: ON PK Fc 100 Hz Gain 45 dB Q 1\n" << 2 << "Gain 45 out of range";
    QTest::newRow("no Q") << QByteArray("\n") + ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB\n" << 3 << "no Q";
    QTest::newRow("value missing") << ok + "Filter 2: ON PK Fc Hz Gain 1 dB Q 1\n" << 2 << "Fc is not";
    QTest::newRow("not a filter line") << ok + "Gain 3 dB\n" << 2 << "not a filter line";
    QTest::newRow("no colon") << QByteArray("Filter 1 ON PK Fc 100 Hz Gain 1 dB Q 1\n") << 1 << "expected \"Filter";
    QTest::newRow("neither on nor off") << QByteArray("Filter 1: MAYBE PK Fc 100 Hz Gain 1 dB Q 1\n") << 1 << "ON or OFF";
    QTest::newRow("bad preamp") << ok + "Preamp: loud dB\n" << 2 << "Preamp is not";
    QTest::newRow("preamp out of range") << QByteArray("Preamp: -80 dB\n") + ok << 1 << "Preamp out of range";
}

void tst_FilterList::refusalNamesTheLine()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, what);
    FilterList l;
    l.preampDb = 1.25;
    Refusal why;
    QVERIFY(!parseFilterList(text, l, &why));
    QCOMPARE(why.line, line);
    QVERIFY2(why.what.contains(what), qPrintable(why.what));
    QCOMPARE(l.preampDb, 1.25); // nothing taken from a refused list
    QVERIFY(l.filters.empty());
}

void tst_FilterList::peakingFilterShape()
{
    const PeakingFilter p{1000.0, -6.0, 2.0};
    QVERIFY(std::abs(peakingDb(p, 1000.0) + 6.0) < 1e-9);
    QVERIFY(std::abs(peakingDb(p, 20.0)) < 0.05);
    // Constant-Q cookbook shape: a cut mirrors the boost of the same size.
    const PeakingFilter boost{1000.0, 6.0, 2.0};
    for (double f : {300.0, 800.0, 1300.0, 5000.0})
        QVERIFY(std::abs(peakingDb(p, f) + peakingDb(boost, f)) < 1e-9);
    // Bandwidth: the band edges at Q 2 lie a ~0.71 octave apart, at the
    // level where the boost is halfway in dB (the definition the cookbook uses).
    const double bw = std::asinh(1.0 / (2 * 2.0)) * 2.0 / std::log(2.0);
    const double lo = 1000.0 / std::exp2(bw / 2), hi = 1000.0 * std::exp2(bw / 2);
    QVERIFY(std::abs(peakingDb(boost, lo) - peakingDb(boost, hi)) < 0.1);
    QVERIFY(std::abs(peakingDb(boost, lo) - 3.0) < 0.2);
}

void tst_FilterList::importedListKeepsItsResponse()
{
    FilterList l;
    l.filters = {{45.0, 7.0, 3.0}, {210.0, -9.0, 1.2}, {1800.0, 3.5, 0.8}, {6300.0, -6.0, 6.0}, {15000.0, 2.0, 2.0}};
    BandMask locked{};
    BandSet present = flatBands();
    present[30].gain = 200; // a locked band stays, and counts
    locked[30] = true;
    const FitResult r = bandsFromFilters(l, present, locked);
    QVERIFY(r.ok);
    QCOMPARE(r.bands[30], present[30]);
    // All bands together, the locked one included, follow the list.
    double largest = 0;
    const double rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); },
                                  [&](double f) { return listDb(l.filters, f); }, &largest);
    QVERIFY2(rms < 0.15 && largest < 0.5, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
    QVERIFY(std::abs(r.after[WholeRange].rms - rms) < 0.1);
}

void tst_FilterList::exportImportRoundTripByResponse()
{
    BandSet bands = flatBands();
    bands[2] = {40, 95, 20};    // -5.5 dB
    bands[9] = {250, 210, 50};  // +6 dB, narrow
    bands[17] = {1600, 130, 8}; // -2 dB, wide
    bands[27] = {12500, 185, 30};
    const std::vector<PeakingFilter> out = filtersFromBands(bands);
    QCOMPARE(int(out.size()), 4);
    double largest = 0;
    double rms = rmsBetween([&](double f) { return listDb(out, f); }, [&](double f) { return bandSetDb(bands, f); },
                            &largest);
    QVERIFY2(rms < 0.05 && largest < 0.2, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));

    FilterList back;
    Refusal why;
    QVERIFY2(parseFilterList(writeFilterList(out), back, &why), qPrintable(why.text()));
    QCOMPARE(int(back.filters.size()), 4);
    const FitResult r = bandsFromFilters(back, flatBands(), BandMask{});
    QVERIFY(r.ok);
    rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); }, [&](double f) { return bandSetDb(bands, f); },
                     &largest);
    QVERIFY2(rms < 0.15 && largest < 0.5, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
}

QTEST_APPLESS_MAIN(tst_FilterList)
#include "tst_filter_list.moc"
