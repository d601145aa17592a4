// Level, delay, phase, mute, groups, solo and master against the simulated
// machine: typed values in both delay units, group offsets and their frame
// order, toggling members, master and solo mutes, and the pictures shown.
#include "forms/look_book.h"
#include "model/encodings.h"
#include "resources/resources.h"
#include "strip/level_editor.h"
#include "tests/strip/edit_rig.h"

#include <QMenu>

using namespace kx;
using namespace kx::test;

// Every test and row runs against one EditRig built in initTestCase. Most checks pair the stored
// parameter image with the frames rig->writes() recorded since the last rig->clear().
class tst_LevelEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void delayEntry_data();
    void delayEntry();
    void delayUnitMenu();
    void groupVolume_data();
    void groupVolume();
    void groupVolumeNeverPingPongs();
    void volumeEntry_data();
    void volumeEntry();
    void groupDelay();
    void groupButtonsBoundByTable();
    void phaseAndMuteToggleMembers();
    void masterMute();
    void soloWithGroupsSendsOneMutePerChannel();
    void masterField_data();
    void masterField();

private:
    // Shared by every test and row and never rebuilt, so any state a test leaves behind must be
    // undone in init().
    std::unique_ptr<EditRig> rig;
    Store &store() { return rig->con.store; }
    ParamImage &img() { return rig->con.store.Param_Image; }
    // Lights group k (0..3) of the listed channels through their buttons.
    void group(std::initializer_list<int> channels, int k = 0)
    {
        // Each click toggles the button, so calling this for a channel already in group k takes it
        // out again; init() relies on the same toggling to clear groups.
        for (int c : channels)
            rig->window->tables().BT_Sync_Table[size_t(c)][size_t(k)]->click();
    }
};

void tst_LevelEditor::initTestCase()
{
    kxInitResources();
    rig = std::make_unique<EditRig>();
    // Polling is paused once here and stays paused for the whole run; init() only clears the
    // recorded writes.
    QVERIFY(rig->synchronised());
    rig->window->pausePolling();
}

// Every row starts from channels at 0 dB, no delay, no groups, no solo.
void tst_LevelEditor::init()
{
    Store &s = store();
    for (int c = 0; c < kChannels; ++c) {
        // Only lit group buttons are clicked, since a click on an unlit one would join the group
        // instead of leaving it.
        for (int k = 0; k < 4; ++k)
            if (s.Sync_Groups[c][k])
                rig->window->tables().BT_Sync_Table[size_t(c)][size_t(k)]->click();
        s.Solo_State[c] = 0;
        img().CH_Volume(c) = 600;
        img().CH_Delay(c) = 0;
        img().CH_Phase(c) = 0;
        img().CH_Mute(c) = 0;
    }
    s.Master_Mute_On = 0;
    // Puts the delay display back in centimetres, since some tests leave it in milliseconds.
    // Update_Display redraws the fields from the reset image, and clear() drops any frames these
    // steps produced.
    rig->window->levelEditor().cm_Fun();
    rig->window->levelEditor().Update_Display();
    rig->clear();
}

