// Filter lists: what is read, what is refused (by line), and conversion by
// response in both directions.
#include "measure/filter_list.h"

#include "graph/response_math.h"

#include <QtTest>

using namespace kx;
using namespace kx::measure;

namespace {

// RMS and largest difference of two responses on a 1/48-octave grid the fits did not use.
double rmsBetween(const std::function<double(double)> &a, const std::function<double(double)> &b,
                  double *largest)
{
    // Sets *largest to zero before the loop, so a pointer reused across calls starts fresh for
    // each comparison; both responses are sampled at the same frequencies and differenced in dB.
    double s = 0;
    *largest = 0;
    // Runs from 20 Hz to 20 kHz; every test that checks a fit's accuracy goes through this one
    // grid, so its spacing sets how finely the comparisons look.
    const std::vector<double> g = logGrid(20, 20000, 48, 0.5);
    for (double f : g) {
        const double d = a(f) - b(f);
        s += d * d;
        *largest = std::max(*largest, std::abs(d));
    }
    // Mean of the squared dB differences over the grid points, then its root, so the figure is in
    // dB like the inputs.
    return std::sqrt(s / double(g.size()));
}

// Cascaded filters multiply in magnitude, so their dB responses add; an empty list gives 0 dB at
// every frequency.
double listDb(const std::vector<PeakingFilter> &l, double f)
{
    double s = 0;
    for (const PeakingFilter &p : l)
        s += peakingDb(p, f);
    return s;
}

// bandsDb evaluates a whole band set over a vector of frequencies; here the vector holds one
// frequency and the single result is returned.
double bandSetDb(const BandSet &b, double f)
{
    return bandsDb(b, {f})[0];
}

// Bands of channel 0 from an image with its defaults loaded; later checks
// (eightFiltersAreEightBands) expect each such band at its standard frequency with gain 150 and Q
// 30, which is flat.
BandSet flatBands()
{
    ParamImage img;
    img.loadDefaults();
    return bandsOf(img, 0);
}

} // namespace

// Qt test class: each private slot is a test case, and each slot ending in _data supplies the rows
// that the slot of the same name reads with QFETCH.
class tst_FilterList : public QObject
{
    Q_OBJECT
private slots:
    void readsLines();
    void readsWhatProgramsWrite_data();
    void readsWhatProgramsWrite();
    void refusalNamesTheLine_data();
    void refusalNamesTheLine();
    void peakingFilterShape();
    void importedListKeepsItsResponse();
    void exportImportRoundTripByResponse();
    void bandwidthInOctaves_data();
    void bandwidthInOctaves();
    void shelfShapes_data();
    void shelfShapes();
    void peakingFilterIsOneBand_data();
    void peakingFilterIsOneBand();
    void eightFiltersAreEightBands();
    void exportImportGivesTheSameBands();
    void shelvesAreTakenNeverDropped_data();
    void shelvesAreTakenNeverDropped();
    void whatCannotBeExactIsFitted_data();
    void whatCannotBeExactIsFitted();
    void exportReadsBandsAsTheConsoleDoes_data();
    void exportReadsBandsAsTheConsoleDoes();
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
                            "Filter 8: ON HP Fc 30 Hz Q 0.5\n"
                            "Filter 9: ON XO Fc 30 Hz\n"
                            "\n";
    FilterList l;
    Refusal why;
    // On failure the refusal's text becomes the test message, which shows the line and reason.
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    QVERIFY(l.hasPreamp);
    QCOMPARE(l.preampDb, -6.5);
    // Of the nine filter lines, three are peaking: Filter 4 is OFF and Filter 5 is None, so
    // neither is kept; the unnumbered "Filter:" and the padded, CRLF-ended Filter 2 both count.
    QCOMPARE(int(l.filters.size()), 3);
    QCOMPARE(l.filters[1].freqHz, 63.5);
    QCOMPARE(l.filters[1].gainDb, 5.0);
    QCOMPARE(l.filters[1].q, 0.7);
    QCOMPARE(l.filters[2].freqHz, 12000.0);
    QCOMPARE(int(l.shelves.size()), 2);
    QVERIFY(l.shelves[0].type == ListFilter::Type::LowShelf && l.shelves[0].line == 8);
    // LS gave no Q, so the shelf gets the default, sqrt(0.5) ≈ 0.7071.
    QCOMPARE(l.shelves[0].q, std::sqrt(0.5)); // the shelf's own Q unless given
    // "HSC 12 dB" records the slope as order 2.
    QVERIFY(l.shelves[1].type == ListFilter::Type::HighShelf && l.shelves[1].order == 2);
    QCOMPARE(l.shelves[1].gainDb, -2.0);
    QCOMPARE(int(l.others.size()), 1);
    QCOMPARE(l.others[0].q, 0.5);
    // HP is kept in others with its Q and is still reported as not imported; XO goes only to the
    // report, so there are two entries.
    QCOMPARE(l.notImported.size(), 2);
    QCOMPARE(l.notImported[0], QStringLiteral("line 10: HP"));
    // Only the start is pinned, leaving the wording after the type free.
    QVERIFY(l.notImported[1].startsWith("line 11: XO"));
}

