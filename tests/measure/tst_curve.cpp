// The measurement and target reader, and what is done to a measurement before
// it is shown or fitted: average, calibration, smoothing, normalisation.
#include "measure/curve.h"
#include "measure/target.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kx::measure;

namespace {

// n lines "f<sep>level" from 20 Hz up by thirds of an octave.
QByteArray lines(int n, const char *sep, bool decimalComma = false, double level = -1.5)
{
    QByteArray out;
    for (int k = 0; k < n; ++k) {
        QByteArray f = QByteArray::number(20.0 * std::exp2(k / 3.0), 'f', 2);
        QByteArray l = QByteArray::number(level + k, 'f', 2);
        if (decimalComma) {
            f.replace('.', ',');
            l.replace('.', ',');
        }
        out += f + sep + l + "\n";
    }
    return out;
}

Curve flatCurve(double db, double lo = 20, double hi = 20000)
{
    Curve c;
    c.freq = logGrid(lo, hi, 48);
    c.db.assign(c.size(), db);
    return c;
}

} // namespace

class tst_Curve : public QObject
{
    Q_OBJECT
private slots:
    void readsTheFormats_data();
    void readsTheFormats();
    void refusalNamesTheLine_data();
    void refusalNamesTheLine();
    void repeatedFrequencyKeepsTheFirst();
    void refusedFileLeavesTheCurve();
    void refusesOversizedFile();
    void averagesPowerOnCommonRange();
    void calibrationIsSubtracted();
    void smoothingFillsNarrowNotchesOnly();
    void smoothingKeepsQuietPointsBesideLoudOnes();
    void smoothingKeepsASlopeToTheEnds_data();
    void smoothingKeepsASlopeToTheEnds();
    void normalisedMeanIsZero();
    void houseCurveShape();
};

void tst_Curve::readsTheFormats_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("thirdLevel"); // level of the third point
    QTest::newRow("spaces") << lines(12, " ") << 12 << 0.5;
    QTest::newRow("tabs, decimal comma") << lines(12, "\t", true) << 12 << 0.5;
    QTest::newRow("semicolons, decimal comma") << lines(12, ";", true) << 12 << 0.5;
    QTest::newRow("commas") << lines(12, ",") << 12 << 0.5;
    QTest::newRow("comma and spaces") << lines(12, ", ") << 12 << 0.5;
    QTest::newRow("header, comments, phase, CRLF")
        << QByteArray("* exported\r\n# note\r\n// more\r\n; and more\r\nFreq(Hz) SPL(dB) Phase(degrees)\r\n") +
               lines(12, " ").replace("\n", " 12.5\r\n")
        << 12 << 0.5;
    QTest::newRow("csv header") << QByteArray("frequency,raw\n") + lines(12, ",") << 12 << 0.5;
    QTest::newRow("points outside 20 Hz .. 20 kHz kept") << QByteArray("10 3\n") + lines(10, " ") << 11 << -0.5;
    QTest::newRow("second header line") << QByteArray("Freq SPL\nFreq SPL\n") + lines(12, " ") << 12 << 0.5;
    QTest::newRow("phase, coherence, distortion")
        << lines(12, "\t").replace("\n", "\t-12.5\t0.98\t-40.1\t-52\n") << 12 << 0.5;
    QTest::newRow("settings before, summary after")
        << QByteArray("Seat 1 left, 12 Mar\nNumpoints = 12\nSamplingRate = 48000 Hz\nFreq(Hz) SPL(dB)\n") +
               lines(12, " ") + "overall dB 85.3\ndecay 0.42 s\n"
        << 12 << 0.5;
    QTest::newRow("0 Hz row") << QByteArray("0 -80\n") + lines(12, " ") << 12 << 0.5;
    QTest::newRow("left and right side by side, X,Y,X,Y")
        << QByteArray("Freq L,SPL L,Freq R,SPL R\n") + lines(12, ",").replace("\n", ",20.5,3\n") + ",,20000,4\n" << 12
        << 0.5;
    QTest::newRow("quoted calibration header") << QByteArray("\"Auto-generated 90-degree calibration file\"\n"
                                                             "\"Sens Factor =-1.2dB, SERNO: 1234567\"\n") +
                                                      lines(12, "\t")
                                               << 12 << 0.5;
    QTest::newRow("calibration header, no quotes")
        << QByteArray("Sens Factor =-1.2dB, SERNO: 1234567\n") + lines(12, " ") << 12 << 0.5;
    QTest::newRow("blank lines, trailing separator") << QByteArray("\n\n") + lines(12, ";").replace("\n", ";\n\n") << 12 << 0.5;
}

