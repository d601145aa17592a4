// The rules several editors share, on a bare console core: what they store
// and the frames they write, in order, read back from the bytes written.
#include "edit/crossover_rules.h"
#include "edit/group_rules.h"
#include "edit/link_rules.h"
#include "link/command_table.h"
#include "link/protocol.h"
#include "tests/support/written_calls.h"
#include "model/encodings.h"

#include <QBuffer>
#include <QtTest>

using namespace kx;

namespace {

using Core = test::MemoryCore;

void link(Store &s, int a, int b, int mode)
{
    // Links both directions and gives both channels the same mode, as a sync does, so either
    // channel can act as the source.
    s.Link_Table[a][b] = s.Link_Table[b][a] = 1;
    s.Link_Mode[a] = s.Link_Mode[b] = uint8_t(mode);
}

} // namespace

// Each test builds its own Core, so the stored values and the recorded frames start fresh.
// frames() lists the written frames as command names with their channel (and band) arguments, in
// order.
class tst_EditRules : public QObject
{
    Q_OBJECT

private slots:
    void typedDelay_data();
    void typedDelay();
    void delayMovesTheGroup_data();
    void delayMovesTheGroup();
    void bandCopyFollowsLinkMode_data();
    void bandCopyFollowsLinkMode();
    void filterCopiesFollowLinkMode_data();
    void filterCopiesFollowLinkMode();
    void syncMirrorsRoles_data();
    void syncMirrorsRoles();
    void syncedChannelSendsByMode_data();
    void syncedChannelSendsByMode();
    void freqSteps_data();
    void freqSteps();
};

void tst_EditRules::typedDelay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inCm");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("steps");
    QTest::newRow("cm whole") << "120" << true << true << 120;
    // One step is one centimetre, as 120 gives 120, so 668 cm reaches kDelayMax and 10.5 rounds up
    // to 11.
    QTest::newRow("cm rounds half up") << "10.5" << true << true << 11;
    QTest::newRow("cm unit typed") << "34cm" << true << true << 34;
    QTest::newRow("cm at the top") << "668" << true << true << kDelayMax;
    QTest::newRow("cm above the top") << "668.1" << true << false << 0;
    QTest::newRow("ms to steps") << "1" << false << true << 34; // 1 / 0.0294176 = 33.99
    QTest::newRow("ms unit typed") << "1ms" << false << true << 34;
    // 19.7 ms divided by 0.0294176 is about 669.7 steps, which is past the 668 cm top, so the
    // input is rejected.
    QTest::newRow("ms above the top") << "19.7" << false << false << 0;
    QTest::newRow("negative") << "-1" << true << false << 0;
    QTest::newRow("nan") << "nan" << true << false << 0;
    QTest::newRow("inf") << "inf" << false << false << 0;
    QTest::newRow("words") << "abc" << true << false << 0;
    QTest::newRow("empty") << "" << true << false << 0;
}

void tst_EditRules::typedDelay()
{
    QFETCH(QString, text);
    QFETCH(bool, inCm);
    QFETCH(bool, accepted);
    QFETCH(int, steps);
    // got starts at -1 so a rejected input can be shown to leave the output untouched.
    int got = -1;
    QCOMPARE(kx::typedDelay(text, inCm, &got), accepted);
    if (accepted)
        QCOMPARE(got, steps);
    else
        QCOMPARE(got, -1); // untouched
}

