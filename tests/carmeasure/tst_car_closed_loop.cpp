// Measuring and tuning the car in a closed loop: a console on the simulated
// machine over a pseudo-terminal, a simulated sound device whose sweeps pass
// through the machine's image as it is when each sweep starts and then
// through a simulated car. From a bad start one run, Align, Match, Polarity
// and Auto EQ, then a second run must show the channels aligned, at their
// levels and as flat as the fit predicted; the machine's mutes, source and
// master as before, and its image equal to the console's. The faults end
// with one notice, no result and the machine restored.
#include "acoustic/audio_io.h"
#include "app/edit_history.h"
#include "carmeasure/car_run.h"
#include "carmeasure/car_tuning.h"
#include "link/field_changes.h"
#include "model/encodings.h"
#include "model/field_table.h"
#include "sim/car.h"
#include "sim/machine_audio.h"
#include "tests/support/machine_rig.h"

#include <QSignalSpy>
#include <cmath>
#include <memory>

using namespace kx;
using namespace kx::carmeasure;
using fields::FieldId;
using fields::FieldRef;

namespace {

constexpr double kRate = 48000;
constexpr int kMeasured = 3; // FL-FULL on 1, FR-FULL on 2, centre on 3
const std::array<double, kMeasured> kMetres{1.05, 1.42, 0.78};

// Three full-range speakers, one wired the right way, a cabin with modes of
// up to +-10 dB, a microphone 60 dB over its noise.
const char *const kCar = "name closed loop\n"
                         "speaker 1 hp=50/2 lp=16000/2 sens=0\n"
                         "speaker 2 hp=50/2 lp=16000/2 sens=1\n"
                         "speaker 3 hp=70/2 lp=14000/2 sens=-2\n"
                         "position driver 1.05 1.42 0.78 1 1 1 1 1 1 1\n"
                         "mode 90 4 10\n"
                         "mode 350 2 -10\n"
                         "mode 800 3 6\n"
                         "noise 60\n";

// A bad start: no delays, levels off by up to 6 dB, output 2 inverted, the
// source on page 2 and two channels muted by the user.
ParamImage badStart()
{
    ParamImage img = sim::measuringImage();
    for (int c = 0; c < kChannels; ++c) {
        fields::write(img, FieldRef(FieldId::Output_Role, c), kRoleOff);
        fields::write(img, FieldRef(FieldId::CH_Delay, c), 0);
        for (int i = 0; i < kMatrixInputs; ++i)
            fields::write(img, FieldRef(FieldId::Mix_Matrix, 0, i, c), i == 0 && c < kMeasured ? 100 : 0x80);
    }
    fields::write(img, FieldRef(FieldId::Output_Role, 0), 0);
    fields::write(img, FieldRef(FieldId::Output_Role, 1), 4);
    fields::write(img, FieldRef(FieldId::Output_Role, 2), 19);
    fields::write(img, FieldRef(FieldId::CH_Volume, 0), 540); // -6 dB
    fields::write(img, FieldRef(FieldId::CH_Volume, 1), 600); //  0 dB
    fields::write(img, FieldRef(FieldId::CH_Volume, 2), 575); // -2.5 dB
    fields::write(img, FieldRef(FieldId::CH_Phase, 1), 1);
    fields::write(img, FieldRef(FieldId::CH_Mute, 5), 1);
    fields::write(img, FieldRef(FieldId::CH_Mute, 8), 1);
    fields::write(img, FieldRef(FieldId::Source), 1);
    fields::write(img, FieldRef(FieldId::Master_Volume), 580);
    return img;
}

struct Controls {
    std::array<int, kChannels> mutes{};
    int source = 0, master = 0;
    bool operator==(const Controls &o) const { return mutes == o.mutes && source == o.source && master == o.master; }
};
Controls controlsOf(const ParamImage &img)
{
    Controls k;
    for (int c = 0; c < kChannels; ++c)
        k.mutes[size_t(c)] = fields::read(img, FieldRef(FieldId::CH_Mute, c));
    k.source = fields::read(img, FieldRef(FieldId::Source));
    k.master = fields::read(img, FieldRef(FieldId::Master_Volume));
    return k;
}

acoustic::AudioDeviceInfo simDevice()
{
    acoustic::AudioDeviceInfo d;
    d.name = QStringLiteral("sim");
    d.outputChannels = 2;
    d.inputChannels = 1;
    d.rates = {kRate};
    d.preferredRate = kRate;
    d.clock = QStringLiteral("sim");
    return d;
}

// The rig, the car and the device: what the microphone hears is the sweep
// on device output 1, into input row 1 of the machine's selected source,
// through the machine's image as it is when the sweep starts, then the car.
struct Loop {
    test::MachineRig rig;
    sim::Car car;
    std::unique_ptr<sim::MachineAudio> machineAudio;
    double micGain = 1.0;
    uint32_t seed = 11;
    acoustic::SimulatedAudioIo io{simDevice(),
                                  [this](const std::vector<std::vector<float>> &outs) {
                                      std::vector<std::vector<float>> rows(kMatrixInputs, std::vector<float>(outs.front().size(), 0.0f));
                                      rows[0] = outs[0];
                                      const auto played = machineAudio->process(rows, 0);
                                      std::vector<float> mic = sim::recordAt(car, 0, played, kRate, seed++);
                                      for (float &v : mic)
                                          v = float(v * micGain);
                                      return std::vector<std::vector<float>>{mic};
                                  },
                                  4800};