// Rows of text as exported by measurement programs; the header lines before the filters, a Preamp
// with a decimal comma among them, must be read past without refusal or a not-imported entry.
void tst_FilterList::readsWhatProgramsWrite_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count"); // peaking filters read
    QTest::addColumn<double>("freq"); // the last one's
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    const QByteArray header = "Filter Settings file\n"
                              "\n"
                              "Room EQ V5.20.13\n"
                              "Dated: 12 Mar 2024 10:15:30\n"
                              "\n"
                              "Notes:\n"
                              "\n"
                              "Equaliser: Generic\n"
                              "Seat 1 L 12 Mar\n"
                              "Preamp: -4,5 dB\n";
    // Filter 3 is None and Filter 4 is OFF, so two peaking filters are read and the last is the
    // 250 Hz one.
    QTest::newRow("header block") << header + "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -6.5 dB  Q  4.000\n"
                                              "Filter  2: ON  PK       Fc   250 Hz  Gain   2.0 dB  Q  1.500\n"
                                              "Filter  3: ON  None\n"
                                              "Filter  4: OFF PK       Fc   900 Hz  Gain  -3.0 dB  Q  2.000\n"
                                  << 2 << 250.0 << 2.0 << 1.5;
    // A comma as the decimal mark: "45,7" reads as 45.7 and "4,320" as 4.32.
    QTest::newRow("decimal comma") << header + "Filter  1: ON  PK       Fc   45,7 Hz  Gain  -4,0 dB  Q  4,320\n"
                                   << 1 << 45.7 << -4.0 << 4.32;
    // A space inside the number is a thousands separator: "1 275" reads as 1275 while "3,5" still
    // reads as 3.5.
    QTest::newRow("thousands, space") << QByteArray("Filter 1: ON PK Fc 1 275 Hz Gain 3,5 dB Q 2,000\n") << 1
                                      << 1275.0 << 3.5 << 2.0;
    // The bytes C2 A0 are the UTF-8 no-break space, here between thousands; "12 500,5" reads as
    // 12500.5.
    QTest::newRow("thousands, no-break space, decimals")
        << QByteArray("Filter 1: ON PK Fc 12\xC2\xA0" "500,5 Hz Gain -1 dB Q 0,9\n") << 1 << 12500.5 << -1.0 << 0.9;
    QTest::newRow("PEQ") << QByteArray("Filter 1: ON PEQ Fc 100 Hz Gain 2 dB Q 3\n") << 1 << 100.0 << 2.0 << 3.0;
    // "BW Oct 0,750" is converted to Q; 0.75 octave gives 1.9021, the same value
    // bandwidthInOctaves expects.
    QTest::newRow("bandwidth in octaves") << QByteArray("Filter 1: ON PK Fc 440 Hz Gain -3 dB BW Oct 0,750\n") << 1
                                          << 440.0 << -3.0 << 1.9021;
}

void tst_FilterList::readsWhatProgramsWrite()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    FilterList l;
    Refusal why;
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    QCOMPARE(int(l.filters.size()), count);
    // Header lines are not filters, so nothing is reported as skipped.
    QVERIFY(l.notImported.isEmpty());
    QCOMPARE(l.filters.back().freqHz, freq);
    QCOMPARE(l.filters.back().gainDb, gain);
    // A tolerance rather than QCOMPARE, because a Q derived from octaves is not an exact decimal.
    QVERIFY2(std::abs(l.filters.back().q - q) < 1e-4, qPrintable(QString::number(l.filters.back().q)));
}