void tst_Curve::readsTheFormats()
{
    QFETCH(QByteArray, text);
    QFETCH(int, points);
    QFETCH(double, thirdLevel);
    Curve c;
    Refusal why;
    QVERIFY2(parseCurve(text, c, &why), qPrintable(why.text()));
    QCOMPARE(int(c.size()), points);
    QCOMPARE(c.db[2], thirdLevel);
    for (size_t i = 1; i < c.size(); ++i)
        QVERIFY(c.freq[i] > c.freq[i - 1]);
}

void tst_Curve::refusalNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");
    const QByteArray good = lines(12, " ");
    QTest::newRow("frequency falls") << good + "30 1\n" << 13 << "not rising";
    QTest::newRow("frequency falls after a repeat") << QByteArray("20 1\n20 2\n19 2\n") + good << 3 << "not rising";
    QTest::newRow("negative frequency") << QByteArray("-5 1\n") + good << 1 << "frequency out of range";
    QTest::newRow("nan level") << good + "30000 nan\n" << 13 << "level is not a number";
    QTest::newRow("inf frequency") << good + "inf 1\n" << 13 << "frequency is not a number";
    QTest::newRow("huge level") << good + "30000 1e300\n" << 13 << "level out of range";
    QTest::newRow("overflowing number") << good + "30000 1e400\n" << 13 << "level is not a number";
    QTest::newRow("hex") << good + "0x20 1\n" << 13 << "frequency is not a number";
    QTest::newRow("words between numbers") << good + "text here\n30000 1\n" << 13 << "text line between data lines";
    QTest::newRow("nan frequency") << good + "nan 1\n" << 13 << "frequency is not a number";
    QTest::newRow("no level") << good + "30000\n" << 13 << "no level";
    // A comma separates fields: "20,5,1" is 20 Hz, 5 dB, phase 1.
    QTest::newRow("decimal comma with commas") << QByteArray("25,5,1\n") + good << 2 << "not rising";
    QTest::newRow("bad phase") << good + "30000 1 x\n" << 13 << "phase is not a number";
    QTest::newRow("nine audible points") << lines(9, " ") + "25000 1\n" << 0 << "fewer than 10 points";
    QTest::newRow("empty") << QByteArray() << 0 << "fewer than 10 points";
}

void tst_Curve::refusalNamesTheLine()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, what);
    Curve c;
    Refusal why;
    QVERIFY(!parseCurve(text, c, &why));
    QCOMPARE(why.line, line);
    QVERIFY2(why.what.contains(what), qPrintable(why.what));
    if (line > 0)
        QVERIFY(why.text().startsWith(QStringLiteral("line %1: ").arg(line)));
}

void tst_Curve::repeatedFrequencyKeepsTheFirst()
{
    QByteArray text = lines(12, " ");
    text.insert(text.indexOf('\n') + 1, "20.00 7\n20 9\n"); // lines 2 and 3 repeat 20 Hz
    for (int k = 0; k < 12; ++k)
        text += "30000 5\n";
    Curve c;
    Refusal why;
    QStringList notes;
    QVERIFY2(parseCurve(text, c, &why, &notes), qPrintable(why.text()));
    QCOMPARE(int(c.size()), 13); // the 12 and 30 kHz once
    QCOMPARE(c.db[0], -1.5);      // the first row of 20 Hz
    QCOMPARE(c.db.back(), 5.0);
    QCOMPARE(notes.size(), 11);   // ten named, the rest counted
    QCOMPARE(notes[0], QStringLiteral("line 2: 20 Hz repeated; the first row kept"));
    QCOMPARE(notes[1], QStringLiteral("line 3: 20 Hz repeated; the first row kept"));
    QVERIFY2(notes.last().startsWith("3 more repeated"), qPrintable(notes.last()));
}

