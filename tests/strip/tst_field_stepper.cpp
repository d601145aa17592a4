// Wheel and arrow-key editing against the simulated machine: one step on
// every family at both ends of its range (nothing sent past an end), the
// held-key accelerations, the focus rows, select-all with the current band,
// and fields disabled in GEQ mode.
#include "model/encodings.h"
#include "resources/resources.h"
#include "strip/eq_editor.h"
#include "strip/level_editor.h"
#include "tests/strip/edit_rig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

using namespace kx;
using namespace kx::test;

namespace {
// Sends one synthetic key press straight to the widget, with no release. The repeat flag marks an
// auto-repeat, which is what triggers the held-key stepping.
void key(QWidget *w, int k, bool repeat = false)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &e);
}
} // namespace

// Drives wheel and arrow-key edits on the window's fields through an EditRig and checks stored
// values, field text and the frames written. Channel 2 is the channel under edit throughout.
class tst_FieldStepper : public QObject
{
    Q_OBJECT

private slots:
    // Polling is paused so the recorded writes hold only frames caused by the edits.
    void initTestCase();
    // Clicks every set sync button to leave all groups empty, returns to PEQ mode, selects channel
    // 2 and clears the recorded writes, so each case starts from the same state.
    void init();
    void oneStep_data();
    void oneStep();
    void heldKey_data();
    void heldKey();
    void delayStepFollowsGroup();
    void focusRows_data();
    void focusRows();
    void enteringFieldSelectsAllAndBand();
    void geqDisabledFieldsTakeNoSteps();

private:
    std::unique_ptr<EditRig> rig;
    ParamImage &img() { return rig->con.store.Param_Image; }
    const WidgetTables &t() { return rig->window->tables(); }
    // The field of a family name and its stored value.
    QWidget *field(const QString &family, int i);
    // Writes a start value for a family. Volume and master go through their sliders, while the
    // other families are written into the image.
    void setValue(const QString &family, int i, int v);
    // Reads the stored value of a family, or −1 for an unknown name.
    int value(const QString &family, int i);
    QByteArray frameOf(const QString &family, int i);
};

void tst_FieldStepper::initTestCase()
{
    kxInitResources();
    rig = std::make_unique<EditRig>();
    QVERIFY(rig->synchronised());
    rig->window->pausePolling();
}

void tst_FieldStepper::init()
{
    Store &s = rig->con.store;
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < 4; ++k)
            if (s.Sync_Groups[c][k])
                t().BT_Sync_Table[size_t(c)][size_t(k)]->click();
    rig->window->eqEditor().on_BT_PEQ_clicked();
    rig->window->selectChannel(2);
    rig->clear();
}

// Unknown names give nullptr, which the QVERIFY on the field in oneStep catches.
QWidget *tst_FieldStepper::field(const QString &family, int i)
{
    Ui::Tarnell *ui = &rig->ui();
    if (family == "eqFreq") return t().Edit_EQ_Freq_Table[size_t(i)];
    if (family == "eqGain") return t().Edit_EQ_Gain_Table[size_t(i)];
    if (family == "eqQ") return t().Edit_EQ_Q_Table[size_t(i)];
    if (family == "volume") return t().Edit_CHVol_Table[size_t(i)];
    if (family == "delay") return t().Edit_CHDelay_Table[size_t(i)];
    if (family == "total") return ui->Edit_Total;
    if (family == "hpf") return ui->Edit_HPF_Freq;
    if (family == "lpf") return ui->Edit_LPF_Freq;
    if (family == "highShelf") return ui->Edit_HighShift_Freq;
    if (family == "lowShelf") return ui->Edit_LowShift_Freq;
    if (family == "highGain") return ui->Edit_HighShift_Gain;
    if (family == "lowGain") return ui->Edit_LowShift_Gain;
    return nullptr;
}

