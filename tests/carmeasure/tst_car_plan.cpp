// The plan's safety before any sound: a tweeter is not swept without a
// high-pass of at least 1 kHz at 12 dB/oct or steeper, a midrange not
// without one of at least 60 Hz; the refusal names the channel in both
// languages and offers the role's preset. The default channels follow the
// roles; the sweep's level never above what was accepted.
#include "carmeasure/car_plan.h"
#include "model/field_table.h"

#include <QtTest>

using namespace kx;
using namespace kx::carmeasure;
using fields::FieldId;
using fields::FieldRef;

// Qt Test runs each private slot as a test function, and safety runs once for every row that
// safety_data adds, fetching that row's columns by name.
class tst_CarPlan : public QObject
{
    Q_OBJECT
private slots:
    void safety_data();
    void safety();
    void defaultChannelsInRoleOrder();
    void levelAboveAcceptedRefused();
};

void tst_CarPlan::safety_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("hpfOff");
    QTest::addColumn<int>("hpfHz");
    QTest::addColumn<int>("slope"); // 0 -6 dB/oct, 1 -12, 3 -24
    QTest::addColumn<bool>("refused");
    QTest::newRow("tweeter, 3 kHz at 24 dB/oct") << 1 << 0 << 3000 << 3 << false;
    // Exactly 1000 Hz at slope 1 passes, while the 999 Hz row below is refused, so the tweeter
    // limit is inclusive; rows 512 and 513 pin the midrange limit the same way at 60 versus 59 Hz.
    QTest::newRow("tweeter, exactly 1 kHz at 12 dB/oct") << 5 << 0 << 1000 << 1 << false;
    QTest::newRow("tweeter, high-pass off") << 1 << 1 << 3000 << 3 << true;
    QTest::newRow("tweeter, 999 Hz") << 13 << 0 << 999 << 3 << true;
    QTest::newRow("tweeter, 2 kHz at 6 dB/oct") << 21 << 0 << 2000 << 0 << true;
    QTest::newRow("midrange, 60 Hz at 12 dB/oct") << 2 << 0 << 60 << 1 << false;
    QTest::newRow("midrange, 59 Hz") << 6 << 0 << 59 << 3 << true;
    QTest::newRow("midrange, high-pass off") << 10 << 1 << 300 << 3 << true;
    // These three rows expect no refusal for roles 3, 0 and 18 even with the high-pass off, so the
    // rule holds back only the tweeter and midrange roles listed above.
    QTest::newRow("woofer without a high-pass") << 3 << 1 << 20 << 0 << false;
    QTest::newRow("full range without a high-pass") << 0 << 1 << 20 << 0 << false;
    QTest::newRow("subwoofer") << 18 << 1 << 20 << 0 << false;
}

void tst_CarPlan::safety()
{
    QFETCH(int, role);
    QFETCH(int, hpfOff);
    QFETCH(int, hpfHz);
    QFETCH(int, slope);
    QFETCH(bool, refused);
    Store s;
    // Index 4 is named CH5 in the words, as the checks below expect.
    const int c = 4;
    fields::write(s, FieldRef(FieldId::Output_Role, c), role);
    fields::write(s, FieldRef(FieldId::HPF_Off, c), hpfOff);
    fields::write(s, FieldRef(FieldId::HPF_Freq, c), hpfHz);
    fields::write(s, FieldRef(FieldId::HPF_Slope, c), slope);
    const SafetyRefusal r = safetyRefusal(s, c);
    QCOMPARE(r.refused(), refused);
    CarPlan plan;
    plan.channels = {c};
    plan.sweep.levelDbfs = -12;
    // A plan listing only this channel must give words exactly when safetyRefusal refuses, and the
    // comparison at the end requires the same English text.
    const Words why = planProblem(s, plan);
    QCOMPARE(!why.empty(), refused);
    // Passing rows end here, and the rest checks what a refusal says and offers.
    if (!refused)
        return;
    QCOMPARE(r.channel, c);
    QVERIFY2(r.words.english.startsWith(QStringLiteral("CH5 ")), qPrintable(r.words.english));
    QVERIFY2(r.words.chinese.startsWith(QStringLiteral("通道5 ")), qPrintable(r.words.chinese));
    // isTweeterRole chooses which limit the words must name: 1000 Hz for tweeter rows, 60 Hz for
    // the midrange rows.
    QVERIFY(r.words.english.contains(isTweeterRole(role) ? QStringLiteral("1000 Hz") : QStringLiteral("60 Hz")));
    // The role's own preset is offered, and it would pass.
    QCOMPARE(r.preset.hpf.set, true);
    QCOMPARE(r.preset.hpf.off, 0);
    QVERIFY(r.words.english.contains(QStringLiteral("%1 Hz, 24 dB/oct").arg(r.preset.hpf.freq)));
    QVERIFY(r.words.chinese.contains(QStringLiteral("%1 Hz").arg(r.preset.hpf.freq)));
    // Writing the offered preset into the store and checking again proves that the preset clears
    // the refusal, not only that it is named.
    fields::write(s, FieldRef(FieldId::HPF_Off, c), r.preset.hpf.off);
    fields::write(s, FieldRef(FieldId::HPF_Freq, c), r.preset.hpf.freq);
    fields::write(s, FieldRef(FieldId::HPF_Slope, c), r.preset.hpf.slope);
    QVERIFY(!safetyRefusal(s, c).refused());
    QCOMPARE(why.english, r.words.english);
}

void tst_CarPlan::defaultChannelsInRoleOrder()
{
    Store s;
    for (int c = 0; c < kChannels; ++c)
        fields::write(s, FieldRef(FieldId::Output_Role, c), kRoleOff);
    // Sub on 1, FR-FULL on 3, FL-Tweeter on 7, FL-FULL on 9, the rest off.
    fields::write(s, FieldRef(FieldId::Output_Role, 0), 18);
    fields::write(s, FieldRef(FieldId::Output_Role, 2), 4);
    fields::write(s, FieldRef(FieldId::Output_Role, 6), 1);
    fields::write(s, FieldRef(FieldId::Output_Role, 8), 0);
    // The list is the reverse of the channel order here, so it follows the roles and not the
    // indices, and the channels set to kRoleOff are left out.
    QCOMPARE(defaultChannels(s), (std::vector<int>{8, 6, 2, 0}));
}

void tst_CarPlan::levelAboveAcceptedRefused()
{
    Store s;
    fields::write(s, FieldRef(FieldId::Output_Role, 0), 0);
    CarPlan plan;
    plan.channels = {0};
    plan.acceptedPeakDbfs = -20;
    plan.sweep.levelDbfs = -20;
    QVERIFY(planProblem(s, plan).empty());
    // A level equal to the accepted peak passes, but 0.1 dB above it is refused, and the message
    // prints the accepted value with one decimal.
    plan.sweep.levelDbfs = -19.9;
    const Words why = planProblem(s, plan);
    QVERIFY2(why.english.contains(QStringLiteral("above the -20.0 dBFS accepted")), qPrintable(why.english));
    plan.sweep.levelDbfs = -20;
    // With the level back at the accepted peak, ten positions alone make planProblem refuse.
    plan.positions = 10;
    QVERIFY(!planProblem(s, plan).empty());
}

// QTEST_GUILESS_MAIN builds main on a QCoreApplication, which is enough here because these checks
// use no widgets.
QTEST_GUILESS_MAIN(tst_CarPlan)
#include "tst_car_plan.moc"
