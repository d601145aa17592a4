// What a measurement turns into, on results with known answers: delays
// that make every channel arrive with the latest (the delay of measuring
// time taken out, whole steps, a lit sync group moving together), levels on
// one target with the relations and left = right, and the polarity flags.
#include "carmeasure/car_tuning.h"
#include "model/encodings.h"
#include "model/field_table.h"

#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::carmeasure;
using fields::FieldId;
using fields::FieldRef;

namespace {

ChannelOutcome heard(int c, int role, double arrivalMs, double levelDb, int delaySteps, int volume)
{
    ChannelOutcome o;
    o.channel = c;
    o.role = role;
    o.sound = true;
    o.arrivalMs = arrivalMs;
    o.levelDb = levelDb;
    o.delaySteps = delaySteps;
    o.volume = volume;
    o.polarity = 1;
    return o;
}

} // namespace

class tst_CarTuning : public QObject
{
    Q_OBJECT
private slots:
    void delays_data();
    void delays();
    void levelsOnOneTarget();
    void nothingFromAnIncompleteRun();
};

void tst_CarTuning::delays_data()
{
    QTest::addColumn<bool>("grouped"); // channels 1 and 3 share a lit group
    QTest::newRow("free channels") << false;
    QTest::newRow("channels 1 and 3 in one group") << true;
}

void tst_CarTuning::delays()
{
    QFETCH(bool, grouped);
    Store s;
    const int delays[] = {0, 34, 5};
    for (int c = 0; c < 3; ++c)
        fields::write(s, FieldRef(FieldId::CH_Delay, c), delays[c]);
    if (grouped) {
        fields::write(s, FieldRef(FieldId::Sync_Groups, 0, 1), 1);
        fields::write(s, FieldRef(FieldId::Sync_Groups, 2, 1), 1);
    }
    CarResult r;
    r.complete = true;
    // Measured with the delays above in the path: acoustic arrivals 4.0,
    // 3.0 and 5.5 ms.
    const double acoustic[] = {4.0, 3.0, 5.5};
    for (int c = 0; c < 3; ++c)
        r.channels.push_back(heard(c, c == 0 ? 0 : c == 1 ? 4 : 19, acoustic[c] + delayMs(delays[c]), -20, delays[c], 600));
    ChannelOutcome silent = heard(5, 8, 0.1, -20, 0, 600);
    silent.sound = false;
    r.channels.push_back(silent);
    const DelayPlan p = planDelays(s, r);
    QVERIFY(p.ok);
    QCOMPARE(p.spreadBeforeMs, arrivalSpreadMs(r));
    // The latest (channel 3) gets none; the others the difference in steps.
    const int want0 = int(std::lround((5.5 - 4.0) / kMsPerDelayStep));
    const int want1 = int(std::lround((5.5 - 3.0) / kMsPerDelayStep));
    QCOMPARE(p.after[0], want0);
    QCOMPARE(p.after[1], want1);
    if (!grouped) {
        QCOMPARE(p.after[2], 0);
        QVERIFY(p.spreadAfterMs <= kMsPerDelayStep);
        QVERIFY(p.notes.isEmpty());
    } else {
        // Channel 3 keeps its distance to channel 1: it moves by the same amount.
        QCOMPARE(p.after[2] - delays[2], want0 - delays[0]);
        QCOMPARE(p.notes.size(), 1);
        QVERIFY(p.spreadAfterMs > 1.0);
    }
    QCOMPARE(p.after[5], 0); // not heard: left as it is
    QVERIFY(!p.changed[5]);
}

void tst_CarTuning::levelsOnOneTarget()
{
    Store s;
    CarResult r;
    r.complete = true;
    // FL at -6 dB volume, FR at 0 dB, RL at -3 dB, the centre and a sub at 0 dB.
    r.channels = {heard(0, 0, 1, -20.0, 0, 540), heard(1, 4, 1, -17.0, 0, 600), heard(2, 8, 1, -30.0, 0, 570),
                  heard(3, 19, 1, -15.0, 0, 600), heard(4, 18, 1, -10.0, 0, 600)};
    LevelRelations rel;
    const LevelPlan p = planLevels(s, r, rel);
    QVERIFY(p.ok);
    // At 0 dB the channels reach -14, -17, -27, -15 and -10 dB; less their
    // relations -14, -17, -24, -12, -10: the target is -24 less the headroom.
    const double front = -24.0 - rel.headroomDb;
    QCOMPARE(p.targetDb[0], front);
    QCOMPARE(p.targetDb[1], front); // left = right
    QCOMPARE(p.targetDb[2], front + rel.rear);
    QCOMPARE(p.targetDb[3], front + rel.centre);
    QCOMPARE(p.targetDb[4], front + rel.sub);
    const double atZero[] = {-14, -17, -27, -15, -10};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(p.after[size_t(c)], int(std::lround((p.targetDb[size_t(c)] - atZero[c] + 60.0) * 10.0)));
}

void tst_CarTuning::nothingFromAnIncompleteRun()
{
    Store s;
    CarResult r;
    r.channels = {heard(0, 0, 1, -20, 0, 600), heard(1, 4, 2, -20, 0, 600)};
    r.channels[1].polarityOpposite = true;
    QVERIFY(!planDelays(s, r).ok);
    QVERIFY(!planLevels(s, r).ok);
    QVERIFY(planPolarity(r).flip.empty());
    QVERIFY(planAutoEq(s, r).channels.empty());
    r.complete = true;
    QCOMPARE(planPolarity(r).flip, std::vector<int>{1});
}

QTEST_GUILESS_MAIN(tst_CarTuning)
#include "tst_car_tuning.moc"
