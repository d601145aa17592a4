// Crossover and shelf editing of the selected channel against the simulated
// machine: the type and slope menus, typed frequencies, the accelerated
// up/down buttons driven tick by tick, the shelf fields, and the copies to a
// linked partner by link mode, all checked on the frames the machine got.
#include "model/encodings.h"
#include "resources/resources.h"
#include "strip/crossover_editor.h"
#include "tests/strip/edit_rig.h"

#include <QMenu>

using namespace kx;
using namespace kx::test;

// Edits the selected channel's crossovers and shelves through the window's widgets, then checks
// what was stored, what the fields show and which write frames reached the simulated machine. One
// EditRig is shared by every test: initTestCase builds and connects it once, and init puts the
// language, links, selection and step boost back to a known state before each test. Each test
// drives menus, fields and up/down buttons, then compares rig->writes() with payloads built by
// hpf, lpf, highShelf and lowShelf. Tick-dependent behaviour is driven by explicit pollTick calls.
class tst_CrossoverEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menuChoice_data();
    void menuChoice();
    void typedFrequency_data();
    void typedFrequency();
    void upDownAcceleration_data();
    void upDownAcceleration();
    void boostExpiresAfter25Ticks();
    void shelfGain_data();
    void shelfGain();
    void shelfFrequencyAndButtons();
    void linkCopyByMode_data();
    void linkCopyByMode();
    void shelvesGoOutBeforeSynchronised();

private:
    // Created once, so the connection and read-back happen only once. Whatever a test changes
    // carries over to the next test unless init resets it.
    std::unique_ptr<EditRig> rig;
    ParamImage &img() { return rig->con.store.Param_Image; }
};

// Resources are loaded before the rig builds the window. Polling is paused once the rig is
// synchronised, so the tests advance ticks themselves with pollTick.
void tst_CrossoverEditor::initTestCase()
{
    kxInitResources();
    rig = std::make_unique<EditRig>();
    QVERIFY(rig->synchronised());
    rig->window->pausePolling();
}

// Sets Chinese captions and retranslates, removes every link and link mode, selects channel 0, and
// zeroes the step boost so the first up/down click takes the plain step.
void tst_CrossoverEditor::init()
{
    rig->con.Language_English = 0;
    rig->window->crossoverEditor().retranslate();
    Store &s = rig->con.store;
    for (auto &row : s.Link_Table)
        std::fill(std::begin(row), std::end(row), 0);
    std::fill(std::begin(s.Link_Mode), std::end(s.Link_Mode), 0);
    rig->window->selectChannel(0);
    rig->con.views.Freq_Step_Boost = 0;
    // Comes after the selection, so any frames caused by the reset are waited for and forgotten;
    // writes() then holds only the current test's frames.
    rig->clear();
}

void tst_CrossoverEditor::menuChoice_data()
{
    // Picks the filter side; slopeMenu picks the slope menu over the type menu, and entry is the
    // action index within it.
    QTest::addColumn<int>("side"); // 0 high-pass, 1 low-pass
    QTest::addColumn<bool>("slopeMenu");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("offBefore");
    QTest::addColumn<int>("slopeBefore");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slope");
    QTest::addColumn<int>("off");

    QTest::newRow("HPF Bessel, Chinese") << 0 << false << 2 << false << 0 << 3 << "贝塞尔" << 2 << 3 << 0;
    QTest::newRow("HPF Link, English") << 0 << false << 1 << true << 0 << 3 << "Link" << 1 << 3 << 0;
    QTest::newRow("LPF Butterworth, English") << 1 << false << 0 << true << 1 << 2 << "Butterworth" << 0 << 2 << 1;
    // Slope entry 3 on a high-pass that was off stores slope 3 and clears off; type stays 0.
    QTest::newRow("-24dB/Oct switches an off HPF on") << 0 << true << 3 << false << 1 << 5 << "-24dB/Oct" << 0 << 3 << 0;
    QTest::newRow("-48dB/Oct on the LPF") << 1 << true << 7 << true << 0 << 0 << "-48dB/Oct" << 0 << 7 << 0;
    // Entry 8 is the off entry. It sets off to 1 and keeps the earlier slope of 5.
    QTest::newRow("off keeps slope 5, Chinese") << 0 << true << 8 << false << 0 << 5 << "关闭" << 0 << 5 << 1;
    QTest::newRow("off keeps slope 5, English") << 1 << true << 8 << true << 0 << 5 << "OFF" << 0 << 5 << 1;
}