void tst_LevelEditor::delayEntry_data()
{
    QTest::addColumn<bool>("cm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused
    QTest::addColumn<QString>("shown");
    QTest::newRow("cm 120") << true << "120" << 120 << "120";
    QTest::newRow("cm 120cm") << true << "120cm" << 120 << "120";
    // A trailing unit is not matched against the current unit: the number is read in whichever
    // unit is selected.
    QTest::newRow("cm 120ms reads as cm") << true << "120ms" << 120 << "120";
    QTest::newRow("cm 10.5 rounds") << true << "10.5" << 11 << "11";
    QTest::newRow("cm 668") << true << "668" << 668 << "668";
    // 668 cm is the upper bound. A refused row leaves the stored 7 in place and redisplays it, as
    // 7 in centimetres.
    QTest::newRow("cm 669") << true << "669" << -1 << "7";
    QTest::newRow("cm -3") << true << "-3" << -1 << "7";
    QTest::newRow("cm nan") << true << "nan" << -1 << "7";
    QTest::newRow("cm inf") << true << "inf" << -1 << "7";
    QTest::newRow("cm abc") << true << "abc" << -1 << "7";
    // Milliseconds become centimetres at roughly 34 per ms: 1.5 ms gives 51, 19.65 gives 668, and
    // 20 would pass 668 and is refused. The restored 7 cm shows as 0.21 ms.
    QTest::newRow("ms 1.5") << false << "1.5" << 51 << "1.50";
    QTest::newRow("ms 19.65 is the longest") << false << "19.65" << 668 << "20.00";
    QTest::newRow("ms 20 is past 668 cm") << false << "20" << -1 << "0.21";
    QTest::newRow("ms 1.5ms") << false << "1.5ms" << 51 << "1.50";
    QTest::newRow("ms -3") << false << "-3" << -1 << "0.21";
    QTest::newRow("ms inf") << false << "inf" << -1 << "0.21";
}

void tst_LevelEditor::delayEntry()
{
    QFETCH(bool, cm);
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    if (cm)
        rig->window->levelEditor().cm_Fun();
    else
        rig->window->levelEditor().ms_Fun();
    // Set after the unit switch and before typing, so every refused row has a known value, 7, to
    // fall back to.
    img().CH_Delay(4) = 7;
    QLineEdit *field = rig->window->tables().Edit_CHDelay_Table[4];
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), shown);
    QCOMPARE(int(img().CH_Delay(4)), stored < 0 ? 7 : stored);
    // An accepted entry sends exactly one delay frame for channel 4; a refused one sends nothing.
    const QList<QByteArray> expected = stored < 0 ? QList<QByteArray>{} : QList<QByteArray>{delay(4, stored)};
    KX_COMPARE_FRAMES(rig->writes(), expected);
}

void tst_LevelEditor::delayUnitMenu()
{
    // 668 cm checks conversion at the top of the range, shown as 20.00 ms. 100 cm checks a middle
    // value, shown as 2.94 ms.
    img().CH_Delay(0) = 668;
    img().CH_Delay(1) = 100;
    QMenu *menu = rig->window->levelEditor().unitMenu();
    QCOMPARE(rig->ui().BT_Unit->menu(), menu);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("ms"));
    // Action 0 is ms and action 1 is cm. Switching units only redraws the fields and writes no
    // frame.
    menu->actions().at(0)->trigger();
    QCOMPARE(rig->ui().BT_Unit->text(), QStringLiteral("ms"));
    QCOMPARE(rig->window->tables().Edit_CHDelay_Table[0]->text(), QStringLiteral("20.00"));
    QCOMPARE(rig->window->tables().Edit_CHDelay_Table[1]->text(), QStringLiteral("2.94"));
    menu->actions().at(1)->trigger();
    QCOMPARE(rig->ui().BT_Unit->text(), QStringLiteral("cm"));
    QCOMPARE(rig->window->tables().Edit_CHDelay_Table[0]->text(), QStringLiteral("668"));
    QCOMPARE(rig->writes().size(), 0);
}

void tst_LevelEditor::groupVolume_data()
{
    QTest::addColumn<int>("moved"); // channel whose slider moves
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("volume0");
    QTest::addColumn<int>("volume1");
    QTest::addColumn<QList<QByteArray>>("frames");
    // Channels 0 and 1 share group 0 at 590 and 300. Raising channel 0 by 10 to 600 moves channel
    // 1 by the same 10 to 310, and the member's frame comes before the edited channel's.
    QTest::newRow("channel 1 to 600 raises channel 2 to 310")
        << 0 << 600 << 600 << 310 << QList<QByteArray>{volume(1, 310), volume(0, 600)};
    // Channel 1 would reach 890: refused, the slider snaps back and
    // re-sends the stored value only.
    QTest::newRow("channel 2 to 600 refused") << 1 << 600 << 590 << 300 << QList<QByteArray>{volume(1, 300)};
    // Lowering channel 1 by 300 to 0 carries channel 0 from 590 down to 290.
    QTest::newRow("channel 2 down to 0 takes channel 1 to 290")
        << 1 << 0 << 290 << 0 << QList<QByteArray>{volume(0, 290), volume(1, 0)};
}