void tst_EditRules::delayMovesTheGroup_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QList<int>>("delays"); // channels 2, 5, 7 after the move
    QTest::addColumn<QStringList>("frames");
    // Channel 5 at 100 shares group 1 with 2 (at 50) and 7 (at 600); 3 is in no group.
    QTest::newRow("up by 40") << 140 << true << QList<int>{90, 140, 640}
                              << QStringList{"CMD_CHANNEL_DELAY(2)", "CMD_CHANNEL_DELAY(7)", "CMD_CHANNEL_DELAY(5)"};
    // A target of 169 would take channel 7 to 669, one past the top, so no channel moves and no
    // frame is sent.
    QTest::newRow("a member would pass the top") << 169 << false << QList<int>{50, 100, 600} << QStringList{};
    QTest::newRow("the member reaches the top") << 168 << true << QList<int>{118, 168, kDelayMax}
                                                << QStringList{"CMD_CHANNEL_DELAY(2)", "CMD_CHANNEL_DELAY(7)",
                                                               "CMD_CHANNEL_DELAY(5)"};
    // A target of 49 is a move of -51, which would take channel 2 below zero, so the whole move is
    // refused.
    QTest::newRow("a member would pass zero") << 49 << false << QList<int>{50, 100, 600} << QStringList{};
    QTest::newRow("unchanged still sends") << 100 << true << QList<int>{50, 100, 600}
                                           << QStringList{"CMD_CHANNEL_DELAY(2)", "CMD_CHANNEL_DELAY(7)",
                                                          "CMD_CHANNEL_DELAY(5)"};
}

void tst_EditRules::delayMovesTheGroup()
{
    QFETCH(int, target);
    QFETCH(bool, moved);
    QFETCH(QList<int>, delays);
    QFETCH(QStringList, frames);
    Core r;
    Store &s = r.core.store;
    ParamImage &img = s.Param_Image;
    img.CH_Delay(2) = 50;
    img.CH_Delay(3) = 300;
    img.CH_Delay(5) = 100;
    img.CH_Delay(7) = 600;
    s.Sync_Groups[2][1] = s.Sync_Groups[5][1] = s.Sync_Groups[7][1] = 1;
    s.Sync_Groups[3][2] = 1;
    // groupMembers leaves out the channel itself and channel 3, which sits only in group 2.
    QCOMPARE(groupMembers(s, 5), (QVector<int>{2, 7}));
    QCOMPARE(moveDelay(r.core, 5, target), moved);
    QCOMPARE((QList<int>{img.CH_Delay(2), img.CH_Delay(5), img.CH_Delay(7)}), delays);
    QCOMPARE(int(img.CH_Delay(3)), 300);
    QCOMPARE(r.frames(), frames);
}

void tst_EditRules::bandCopyFollowsLinkMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QStringList>("frames");
    // The partners are sent in ascending order, 1 then 6, though 6 was linked first, and the
    // source band goes last.
    const QStringList both{"CMD_EQ_BAND(1, 4)", "CMD_EQ_BAND(6, 4)", "CMD_EQ_BAND(0, 4)"};
    QTest::newRow("EQ and filters") << int(LinkEqAndFilters) << true << both;
    QTest::newRow("EQ only") << int(LinkEqOnly) << true << both;
    QTest::newRow("filters only") << int(LinkFiltersOnly) << false << QStringList{"CMD_EQ_BAND(0, 4)"};
}

void tst_EditRules::bandCopyFollowsLinkMode()
{
    QFETCH(int, mode);
    QFETCH(bool, copied);
    QFETCH(QStringList, frames);
    Core r;
    Store &s = r.core.store;
    ParamImage &img = s.Param_Image;
    link(s, 0, 6, mode);
    link(s, 0, 1, mode);
    img.EQ_Freq(0, 4) = 1234;
    img.EQ_Gain(0, 4) = 170;
    img.EQ_Q(0, 4) = 55;
    img.EQ_Gain(0, 5) = 10; // another band stays where it is
    commitBandFrames(r.core, 0, 4);
    // Committing a band also makes it the current band.
    QCOMPARE(int(s.Current_Band), 4);
    QCOMPARE(r.frames(), frames);
    for (int k : {1, 6}) {
        QCOMPARE(img.EQ_Freq(k, 4) == 1234 && img.EQ_Gain(k, 4) == 170 && img.EQ_Q(k, 4) == 55, copied);
        // Only band 4 is copied; band 5 on the partners never takes channel 0's marker value.
        QVERIFY(img.EQ_Gain(k, 5) != 10);
    }
    QVERIFY(img.EQ_Freq(2, 4) != 1234); // not linked
}