    bool setUp()
    {
        QString why;
        if (!sim::parseCar(kCar, car, &why)) {
            qWarning("car: %s", qPrintable(why));
            return false;
        }
        rig.machine.image() = badStart();
        if (!rig.connectAndSync()) {
            qWarning("the console did not connect");
            return false;
        }
        return true;
    }
    CarPlan plan() const
    {
        CarPlan p;
        p.channels = defaultChannels(rig.con.store);
        p.sweep.seconds = 1.0;
        p.sweep.levelDbfs = -12;
        p.acceptedPeakDbfs = -12;
        p.source = 0;
        p.masterCap = 560;
        p.outputDevice = p.inputDevice = QStringLiteral("sim");
        p.deviceOutputs = {0};
        p.microphoneInput = 0;
        p.gapSeconds = 0.5;
        p.settleMs = 250;
        return p;
    }
    // The machine's image as it is now, for the sweep about to play.
    void listen(CarRun &run)
    {
        QObject::connect(&run, &CarRun::sweepStarting, &run, [this](int, int) {
            machineAudio = std::make_unique<sim::MachineAudio>(rig.machine.image(), kRate);
        });
    }
    bool runToEnd(CarRun &run)
    {
        return QTest::qWaitFor([&] { return run.ending() != CarRun::Ending::None && !run.running(); }, 60000);
    }
};

bool imagesEqual(test::MachineRig &rig)
{
    rig.drain();
    return rig.machine.image() == rig.con.store.Param_Image;
}

} // namespace

class tst_CarClosedLoop : public QObject
{
    Q_OBJECT
private slots:
    void measureAndTune();
    void twoPositionsAndTheLowEnd();
    void faultsEndWithTheMachineRestored_data();
    void faultsEndWithTheMachineRestored();
};