void tst_FieldStepper::setValue(const QString &family, int i, int v)
{
    // Must match the channel selected in init; volume and delay are indexed by channel instead.
    const int c = 2;
    if (family == "eqFreq") img().EQ_Freq(c, i) = uint16_t(v);
    if (family == "eqGain") {
        img().EQ_Gain(c, i) = uint16_t(v);
        rig->window->eqEditor().refreshBand(i); // the slider where the gain is
    }
    if (family == "eqQ") img().EQ_Q(c, i) = uint8_t(v);
    if (family == "volume") t().Slider_CHVol_Bar_Table[size_t(i)]->setValue(v);
    if (family == "delay") img().CH_Delay(i) = uint16_t(v);
    if (family == "total") rig->ui().Slider_Total_Bar->setValue(v);
    if (family == "hpf") img().HPF_Freq(c) = uint16_t(v);
    if (family == "lpf") img().LPF_Freq(c) = uint16_t(v);
    if (family == "highShelf") img().HighShift_Freq(c) = uint16_t(v);
    if (family == "lowShelf") img().LowShift_Freq(c) = uint16_t(v);
    if (family == "highGain") img().HighShift_Gain(c) = uint8_t(v);
    if (family == "lowGain") img().LowShift_Gain(c) = uint8_t(v);
}

int tst_FieldStepper::value(const QString &family, int i)
{
    const int c = 2;
    if (family == "eqFreq") return img().EQ_Freq(c, i);
    if (family == "eqGain") return img().EQ_Gain(c, i);
    if (family == "eqQ") return img().EQ_Q(c, i);
    if (family == "volume") return img().CH_Volume(i);
    if (family == "delay") return img().CH_Delay(i);
    if (family == "total") return img().Master_Volume();
    if (family == "hpf") return img().HPF_Freq(c);
    if (family == "lpf") return img().LPF_Freq(c);
    if (family == "highShelf") return img().HighShift_Freq(c);
    if (family == "lowShelf") return img().LowShift_Freq(c);
    if (family == "highGain") return img().HighShift_Gain(c);
    if (family == "lowGain") return img().LowShift_Gain(c);
    return -1;
}

// The command that carries the field's stored value now.
QByteArray tst_FieldStepper::frameOf(const QString &family, int i)
{
    const int c = 2;
    const ParamImage &m = img();
    // All three eq families build the same band command from the band's current frequency, gain
    // and Q. Both high-shelf names share one command, and any remaining name falls through to the
    // low shelf.
    if (family.startsWith("eq")) return eqBand(c, i, m.EQ_Freq(c, i), m.EQ_Gain(c, i), m.EQ_Q(c, i));
    if (family == "volume") return volume(i, m.CH_Volume(i));
    if (family == "delay") return delay(i, m.CH_Delay(i));
    if (family == "total") return master(m.Master_Volume());
    if (family == "hpf") return hpf(c, m.HPF_Type(c), m.HPF_Freq(c), m.HPF_Slope(c), m.HPF_Off(c));
    if (family == "lpf") return lpf(c, m.LPF_Type(c), m.LPF_Freq(c), m.LPF_Slope(c), m.LPF_Off(c));
    if (family == "highShelf" || family == "highGain") return highShelf(c, m.HighShift_Freq(c), m.HighShift_Gain(c));
    return lowShelf(c, m.LowShift_Freq(c), m.LowShift_Gain(c));
}