void tst_EditRules::filterCopiesFollowLinkMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("linkState");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("EQ and filters") << int(LinkEqAndFilters) << 2
                                    << QStringList{"CMD_LPF(8)", "CMD_LOW_SHELF(8)"};
    QTest::newRow("filters only") << int(LinkFiltersOnly) << 2 << QStringList{"CMD_LPF(8)", "CMD_LOW_SHELF(8)"};
    QTest::newRow("EQ only copies nothing") << int(LinkEqOnly) << 2 << QStringList{};
    // The shelves go whenever the port is open; the crossovers wait for the read-back.
    QTest::newRow("not yet read back") << int(LinkEqAndFilters) << 0 << QStringList{"CMD_LOW_SHELF(8)"};
}

void tst_EditRules::filterCopiesFollowLinkMode()
{
    QFETCH(int, mode);
    QFETCH(int, linkState);
    QFETCH(QStringList, frames);
    Core r(linkState);
    Store &s = r.core.store;
    ParamImage &img = s.Param_Image;
    link(s, 3, 8, mode);
    img.LPF_Freq(3) = 2500;
    img.LPF_Slope(3) = 5;
    img.LowShift_Freq(3) = 80;
    img.LowShift_Gain(3) = 150;
    img.HPF_Freq(3) = 90; // the other side is not copied
    // Only the low side is copied, so the partner's HPF never takes channel 3's 90.
    crossoverLinkCopy(r.core, 3, FilterSide::Low);
    shelfLinkCopy(r.core, 3, FilterSide::Low);
    QCOMPARE(r.frames(), frames);
    const bool copied = mode != LinkEqOnly;
    QCOMPARE(img.LPF_Freq(8) == 2500 && img.LPF_Slope(8) == 5, copied);
    QCOMPARE(img.LowShift_Freq(8) == 80 && img.LowShift_Gain(8) == 150, copied);
    QVERIFY(img.HPF_Freq(8) != 90);
}

void tst_EditRules::syncMirrorsRoles_data()
{
    QTest::addColumn<int>("role");      // of channel 0
    QTest::addColumn<int>("base");      // 0 left gives, 1 right gives
    QTest::addColumn<QList<int>>("received");
    QTest::addColumn<int>("gain");      // channel 0's band 0 after the sync
    // Channel 4 plays FR-Full (4), channel 7 FR-Tweeter (5); 0's role varies.
    QTest::newRow("FL full gives to FR full") << 0 << 0 << QList<int>{4} << 10;
    // With the right base, FR-Full channel 4 gives, so channel 0 itself is the receiver and its
    // band 0 gain becomes 250.
    QTest::newRow("FL full takes from FR full") << 0 << 1 << QList<int>{0} << 250;
    QTest::newRow("FL tweeter gives to FR tweeter") << 1 << 0 << QList<int>{7} << 10;
    QTest::newRow("centre has no mirror") << 19 << 0 << QList<int>{} << 10;
}

void tst_EditRules::syncMirrorsRoles()
{
    QFETCH(int, role);
    QFETCH(int, base);
    QFETCH(QList<int>, received);
    QFETCH(int, gain);
    Store s;
    ParamImage &img = s.Param_Image;
    for (int c = 0; c < kChannels; ++c)
        img.Output_Role(c) = 28;
    img.Output_Role(0) = uint8_t(role);
    img.Output_Role(4) = 4;
    img.Output_Role(7) = 5;
    for (int c = 0; c < kChannels; ++c)
        img.EQ_Gain(c, 0) = uint16_t(c == 0 ? 10 : 250);
    QList<int> got;
    // linkSync calls the callback once for each receiver and returns the number of links made,
    // which is zero for the centre role.
    const int links = linkSync(s, 0, base, LinkEqOnly, [&](int ch) { got << ch; });
    QCOMPARE(got, received);
    QCOMPARE(links, received.size());
    QCOMPARE(int(img.EQ_Gain(0, 0)), gain);
    for (int c = 1; c < kChannels; ++c) {
        // A partner is linked in both directions whichever side gives, and it takes the mode and
        // the synced gain.
        const bool partner = (c == 4 && (role == 0)) || (c == 7 && role == 1);
        QCOMPARE(s.Link_Table[0][c] == 1 && s.Link_Table[c][0] == 1, partner);
        if (partner) {
            QCOMPARE(int(s.Link_Mode[c]), int(LinkEqOnly));
            QCOMPARE(int(img.EQ_Gain(c, 0)), gain);
        }
    }
}