// Each row gives a text, the 1-based line where parsing must stop and a piece of the refusal
// reason; lines count blank and header lines too.
void tst_FilterList::refusalNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");
    const QByteArray ok = "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 4.00\n";
    // "nan" and "inf" must be refused as unreadable numbers, not accepted as values.
    QTest::newRow("nan gain") << ok + "Filter 2: ON PK Fc 100 Hz Gain nan dB Q 1\n" << 2 << "Gain is not";
    QTest::newRow("inf Q") << ok + ok + "Filter 3: ON PK Fc 100 Hz Gain 1 dB Q inf\n" << 3 << "Q is not";
    QTest::newRow("Q zero") << ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB Q 0\n" << 2 << "Q 0 out of range";
    // A peaking filter at 24000 Hz is refused as out of range; the row name places this at
    // Nyquist.
    QTest::newRow("Fc at Nyquist") << QByteArray("Filter 1: ON PK Fc 24000 Hz Gain 1 dB Q 1\n") << 1 << "Fc 24000 out of range";
    QTest::newRow("gain too large") << ok + "Filter 2: ON PK Fc 100 Hz Gain 45 dB Q 1\n" << 2 << "Gain 45 out of range";
    QTest::newRow("no Q") << QByteArray("\n") + ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB\n" << 3 << "no Q";
    QTest::newRow("value missing") << ok + "Filter 2: ON PK Fc Hz Gain 1 dB Q 1\n" << 2 << "Fc is not";
    QTest::newRow("not a filter line") << ok + "Gain 3 dB\n" << 2 << "not a filter line";
    QTest::newRow("no colon") << QByteArray("Filter 1 ON PK Fc 100 Hz Gain 1 dB Q 1\n") << 1 << "expected \"Filter";
    QTest::newRow("neither on nor off") << QByteArray("Filter 1: MAYBE PK Fc 100 Hz Gain 1 dB Q 1\n") << 1 << "ON or OFF";
    QTest::newRow("bad preamp") << ok + "Preamp: loud dB\n" << 2 << "Preamp is not";
    QTest::newRow("preamp out of range") << QByteArray("Preamp: -80 dB\n") + ok << 1 << "Preamp out of range";
    QTest::newRow("unreadable filter after a header") << QByteArray("Filter Settings file\nNotes:\nFilter 1: ON PK Fc 1O0 Hz Gain 1 dB Q 1\n")
                                                      << 3 << "Fc is not";
    // Text between filter lines is refused, while the same kind of text before the first filter
    // (header block row) is read past.
    QTest::newRow("text between filters") << ok + "Seat 2\n" + ok << 2 << "not a filter line";
    // A comma and a point in one number are refused rather than taken as a thousands separator
    // plus decimals.
    QTest::newRow("two decimal marks") << QByteArray("Filter 1: ON PK Fc 1,000.5 Hz Gain 1 dB Q 1\n") << 1 << "Fc is not";
    QTest::newRow("bandwidth in Hz") << ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB BW 30 Hz\n" << 2 << "in octaves";
    // 0.02 octave converts to a Q above the allowed range, so it is refused after conversion.
    QTest::newRow("bandwidth too narrow for Q") << ok + "Filter 2: ON PK Fc 100 Hz Gain 1 dB BW Oct 0.02\n" << 2
                                                << "out of range";
    // Shelf slopes other than 6 dB or 12 dB are refused.
    QTest::newRow("shelf slope") << ok + "Filter 2: ON LS 18 dB Fc 100 Hz Gain 1 dB\n" << 2 << "6 dB or 12 dB";
    QTest::newRow("shelf without gain") << ok + "Filter 2: ON HSC Fc 8000 Hz Q 0.7\n" << 2 << "no Gain";
    QTest::newRow("on without type") << ok + "Filter 2: ON\n" << 2 << "filter type";
}

// preampDb is preset to 1.25 so that any partial write shows: even where good lines come before
// the bad one, the list must be left as it was.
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

// At the centre the response is exactly the gain; at 20 Hz, five and a half octaves below, it is
// within 0.05 dB of flat.
void tst_FilterList::peakingFilterShape()
{
    const PeakingFilter p{1000.0, -6.0, 2.0};
    QVERIFY(std::abs(peakingDb(p, 1000.0) + 6.0) < 1e-9);
    QVERIFY(std::abs(peakingDb(p, 20.0)) < 0.05);
    // Constant-Q cookbook shape: a cut mirrors the boost of the same size.
    const PeakingFilter boost{1000.0, 6.0, 2.0};
    // Each cut and boost are checked at the same frequencies on both sides of the centre; the sum
    // must vanish.
    for (double f : {300.0, 800.0, 1300.0, 5000.0})
        QVERIFY(std::abs(peakingDb(p, f) + peakingDb(boost, f)) < 1e-9);
    // Bandwidth: the band edges at Q 2 lie a ~0.71 octave apart, at the
    // level where the boost is halfway in dB (the definition the cookbook uses).
    const double bw = std::asinh(1.0 / (2 * 2.0)) * 2.0 / std::log(2.0);
    const double lo = 1000.0 / std::exp2(bw / 2), hi = 1000.0 * std::exp2(bw / 2);
    // On a log axis the shape is symmetric, so both edges give the same level.
    QVERIFY(std::abs(peakingDb(boost, lo) - peakingDb(boost, hi)) < 0.1);
    // Halfway of the 6 dB boost is 3 dB; the edges must land within 0.2 dB of it.
    QVERIFY(std::abs(peakingDb(boost, lo) - 3.0) < 0.2);
}