// The entry stores, captions the button in the interface language and sends
// the stored crossover once; the off entry leaves the slope alone.
void tst_CrossoverEditor::menuChoice()
{
    QFETCH(int, side);
    QFETCH(bool, slopeMenu);
    QFETCH(int, entry);
    QFETCH(bool, english);
    QFETCH(int, offBefore);
    QFETCH(int, slopeBefore);
    QFETCH(QString, caption);
    QFETCH(int, type);
    QFETCH(int, slope);
    QFETCH(int, off);
    const bool high = side == 0;
    // The language must be set and the menus retranslated before the captions are read below.
    rig->con.Language_English = english ? 1 : 0;
    rig->window->crossoverEditor().retranslate();
    // A known frequency for the expected payload. For example, 5000 is 0x1388, so it goes out as
    // the bytes 88 13.
    const int freq = high ? 80 : 5000;
    if (high) {
        // Type is reset to 0, so the type column shows whether the entry changed it; slope-menu
        // rows expect type 0.
        img().HPF_Off(0) = uint8_t(offBefore), img().HPF_Slope(0) = uint8_t(slopeBefore), img().HPF_Type(0) = 0;
        img().HPF_Freq(0) = uint16_t(freq);
    } else {
        img().LPF_Off(0) = uint8_t(offBefore), img().LPF_Slope(0) = uint8_t(slopeBefore), img().LPF_Type(0) = 0;
        img().LPF_Freq(0) = uint16_t(freq);
    }
    const FilterSide fs = high ? FilterSide::High : FilterSide::Low;
    CrossoverEditor &ed = rig->window->crossoverEditor();
    QMenu *menu = slopeMenu ? ed.slopeMenu(fs) : ed.typeMenu(fs);
    // The slope menu has nine entries with off last; the type menu has three.
    QCOMPARE(menu->actions().size(), slopeMenu ? 9 : 3);
    QCOMPARE(menu->actions().at(entry)->text(), caption);
    QCOMPARE(menu->actions().at(entry)->isCheckable(), false);
    // trigger() runs the action without opening the menu.
    menu->actions().at(entry)->trigger();

    QPushButton *button = slopeMenu ? (high ? rig->ui().BT_HPF_SLOPE : rig->ui().BT_LPF_SLOPE)
                                    : (high ? rig->ui().BT_HPF_TYPE : rig->ui().BT_LPF_TYPE);
    QCOMPARE(button->text(), caption);
    QCOMPARE(int(high ? img().HPF_Slope(0) : img().LPF_Slope(0)), slope);
    QCOMPARE(int(high ? img().HPF_Off(0) : img().LPF_Off(0)), off);
    QCOMPARE(int(high ? img().HPF_Type(0) : img().LPF_Type(0)), type);
    // Exactly one write, carrying all five stored fields. For "HPF Bessel, Chinese" that is hpf(0,
    // 2, 80, 3, 0): 05 06 00 02 50 00 03 00.
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{high ? hpf(0, type, freq, slope, off)
                                                                  : lpf(0, type, freq, slope, off)});
}

void tst_CrossoverEditor::typedFrequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");    // -1: refused
    QTest::addColumn<QString>("shown"); // field text afterwards
    // A leading zero is accepted and left in the field as typed; the value stored is 20.
    QTest::newRow("020 kept as typed") << "020" << 20 << "020";
    QTest::newRow("20000") << "20000" << 20000 << "20000";
    // A refused entry puts the stored 1000 back into the field and stores nothing.
    QTest::newRow("19") << "19" << -1 << "1000";
    QTest::newRow("20001") << "20001" << -1 << "1000";
    QTest::newRow("abc") << "abc" << -1 << "1000";
    QTest::newRow("empty") << "" << -1 << "1000";
    QTest::newRow("decimal 100.5") << "100.5" << -1 << "1000";
    QTest::newRow("negative") << "-50" << -1 << "1000";
}

void tst_CrossoverEditor::typedFrequency()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    // Both sides are run for each row, with the frames cleared at the start of each pass.
    for (const bool high : {true, false}) {
        rig->clear();
        (high ? img().HPF_Freq(0) : img().LPF_Freq(0)) = 1000;
        // The two sides get different types and slopes, so a frame sent for the wrong side would
        // not match.
        img().HPF_Type(0) = 1, img().HPF_Slope(0) = 2, img().HPF_Off(0) = 0;
        img().LPF_Type(0) = 2, img().LPF_Slope(0) = 4, img().LPF_Off(0) = 0;
        QLineEdit *field = high ? rig->ui().Edit_HPF_Freq : rig->ui().Edit_LPF_Freq;
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), shown);
        const int now = high ? img().HPF_Freq(0) : img().LPF_Freq(0);
        QCOMPARE(now, stored < 0 ? 1000 : stored);
        const QList<QByteArray> expected =
            stored < 0 ? QList<QByteArray>{}
                       : QList<QByteArray>{high ? hpf(0, 1, stored, 2, 0) : lpf(0, 2, stored, 4, 0)};
        KX_COMPARE_FRAMES(rig->writes(), expected);
    }
}

