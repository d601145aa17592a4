// Channel selection and the channel refresh: the button sheets, the captions
// and texts rewritten from the store, what a selection sends, and the repair
// of hostile values read back from the machine before anything shows them.
#include "forms/look_book.h"
#include "graph/graph_view.h"
#include "model/captions.h"
#include "strip/eq_editor.h"
#include "tests/strip/strip_rig.h"

#include <QSlider>

using namespace kx;
using namespace kx::test;

class tst_ChannelSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void startUpSelectsChannel1();
    void sheetsFollowSelection();
    void refreshTexts_data();
    void refreshTexts();
    void roleCaptions_data();
    void roleCaptions();
    void selectionSendsNothing();
    void hostileReadBackRepairedBeforeShown();
};

void tst_ChannelSelect::startUpSelectsChannel1()
{
    StripRig r(false);
    QCOMPARE(int(r.con.store.Current_Channel), 0);
    QCOMPARE(int(r.con.store.Current_Band), 0);
    for (int k = 0; k < kChannels; ++k)
        QCOMPARE(kx::form::sheetOf(r.tables().BT_CH_Table[size_t(k)]),
                 k == 0 ? ChannelSelect::BT_CH_Style_On()[0] : ChannelSelect::BT_CH_Style_Nor()[size_t(k)]);
    QCOMPARE(ChannelSelect::BT_CH_Style_On()[9],
             QStringLiteral("QPushButton#BT_CH10{border-image: url(:/PNG/CH10On.png);background-color: "
                            "transparent;}QPushButton#BT_CH10:hover{border-image: url(:/PNG/CH10Enter.png);}"
                            "QPushButton#BT_CH10:pressed{border-image: url(:/PNG/CH10On.png);}"));
    // Every channel's curve was computed from its own parameters.
    r.img().EQ_Gain(7, 10) = 0;
    ResponseMath fresh(r.img());
    for (int c = 0; c < kChannels; ++c) {
        fresh.HPF_Response_Update(c);
        fresh.LPF_Response_Update(c);
        fresh.EQ_Response_Update(c);
        fresh.Curve_Points_Update(c);
        const bool changedSince = c == 7;
        QCOMPARE(r.con.response.Curve_Points(c) == fresh.Curve_Points(c), !changedSince);
    }
    // Markers and labels sit on their default bands.
    for (int b = 0; b < kBands; ++b) {
        const DragPushButton *m = r.window->graph().bandMarker(b);
        QCOMPARE(m->geometry(),
                 QRect(ResponseMath::Freq_To_X(r.img().EQ_Freq(0, b)), 168 - 6, 11, 11));
        QCOMPARE(r.tables().Edit_Label_Table[size_t(b)]->geometry(), QRect(m->x(), m->y() - 15, 18, 18));
    }
    QVERIFY(r.answers.shown.isEmpty());
}

void tst_ChannelSelect::sheetsFollowSelection()
{
    StripRig r(false);
    QTest::mouseClick(r.tables().BT_CH_Table[6], Qt::LeftButton);
    QCOMPARE(int(r.con.store.Current_Channel), 6);
    for (int k = 0; k < kChannels; ++k)
        QCOMPARE(kx::form::sheetOf(r.tables().BT_CH_Table[size_t(k)]),
                 k == 6 ? ChannelSelect::BT_CH_Style_On()[6] : ChannelSelect::BT_CH_Style_Nor()[size_t(k)]);
    // Switching to Chinese selects the channel again: CH1's sheet stays Nor.
    r.window->applyLanguage(false);
    QCOMPARE(kx::form::sheetOf(r.tables().BT_CH_Table[6]), ChannelSelect::BT_CH_Style_On()[6]);
    QCOMPARE(kx::form::sheetOf(r.tables().BT_CH_Table[0]), ChannelSelect::BT_CH_Style_Nor()[0]);
    // Out-of-range channels are ignored.
    r.window->channels().select(10);
    r.window->channels().select(-1);
    QCOMPARE(int(r.con.store.Current_Channel), 6);
}

