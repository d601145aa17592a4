// The simulated machine's audio against the graph's own curve: a sweep
// through one output, measured as a measurement run would measure it, must
// give channelResponseDb (plus the gains) within 0.1 dB from 30 Hz to
// 18 kHz, for EQ bands, every crossover type and slope, shelves, polarity and
// delay; the delay and polarity must show in the impulse response.
#include "acoustic/analysis.h"
#include "graph/response_math.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::acoustic;

namespace {

constexpr double kRate = 48000;

struct Measured {
    std::vector<double> freq, db; // measured
    std::vector<double> want;     // channelResponseDb + gain
    double arrivalMs = 0;
    int sign = 0;
};

// Output 1's response measured with a 2 s sweep.
Measured measureOutput(const ParamImage &image)
{
    SweepSettings s;
    s.seconds = 2;
    s.rate = kRate;
    s.levelDbfs = -20;
    const Sweep sweep = makeSweep(s);
    const sim::MachineAudio machine(image, kRate);
    std::vector<std::vector<float>> in(1, std::vector<float>(sweep.samples.begin(), sweep.samples.end()));
    const size_t tail = size_t(1.5 * kRate);
    const std::vector<std::vector<float>> out = machine.process(in, tail);
    const Deconvolver d(sweep, out[0].size());
    const std::vector<double> wrapped = d.impulse(out[0].data(), out[0].size());
    // The band-limited impulse reaches a little before lag 0: start ahead of it.
    const long lead = 256;
    std::vector<double> h(wrapped.size());
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = wrapped[(i + wrapped.size() - lead) % wrapped.size()];
    Measured m;
    m.freq = measure::logGrid(30, 18000, 384); // fine enough that a share's average is its centre's value
    const Response r = responseOf(h, 0, long(1.4 * kRate), lead / 2, long(0.2 * kRate), kRate, m.freq, double(lead));
    m.db = r.db;
    m.want.resize(m.freq.size());
    channelResponseDb(image, 0, m.freq.data(), m.want.data(), m.freq.size());
    const double g = machine.gain(0, 0);
    for (double &w : m.want)
        w += g != 0 ? 20 * std::log10(std::abs(g)) : -300;
    const Arrival a = findArrival(h, lead / 2, long(0.05 * kRate));
    m.arrivalMs = (a.sample - double(lead)) / kRate * 1000;
    m.sign = a.sign;
    return m;
}

// Largest difference where the curve is above -60 dB.
double worstDb(const Measured &m, QString *where)
{
    double worst = 0;
    for (size_t i = 0; i < m.freq.size(); ++i) {
        if (m.want[i] < -60)
            continue;
        const double e = std::abs(m.db[i] - m.want[i]);
        if (e > worst) {
            worst = e;
            *where = QStringLiteral("%1 Hz: measured %2 dB, drawn %3 dB").arg(m.freq[i]).arg(m.db[i]).arg(m.want[i]);
        }
    }
    return worst;
}

} // namespace

class tst_MachineAudio : public QObject
{
    Q_OBJECT
private slots:
    void crossovers_data();
    void crossovers();
    void settings_data();
    void settings();
};

void tst_MachineAudio::crossovers_data()
{
    // Each type at each slope: the high-pass at slope s with the low-pass at 7 - s.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slope");
    const char *names[] = {"Butterworth", "Linkwitz", "Bessel"};
    for (int type = 0; type < 3; ++type)
        for (int slope = 0; slope < 8; ++slope)
            QTest::addRow("%s, high-pass %d dB/oct, low-pass %d dB/oct", names[type], -6 * (slope + 1),
                          -6 * (8 - slope))
                << type << slope;
}