// Five filters are fitted onto bands while band 30 is locked at gain 200 (+5 dB); the fit must
// keep that band as stored and account for its response in the total.
void tst_FilterList::importedListKeepsItsResponse()
{
    FilterList l;
    l.filters = {{45.0, 7.0, 3.0}, {210.0, -9.0, 1.2}, {1800.0, 3.5, 0.8}, {6300.0, -6.0, 6.0}, {15000.0, 2.0, 2.0}};
    BandMask locked{};
    BandSet present = flatBands();
    present[30].gain = 200; // a locked band stays, and counts
    locked[30] = true;
    // BandMask{} value-initialises to no band locked; here band 30 alone is set.
    const FitResult r = bandsFromFilters(l, present, locked);
    QVERIFY(r.ok);
    QCOMPARE(r.bands[30], present[30]);
    // All bands together, the locked one included, follow the list.
    double largest = 0;
    const double rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); },
                                  [&](double f) { return listDb(l.filters, f); }, &largest);
    // Compared on the 1/48-octave grid rather than on the points the fit used.
    QVERIFY2(rms < 0.15 && largest < 0.5, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
    // The fit's own reported RMS over the whole range must agree with this independent measure
    // within 0.1 dB.
    QVERIFY(std::abs(r.after[WholeRange].rms - rms) < 0.1);
}

// Bands become filters, filters become text, text is parsed and fitted back; each stage is checked
// by response, not by stored values.
void tst_FilterList::exportImportRoundTripByResponse()
{
    BandSet bands = flatBands();
    // Band gains read as (stored − 150)/10 dB: 95 → −5.5, 210 → +6, 130 → −2, 185 → +3.5.
    bands[2] = {40, 95, 20};    // -5.5 dB
    bands[9] = {250, 210, 50};  // +6 dB, narrow
    bands[17] = {1600, 130, 8}; // -2 dB, wide
    bands[27] = {12500, 185, 30};
    const std::vector<PeakingFilter> out = filtersFromBands(bands);
    // The other bands are flat and produce no filter, so four changed bands give four filters.
    QCOMPARE(int(out.size()), 4);
    double largest = 0;
    double rms = rmsBetween([&](double f) { return listDb(out, f); }, [&](double f) { return bandSetDb(bands, f); },
                            &largest);
    // Export is a direct conversion, so it is held to a tighter bound than the refit below.
    QVERIFY2(rms < 0.05 && largest < 0.2, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));

    FilterList back;
    Refusal why;
    QVERIFY2(parseFilterList(writeFilterList(out), back, &why), qPrintable(why.text()));
    QCOMPARE(int(back.filters.size()), 4);
    // The fit starts from flat bands with none locked, so everything it produces comes from the
    // four filters.
    const FitResult r = bandsFromFilters(back, flatBands(), BandMask{});
    QVERIFY(r.ok);
    rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); }, [&](double f) { return bandSetDb(bands, f); },
                     &largest);
    // The refit is allowed the looser bound used for fitted imports.
    QVERIFY2(rms < 0.15 && largest < 0.5, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
}

// The expected values follow Q = sqrt(2^N)/(2^N − 1): one octave gives sqrt(2)/1, two give 2/3, a
// third gives ≈ 1.1225/0.2599 ≈ 4.3185.
void tst_FilterList::bandwidthInOctaves_data()
{
    QTest::addColumn<double>("octaves");
    QTest::addColumn<double>("q");
    QTest::newRow("one octave") << 1.0 << std::sqrt(2.0);
    QTest::newRow("a third") << 1.0 / 3.0 << 4.318473;
    QTest::newRow("two octaves") << 2.0 << 2.0 / 3.0;
    QTest::newRow("0.75 octave") << 0.75 << 1.902094;
}

void tst_FilterList::bandwidthInOctaves()
{
    QFETCH(double, octaves);
    QFETCH(double, q);
    // Checked to 1e-5 against the rounded values in the rows.
    QVERIFY(std::abs(qFromOctaves(octaves) - q) < 1e-5);
    // The bandwidth is between the points of half the gain in dB: a filter at
    // 1 kHz read from "BW Oct N" has them N octaves apart (the sample rate
    // bends this little so far below it).
    const PeakingFilter p{1000.0, 6.0, qFromOctaves(octaves)};
    // Searches between from and to for the frequency where the boost crosses 3 dB, halving the
    // interval on a log scale each step.
    auto edge = [&](double from, double to) { // bisection on log frequency
        for (int i = 0; i < 100; ++i) {
            const double mid = std::sqrt(from * to);
            ((peakingDb(p, mid) > 3.0) == (from < 1000.0 ? false : true) ? from : to) = mid;
        }
        // After 100 halvings the interval is far narrower than needed; its geometric middle is the
        // edge.
        return std::sqrt(from * to);
    };
    // The 6 dB boost at 1 kHz is searched below and above the centre for the 3 dB points.
    const double lo = edge(20.0, 1000.0), hi = edge(1000.0, 20000.0);
    // The edges' spacing in octaves must match the requested bandwidth within 0.01 octave.
    QVERIFY2(std::abs(std::log2(hi / lo) - octaves) < 0.01, qPrintable(QString::number(std::log2(hi / lo))));
}