void tst_ChannelSelect::refreshTexts_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("hpfType");
    QTest::addColumn<int>("hpfSlope");
    QTest::addColumn<int>("hpfOff");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<QString>("shelfText");
    QTest::newRow("English Link -24") << true << 1 << 3 << 0 << 600 << 240 << "Link" << "-24dB/Oct" << "0.0dB"
                                      << "12.0dB";
    QTest::newRow("Chinese Bessel off") << false << 2 << 5 << 1 << 0 << 0 << "贝塞尔" << "关闭" << "-60.0dB"
                                        << "-12.0dB";
    QTest::newRow("English off whatever slope") << true << 0 << 7 << 1 << 123 << 120 << "Butterworth" << "OFF"
                                                << "-47.7dB" << "0.0dB";
    // Unrepaired values never index past a caption table.
    QTest::newRow("type 9, slope 200") << true << 9 << 200 << 0 << 600 << 120 << "Bessel" << "-48dB/Oct"
                                       << "0.0dB" << "0.0dB";
}

void tst_ChannelSelect::refreshTexts()
{
    QFETCH(bool, english);
    QFETCH(int, hpfType);
    QFETCH(int, hpfSlope);
    QFETCH(int, hpfOff);
    QFETCH(int, volume);
    QFETCH(int, shelf);
    QFETCH(QString, type);
    QFETCH(QString, slope);
    QFETCH(QString, volumeText);
    QFETCH(QString, shelfText);
    StripRig r(false);
    r.window->applyLanguage(english);
    ParamImage &img = r.img();
    img.HPF_Type(3) = uint8_t(hpfType);
    img.HPF_Slope(3) = uint8_t(hpfSlope);
    img.HPF_Off(3) = uint8_t(hpfOff);
    img.CH_Volume(3) = uint16_t(volume);
    img.HighShift_Gain(3) = uint8_t(shelf);
    img.LPF_Off(3) = 0;
    img.LPF_Slope(3) = 1;
    img.HPF_Freq(3) = 80;
    r.window->channels().select(3);
    QCOMPARE(r.ui().BT_HPF_TYPE->text(), type);
    QCOMPARE(r.ui().BT_HPF_SLOPE->text(), slope);
    QCOMPARE(r.ui().BT_LPF_SLOPE->text(), QStringLiteral("-12dB/Oct"));
    QCOMPARE(r.tables().Edit_CHVol_Table[3]->text(), volumeText);
    QCOMPARE(r.ui().Edit_HighShift_Gain->text(), shelfText);
    QCOMPARE(r.ui().Edit_HPF_Freq->text(), QStringLiteral("80"));
    // The high-pass marker and line stand at the corner of this channel.
    const int x = ResponseMath::Freq_To_X(80);
    QCOMPARE(r.window->graph().hpfMarker()->geometry(), QRect(x + 12, 173, 16, 16));
    QCOMPARE(r.window->graph().HPF_Line, QLine(x + 7, 90, x + 7, 246));
}

void tst_ChannelSelect::roleCaptions_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("0") << 0 << 0 << "FL-FULL" << "前左全频";
    QTest::newRow("18") << 18 << 18 << "Subwoofer" << "单通道超低";
    QTest::newRow("27") << 27 << 27 << "BR-Woofer" << "环绕右低频";
    QTest::newRow("28") << 28 << 28 << "OFF" << "关闭";
    // The captions only show: a role the read-back did not repair stays stored.
    QTest::newRow("200 reads as off") << 200 << 200 << "OFF" << "关闭";
}

void tst_ChannelSelect::roleCaptions()
{
    QFETCH(int, role);
    QFETCH(int, storedAfter);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    StripRig r(false);
    r.img().Output_Role(8) = uint8_t(role);
    r.window->channels().Update_Channel_Name();
    QCOMPARE(int(r.img().Output_Role(8)), storedAfter);
    QCOMPARE(r.ui().BT_CH_NAME_9->text(), chinese);
    // The switch to English rewrites names and crossover captions itself.
    r.img().HPF_Off(0) = 1;
    r.window->applyLanguage(true);
    QCOMPARE(r.ui().BT_CH_NAME_9->text(), english);
    QCOMPARE(r.ui().BT_HPF_SLOPE->text(), QStringLiteral("OFF"));
    r.window->applyLanguage(false);
    QCOMPARE(r.ui().BT_CH_NAME_9->text(), chinese);
    QCOMPARE(r.ui().BT_HPF_SLOPE->text(), QStringLiteral("关闭"));
    QCOMPARE(roleName(role, true), english);
}

