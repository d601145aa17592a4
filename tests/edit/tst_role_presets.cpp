// Role captions, the role menu layout, the crossover presets of the roles and
// the typed-number rule of the dialog's fields, without widgets.
#include "edit/role_presets.h"
#include "model/captions.h"
#include "model/typed_value.h"

#include <QtTest>
#include <set>

using namespace kx;

class tst_RolePresets : public QObject
{
    Q_OBJECT

private slots:
    void captions_data();
    void captions();
    void menuHoldsEveryRoleOnce();
    void presets_data();
    void presets();
    void offAndUnknownKeepFilters_data();
    void offAndUnknownKeepFilters();
    void typedNumbers_data();
    void typedNumbers();
};

void tst_RolePresets::captions_data()
{
    // code is the raw role number; the table runs 0 to 28, with 28 as off.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("0 FL full") << 0 << "前左全频" << "FL-FULL";
    QTest::newRow("11 rear-left woofer") << 11 << "后左低频" << "RL-Woofer";
    QTest::newRow("18 single sub") << 18 << "单通道超低" << "Subwoofer";
    QTest::newRow("19 centre") << 19 << "中置" << "CEN-FULL";
    QTest::newRow("27 BR woofer") << 27 << "环绕右低频" << "BR-Woofer";
    QTest::newRow("28 off") << 28 << "关闭" << "OFF";
    // Codes from the machine or a file never index past the table.
    QTest::newRow("29 shows off") << 29 << "关闭" << "OFF";
    QTest::newRow("255 shows off") << 255 << "关闭" << "OFF";
    QTest::newRow("-1 shows off") << -1 << "关闭" << "OFF";
}

void tst_RolePresets::captions()
{
    QFETCH(int, code);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // false asks for the Chinese caption, true for the English one.
    QCOMPARE(roleName(code, false), chinese);
    QCOMPARE(roleName(code, true), english);
}

void tst_RolePresets::menuHoldsEveryRoleOnce()
{
    // A multiset keeps duplicates, so a role listed in two groups would count 2 and fail the
    // per-code check.
    std::multiset<int> roles;
    for (const RoleGroup &g : kRoleMenu)
        for (int i = 0; i < g.count; ++i)
            roles.insert(g.roles[size_t(i)]);
    QCOMPARE(int(roles.size()), kRoles - 1); // off sits at the top level
    // Every code below kRoleOff must appear exactly once across all the groups.
    for (int code = 0; code < kRoleOff; ++code)
        QCOMPARE(int(roles.count(code)), 1);
    QCOMPARE(QString::fromUtf8(kRoleMenu[6].titleEN), QStringLiteral("环绕左"));
    // roleItemText(21, true) gives the English item text for code 21.
    QCOMPARE(QString::fromUtf8(roleItemText(21, true)), QStringLiteral("Tweeter"));
}