// Each row is one shelf line; LS with "6dB" and HS with "6 dB" are first order, HS with "12 dB"
// and LSC are second order.
void tst_FilterList::shelfShapes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("deepEnd");  // level far on the shelf's side
    QTest::addColumn<double>("otherEnd"); // level far on the other side
    QTest::newRow("low shelf") << QByteArray("Filter 1: ON LSC Fc 200 Hz Gain 6 dB Q 0.7071") << 6.0 << 0.0;
    QTest::newRow("low shelf, first order") << QByteArray("Filter 1: ON LS 6dB Fc 200 Hz Gain -6 dB") << -6.0 << 0.0;
    QTest::newRow("high shelf") << QByteArray("Filter 1: ON HS 12 dB Fc 2000 Hz Gain -4 dB") << -4.0 << 0.0;
    QTest::newRow("high shelf, first order") << QByteArray("Filter 1: ON HS 6 dB Fc 2000 Hz Gain 5 dB") << 5.0 << 0.0;
}

void tst_FilterList::shelfShapes()
{
    QFETCH(QByteArray, line);
    QFETCH(double, deepEnd);
    QFETCH(double, otherEnd);
    FilterList l;
    Refusal why;
    // A text without a trailing newline must still be read.
    QVERIFY2(parseFilterList(line, l, &why), qPrintable(why.text()));
    QCOMPARE(int(l.shelves.size()), 1);
    const ListFilter &s = l.shelves[0];
    const bool low = s.type == ListFilter::Type::LowShelf;
    // Half the gain at the corner; all of it far on its side, none on the other.
    QVERIFY(std::abs(listFilterDb(s, s.freqHz) - deepEnd / 2) < 0.01);
    // First-order shelves slope more gently, so their far point is 64× (six octaves) from the
    // corner against 16× (four octaves) for second order.
    const double far = s.order == 1 ? 64.0 : 16.0;
    // High shelves are checked no higher than 23000 Hz, below the 24000 Hz refused for Fc: at 2000
    // Hz, 16× would be 32 kHz, so the point is nearer the corner and the tolerance is wider (0.3
    // dB).
    QVERIFY(std::abs(listFilterDb(s, low ? s.freqHz / far : std::min(s.freqHz * far, 23000.0)) - deepEnd) <
            (low ? 0.1 : 0.3));
    // The other side: a 200 Hz low shelf is checked at 3200 Hz (second order), a 2000 Hz high
    // shelf at 125 Hz.
    QVERIFY(std::abs(listFilterDb(s, low ? s.freqHz * far : s.freqHz / far) - otherEnd) < 0.1);
}

void tst_FilterList::peakingFilterIsOneBand_data()
{
    QTest::addColumn<double>("fc");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::newRow("boost") << 1000.0 << 6.0 << 2.0;
    QTest::newRow("cut") << 1000.0 << -6.0 << 2.0;
    QTest::newRow("deep narrow cut") << 63.0 << -14.0 << 5.0;
    QTest::newRow("wide boost") << 3150.0 << 3.5 << 0.7;
    QTest::newRow("treble cut") << 12000.0 << -9.0 << 3.0;
    QTest::newRow("bass boost") << 31.5 << 10.0 << 1.2;
}

// Shows that one band reproduces a peaking filter, then that rounding to stored steps and back
// stays within half a step.
void tst_FilterList::peakingFilterIsOneBand()
{
    QFETCH(double, fc);
    QFETCH(double, gain);
    QFETCH(double, q);
    const PeakingFilter p{fc, gain, q};
    // The band's design with Q * 10^(|g|/40) / 2 is the filter itself, up to
    // the console's evaluation scale (0.05 %).
    const BiquadSection exact = eqBandSection(fc / eqBandCentreScale(), gain, q * std::pow(10.0, std::abs(gain) / 40.0) / 2.0);
    double worst = 0;
    for (double f : logGrid(20, 20000, 48, 0.5))
        worst = std::max(worst, std::abs(sectionDb(exact, evalPoint(f)) - peakingDb(p, f)));
    QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
    // Rounded to the machine's steps, and back: the same filter within a step.
    BandValue b;
    // Conversion succeeds for every row, the 63 Hz −14 dB Q 5 cut and the 31.5 Hz boost included.
    QVERIFY(peakingToBand(p, &b));
    const PeakingFilter back = bandToPeaking(b);
    // Frequency within half a step of eqBandCentreScale(), gain within 0.05 dB; the 1e-9 absorbs
    // floating error at exactly half a step.
    QVERIFY(std::abs(back.freqHz - fc) <= 0.5 * eqBandCentreScale() + 1e-9);
    QVERIFY(std::abs(back.gainDb - gain) < 0.05 + 1e-9);
    // Q is compared after the same 10^(|g|/40)/2 conversion as above, in the band's own terms.
    QVERIFY2(std::abs(back.q * std::pow(10.0, std::abs(gain) / 40) / 2 - q * std::pow(10.0, std::abs(gain) / 40) / 2) <= 0.05 + 1e-9,
             qPrintable(QString::number(back.q)));
}