// At an end, EQ, filter and shelf-frequency fields keep the value but still send one frame. Shelf
// gain, volume, master and delay send nothing and leave the text alone. The rows show the ranges:
// frequencies 20..20000, EQ gain 0..300, Q 4..100, shelf gain 0..240, volume and master 0..600,
// delay 0..668. They also show the formats: shelf gain 151 is "3.1dB", volume 301 is "-29.9dB" and
// master 600 is "0.0dB".
void tst_FieldStepper::oneStep_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dir");
    QTest::addColumn<bool>("byKey"); // else the wheel
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("sends"); // frames, each carrying the stored value
    QTest::addColumn<QString>("shown"); // empty: not checked

    QTest::newRow("EQ freq 5 at 63 up") << "eqFreq" << 4 << 63 << 1 << false << 64 << 1 << "64";
    QTest::newRow("EQ freq at 20 down stays, resends") << "eqFreq" << 0 << 20 << -1 << true << 20 << 1 << "20";
    QTest::newRow("EQ freq at 20000 up stays") << "eqFreq" << 30 << 20000 << 1 << false << 20000 << 1 << "20000";
    QTest::newRow("EQ gain at 300 up stays") << "eqGain" << 7 << 300 << 1 << false << 300 << 1 << "15.0";
    QTest::newRow("EQ gain at 0 down stays") << "eqGain" << 7 << 0 << -1 << true << 0 << 1 << "-15.0";
    QTest::newRow("EQ gain 150 down: sent once") << "eqGain" << 7 << 150 << -1 << false << 149 << 1 << "-0.1";
    QTest::newRow("EQ Q at 4 down stays") << "eqQ" << 11 << 4 << -1 << false << 4 << 1 << "0.4";
    QTest::newRow("EQ Q at 100 up stays") << "eqQ" << 11 << 100 << 1 << true << 100 << 1 << "10.0";
    QTest::newRow("HPF at 20 down stays") << "hpf" << 0 << 20 << -1 << false << 20 << 1 << "20";
    QTest::newRow("LPF 19999 up") << "lpf" << 0 << 19999 << 1 << true << 20000 << 1 << "20000";
    QTest::newRow("LPF at 20000 up stays") << "lpf" << 0 << 20000 << 1 << false << 20000 << 1 << "20000";
    QTest::newRow("high shelf freq up") << "highShelf" << 0 << 500 << 1 << false << 501 << 1 << "501";
    QTest::newRow("low shelf freq at 20 down") << "lowShelf" << 0 << 20 << -1 << true << 20 << 1 << "20";
    QTest::newRow("high shelf gain 150 up") << "highGain" << 0 << 150 << 1 << false << 151 << 1 << "3.1dB";
    QTest::newRow("high shelf gain at 240 up: nothing") << "highGain" << 0 << 240 << 1 << false << 240 << 0 << "";
    QTest::newRow("low shelf gain at 0 down: nothing") << "lowGain" << 0 << 0 << -1 << true << 0 << 0 << "";
    QTest::newRow("volume 300 up") << "volume" << 3 << 300 << 1 << false << 301 << 1 << "-29.9dB";
    QTest::newRow("volume at 600 up: nothing") << "volume" << 3 << 600 << 1 << true << 600 << 0 << "";
    QTest::newRow("volume at 0 down: nothing") << "volume" << 9 << 0 << -1 << false << 0 << 0 << "";
    QTest::newRow("master 599 up") << "total" << 0 << 599 << 1 << false << 600 << 1 << "0.0dB";
    QTest::newRow("master at 0 down: nothing") << "total" << 0 << 0 << -1 << true << 0 << 0 << "";
    QTest::newRow("delay 10 up") << "delay" << 1 << 10 << 1 << false << 11 << 1 << "11";
    QTest::newRow("delay at 668 up: nothing") << "delay" << 1 << 668 << 1 << true << 668 << 0 << "";
    QTest::newRow("delay at 0 down: nothing") << "delay" << 9 << 0 << -1 << false << 0 << 0 << "";
}

// The marker text "untouched" reveals whether the step rewrote the field. The wheel moves 120
// units per notch in the row's direction.
void tst_FieldStepper::oneStep()
{
    QFETCH(QString, family);
    QFETCH(int, index);
    QFETCH(int, start);
    QFETCH(int, dir);
    QFETCH(bool, byKey);
    QFETCH(int, expected);
    QFETCH(int, sends);
    QFETCH(QString, shown);
    setValue(family, index, start);
    rig->clear();
    auto *w = qobject_cast<QLineEdit *>(field(family, index));
    QVERIFY(w);
    w->setText(QStringLiteral("untouched"));
    if (byKey)
        key(w, dir > 0 ? Qt::Key_Up : Qt::Key_Down);
    else
        wheel(w, 120 * dir);
    QCOMPARE(value(family, index), expected);
    QCOMPARE(w->text(), shown.isEmpty() ? QStringLiteral("untouched") : shown);
    QList<QByteArray> frames;
    // The expected frames are built from the value stored after the step, sends times.
    for (int n = 0; n < sends; ++n)
        frames << frameOf(family, index);
    KX_COMPARE_FRAMES(rig->writes(), frames);
    // Stepping any EQ field also makes its band current.
    if (family.startsWith("eq"))
        QCOMPARE(int(rig->con.store.Current_Band), index);
}

