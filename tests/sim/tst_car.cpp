// The simulated car: its text read (and refused line by line), and the
// physics of what its microphone hears.
#include "sim/car.h"

#include <QFile>
#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::sim;

namespace {
// Used both for the expected phase in physics and for generating the test tone in noiseAtItsSnr.
constexpr double kPi = 3.14159265358979323846;
// A position line with ten distances, all in range. It is appended to rows so that only the line
// under test is at fault; the nine-distance row shows that fewer are refused.
const QByteArray kSeat = "position seat 1 1 1 1 1 1 1 1 1 1\n";
} // namespace

class tst_Car : public QObject
{
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void shippedCarReads();
    void physics_data();
    void physics();
    void noiseAtItsSnr();
};

void tst_Car::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("no position") << QByteArray("speaker 1 hp=none lp=none\n") << "no microphone position";
    QTest::newRow("output 11") << "speaker 11 sens=0\n" + kSeat << "line 1: output 11 is not within 1 .. 10";
    QTest::newRow("output 1.5") << "speaker 1.5 sens=0\n" + kSeat << "line 1: output 1.5 is not a whole number";
    QTest::newRow("sensitivity nan") << "\n# c\nspeaker 1 sens=nan\n" + kSeat << "line 3: sens \"nan\" is not a number";
    QTest::newRow("order 9") << "speaker 1 hp=80/9\n" + kSeat << "line 1: hp 9 is not within 1 .. 8";
    QTest::newRow("band without order") << "speaker 1 lp=80\n" + kSeat << "line 1: lp \"80\" is not HZ/ORDER or none";
    QTest::newRow("unknown setting") << "speaker 1 loud\n" + kSeat << "unknown speaker setting \"loud\"";
    QTest::newRow("nine distances") << QByteArray("position seat 1 1 1 1 1 1 1 1 1\n") << "line 1: position needs";
    QTest::newRow("distance 0") << QByteArray("position seat 0 1 1 1 1 1 1 1 1 1\n") << "distance 0 is not within";
    QTest::newRow("reflection gain 2") << kSeat + "reflection * 0.5 2\n" << "line 2: reflection gain 2";
    QTest::newRow("mode Q 0") << kSeat + "mode 50 0 6\n" << "line 2: mode Q 0";
    QTest::newRow("unknown line") << kSeat + "wheels 4\n" << "line 2: unknown line \"wheels\"";
}

// A refused text must fail, explain itself with the expected fragment, and leave the car
// untouched, as the preset name shows.
void tst_Car::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    Car car;
    car.name = "kept";
    QString got;
    QVERIFY(!parseCar(text, car, &got));
    QVERIFY2(got.contains(why), qPrintable(got));
    QCOMPARE(car.name, QString("kept"));
}