// Eight peaking filters within range must map one-to-one onto bands with no fitting.
void tst_FilterList::eightFiltersAreEightBands()
{
    // The filters out of frequency order, as programs often write them.
    const QByteArray text = "Filter 1: ON PK Fc 2500 Hz Gain -4.0 dB Q 3.00\n"
                            "Filter 2: ON PK Fc 42 Hz Gain -9.5 dB Q 6.00\n"
                            "Filter 3: ON PK Fc 96 Hz Gain 3.0 dB Q 1.50\n"
                            "Filter 4: ON PK Fc 180 Hz Gain -6.0 dB Q 4.00\n"
                            "Filter 5: ON PK Fc 730 Hz Gain 2.5 dB Q 0.80\n"
                            "Filter 6: ON PK Fc 1150 Hz Gain -3.5 dB Q 5.00\n"
                            "Filter 7: ON PK Fc 6800 Hz Gain -2.0 dB Q 2.00\n"
                            "Filter 8: ON PK Fc 14500 Hz Gain 1.5 dB Q 1.00\n";
    FilterList l;
    Refusal why;
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    ParamImage img;
    img.loadDefaults();
    const ListImport r = importFilterList(l, img, 0, BandMask{});
    QVERIFY(r.ok && r.bandsSet);
    // Eight bands used, all eight exact, none fitted.
    QCOMPARE(r.bandsUsed, 8);
    QCOMPARE(r.exact, 8);
    QCOMPARE(r.fitted, 0);
    // In ascending frequency; the others at their standard frequency, flat.
    int used = 0, last = 0;
    // Frequencies must rise strictly across all bands, the unchanged ones included, so the used
    // bands sit among the defaults in order.
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = r.bands[size_t(b)];
        QVERIFY2(v.freq > last, qPrintable(QString::number(b)));
        last = v.freq;
        // Gain 150 is 0 dB; a band left at it must also keep its standard frequency and Q 30.
        if (v.gain != 150)
            ++used;
        else
            QCOMPARE(v, (BandValue{kDefaultEqFreq[size_t(b)], 150, 30}));
    }
    QCOMPARE(used, 8);
    // Measured on points the conversion never looked at, against the list.
    double largest = 0;
    const double rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); },
                                  [&](double f) { return listDb(l.filters, f); }, &largest);
    QVERIFY2(rms < 0.05 && largest < 0.2, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
    // The reported RMS must match this independent measure within 0.02 dB.
    QVERIFY(std::abs(r.after[WholeRange].rms - rms) < 0.02);
}

// Values that came from bands must come back as the same stored integers, not merely the same
// response.
void tst_FilterList::exportImportGivesTheSameBands()
{
    BandSet bands = flatBands();
    bands[2] = {33, 95, 20};      // -5.5 dB
    bands[9] = {160, 210, 50};    // +6 dB, narrow
    bands[17] = {1000, 130, 8};   // -2 dB, wide
    // Gain 0 and Q 100 are the extremes of range in one direction, gain 300 and Q 4 (next band) in
    // the other; these survive unchanged.
    bands[22] = {3150, 0, 100};   // -15 dB, narrowest
    bands[24] = {5200, 300, 4};   // +15 dB, widest
    bands[27] = {10000, 185, 30};
    const std::vector<PeakingFilter> out = filtersFromBands(bands);
    QCOMPARE(int(out.size()), 6);
    FilterList back;
    Refusal why;
    QVERIFY2(parseFilterList(writeFilterList(out), back, &why), qPrintable(why.text()));
    // The lambda is called at once to hand a freshly defaulted image to importFilterList.
    const ListImport r = importFilterList(back, [] { ParamImage i; i.loadDefaults(); return i; }(), 0, BandMask{});
    QVERIFY(r.ok);
    // All six filters match a band exactly, so no fitting is involved.
    QCOMPARE(r.exact, 6);
    for (int b = 0; b < kBands; ++b)
        QCOMPARE(r.bands[size_t(b)], bands[size_t(b)]);
}