void tst_CrossoverEditor::upDownAcceleration_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("values"); // after each click, one tick apart

    // The first click takes the plain step and arms the boost (20 to 21). Every later click comes
    // one tick after, so it takes the large step, here 11. The boosted size depends on the range,
    // as the rows show.
    QTest::newRow("HPF up from 20: 21, then 32, 43") << true << true << 20 << QList<int>{21, 32, 43};
    QTest::newRow("HPF down from 1500: 1499, 1398") << true << false << 1500 << QList<int>{1499, 1398, 1297};
    QTest::newRow("HPF down at 20 stays and resends") << true << false << 20 << QList<int>{20, 20};
    // Results are clamped to 20000. Here 19999 plus 2 gives 20000, and clicks at the top still
    // store and send 20000.
    QTest::newRow("LPF up near the top") << false << true << 19990
                                         << QList<int>{19991, 19993, 19995, 19997, 19999, 20000, 20000};
    QTest::newRow("LPF up across 999") << false << true << 997 << QList<int>{998, 1009, 1110};
    QTest::newRow("LPF down through the bands") << false << false << 1003
                                                << QList<int>{1002, 901, 890, 879};
    QTest::newRow("LPF down below 102") << false << false << 103 << QList<int>{102, 91, 89, 87};
    // At the bottom, 21 minus 2 is clamped to 20, and a further click stays at 20.
    QTest::newRow("HPF down to the bottom") << true << false << 24 << QList<int>{23, 21, 20, 20};
}

// Each click stores, shows and sends the new frequency; a click within 25
// ticks of the previous one takes the large step.
void tst_CrossoverEditor::upDownAcceleration()
{
    QFETCH(bool, high);
    QFETCH(bool, up);
    QFETCH(int, start);
    QFETCH(QList<int>, values);
    (high ? img().HPF_Freq(0) : img().LPF_Freq(0)) = uint16_t(start);
    img().HPF_Type(0) = 0, img().HPF_Slope(0) = 3, img().HPF_Off(0) = 0;
    img().LPF_Type(0) = 0, img().LPF_Slope(0) = 3, img().LPF_Off(0) = 0;
    QPushButton *b = high ? (up ? rig->ui().BT_HPF_FREQ_UP : rig->ui().BT_HPF_FREQ_DOWN)
                          : (up ? rig->ui().BT_LPF_FREQ_UP : rig->ui().BT_LPF_FREQ_DOWN);
    QLineEdit *field = high ? rig->ui().Edit_HPF_Freq : rig->ui().Edit_LPF_Freq;
    QList<QByteArray> expected;
    // After each click, pollTick uses up one tick, so the next click still falls within the boost
    // window.
    for (int v : values) {
        b->click();
        QCOMPARE(int(high ? img().HPF_Freq(0) : img().LPF_Freq(0)), v);
        QCOMPARE(field->text(), QString::number(v));
        // Every click re-arms the boost to 25, including clicks clamped at a limit.
        QCOMPARE(int(rig->con.views.Freq_Step_Boost), 25);
        rig->window->pollTick();
        expected << (high ? hpf(0, 0, v, 3, 0) : lpf(0, 0, v, 3, 0));
    }
    // Compared once at the end. Clamped clicks appear as repeated frames, for example two frames
    // with 20.
    KX_COMPARE_FRAMES(rig->writes(), expected);
}

// After the first click, 24 ticks leave the boost armed, so the second click adds 11 (101 to 112).
// That click re-arms it to 25, and 25 ticks bring it to 0, so the third click adds 1.
void tst_CrossoverEditor::boostExpiresAfter25Ticks()
{
    img().HPF_Freq(0) = 100;
    rig->ui().BT_HPF_FREQ_UP->click(); // 101
    for (int t = 0; t < 24; ++t)
        rig->window->pollTick();
    rig->ui().BT_HPF_FREQ_UP->click(); // still boosted after 24 ticks: 112
    QCOMPARE(int(img().HPF_Freq(0)), 112);
    for (int t = 0; t < 25; ++t)
        rig->window->pollTick();
    QCOMPARE(int(rig->con.views.Freq_Step_Boost), 0);
    rig->ui().BT_HPF_FREQ_UP->click(); // 25 ticks later: plain step
    QCOMPARE(int(img().HPF_Freq(0)), 113);
}