void tst_MachineAudio::crossovers()
{
    QFETCH(int, type);
    QFETCH(int, slope);
    ParamImage image = sim::measuringImage();
    image.HPF_Off(0) = 0;
    image.HPF_Type(0) = uint8_t(type);
    image.HPF_Slope(0) = uint8_t(slope);
    image.HPF_Freq(0) = uint16_t(80 + 40 * slope);
    image.LPF_Off(0) = 0;
    image.LPF_Type(0) = uint8_t(type);
    image.LPF_Slope(0) = uint8_t(7 - slope);
    image.LPF_Freq(0) = uint16_t(3000 + 700 * slope);
    const Measured m = measureOutput(image);
    QString where;
    const double worst = worstDb(m, &where);
    QVERIFY2(worst <= 0.1, qPrintable(where));
}

void tst_MachineAudio::settings_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("delayMs"); // expected arrival of the impulse
    QTest::addColumn<int>("sign");
    QTest::newRow("flat") << "flat" << 0.0 << 1;
    QTest::newRow("EQ bands boosted and cut") << "eq" << 0.0 << 1;
    QTest::newRow("EQ bypassed with bands set") << "bypass" << 0.0 << 1;
    QTest::newRow("shelves") << "shelves" << 0.0 << 1;
    QTest::newRow("levels and a half matrix point") << "levels" << 0.0 << 1;
    QTest::newRow("channel polarity inverted") << "phase" << 0.0 << -1;
    QTest::newRow("input polarity inverted") << "input phase" << 0.0 << -1;
    QTest::newRow("delay 100 cm") << "delay" << 100 * 0.0294176 << 1;
    QTest::newRow("delay 668 cm, inverted, high-pass at 20 Hz -48 dB/oct") << "far" << 668 * 0.0294176 << -1;
}

void tst_MachineAudio::settings()
{
    QFETCH(QString, what);
    QFETCH(double, delayMs);
    QFETCH(int, sign);
    ParamImage image = sim::measuringImage();
    if (what == "eq" || what == "bypass") {
        const int freq[] = {45, 120, 800, 2500, 9000, 15000};
        const int gain[] = {270, 40, 190, 100, 230, 60}; // +12, -11, +4, -5, +8, -9 dB
        const int q[] = {20, 50, 14, 80, 30, 100};
        for (int b = 0; b < 6; ++b) {
            image.EQ_Freq(0, b * 5) = uint16_t(freq[b]);
            image.EQ_Gain(0, b * 5) = uint16_t(gain[b]);
            image.EQ_Q(0, b * 5) = uint8_t(q[b]);
        }
        image.EQ_Enable(0) = what == "bypass" ? 0 : 1;
    } else if (what == "shelves") {
        image.HighShift_Gain(0) = 200; // +8 dB
        image.HighShift_Freq(0) = 6000;
        image.LowShift_Gain(0) = 30; // -9 dB
        image.LowShift_Freq(0) = 150;
    } else if (what == "levels") {
        image.CH_Volume(0) = 480;     // -12 dB
        image.Master_Volume() = 540; // -6 dB
        image.Input_Gain(0) = 630;    // +3 dB
        image.Mix_Matrix(0, 0, 0) = 50;
    } else if (what == "phase") {
        image.CH_Phase(0) = 1;
    } else if (what == "input phase") {
        image.Input_Phase(0, 0) = 1;
    } else if (what == "delay") {
        image.CH_Delay(0) = 100;
    } else if (what == "far") {
        image.CH_Delay(0) = 668;
        image.CH_Phase(0) = 1;
        image.HPF_Off(0) = 0;
        image.HPF_Type(0) = 0;
        image.HPF_Slope(0) = 7;
        image.HPF_Freq(0) = 20;
    }
    const Measured m = measureOutput(image);
    QString where;
    const double worst = worstDb(m, &where);
    QVERIFY2(worst <= 0.1, qPrintable(where));
    QCOMPARE(m.sign, sign);
    if (what != "far") // a steep 20 Hz high-pass moves the envelope's peak
        QVERIFY2(std::abs(m.arrivalMs - delayMs) <= 0.005,
                 qPrintable(QStringLiteral("impulse at %1 ms, the delay is %2 ms").arg(m.arrivalMs).arg(delayMs)));
    else
        QVERIFY(m.arrivalMs >= delayMs - 0.005);
}

QTEST_GUILESS_MAIN(tst_MachineAudio)
#include "tst_machine_audio.moc"