void tst_CarClosedLoop::measureAndTune()
{
    Loop loop;
    QVERIFY(loop.setUp());
    test::MachineRig &rig = loop.rig;
    const Controls before = controlsOf(rig.machine.image());
    QCOMPARE(controlsOf(rig.con.store.Param_Image), before);
    QStringList records; // the undo steps' names
    connect(&rig.con.edits, &EditCore::recorded, this, [&](const EditRecord &r) { records << r.label; });

    CarRun first(rig.con, loop.io, loop.plan());
    loop.listen(first);
    QSignalSpy notices(&first, &CarRun::notice);
    // While a channel plays, the machine's own mutes solo it, the source is
    // the laptop's and the master capped.
    QVector<Controls> during;
    connect(&first, &CarRun::sweepStarting, &first, [&](int, int) { during << controlsOf(rig.machine.image()); });
    QVERIFY(first.start());
    QVERIFY(loop.runToEnd(first));
    QCOMPARE(first.ending(), CarRun::Ending::Finished);
    QCOMPARE(notices.count(), 0);
    QCOMPARE(during.size(), kMeasured);
    for (int k = 0; k < kMeasured; ++k) {
        for (int c = 0; c < kChannels; ++c)
            QCOMPARE(during[k].mutes[size_t(c)], c == k ? 0 : 1);
        QCOMPARE(during[k].source, 0);
        QCOMPARE(during[k].master, 560);
    }
    rig.drain(); // the restoring frames in flight arrive
    QCOMPARE(controlsOf(rig.machine.image()), before);
    QCOMPARE(records.count(), 0); // the run's own changes are no undo steps
    const CarResult start = first.result();
    QVERIFY(start.complete);
    QCOMPARE(int(start.channels.size()), kMeasured);
    // Physics with known answers: the arrival differences are the paths'
    // (the speakers' own delays differ a little with their bands).
    for (int k = 0; k < kMeasured; ++k) {
        const ChannelOutcome &o = start.channels[size_t(k)];
        QCOMPARE(o.channel, k);
        QVERIFY(o.sound && !o.noSound);
        QVERIFY2(o.snrDb > 40, qPrintable(QString::number(o.snrDb)));
        const double want = (kMetres[size_t(k)] - kMetres[0]) / sim::kSpeedOfSound * 1000.0;
        const double got = o.arrivalMs - start.channels[0].arrivalMs;
        QVERIFY2(std::fabs(got - want) < 0.1, qPrintable(QStringLiteral("CH%1: %2 ms, not %3").arg(k + 1).arg(got).arg(want)));
    }
    // The inverted output 2 is opposite to its mirror, FL on output 1.
    QCOMPARE(start.channels[1].polarity, -1);
    QVERIFY(start.channels[1].polarityOpposite);
    QCOMPARE(start.channels[1].oppositeTo, 0);
    QVERIFY(!start.channels[0].polarityOpposite && !start.channels[2].polarityOpposite);

    // Apply, each one undo step.
    const ParamImage untuned = rig.machine.image();
    const PolarityPlan polarity = planPolarity(start);
    QCOMPARE(polarity.flip, std::vector<int>{1});
    const DelayPlan delays = planDelays(rig.con.store, start);
    QVERIFY(delays.ok);
    QVERIFY2(delays.spreadAfterMs <= kMsPerDelayStep, qPrintable(QString::number(delays.spreadAfterMs))); // whole steps
    QCOMPARE(delays.after[1], 0); // the latest arrival gets no delay
    const LevelPlan levels = planLevels(rig.con.store, start);
    QVERIFY(levels.ok);
    QCOMPARE(levels.targetDb[0], levels.targetDb[1]); // left = right
    QCOMPARE(levels.targetDb[2], levels.targetDb[0] - 3.0);
    QVERIFY(applyPolarity(rig.con, polarity, true));
    QVERIFY(applyDelays(rig.con, delays, true));
    QVERIFY(applyLevels(rig.con, levels, true));
    const EqPlan eq = planAutoEq(rig.con.store, start);
    QCOMPARE(int(eq.channels.size()), kMeasured);
    for (const EqChannelPlan &e : eq.channels)
        QVERIFY2(e.ok, qPrintable(e.why));
    QVERIFY(applyAutoEq(rig.con, eq, true));
    QCOMPARE(records.count(), 4);
    const QStringList labels{QStringLiteral("Polarity"), QStringLiteral("Align delays"), QStringLiteral("Match levels"),
                             QStringLiteral("Auto EQ all")};
    QCOMPARE(records, labels);
    QVERIFY(imagesEqual(rig));

    // Verify.
    CarRun second(rig.con, loop.io, loop.plan());
    loop.listen(second);
    QVERIFY(second.start());
    QVERIFY(loop.runToEnd(second));
    QCOMPARE(second.ending(), CarRun::Ending::Finished);
    const VerifyReport report = verify(start, second.result(), levels, eq);
    qInfo("arrival spread %.4f ms, at the start %.4f ms", report.spreadAfterMs, report.spreadBeforeMs);
    QVERIFY2(report.spreadAfterMs <= 0.05, qPrintable(QString::number(report.spreadAfterMs)));
    QVERIFY(report.spreadBeforeMs > 1.0);
    QCOMPARE(int(report.channels.size()), kMeasured);
    for (const VerifyChannel &v : report.channels) {
        const QString at = QStringLiteral("CH%1: level %2 dB off (was %3), error %4 dB, predicted %5, at the start %6")
                               .arg(v.channel + 1)
                               .arg(v.levelDeviationAfter)
                               .arg(v.levelDeviationBefore)
                               .arg(v.rmsAfter)
                               .arg(v.rmsPredicted)
                               .arg(v.rmsBefore);
        qInfo("%s", qPrintable(at));
        QVERIFY2(std::fabs(v.levelDeviationAfter) <= 0.5, qPrintable(at));
        QVERIFY2(std::fabs(v.rmsAfter - v.rmsPredicted) <= 0.3, qPrintable(at));
        QVERIFY2(v.rmsAfter <= 0.5 * v.rmsBefore, qPrintable(at));
        QCOMPARE(second.result().find(v.channel)->polarity, 1);
    }
    QCOMPARE(records.count(), 4);
    rig.drain();
    QCOMPARE(controlsOf(rig.machine.image()), before);
    QCOMPARE(controlsOf(rig.con.store.Param_Image), before);
    QVERIFY(imagesEqual(rig));

    // Four undos put the machine back where the tuning started.
    for (int i = 0; i < 4; ++i)
        rig.window->history().undo();
    QVERIFY(imagesEqual(rig));
    QVERIFY(rig.machine.image() == untuned);
}