void tst_CrossoverEditor::shelfGain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused
    QTest::addColumn<QString>("shown");
    // The rows fit stored = (dB + 12) × 10, cut to an integer. For example, 12 gives 240, and
    // -0.05 gives 119.5, stored as 119 and shown as -0.1dB.
    QTest::newRow("12") << "12" << 240 << "12.0dB";
    QTest::newRow("-12") << "-12" << 0 << "-12.0dB";
    QTest::newRow("3.05 truncates") << "3.05" << 150 << "3.0dB";
    QTest::newRow("-0.05 truncates toward zero") << "-0.05" << 119 << "-0.1dB";
    // A refused entry restores the text from the stored 140, which is (140 − 120) / 10 = 2.0dB.
    // Values beyond ±12, a dB suffix, nan and inf are all refused.
    QTest::newRow("12.1") << "12.1" << -1 << "2.0dB";
    QTest::newRow("-12.01") << "-12.01" << -1 << "2.0dB";
    QTest::newRow("with dB suffix") << "3dB" << -1 << "2.0dB";
    QTest::newRow("nan") << "nan" << -1 << "2.0dB";
    QTest::newRow("inf") << "inf" << -1 << "2.0dB";
    QTest::newRow("-inf") << "-inf" << -1 << "2.0dB";
}

// Shelf commands leave whatever the link state; here the link is synchronised.
void tst_CrossoverEditor::shelfGain()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    for (const bool high : {true, false}) {
        rig->clear();
        (high ? img().HighShift_Gain(0) : img().LowShift_Gain(0)) = 140;
        (high ? img().HighShift_Freq(0) : img().LowShift_Freq(0)) = 500;
        QLineEdit *field = high ? rig->ui().Edit_HighShift_Gain : rig->ui().Edit_LowShift_Gain;
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), shown);
        QCOMPARE(int(high ? img().HighShift_Gain(0) : img().LowShift_Gain(0)), stored < 0 ? 140 : stored);
        const QList<QByteArray> expected =
            stored < 0 ? QList<QByteArray>{}
                       : QList<QByteArray>{high ? highShelf(0, 500, stored) : lowShelf(0, 500, stored)};
        KX_COMPARE_FRAMES(rig->writes(), expected);
    }
}

void tst_CrossoverEditor::shelfFrequencyAndButtons()
{
    img().HighShift_Freq(0) = 1000;
    img().HighShift_Gain(0) = 130;
    // 20001 is out of range: the field shows 1000 again and nothing is sent.
    rig->ui().Edit_HighShift_Freq->setText(QStringLiteral("20001"));
    QTest::keyClick(rig->ui().Edit_HighShift_Freq, Qt::Key_Return);
    QCOMPARE(rig->ui().Edit_HighShift_Freq->text(), QStringLiteral("1000"));
    rig->ui().Edit_HighShift_Freq->setText(QStringLiteral("250"));
    QTest::keyClick(rig->ui().Edit_HighShift_Freq, Qt::Key_Return);
    rig->ui().BT_SH_FREQ_DOWN->click(); // 249
    // The boost is one counter shared by every frequency button, so the second down click is
    // boosted: 249 − 11 = 238.
    rig->ui().BT_SH_FREQ_DOWN->click(); // boosted: 238
    img().LowShift_Freq(0) = 20000;
    img().LowShift_Gain(0) = 100;
    // Still boosted from the high-shelf clicks with no tick in between, but clamped at 20000. It
    // still sends one low-shelf frame.
    rig->ui().BT_SL_FREQ_UP->click(); // boosted, at the top: stays and resends
    QCOMPARE(rig->ui().Edit_HighShift_Freq->text(), QStringLiteral("238"));
    QCOMPARE(rig->ui().Edit_LowShift_Freq->text(), QStringLiteral("20000"));
    // Four frames, in order. The refused 20001 adds none.
    KX_COMPARE_FRAMES(rig->writes(), (QList<QByteArray>{highShelf(0, 250, 130), highShelf(0, 249, 130),
                                                             highShelf(0, 238, 130), lowShelf(0, 20000, 100)}));
}