void tst_Curve::refusedFileLeavesTheCurve()
{
    Curve c = flatCurve(3.0);
    const Curve kept = c;
    QVERIFY(!parseCurve(lines(12, " ") + "5 1\n", c, nullptr));
    QCOMPARE(c.freq, kept.freq);
    QCOMPARE(c.db, kept.db);
}

void tst_Curve::refusesOversizedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray body = lines(12, " ");
    QVERIFY(f.write(body) == body.size());
    f.write(QByteArray(int(kMaxCurveFileBytes), '#'));
    f.close();
    Curve c;
    Refusal why;
    QVERIFY(!readCurveFile(path, c, &why));
    QVERIFY2(why.what.contains("larger than"), qPrintable(why.what));
    QVERIFY(c.empty());
    QVERIFY(f.resize(body.size()));
    QVERIFY2(readCurveFile(path, c, &why), qPrintable(why.text()));
}

void tst_Curve::averagesPowerOnCommonRange()
{
    // 0 dB and 10 dB average to 10 log10(5.5) in power; the grid covers only
    // what both measured.
    const Curve avg = powerAverage({flatCurve(0.0, 20, 16000), flatCurve(10.0, 40, 20000)});
    QVERIFY(!avg.empty());
    QCOMPARE(avg.freq.front(), 40.0);
    QVERIFY(avg.freq.back() <= 16000.0 && avg.freq.back() > 16000.0 / std::exp2(1.0 / 48));
    for (double d : avg.db)
        QVERIFY(std::abs(d - 10.0 * std::log10(5.5)) < 1e-9);
    QVERIFY(powerAverage({flatCurve(0, 20, 100), flatCurve(0, 200, 1000)}).empty());
}

void tst_Curve::calibrationIsSubtracted()
{
    Curve cal;
    cal.freq = {10, 1000, 40000};
    cal.db = {2.0, 0.0, -4.0}; // linear in log frequency between points
    const Curve c = calibrated(flatCurve(80.0), cal);
    for (size_t i = 0; i < c.size(); ++i) {
        const double f = c.freq[i];
        const double mic = f <= 1000 ? 2.0 * (1.0 - std::log(f / 10) / std::log(100.0))
                                     : -4.0 * std::log(f / 1000) / std::log(40.0);
        QVERIFY(std::abs(c.db[i] - (80.0 - mic)) < 1e-9);
    }
}

void tst_Curve::smoothingFillsNarrowNotchesOnly()
{
    Curve c = flatCurve(0.0);
    for (size_t i = 0; i < c.size(); ++i)
        if (std::abs(std::log2(c.freq[i] / 2000.0)) < 0.03) // a 1/16-octave notch
            c.db[i] = -20.0;
    // Each wider window fills it more; far from it nothing changes.
    double previous = -1e9;
    for (int n : kSmoothings) {
        const Curve s = smoothed(c, n);
        const double depth = *std::min_element(s.db.begin(), s.db.end());
        QCOMPARE(levelAt(s, 200.0), 0.0);
        // Windows narrower than the notch (1/48, 1/24 octave) may leave its centre as it is.
        QVERIFY2(n > 0 && n <= 12 ? depth > previous + 0.5 : depth >= previous - 1e-9,
                 qPrintable(QStringLiteral("1/%1: %2").arg(n).arg(depth)));
        previous = depth;
    }
    QCOMPARE(*std::min_element(c.db.begin(), c.db.end()), -20.0);
    QVERIFY2(previous > -1.5 && previous < -0.3, qPrintable(QString::number(previous)));
}

void tst_Curve::smoothingKeepsQuietPointsBesideLoudOnes()
{
    // We used to take window sums as differences of running sums: after one
    // point at +480 dB every later window came out as 0 or less (no finite
    // level). Windows away from the loud point must keep their own level.
    Curve c = flatCurve(0.0);
    c.db[100] = 480.0;
    for (int n : {48, 3}) {
        const Curve s = smoothed(c, n);
        for (double d : s.db)
            QVERIFY(std::isfinite(d));
        QVERIFY(std::abs(s.db[300]) < 1e-9);
        QVERIFY(s.db[100] > 400.0);
    }
}