// A woofer wired backwards and a subwoofer it crosses over with, measured at
// two positions: the run waits for the microphone at the second, the
// woofer is flagged opposite to the sub, the sub's arrival less certain.
void tst_CarClosedLoop::twoPositionsAndTheLowEnd()
{
    Loop loop;
    QString why;
    QVERIFY2(sim::parseCar("speaker 1 hp=40/2 lp=2000/2 sens=0 invert\n"
                           "speaker 2 hp=25/2 lp=90/4 sens=3\n"
                           "position driver 1.1 2.4 1 1 1 1 1 1 1 1\n"
                           "position passenger 1.6 2.2 1 1 1 1 1 1 1 1\n"
                           "noise 60\n",
                           loop.car, &why),
             qPrintable(why));
    ParamImage img = badStart();
    fields::write(img, FieldRef(FieldId::Output_Role, 0), 3);  // FL-Woofer
    fields::write(img, FieldRef(FieldId::Output_Role, 1), 18); // Subwoofer
    fields::write(img, FieldRef(FieldId::Output_Role, 2), kRoleOff);
    fields::write(img, FieldRef(FieldId::CH_Phase, 1), 0);
    loop.rig.machine.image() = img;
    QVERIFY(loop.rig.connectAndSync());
    int microphoneAt = 0; // the position the car's microphone is at
    auto io = std::make_unique<acoustic::SimulatedAudioIo>(
        simDevice(),
        [&](const std::vector<std::vector<float>> &outs) {
            std::vector<std::vector<float>> rows(kMatrixInputs, std::vector<float>(outs.front().size(), 0.0f));
            rows[0] = outs[0];
            return std::vector<std::vector<float>>{sim::recordAt(loop.car, microphoneAt, loop.machineAudio->process(rows, 0), kRate, 5)};
        },
        4800);
    CarPlan plan = loop.plan();
    plan.positions = 2;
    QCOMPARE(plan.channels, (std::vector<int>{0, 1}));
    CarRun run(loop.rig.con, *io, plan);
    loop.listen(run);
    QList<int> wanted;
    connect(&run, &CarRun::positionWanted, this, [&](int p) {
        wanted << p;
        microphoneAt = p;
        QTimer::singleShot(0, &run, &CarRun::continueAtNextPosition);
    });
    QVERIFY(run.start());
    QVERIFY(loop.runToEnd(run));
    QCOMPARE(run.ending(), CarRun::Ending::Finished);
    QCOMPARE(wanted, QList<int>{1});
    const CarResult &r = run.result();
    QCOMPARE(int(r.channels.size()), 2);
    const ChannelOutcome &woofer = r.channels[0], &sub = r.channels[1];
    QCOMPARE(int(woofer.positions.size()), 2);
    QCOMPARE(int(sub.positions.size()), 2);
    // The main position's arrival, not the second's: the woofer's path is
    // 0.5 m longer at the passenger's seat.
    const double moved = woofer.positions[1].arrivalMs - woofer.positions[0].arrivalMs;
    QVERIFY2(std::fabs(moved - 0.5 / sim::kSpeedOfSound * 1000.0) < 0.1, qPrintable(QString::number(moved)));
    QCOMPARE(woofer.arrivalMs, woofer.positions[0].arrivalMs);
    QCOMPARE(woofer.polarity, -1);
    QCOMPARE(sub.polarity, 1);
    QVERIFY(woofer.polarityOpposite);
    QCOMPARE(woofer.oppositeTo, 1);
    QVERIFY(!sub.polarityOpposite);
    QVERIFY(sub.arrivalUncertain);
    QCOMPARE(planPolarity(r).flip, std::vector<int>{0});
    loop.rig.drain();
    QVERIFY(imagesEqual(loop.rig));
}

enum class Fault { SilentMicrophone, Clipping, DeviceGone, LinkLost, Destroyed, Cancelled, TweeterWithoutHighPass };
Q_DECLARE_METATYPE(Fault)