// Which shelves the channel's own shelves take, and which go to the bands; the shelf gains
// expected in these rows rise 10 per dB and read 120 at 0 dB (4.0 dB → 160, −2.5 → 95, 3 → 150).
void tst_FilterList::shelvesAreTakenNeverDropped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("bandsSet");
    QTest::addColumn<int>("lowShelf"); // stored gain, -1: not set
    QTest::addColumn<int>("highShelf");
    const QByteArray pre = "Preamp: -3.0 dB\n";
    QTest::newRow("low shelf onto the machine's") << pre + "Filter 1: ON LSC Fc 90 Hz Gain 4.0 dB Q 0.71\n" << true
                                                  << false << 160 << -1;
    QTest::newRow("both shelves") << pre + "Filter 1: ON LS Fc 90 Hz Gain -2.5 dB\nFilter 2: ON HSC 12 dB Fc 1500 Hz Gain 3 dB\n"
                                  << true << false << 95 << 150;
    // A 9 kHz high shelf is not taken by the channel's shelf, so the bands are set instead.
    QTest::newRow("high shelf the machine's cannot do") << pre + "Filter 1: ON HSC Fc 9000 Hz Gain -4 dB Q 0.71\n"
                                                        << true << true << -1 << -1;
    // A first-order shelf goes to the bands rather than the channel's shelf.
    QTest::newRow("first-order shelf") << pre + "Filter 1: ON LS 6dB Fc 300 Hz Gain 5 dB\n" << true << true << -1 << -1;
    // 14 dB exceeds the 12 dB the channel's shelf takes, so it is fitted on the bands.
    QTest::newRow("shelf beyond the machine's 12 dB") << QByteArray("Filter 1: ON LSC Fc 60 Hz Gain 14 dB Q 0.71\n")
                                                      << true << true << -1 << -1;
    // The first low shelf (3 dB → 150) is taken; the second goes to the bands.
    QTest::newRow("two low shelves") << QByteArray("Filter 1: ON LSC Fc 60 Hz Gain 3 dB\nFilter 2: ON LSC Fc 200 Hz Gain -2 dB\n")
                                     << true << true << 150 << -1;
    // A Preamp or only OFF filters parse fine but leave nothing to import, so ok is false.
    QTest::newRow("preamp alone") << pre << false << false << -1 << -1;
    QTest::newRow("only filters that are off") << QByteArray("Filter 1: OFF PK Fc 60 Hz Gain 3 dB Q 1\n") << false
                                               << false << -1 << -1;
}

// Band 12 of channel 2 is raised before import so that a list not setting bands visibly leaves it
// alone.
void tst_FilterList::shelvesAreTakenNeverDropped()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(bool, bandsSet);
    QFETCH(int, lowShelf);
    QFETCH(int, highShelf);
    FilterList l;
    Refusal why;
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    ParamImage img;
    img.loadDefaults();
    img.EQ_Gain(2, 12) = 190; // a band the list must not flatten unless it sets the bands
    const ListImport r = importFilterList(l, img, 2, BandMask{});
    QCOMPARE(r.ok, ok);
    // With nothing to import, no part may be set, and bandsFromFilters must refuse the same list
    // on its own.
    if (!ok) {
        QVERIFY(r.why.contains("no filter"));
        QVERIFY(!r.bandsSet && !r.lowShelf.set && !r.highShelf.set);
        QVERIFY(!bandsFromFilters(l, bandsOf(img, 2), BandMask{}).ok);
        return;
    }
    QCOMPARE(r.bandsSet, bandsSet);
    QCOMPARE(r.lowShelf.set ? int(r.lowShelf.gain) : -1, lowShelf);
    QCOMPARE(r.highShelf.set ? int(r.highShelf.gain) : -1, highShelf);
    // When the bands are not set, they must equal the channel's; when they are, onBands must
    // describe what went onto them.
    if (!bandsSet)
        QCOMPARE(r.bands, bandsOf(img, 2));
    else
        QVERIFY(!r.onBands.isEmpty());
    ParamImage after = img;
    // Applied to a copy, so img still holds the channel before import for the subtraction below.
    applyImport(after, 2, r);
    // What was written follows every shelf of the list: the machine's shelves
    // through the console's own response, bands where a shelf went to them.
    std::vector<double> g = logGrid(20, 20000, 48, 0.5), withBands(g.size()), shelves(g.size());
    ResponseParts parts;
    parts.followBypass = false;
    parts.fixedSections = false;
    // Response of the written channel across the same 20 Hz to 20 kHz grid used by the other
    // checks.
    channelResponseDb(after, 2, g.data(), withBands.data(), g.size(), parts);
    channelResponseDb(img, 2, g.data(), shelves.data(), g.size(), parts);
    double largest = 0;
    const std::vector<double> before = bandsDb(bandsOf(img, 2), g);
    for (size_t i = 0; i < g.size(); ++i) {
        // The written channel less the bands the list did not set.
        const double made = withBands[i] - (bandsSet ? 0.0 : before[i]);
        largest = std::max(largest, std::abs(made - l.responseDb(g[i])));
    }
    // The written channel must follow the list, shelves included, within 0.6 dB everywhere.
    QVERIFY2(largest < 0.6, qPrintable(QString::number(largest)));
    // The import's own worst-case figure must be within 0.2 dB of this measure.
    QVERIFY(std::abs(r.after[WholeRange].largest - largest) < 0.2);
    // Without the channel's shelves (the window's import) every shelf goes to the bands.
    const FitResult onBands = bandsFromFilters(l, bandsOf(img, 2), BandMask{});
    QVERIFY(onBands.ok);
    QVERIFY2(onBands.after[WholeRange].largest < 0.6, qPrintable(QString::number(onBands.after[WholeRange].largest)));
}