// From a channel whose band 1 is at 180 to channel 2 (flat): the selection
// shows channel 2 and sends nothing, to it or to the channel linked to it.
void tst_ChannelSelect::selectionSendsNothing()
{
    StripRig r;
    QVERIFY(r.synchronised());
    for (ParamImage *i : {&r.img(), &r.machine.image()})
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < kBands; ++b)
                i->EQ_Gain(c, b) = 150;
    r.setBand(0, 0, 20, 180, 30);
    Store &s = r.con.store;
    s.Link_Table[1][2] = s.Link_Table[2][1] = 1;
    const ParamImage before = r.img();

    QTest::mouseClick(r.tables().BT_CH_Table[1], Qt::LeftButton);
    QVERIFY(r.frames().isEmpty());
    QCOMPARE(r.tables().Slider_EQ_Gain_Bar_Table[0]->value(), 150);
    QVERIFY(r.img() == before);
    QVERIFY(r.bandsAgree());

    // Selecting it again moves no slider and sends nothing.
    r.settle();
    QTest::mouseClick(r.tables().BT_CH_Table[1], Qt::LeftButton);
    QVERIFY(r.frames().isEmpty());
}

// A machine whose image holds values no editor can show: the read-back
// repairs them before the first channel is shown, and nothing out of range
// is ever sent back.
void tst_ChannelSelect::hostileReadBackRepairedBeforeShown()
{
    SimulatedMachine machine;
    QVERIFY(machine.start());
    ParamImage &m = machine.image();
    m.EQ_Gain(0, 3) = 999;
    m.EQ_Freq(0, 4) = 5;
    m.EQ_Freq(0, 5) = 65000;
    m.EQ_Q(0, 6) = 0;
    m.EQ_Q(0, 7) = 250;
    m.Output_Role(2) = 99;
    m.HPF_Type(0) = 7;
    m.HPF_Slope(0) = 40;
    m.HPF_Off(0) = 0;
    m.HighShift_Gain(0) = 255;

    Console con;
    ScriptedUi answers;
    con.ui = &answers;
    answers.tolerated << QStringLiteral("设备联机异常");
    Tarnell w(con);
    const QString path = machine.slavePath();
    w.setPortLister([path] { return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}}; });
    QTest::mouseClick(w.form()->BT_CONNECT, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000));
    QTest::qWait(100);

    const ParamImage &img = con.store.Param_Image;
    QCOMPARE(int(img.EQ_Gain(0, 3)), 300);
    QCOMPARE(int(img.EQ_Freq(0, 4)), 20);
    QCOMPARE(int(img.EQ_Freq(0, 5)), 20000);
    QCOMPARE(int(img.EQ_Q(0, 6)), 4);
    QCOMPARE(int(img.EQ_Q(0, 7)), 100);
    QCOMPARE(int(img.Output_Role(2)), 28);
    QCOMPARE(int(img.HighShift_Gain(0)), 240);
    QCOMPARE(w.form()->BT_CH_NAME_3->text(), QStringLiteral("关闭"));
    QCOMPARE(w.form()->BT_HPF_SLOPE->text(), QStringLiteral("-24dB/Oct"));
    QCOMPARE(w.tables().Edit_EQ_Q_Table[6]->text(), QStringLiteral("0.4"));
    QCOMPARE(w.tables().Edit_EQ_Gain_Table[3]->text(), QStringLiteral("15.0"));
    // What the console sent back carries repaired values only.
    for (const QByteArray &f : machine.receivedFrames()) {
        EqFrame e;
        if (!decodeEq(f, &e))
            continue;
        QVERIFY(e.gain <= 300);
        QVERIFY(e.freq >= 20 && e.freq <= 20000);
        QVERIFY(e.q >= 4 && e.q <= 100);
    }
}

QTEST_MAIN(tst_ChannelSelect)
#include "tst_channel_select.moc"