void tst_CrossoverEditor::linkCopyByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copied");
    // Mode 1 copies neither the crossover nor the shelf; modes 0 and 2 copy both.
    QTest::newRow("EQ and filters") << 0 << true;
    QTest::newRow("EQ only") << 1 << false;
    QTest::newRow("filters only") << 2 << true;
}

// Channel 1 linked to channel 4: menu and typed edits send the partner's copy
// first, the up/down buttons and shelf entries their own command first.
void tst_CrossoverEditor::linkCopyByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, copied);
    Store &s = rig->con.store;
    // Both directions of the link are set. The mode is read from channel 0, the selected channel.
    s.Link_Table[0][3] = s.Link_Table[3][0] = 1;
    s.Link_Mode[0] = uint8_t(mode);
    img().HPF_Freq(0) = 100, img().HPF_Type(0) = 0, img().HPF_Slope(0) = 3, img().HPF_Off(0) = 0;
    // The partner's values all differ from channel 0's, so a copy that carried only the changed
    // field would show up in the expected frames.
    img().HPF_Freq(3) = 300, img().HPF_Type(3) = 1, img().HPF_Slope(3) = 1, img().HPF_Off(3) = 1;
    img().HighShift_Freq(0) = 40, img().HighShift_Gain(0) = 120;
    img().HighShift_Freq(3) = 60, img().HighShift_Gain(3) = 110;

    // Type entry 2 stores type 2. When copied, the partner's frame goes out before channel 0's.
    rig->window->crossoverEditor().typeMenu(FilterSide::High)->actions().at(2)->trigger();
    // Plain step, because init cleared the boost: 100 to 101. Channel 0's frame goes first, then
    // the partner's.
    rig->ui().BT_HPF_FREQ_UP->click();
    // 1.5 dB is stored as (1.5 + 12) × 10 = 135. The shelf copy follows the same mode rows as the
    // crossover copy.
    rig->ui().Edit_HighShift_Gain->setText(QStringLiteral("1.5"));
    QTest::keyClick(rig->ui().Edit_HighShift_Gain, Qt::Key_Return);

    QList<QByteArray> expected;
    if (copied)
        expected << hpf(3, 2, 100, 3, 0);
    expected << hpf(0, 2, 100, 3, 0) << hpf(0, 2, 101, 3, 0);
    if (copied)
        expected << hpf(3, 2, 101, 3, 0);
    expected << highShelf(0, 40, 135);
    if (copied)
        expected << highShelf(3, 40, 135);
    KX_COMPARE_FRAMES(rig->writes(), expected);
    // When not copied, the partner keeps its own stored values of 300 and 110.
    QCOMPARE(int(img().HPF_Freq(3)), copied ? 101 : 300);
    QCOMPARE(int(img().HighShift_Gain(3)), copied ? 135 : 110);
    // The machine holds what the console stored, on every channel it was sent.
    for (int c : copied ? QList<int>{0, 3} : QList<int>{0}) {
        QCOMPARE(int(rig->machine.image().HPF_Freq(c)), int(img().HPF_Freq(c)));
        QCOMPARE(int(rig->machine.image().HighShift_Gain(c)), int(img().HighShift_Gain(c)));
    }
}

// While the link is not synchronised (port open, read-back running), the
// shelf commands leave and the crossover commands do not; both are stored.
void tst_CrossoverEditor::shelvesGoOutBeforeSynchronised()
{
    img().HPF_Freq(0) = 200;
    img().LowShift_Freq(0) = 300, img().LowShift_Gain(0) = 120;
    // Set directly to a not-yet-synchronised state; nothing reconnects. It is set back to 2 before
    // the checks, so later tests sharing the rig are not affected.
    rig->con.session.Link_State = 1;
    rig->ui().BT_HPF_FREQ_UP->click();
    rig->ui().BT_SL_FREQ_UP->click();
    // The typed 500 replaces the 201 stored by the up click. Neither value leaves, but the store
    // keeps the last one.
    rig->ui().Edit_HPF_Freq->setText(QStringLiteral("500"));
    QTest::keyClick(rig->ui().Edit_HPF_Freq, Qt::Key_Return);
    rig->con.session.Link_State = 2;
    QCOMPARE(int(img().HPF_Freq(0)), 500);
    QCOMPARE(int(img().LowShift_Freq(0)), 311); // the second click within 25 ticks: boosted
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{lowShelf(0, 311, 120)});
}

QTEST_MAIN(tst_CrossoverEditor)
#include "tst_crossover_editor.moc"