// The first press takes one plain step; repeats accelerate by family. The EQ gain repeat takes
// three steps, each sent: 150 → 151 (1 frame), then 152, 153, 154 (3 frames) gives 4. Master from
// 10 goes 9, then 6, 3 and 0 with three frames each; the final repeat at 0 sends nothing, so 1 + 3
// + 3 + 3 = 10. Shelf gain moves one step per repeat.
void tst_FieldStepper::heldKey_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dir");
    QTest::addColumn<QList<int>>("values"); // after the first press, then each repeat
    QTest::addColumn<int>("frames");

    QTest::newRow("EQ freq from 990 up") << "eqFreq" << 2 << 990 << 1 << QList<int>{991, 1002, 1103, 1204} << 4;
    QTest::newRow("HPF from 1500 down") << "hpf" << 0 << 1500 << -1 << QList<int>{1499, 1398, 1297} << 3;
    QTest::newRow("HPF near the bottom") << "hpf" << 0 << 23 << -1 << QList<int>{22, 20, 20} << 3;
    QTest::newRow("LPF near the top") << "lpf" << 0 << 19897 << 1 << QList<int>{19898, 19999, 20000, 20000} << 4;
    // Three complete plain steps per repeat, each stopping at the end, each
    // sent once.
    QTest::newRow("EQ gain three per repeat") << "eqGain" << 0 << 150 << 1 << QList<int>{151, 154} << 4;
    QTest::newRow("EQ gain held into the top") << "eqGain" << 0 << 297 << 1 << QList<int>{298, 300} << 4;
    QTest::newRow("EQ Q held into the bottom") << "eqQ" << 0 << 6 << -1 << QList<int>{5, 4} << 4;
    QTest::newRow("volume held into the top") << "volume" << 0 << 596 << 1 << QList<int>{597, 600, 600} << 4;
    QTest::newRow("master held down") << "total" << 0 << 10 << -1 << QList<int>{9, 6, 3, 0, 0} << 10;
    QTest::newRow("delay held into the top") << "delay" << 0 << 664 << 1 << QList<int>{665, 668, 668} << 4;
    QTest::newRow("shelf gain held: one step") << "lowGain" << 0 << 100 << -1 << QList<int>{99, 98, 97} << 3;
}

// Only the first press is a plain press; every later one is marked as a repeat. Beyond the value
// after each press, only the frame count and the last frame are checked.
void tst_FieldStepper::heldKey()
{
    QFETCH(QString, family);
    QFETCH(int, index);
    QFETCH(int, start);
    QFETCH(int, dir);
    QFETCH(QList<int>, values);
    QFETCH(int, frames);
    setValue(family, index, start);
    rig->clear();
    QWidget *w = field(family, index);
    const int k = dir > 0 ? Qt::Key_Up : Qt::Key_Down;
    for (int i = 0; i < values.size(); ++i) {
        key(w, k, i > 0);
        QCOMPARE(value(family, index), values[i]);
    }
    const QList<QByteArray> got = rig->writes();
    QCOMPARE(got.size(), frames);
    // Every frame carries a value inside the range; the last one the stored value.
    QCOMPARE(got.last(), frameOf(family, index));
}

// Clicking both channels' second sync button puts channels 0 and 1 in one group, so a delay step
// on channel 0 also moves channel 1. Channel 1's frame leaves before channel 0's in both
// directions, and one wheel notch down moves both back by one.
void tst_FieldStepper::delayStepFollowsGroup()
{
    t().BT_Sync_Table[0][1]->click();
    t().BT_Sync_Table[1][1]->click();
    img().CH_Delay(0) = 100;
    img().CH_Delay(1) = 667;
    QWidget *w = t().Edit_CHDelay_Table[0];
    key(w, Qt::Key_Up, true); // the second of three steps is refused: channel 2 would pass 668
    QCOMPARE(int(img().CH_Delay(0)), 101);
    QCOMPARE(int(img().CH_Delay(1)), 668);
    wheel(w, -120);
    QCOMPARE(int(img().CH_Delay(0)), 100);
    QCOMPARE(int(img().CH_Delay(1)), 667);
    KX_COMPARE_FRAMES(rig->writes(), (QList<QByteArray>{delay(1, 668), delay(0, 101), delay(1, 667), delay(0, 100)}));
}