void tst_LevelEditor::groupVolume()
{
    QFETCH(int, moved);
    QFETCH(int, to);
    QFETCH(int, volume0);
    QFETCH(int, volume1);
    QFETCH(QList<QByteArray>, frames);
    group({0, 1});
    img().CH_Volume(0) = 590;
    img().CH_Volume(1) = 300;
    // The volumes are written straight into the image, so Update_Display is needed to bring the
    // sliders to 590 and 300 before the move.
    rig->window->levelEditor().Update_Display();
    rig->clear();
    rig->window->tables().Slider_CHVol_Bar_Table[size_t(moved)]->setValue(to);
    QCOMPARE(int(img().CH_Volume(0)), volume0);
    QCOMPARE(int(img().CH_Volume(1)), volume1);
    // The sliders and channel 1's text must match the image, including after a refusal snaps a
    // slider back.
    QCOMPARE(rig->window->tables().Slider_CHVol_Bar_Table[0]->value(), volume0);
    QCOMPARE(rig->window->tables().Slider_CHVol_Bar_Table[1]->value(), volume1);
    QCOMPARE(rig->window->tables().Edit_CHVol_Table[1]->text(), volumeText(volume1));
    KX_COMPARE_FRAMES(rig->writes(), frames);
}

// Three channels in one group: each moves by exactly the edited channel's
// offset, each sends once, and nobody ends at a range limit by echo.
void tst_LevelEditor::groupVolumeNeverPingPongs()
{
    // Uses group index 2, so the offsets are not tied to group 0.
    group({2, 5, 7}, 2);
    img().CH_Volume(2) = 400, img().CH_Volume(5) = 500, img().CH_Volume(7) = 300;
    rig->window->levelEditor().Update_Display();
    rig->clear();
    // Channel 5 rises by 50 from 500, and channels 2 and 7 each rise by 50 to 450 and 350. Frames
    // come for the members in channel order, then for the edited channel, one apiece.
    rig->window->tables().Slider_CHVol_Bar_Table[5]->setValue(550);
    QCOMPARE(int(img().CH_Volume(2)), 450);
    QCOMPARE(int(img().CH_Volume(5)), 550);
    QCOMPARE(int(img().CH_Volume(7)), 350);
    KX_COMPARE_FRAMES(rig->writes(), (QList<QByteArray>{volume(2, 450), volume(7, 350), volume(5, 550)}));
}

void tst_LevelEditor::volumeEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused
    QTest::addColumn<QString>("shown");
    // Volume is kept in tenths of a dB above -60 dB: -10.5 dB is 600 - 105 = 495, and -60 dB is 0.
    QTest::newRow("-10.5") << "-10.5" << 495 << "-10.5dB";
    QTest::newRow("-60") << "-60" << 0 << "-60.0dB";
    // Anything above 0 dB or below -60 dB, anything non-finite, and any text with a dB suffix is
    // refused. The field then returns to the slider's 400, shown as -20.0dB.
    QTest::newRow("0.1") << "0.1" << -1 << "-20.0dB";
    QTest::newRow("-60.1") << "-60.1" << -1 << "-20.0dB";
    QTest::newRow("nan") << "nan" << -1 << "-20.0dB";
    QTest::newRow("-inf") << "-inf" << -1 << "-20.0dB";
    QTest::newRow("with dB") << "-3dB" << -1 << "-20.0dB";
}