// Reads the sedan file from the source tree (KX_SOURCE_DIR), so the shipped file must always pass
// the parser.
void tst_Car::shippedCarReads()
{
    QFile f(QStringLiteral(KX_SOURCE_DIR "/sim/cars/sedan.car"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    Car car;
    QString why;
    QVERIFY2(parseCar(f.readAll(), car, &why), qPrintable(why));
    QCOMPARE(int(car.positions.size()), 2);
    QVERIFY(car.speakers[6].present && car.speakers[6].lpHz == 90);
    QVERIFY(!car.speakers[7].present);
    QCOMPARE(car.snrDb, 60.0);
}

void tst_Car::physics_data()
{
    QTest::addColumn<QByteArray>("speaker");
    QTest::addColumn<double>("metres");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("db");    // expected level
    QTest::addColumn<bool>("checkPhase"); // phase = the path's delay (and the wiring)
    QTest::addColumn<int>("sign");
    QTest::newRow("full range at 1 m") << QByteArray("speaker 1 sens=0") << 1.0 << 1000.0 << 0.0 << true << 1;
    QTest::newRow("twice as far: -6 dB") << QByteArray("speaker 1 sens=0") << 2.0 << 1000.0 << -6.0206 << true << 1;
    QTest::newRow("sensitivity +12") << QByteArray("speaker 1 sens=12") << 0.5 << 300.0 << 18.0206 << true << 1;
    QTest::newRow("wired backwards") << QByteArray("speaker 1 sens=0 invert") << 1.3 << 700.0 << -2.2789 << true << -1;
    QTest::newRow("high-pass corner: -3 dB") << QByteArray("speaker 1 hp=100/2") << 1.0 << 100.0 << -3.0103 << false << 1;
    QTest::newRow("4th-order low-pass an octave up") << QByteArray("speaker 1 lp=500/4") << 1.0 << 1000.0
                                                     << -24.0993 << false << 1;
    // Only speaker 2 is defined while output index 0 is asked for, so the transfer must be exactly
    // zero. The db value is never checked because sign 0 returns early.
    QTest::newRow("no speaker") << QByteArray("speaker 2 sens=0") << 1.0 << 1000.0 << -1000.0 << false << 0;
}

void tst_Car::physics()
{
    QFETCH(QByteArray, speaker);
    QFETCH(double, metres);
    QFETCH(double, hz);
    QFETCH(double, db);
    QFETCH(bool, checkPhase);
    QFETCH(int, sign);
    Car car;
    QString why;
    // The tested distance goes in the first of the ten distance slots; the other nine are 1 m.
    const QByteArray text = speaker + "\nposition seat " + QByteArray::number(metres) + " 1 1 1 1 1 1 1 1 1\n";
    QVERIFY2(parseCar(text, car, &why), qPrintable(why));
    const std::complex<double> h = carTransfer(car, 0, 0, hz);
    if (sign == 0) {
        QCOMPARE(std::abs(h), 0.0);
        return;
    }
    // The level must match within 0.001 dB. On failure, the message prints the measured level.
    QVERIFY2(std::abs(20 * std::log10(std::abs(h)) - db) < 0.001, qPrintable(QString::number(20 * std::log10(std::abs(h)))));
    if (checkPhase) {
        // The expected phase is a pure delay of metres / kSpeedOfSound, plus π when the speaker is
        // wired backwards. std::remainder folds the difference into [-π, π], so whole turns do not
        // count as error.
        const double want = -2 * kPi * hz * metres / kSpeedOfSound + (sign < 0 ? kPi : 0);
        QVERIFY(std::abs(std::remainder(std::arg(h) - want, 2 * kPi)) < 1e-9);
    }
}

// The car text adds "noise 40". The microphone must hear the tone at its played level, with noise
// 40 dB below it.
void tst_Car::noiseAtItsSnr()
{
    Car car;
    QString why;
    QVERIFY(parseCar("speaker 1 sens=0\nposition seat 1 1 1 1 1 1 1 1 1 1\nnoise 40\n", car, &why));
    // One second of a 1 kHz tone, one second of silence.
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(96000, 0.0f));
    for (int i = 0; i < 48000; ++i)
        out[0][size_t(i)] = float(0.1 * std::sin(2 * kPi * 1000 * i / 48000.0));
    // Only channel 0 carries the tone; every other channel stays silent.
    const std::vector<float> mic = recordAt(car, 0, out, 48000, 1);
    double tone = 0, quiet = 0;
    // Skips 0.1 s (4800 samples) at each end of the tone, leaving 38400 samples. The quiet window
    // likewise starts 0.1 s after the tone ends, covering 43200 samples.
    for (int i = 4800; i < 43200; ++i)
        tone += double(mic[size_t(i)]) * mic[size_t(i)];
    for (int i = 52800; i < 96000; ++i)
        quiet += double(mic[size_t(i)]) * mic[size_t(i)];
    // The ratio of the mean power in each window, in dB.
    const double snr = 10 * std::log10((tone / 38400) / (quiet / 43200));
    QVERIFY2(std::abs(snr - 40) < 0.5, qPrintable(QString::number(snr)));
    // A sine of amplitude 0.1 has an RMS of 0.1/√2 ≈ 0.0707. Noise 40 dB down adds far less than
    // the 0.001 tolerance.
    QVERIFY(std::abs(std::sqrt(tone / 38400) - 0.1 / std::sqrt(2.0)) < 0.001); // 1 m, 0 dB: the tone as played
}

QTEST_GUILESS_MAIN(tst_Car)
#include "tst_car.moc"