void tst_CarClosedLoop::faultsEndWithTheMachineRestored_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("words");
    using E = CarRun::Ending;
    QTest::newRow("microphone silent") << Fault::SilentMicrophone << int(E::SilentMicrophone)
                                       << QStringLiteral("The microphone is silent");
    QTest::newRow("clipping") << Fault::Clipping << int(E::Clipping) << QStringLiteral("The microphone clipped while CH1 played");
    QTest::newRow("the audio device gone mid-run") << Fault::DeviceGone << int(E::DeviceError)
                                                   << QStringLiteral("The sound device failed while CH2 played");
    QTest::newRow("the link lost mid-run") << Fault::LinkLost << int(E::LinkLost)
                                           << QStringLiteral("CH1, CH2, CH3, CH4, CH5, CH7, CH8, CH10 may still be muted");
    QTest::newRow("the run destroyed mid-run") << Fault::Destroyed << int(E::Destroyed)
                                               << QStringLiteral("closed before it ended");
    QTest::newRow("cancelled mid-sweep") << Fault::Cancelled << int(E::Cancelled)
                                         << QStringLiteral("The measurement was cancelled");
    QTest::newRow("a tweeter without a high-pass") << Fault::TweeterWithoutHighPass << int(E::Refused)
                                                   << QStringLiteral("CH3 FL-Tweeter is not swept without a high-pass of at least 1000 Hz");
}

void tst_CarClosedLoop::faultsEndWithTheMachineRestored()
{
    QFETCH(Fault, fault);
    QFETCH(int, ending);
    QFETCH(QString, words);
    Loop loop;
    QVERIFY(loop.setUp());
    test::MachineRig &rig = loop.rig;
    const Controls before = controlsOf(rig.machine.image());
    QStringList records;
    connect(&rig.con.edits, &EditCore::recorded, this, [&](const EditRecord &r) { records << r.label; });
    if (fault == Fault::SilentMicrophone)
        loop.micGain = 0.0;
    if (fault == Fault::Clipping)
        loop.micGain = 100.0;

    auto run = std::make_unique<CarRun>(rig.con, loop.io, loop.plan());
    loop.listen(*run);
    QStringList notices;
    connect(run.get(), &CarRun::notice, this, [&](const QString &english, const QString &) { notices << english; });
    int sweeps = 0;
    bool destroyed = false;
    connect(run.get(), &CarRun::sweepStarting, this, [&](int channel, int) {
        if (++sweeps == 1) {
            if (fault == Fault::TweeterWithoutHighPass) {
                // The user makes output 3 a tweeter, high-pass off, while output 1 plays.
                FieldChanges change(rig.con);
                change.set(FieldRef(FieldId::Output_Role, 2), 1);
                change.set(FieldRef(FieldId::HPF_Off, 2), 1);
            }
            return;
        }
        QCOMPARE(channel, 1);
        if (fault == Fault::DeviceGone)
            loop.io.failAfter(20000);
        if (fault == Fault::LinkLost)
            rig.machine.unplug();
        if (fault == Fault::Cancelled)
            QTimer::singleShot(0, this, [&] { run->cancel(); });
        if (fault == Fault::Destroyed)
            QTimer::singleShot(0, this, [&] {
                run.reset();
                destroyed = true;
            });
    });
    QVERIFY(run->start());
    if (fault == Fault::Destroyed) {
        QVERIFY(QTest::qWaitFor([&] { return destroyed; }, 60000));
    } else {
        QVERIFY(loop.runToEnd(*run));
        QCOMPARE(int(run->ending()), ending);
        QVERIFY(!run->result().complete);
        QVERIFY(run->result().channels.empty());
    }
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.front().contains(words), qPrintable(notices.front()));
    if (fault == Fault::LinkLost) // what else to put back by hand: the source and the master before the run
        QVERIFY2(notices.front().contains(QStringLiteral("select the source LOW and set the master to -2.0 dB")),
                 qPrintable(notices.front()));

    if (fault == Fault::LinkLost) {
        // The machine still holds the run's mutes; the console says which.
        QVERIFY(run->restorePending());
        QCOMPARE(channelsToUnmute(run->snapshot()), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 9}));
        QVERIFY(controlsOf(rig.machine.image()).mutes[0] == 1);
        // On the next connection the snapshot puts everything back.
        QVERIFY(rig.machine.start());
        const QString path = rig.machine.slavePath();
        rig.window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
        QVERIFY(QTest::qWaitFor([&] { return rig.con.session.Link_State == 0; }, 5000));
        QVERIFY(rig.connectAndSync());
        QVERIFY(restoreSnapshot(rig.con, run->snapshot()));
    }
    rig.drain();
    QCOMPARE(controlsOf(rig.machine.image()), before);
    QCOMPARE(controlsOf(rig.con.store.Param_Image), before);
    if (fault == Fault::TweeterWithoutHighPass)
        QCOMPARE(records.count(), 1); // the user's own role change, nothing of the run
    else
        QCOMPARE(records.count(), 0);
    QVERIFY(imagesEqual(rig));
}

QTEST_MAIN(tst_CarClosedLoop)
#include "tst_car_closed_loop.moc"