void tst_LevelEditor::volumeEntry()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    rig->window->tables().Slider_CHVol_Bar_Table[6]->setValue(400);
    rig->clear();
    QLineEdit *field = rig->window->tables().Edit_CHVol_Table[6];
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), shown);
    QCOMPARE(int(img().CH_Volume(6)), stored < 0 ? 400 : stored);
    const QList<QByteArray> expected = stored < 0 ? QList<QByteArray>{} : QList<QByteArray>{volume(6, stored)};
    KX_COMPARE_FRAMES(rig->writes(), expected);
}

// Members move by the edited channel's rounded offset (channel 10 too),
// their fields and frames first; a member that cannot follow refuses all.
void tst_LevelEditor::groupDelay()
{
    // Channels 0 and 9 join group 3, with delays of 100 and 200 cm written straight into the
    // image.
    group({0, 9}, 3);
    img().CH_Delay(0) = 100;
    img().CH_Delay(9) = 200;
    QLineEdit *f0 = rig->window->tables().Edit_CHDelay_Table[0];
    QLineEdit *f9 = rig->window->tables().Edit_CHDelay_Table[9];
    f0->setText(QStringLiteral("150"));
    // 150 is +50 on channel 0, so channel 9 goes to 250, and its frame comes before channel 0's
    // own.
    QTest::keyClick(f0, Qt::Key_Return);
    QCOMPARE(int(img().CH_Delay(9)), 250);
    QCOMPARE(f9->text(), QStringLiteral("250"));
    f9->setText(QStringLiteral("259.6")); // rounds to 260: channel 1 follows by 10
    // The offset is taken after rounding: 260 - 250 = 10, so channel 0 goes from 150 to 160.
    QTest::keyClick(f9, Qt::Key_Return);
    QCOMPARE(int(img().CH_Delay(0)), 160);
    f9->setText(QStringLiteral("50")); // channel 1 would go to -40
    // An offset of 50 - 260 = -210 would take channel 0 below zero, so the whole edit is refused.
    // Channel 9's field reverts to 260, channel 0 keeps 160, and no frame is sent.
    QTest::keyClick(f9, Qt::Key_Return);
    QCOMPARE(f9->text(), QStringLiteral("260"));
    QCOMPARE(int(img().CH_Delay(0)), 160);
    KX_COMPARE_FRAMES(rig->writes(),
                      (QList<QByteArray>{delay(9, 250), delay(0, 150), delay(0, 160), delay(9, 260)}));
}

void tst_LevelEditor::groupButtonsBoundByTable()
{
    // BT_Sync_A104 sits at table row 9, column 3, and A052 at row 4, column 1, as the Sync_Groups
    // indices checked below show.
    QPushButton *b = rig->ui().BT_Sync_A104;
    b->click();
    QCOMPARE(int(store().Sync_Groups[9][3]), 1);
    // The picture name ends in the column number plus one. Its letter changes between lit and
    // unlit, and the lit letter differs from column to column.
    QCOMPARE(kx::form::sheetOf(b), QStringLiteral("border-image: url(:/PNG/P4.png);"));
    rig->ui().BT_Sync_A052->click();
    QCOMPARE(int(store().Sync_Groups[4][1]), 1);
    QCOMPARE(kx::form::sheetOf(rig->ui().BT_Sync_A052), QStringLiteral("border-image: url(:/PNG/G2.png);"));
    b->click();
    QCOMPARE(int(store().Sync_Groups[9][3]), 0);
    QCOMPARE(kx::form::sheetOf(b), QStringLiteral("border-image: url(:/PNG/W4.png);"));
    // Group membership is local only: no button click here writes a frame.
    QCOMPARE(rig->writes().size(), 0);
}