void tst_FilterList::whatCannotBeExactIsFitted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("exact");
    QTest::addColumn<double>("rmsBelow");
    QByteArray many;
    // Fc = 20·2^(k/3.4): k = 0 gives 20 Hz, k = 33 gives about 16.6 kHz; gains alternate −1.5 and
    // +1.5 dB.
    for (int k = 0; k < 34; ++k) // more filters than bands: gentle ripple, 1/3 octave apart
        many += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain %3 dB Q 4.3\n")
                    .arg(k + 1).arg(20.0 * std::exp2(k / 3.4), 0, 'f', 1).arg(k % 2 ? 1.5 : -1.5).toLatin1();
    QTest::newRow("more filters than bands") << many << 0 << 0.3;
    // The 500 Hz filter becomes one band exactly; the Q 12 filter is narrower than a band and is
    // fitted, so exact is 1.
    QTest::newRow("narrower than a band") << QByteArray("Filter 1: ON PK Fc 500 Hz Gain -6 dB Q 1\n"
                                                        "Filter 2: ON PK Fc 3000 Hz Gain -10 dB Q 12\n")
                                          << 1 << 0.1;
    // The fit reaches no deeper than one band can: what is left is in the figure.
    QTest::newRow("deeper than a band") << QByteArray("Filter 1: ON PK Fc 60 Hz Gain -20 dB Q 3\n") << 0 << 0.6;
    // 15 Hz lies below the grid and is fitted; 900 Hz is exact.
    QTest::newRow("below 20 Hz") << QByteArray("Filter 1: ON PK Fc 15 Hz Gain 4 dB Q 1\nFilter 2: ON PK Fc 900 Hz Gain 2 dB Q 1\n")
                                 << 1 << 0.1;
}

// In every row something must be fitted, the bands used must not exceed kBands and the result must
// follow the list's full response within the row's RMS bound.
void tst_FilterList::whatCannotBeExactIsFitted()
{
    QFETCH(QByteArray, text);
    QFETCH(int, exact);
    QFETCH(double, rmsBelow);
    FilterList l;
    Refusal why;
    QVERIFY2(parseFilterList(text, l, &why), qPrintable(why.text()));
    ParamImage img;
    img.loadDefaults();
    const ListImport r = importFilterList(l, img, 0, BandMask{});
    QVERIFY(r.ok && r.bandsSet);
    QCOMPARE(r.exact, exact);
    QVERIFY(r.fitted > 0);
    QVERIFY(r.bandsUsed <= kBands);
    double largest = 0;
    const double rms = rmsBetween([&](double f) { return bandSetDb(r.bands, f); }, [&](double f) { return l.responseDb(f); },
                                  &largest);
    QVERIFY2(rms < rmsBelow, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(largest)));
}

// Stored band values outside range, with the values the console uses for them: gain is held to
// 300, Q to 4..100, frequency to 20..20000.
void tst_FilterList::exportReadsBandsAsTheConsoleDoes_data()
{
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("asFreq"); // the band as the console reads it
    QTest::addColumn<int>("asGain");
    QTest::addColumn<int>("asQ");
    QTest::newRow("gain 65535") << 1000 << 65535 << 30 << 1000 << 300 << 30;
    QTest::newRow("gain 301") << 1000 << 301 << 30 << 1000 << 300 << 30;
    QTest::newRow("Q 0") << 500 << 100 << 0 << 500 << 100 << 4;
    QTest::newRow("Q 255") << 500 << 200 << 255 << 500 << 200 << 100;
    QTest::newRow("frequency 0") << 0 << 180 << 20 << 20 << 180 << 20;
    QTest::newRow("frequency 65535") << 65535 << 120 << 20 << 20000 << 120 << 20;
}

// Band 5 is set to raw stored values and, in a second set, to what the console reads them as;
// export must see the raw set as the console does.
void tst_FilterList::exportReadsBandsAsTheConsoleDoes()
{
    QFETCH(int, freq);
    QFETCH(int, gain);
    QFETCH(int, q);
    QFETCH(int, asFreq);
    QFETCH(int, asGain);
    QFETCH(int, asQ);
    BandSet raw = flatBands(), read = flatBands();
    raw[5] = {uint16_t(freq), uint16_t(gain), uint8_t(q)};
    read[5] = {uint16_t(asFreq), uint16_t(asGain), uint8_t(asQ)};
    const std::vector<PeakingFilter> out = filtersFromBands(raw);
    QCOMPARE(int(out.size()), 1);
    // Gain in dB from the read value: 300 gives (300 − 150)/10 = +15 dB, not a value from 65535.
    QCOMPARE(out[0].gainDb, (asGain - 150) / 10.0);
    // The filter is what the graph draws for the stored band.
    double largest = 0;
    rmsBetween([&](double f) { return listDb(out, f); }, [&](double f) { return bandSetDb(raw, f); }, &largest);
    // The exported filter follows what bandSetDb draws for the raw band within 0.05 dB.
    QVERIFY2(largest < 0.05, qPrintable(QString::number(largest)));
    // The written text from the raw band and from its read form are identical.
    QCOMPARE(writeFilterList(out), writeFilterList(filtersFromBands(read)));
}

// Runs the tests without constructing a QApplication.
QTEST_APPLESS_MAIN(tst_FilterList)
#include "tst_filter_list.moc"