void tst_RolePresets::presets_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("ch");
    // -1: the side keeps what it had; slope -1: keeps its slope.
    QTest::addColumn<int>("hpfFreq");
    QTest::addColumn<int>("hpfOff");
    QTest::addColumn<int>("hpfSlope");
    QTest::addColumn<int>("lpfFreq");
    QTest::addColumn<int>("lpfOff");
    QTest::addColumn<int>("lpfSlope");
    // Off (1) with 20 on the high-pass side and 20000 on the low-pass side leaves a full-range
    // role unfiltered; slope -1 keeps whatever slope the channel had.
    QTest::newRow("FL full") << 0 << 0 << 20 << 1 << -1 << 20000 << 1 << -1;
    QTest::newRow("BR full") << 24 << 9 << 20 << 1 << -1 << 20000 << 1 << -1;
    QTest::newRow("FR tweeter") << 5 << 1 << 3000 << 0 << 3 << 20000 << 1 << -1;
    // The preset depends on the channel too: a front-left mid gets a 150 Hz high-pass on channels
    // 1 and 6 but 300 Hz on channel 2.
    QTest::newRow("FL mid on ch 1") << 2 << 0 << 150 << 0 << 3 << 3000 << 0 << 3;
    QTest::newRow("FL mid on ch 6") << 2 << 5 << 150 << 0 << 3 << 3000 << 0 << 3;
    QTest::newRow("FL mid on ch 2") << 2 << 1 << 300 << 0 << 3 << 3000 << 0 << 3;
    QTest::newRow("FR mid on ch 1") << 6 << 0 << 300 << 0 << 3 << 3000 << 0 << 3;
    QTest::newRow("FL woofer on ch 7") << 3 << 6 << 20 << 1 << -1 << 150 << 0 << 3;
    QTest::newRow("FR woofer on ch 2") << 7 << 1 << 20 << 1 << -1 << 150 << 0 << 3;
    QTest::newRow("FR woofer on ch 5") << 7 << 4 << 20 << 1 << -1 << 150 << 0 << 3;
    // The same front-right woofer gets a 1500 Hz low-pass on channel 9, 150 on channels 2 and 5,
    // and 300 on channels 1 and 10.
    QTest::newRow("FR woofer on ch 9") << 7 << 8 << 20 << 1 << -1 << 1500 << 0 << 3;
    QTest::newRow("FR woofer on ch 1") << 7 << 0 << 20 << 1 << -1 << 300 << 0 << 3;
    QTest::newRow("FR woofer on ch 10") << 7 << 9 << 20 << 1 << -1 << 300 << 0 << 3;
    QTest::newRow("RL woofer on ch 9") << 11 << 8 << 20 << 1 << -1 << 300 << 0 << 3;
    QTest::newRow("centre") << 19 << 4 << 300 << 0 << -1 << 3000 << 0 << 3;
    QTest::newRow("left sub") << 16 << 5 << 20 << 1 << -1 << 300 << 0 << 3;
    QTest::newRow("right sub") << 17 << 5 << 20 << 1 << -1 << 300 << 0 << 3;
    QTest::newRow("single sub") << 18 << 5 << 20 << 1 << -1 << 150 << 0 << 3;
}

void tst_RolePresets::presets()
{
    QFETCH(int, role);
    QFETCH(int, ch);
    QFETCH(int, hpfFreq);
    QFETCH(int, hpfOff);
    QFETCH(int, hpfSlope);
    QFETCH(int, lpfFreq);
    QFETCH(int, lpfOff);
    QFETCH(int, lpfSlope);
    // ch is zero-based: the row named "ch 1" passes 0.
    const RolePreset p = rolePreset(role, ch);
    // Every known role sets both sides, even where a side is switched off.
    QVERIFY(p.hpf.set);
    QVERIFY(p.lpf.set);
    QCOMPARE(p.hpf.freq, hpfFreq);
    QCOMPARE(p.hpf.off, hpfOff);
    QCOMPARE(p.hpf.slope, hpfSlope);
    QCOMPARE(p.lpf.freq, lpfFreq);
    QCOMPARE(p.lpf.off, lpfOff);
    QCOMPARE(p.lpf.slope, lpfSlope);
}

void tst_RolePresets::offAndUnknownKeepFilters_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("off") << 28;
    QTest::newRow("29") << 29;
    QTest::newRow("200") << 200;
    QTest::newRow("-3") << -3;
}

void tst_RolePresets::offAndUnknownKeepFilters()
{
    QFETCH(int, role);
    // Off and codes outside the table set neither side, so the channel's filters stay as they
    // were.
    const RolePreset p = rolePreset(role, 3);
    QVERIFY(!p.hpf.set);
    QVERIFY(!p.lpf.set);
}

void tst_RolePresets::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("value");
    // The limits -60 and 3 themselves are accepted.
    QTest::newRow("upper end") << "3" << true << 3.0;
    QTest::newRow("lower end") << "-60" << true << -60.0;
    QTest::newRow("inside") << "-12.34" << true << -12.34;
    QTest::newRow("above") << "3.05" << false << 0.0;
    QTest::newRow("below") << "-60.5" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("-inf") << "-inf" << false << 0.0;
    // A unit suffix is refused; the whole text must be a number.
    QTest::newRow("unit suffix") << "3dB" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void tst_RolePresets::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(double, value);
    // 99 lies outside the range and serves as a sentinel: a refused text must leave x untouched.
    double x = 99;
    QCOMPARE(typed::decimal(text, -60.0, 3.0, &x), taken);
    QCOMPARE(x, taken ? value : 99.0);
}

QTEST_GUILESS_MAIN(tst_RolePresets)
#include "tst_role_presets.moc"