void tst_EditRules::syncedChannelSendsByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("tail"); // after the 31 bands and both crossovers
    QTest::newRow("EQ and filters") << int(LinkEqAndFilters)
                                    << QStringList{"CMD_EQ_BYPASS(2)", "CMD_HIGH_SHELF(2)", "CMD_LOW_SHELF(2)"};
    QTest::newRow("EQ only") << int(LinkEqOnly) << QStringList{"CMD_EQ_BYPASS(2)"};
    QTest::newRow("filters only") << int(LinkFiltersOnly) << QStringList{"CMD_HIGH_SHELF(2)", "CMD_LOW_SHELF(2)"};
}

void tst_EditRules::syncedChannelSendsByMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, tail);
    QStringList expected;
    for (int b = 0; b < kBands; ++b)
        expected << QStringLiteral("CMD_EQ_BAND(2, %1)").arg(b);
    expected << "CMD_HPF(2)" << "CMD_LPF(2)" << tail;
    Core r;
    // The mode comes from the channel's own Link_Mode entry, so the tail depends on the value set
    // here.
    r.core.store.Link_Mode[2] = uint8_t(mode);
    sendSyncedChannel(r.core, 2);
    QCOMPARE(r.frames(), expected);

    // With link state 1, sendSyncedChannel writes nothing at all.
    Core unsynced(1);
    sendSyncedChannel(unsynced.core, 2);
    QCOMPARE(unsynced.frames(), QStringList{});
}

void tst_EditRules::freqSteps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("boosted");
    QTest::addColumn<int>("to");
    // Plain steps move by one within 20 to 20000 and stop at either end.
    QTest::newRow("plain up") << 1000 << 1 << false << 1001;
    QTest::newRow("plain down") << 1000 << -1 << false << 999;
    QTest::newRow("plain at the floor") << 20 << -1 << false << 20;
    QTest::newRow("plain at the top") << 20000 << 1 << false << 20000;
    // Boosted steps depend on the starting value: up from 998 is +11 to 1009, and up from 999 is
    // +101 to 1100. Down from 1002 is -101, down from 1001 is -11 and down from 101 is -2.
    QTest::newRow("boosted up, low band") << 998 << 1 << true << 1009;
    QTest::newRow("boosted up, high band") << 999 << 1 << true << 1100;
    QTest::newRow("boosted up, last band") << 19899 << 1 << true << 19901;
    QTest::newRow("boosted up, clamped") << 19999 << 1 << true << 20000;
    QTest::newRow("boosted down, high band") << 1002 << -1 << true << 901;
    QTest::newRow("boosted down, middle band") << 1001 << -1 << true << 990;
    QTest::newRow("boosted down, low band") << 101 << -1 << true << 99;
    QTest::newRow("boosted down, floor") << 21 << -1 << true << 20;
    // 50000 is first clamped to 20000, so the plain step down gives 19999.
    QTest::newRow("outside the range is clamped first") << 50000 << -1 << false << 19999;
}

void tst_EditRules::freqSteps()
{
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(bool, boosted);
    QFETCH(int, to);
    QCOMPARE(freqStep(from, direction, boosted), to);
}

QTEST_GUILESS_MAIN(tst_EditRules)
#include "tst_edit_rules.moc"