void tst_LevelEditor::phaseAndMuteToggleMembers()
{
    // The members start in opposite phase states, 0 and 1. The click flips each member's own state
    // rather than copying the clicked channel's.
    group({0, 1});
    img().CH_Phase(1) = 1;
    rig->window->tables().BT_Phase_Table[0]->click();
    QCOMPARE(int(img().CH_Phase(0)), 1);
    QCOMPARE(int(img().CH_Phase(1)), 0);
    QVERIFY(kx::form::sheetOf(rig->ui().BT_Phase_1).startsWith(
        QStringLiteral("QPushButton#BT_Phase_1{border-image: url(:/PNG/CHPhaseInv.png);")));
    QVERIFY(kx::form::sheetOf(rig->ui().BT_Phase_2).startsWith(
        QStringLiteral("QPushButton#BT_Phase_2{border-image: url(:/PNG/CHPhaseNonInv.png);")));
    // applyLanguage(true) swaps in the _EN pictures, with a hover picture for the other phase
    // state. The language is switched back before the mute half.
    rig->window->applyLanguage(true);
    QCOMPARE(kx::form::sheetOf(rig->ui().BT_Phase_1),
             QStringLiteral("QPushButton#BT_Phase_1{border-image: url(:/PNG/CHPhaseInv_EN.png);background-color: "
                            "transparent;}QPushButton#BT_Phase_1:hover{border-image: "
                            "url(:/PNG/CHPhaseNonInvEnter_EN.png);}QPushButton#BT_Phase_1:pressed{border-image: "
                            "url(:/PNG/CHPhaseInv_EN.png);}"));
    rig->window->applyLanguage(false);
    // Drops the phase frames, so the final comparison covers only the mute clicks.
    rig->clear();

    // Channel 1 starts muted and ends unmuted, while channel 0 becomes muted. The member's frame
    // comes first.
    img().CH_Mute(1) = 1;
    rig->window->tables().BT_Mute_Table[0]->click();
    QCOMPARE(int(img().CH_Mute(0)), 1);
    QCOMPARE(int(img().CH_Mute(1)), 0);
    QCOMPARE(kx::form::sheetOf(rig->ui().BT_Mute_1),
             QStringLiteral("QPushButton#BT_Mute_1{border-image: url(:/PNG/CHMuteOn.png);background-color: "
                            "transparent;}QPushButton#BT_Mute_1:hover{border-image: "
                            "url(:/PNG/CHMuteEnter.png);}QPushButton#BT_Mute_1:pressed{border-image: "
                            "url(:/PNG/CHMuteOn.png);}"));
    QVERIFY(kx::form::sheetOf(rig->ui().BT_Mute_2).contains(QStringLiteral("{border-image: url(:/PNG/CHMuteNor.png);")));
    KX_COMPARE_FRAMES(rig->writes(), (QList<QByteArray>{mute(1, 0), mute(0, 1)}));
}

void tst_LevelEditor::masterMute()
{
    // Channels 2 and 3 are muted beforehand. Engaging the master still sends a frame for every
    // channel, and releasing it does not bring those earlier mutes back.
    img().CH_Mute(2) = 1;
    img().CH_Mute(3) = 1;
    rig->ui().BT_MainMute->click();
    QCOMPARE(int(store().Master_Mute_On), 1);
    QVERIFY(kx::form::sheetOf(rig->ui().BT_MainMute).startsWith(
        QStringLiteral("QPushButton#BT_MainMute{border-image: url(:/PNG/CHMuteOn.png);")));
    QList<QByteArray> expected;
    // Engaging the master sends one mute frame per channel, in channel order.
    for (int c = 0; c < kChannels; ++c) {
        QCOMPARE(int(img().CH_Mute(c)), 1);
        expected << mute(c, 1);
    }
    // Unmuting one channel releases the master button; the others stay muted.
    rig->window->tables().BT_Mute_Table[6]->click();
    expected << mute(6, 0);
    QCOMPARE(int(store().Master_Mute_On), 0);
    QVERIFY(kx::form::sheetOf(rig->ui().BT_MainMute).startsWith(
        QStringLiteral("QPushButton#BT_MainMute{border-image: url(:/PNG/CHMuteNor.png);")));
    QCOMPARE(int(img().CH_Mute(5)), 1);
    // Engage and release: every channel plays again, 3 and 4 included.
    rig->ui().BT_MainMute->click();
    rig->ui().BT_MainMute->click();
    for (int c = 0; c < kChannels; ++c)
        expected << mute(c, 1);
    for (int c = 0; c < kChannels; ++c) {
        expected << mute(c, 0);
        QCOMPARE(int(img().CH_Mute(c)), 0);
    }
    KX_COMPARE_FRAMES(rig->writes(), expected);
}