void tst_Curve::smoothingKeepsASlopeToTheEnds_data()
{
    QTest::addColumn<int>("fraction");
    QTest::addColumn<int>("perOctave"); // the curve's own grid
    QTest::addColumn<double>("slope");  // dB per octave
    QTest::newRow("1/3, -3 dB/oct") << 3 << 48 << -3.0;
    QTest::newRow("1/6, +6 dB/oct") << 6 << 48 << 6.0;
    QTest::newRow("1/3, coarse grid") << 3 << 12 << -3.0;
    QTest::newRow("1/12, -12 dB/oct") << 12 << 96 << -12.0;
}

void tst_Curve::smoothingKeepsASlopeToTheEnds()
{
    // We used to cut the window off at the curve's ends and keep its other
    // side: on a -3 dB/oct slope 1/3-octave smoothing read 0.26 dB high at
    // the ends. A pure slope averaged over a symmetric window stays on it up
    // to the curvature of the power mean (0.01 dB at 1/3 octave, -3 dB/oct),
    // and a window shrunk near an end bends it less.
    QFETCH(int, fraction);
    QFETCH(int, perOctave);
    QFETCH(double, slope);
    Curve c;
    c.freq = logGrid(20, 20000, perOctave);
    for (double f : c.freq)
        c.db.push_back(80.0 + slope * std::log2(f / 20.0));
    const Curve s = smoothed(c, fraction);
    // In the middle the full window's error; towards the ends no more than that.
    const double middle = std::abs(s.db[c.size() / 2] - c.db[c.size() / 2]);
    QVERIFY2(middle < 0.02, qPrintable(QString::number(middle)));
    for (size_t i = 0; i < c.size(); ++i)
        QVERIFY2(std::abs(s.db[i] - c.db[i]) <= middle * 1.5 + 1e-9,
                 qPrintable(QStringLiteral("%1 Hz: %2").arg(c.freq[i]).arg(s.db[i] - c.db[i])));
    QCOMPARE(s.db.front(), c.db.front());
    QCOMPARE(s.db.back(), c.db.back());
}

void tst_Curve::normalisedMeanIsZero()
{
    Curve c = flatCurve(0.0);
    for (size_t i = 0; i < c.size(); ++i)
        c.db[i] = 70.0 + 3.0 * std::log2(c.freq[i] / 20.0); // +3 dB per octave
    const Curve n = normalised(c, 100, 400);
    // The mean over 100..400 Hz (log weighted) is the level at 200 Hz.
    QVERIFY(std::abs(levelAt(n, 200.0)) < 0.02);
    QVERIFY(std::abs(meanLevel(n, 100, 400)) < 1e-9);
}

void tst_Curve::houseCurveShape()
{
    HouseCurve h{-1.0, 6.0, 100.0, 3.0, 8000.0};
    // Tilt about 1 kHz; half the rise and fall at the corners, all of it far away.
    QCOMPARE(houseCurveDb({-1.0, 0, 100, 0, 8000}, 4000.0), -2.0);
    QVERIFY(std::abs(houseCurveDb({0, 6.0, 100.0, 0, 8000}, 100.0) - 3.0) < 1e-9);
    QVERIFY(std::abs(houseCurveDb({0, 6.0, 100.0, 0, 8000}, 10.0) - 6.0) < 0.1);
    QVERIFY(std::abs(houseCurveDb({0, 0, 100.0, 3.0, 8000}, 8000.0) + 1.5) < 1e-9);
    Target t;
    t.kind = Target::Kind::House;
    t.house = h;
    QCOMPARE(t.at(1000.0), houseCurveDb(h, 1000.0));
    QCOMPARE(Target{}.at(50.0), 0.0);
}

QTEST_APPLESS_MAIN(tst_Curve)
#include "tst_curve.moc"