// Left and Right move along a row of fields and wrap at both ends, the filter row included.
// Edit_Total belongs to no row, so focus stays there.
void tst_FieldStepper::focusRows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Right in EQ gain 31 wraps") << "Edit_EQ_Gain_31" << int(Qt::Key_Right) << "Edit_EQ_Gain_1";
    QTest::newRow("Left in EQ freq 1 wraps") << "Edit_EQ_Freq_1" << int(Qt::Key_Left) << "Edit_EQ_Freq_31";
    QTest::newRow("Right in EQ Q 12") << "Edit_EQ_Q_12" << int(Qt::Key_Right) << "Edit_EQ_Q_13";
    QTest::newRow("Left in BT_HPF_TYPE wraps") << "BT_HPF_TYPE" << int(Qt::Key_Left) << "BT_LPF_SLOPE";
    QTest::newRow("Right in Edit_HPF_Freq") << "Edit_HPF_Freq" << int(Qt::Key_Right) << "BT_HPF_SLOPE";
    QTest::newRow("Right in BT_HPF_SLOPE") << "BT_HPF_SLOPE" << int(Qt::Key_Right) << "BT_LPF_TYPE";
    QTest::newRow("Right in delay 10 wraps") << "Edit_CHDelay_10" << int(Qt::Key_Right) << "Edit_CHDelay_1";
    QTest::newRow("Left in volume 5") << "Edit_CHVol_5" << int(Qt::Key_Left) << "Edit_CHVol_4";
    QTest::newRow("Right in Edit_Total: no row") << "Edit_Total" << int(Qt::Key_Right) << "Edit_Total";
}

// The window must be shown and active for setFocus and focus moves to take effect. Moving focus
// must send nothing.
void tst_FieldStepper::focusRows()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    rig->window->show();
    rig->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig->window.get()));
    auto *start = rig->window->findChild<QWidget *>(from);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    ::key(start, key);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{});
}

// Focus entering the Q field of band index 11 makes that band current and selects all of its text
// without changing it.
void tst_FieldStepper::enteringFieldSelectsAllAndBand()
{
    rig->con.store.Current_Band = 0;
    QLineEdit *q12 = t().Edit_EQ_Q_Table[11];
    const QString before = q12->text();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(q12, &in);
    QCOMPARE(int(rig->con.store.Current_Band), 11);
    QCOMPARE(q12->selectedText(), before);
    QCOMPARE(q12->text(), before);
    // A mouse release on a delay field also selects all its text, but leaves the current band at
    // 11.
    QLineEdit *delay4 = t().Edit_CHDelay_Table[3];
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(delay4, &release);
    QCOMPARE(delay4->selectedText(), delay4->text());
    QCOMPARE(int(rig->con.store.Current_Band), 11);
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{});
}

// In GEQ mode, wheel and key steps on the disabled frequency and Q fields, a repeated key
// included, change nothing and send nothing. PEQ is restored at the end for later cases.
void tst_FieldStepper::geqDisabledFieldsTakeNoSteps()
{
    rig->window->eqEditor().on_BT_GEQ_clicked();
    rig->clear();
    QLineEdit *f3 = t().Edit_EQ_Freq_Table[2];
    QLineEdit *q3 = t().Edit_EQ_Q_Table[2];
    QVERIFY(!f3->isEnabled());
    const int freq = img().EQ_Freq(2, 2), q = img().EQ_Q(2, 2);
    wheel(f3, 120);
    key(f3, Qt::Key_Up);
    wheel(q3, -120);
    key(q3, Qt::Key_Down, true);
    QCOMPARE(int(img().EQ_Freq(2, 2)), freq);
    QCOMPARE(int(img().EQ_Q(2, 2)), q);
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{});
    rig->window->eqEditor().on_BT_PEQ_clicked();
}

// Builds a QApplication-based main that runs every private slot of this class.
QTEST_MAIN(tst_FieldStepper)
#include "tst_field_stepper.moc"