void tst_LevelEditor::soloWithGroupsSendsOneMutePerChannel()
{
    // Channels 1 and 2 share group 0, and 4 and 8 share group 1. Solo does not spread through
    // groups, so 2 and 8 stay muted.
    group({1, 2});
    group({4, 8}, 1);
    rig->window->tables().BT_SOLO_Table[1]->click();
    rig->window->tables().BT_SOLO_Table[4]->click();
    for (int c = 0; c < kChannels; ++c)
        QCOMPARE(int(img().CH_Mute(c)), (c == 1 || c == 4) ? 0 : 1);
    QCOMPARE(kx::form::sheetOf(rig->ui().BT_SOLO_2), QStringLiteral("border-image: url(:/PNG/S_On.png);"));
    // Each solo click produces exactly kChannels mute frames, one per channel, even with grouped
    // members.
    QList<QByteArray> expected;
    for (int c = 0; c < kChannels; ++c)
        expected << mute(c, c == 1 ? 0 : 1);
    for (int c = 0; c < kChannels; ++c)
        expected << mute(c, (c == 1 || c == 4) ? 0 : 1);
    // Releasing solo 1 leaves only 4 audible. Releasing 4 as well leaves no solo, and every
    // channel is unmuted.
    rig->window->tables().BT_SOLO_Table[1]->click();
    rig->window->tables().BT_SOLO_Table[4]->click();
    QCOMPARE(kx::form::sheetOf(rig->ui().BT_SOLO_5), QStringLiteral("border-image: url(:/PNG/S_Nor.png);"));
    for (int c = 0; c < kChannels; ++c)
        expected << mute(c, c == 4 ? 0 : 1);
    for (int c = 0; c < kChannels; ++c) {
        expected << mute(c, 0);
        QCOMPARE(int(img().CH_Mute(c)), 0);
    }
    KX_COMPARE_FRAMES(rig->writes(), expected);
    QCOMPARE(int(store().Master_Mute_On), 0);
}

void tst_LevelEditor::masterField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("slider"); // -1: refused
    // The master uses the same tenths-of-dB scale: -30 dB gives 300, and -0.04 rounds to 0.0 dB,
    // which is 600.
    QTest::newRow("-60") << "-60" << 0;
    QTest::newRow("-0.04 rounds to 600") << "-0.04" << 600;
    QTest::newRow("-30") << "-30" << 300;
    // 0.04 is above 0 dB and is refused, although -0.04 is accepted and rounded. The slider, image
    // and text stay at 450.
    QTest::newRow("0.04") << "0.04" << -1;
    QTest::newRow("nan") << "nan" << -1;
    QTest::newRow("inf") << "inf" << -1;
    QTest::newRow("text") << "loud" << -1;
}

void tst_LevelEditor::masterField()
{
    QFETCH(QString, text);
    QFETCH(int, slider);
    // Moving the slider stores 450 in the image, which every refused row falls back to.
    rig->ui().Slider_Total_Bar->setValue(450);
    rig->clear();
    rig->ui().Edit_Total->setText(text);
    QTest::keyClick(rig->ui().Edit_Total, Qt::Key_Return);
    const int v = slider < 0 ? 450 : slider;
    QCOMPARE(rig->ui().Slider_Total_Bar->value(), v);
    QCOMPARE(int(img().Master_Volume()), v);
    QCOMPARE(rig->ui().Edit_Total->text(), volumeText(v));
    const QList<QByteArray> expected = slider < 0 ? QList<QByteArray>{} : QList<QByteArray>{master(v)};
    KX_COMPARE_FRAMES(rig->writes(), expected);
}

QTEST_MAIN(tst_LevelEditor)
#include "tst_level_editor.moc"
