// The EQ band columns against the simulated machine: typed values, the gain
// slider, the LEDs, one Q for all bands, the flat reset, the link copy, the
// bypass and the PEQ/GEQ modes; asserted on the frames the machine received.
#include "app/edit_history.h"
#include "forms/look_book.h"
#include "strip/eq_editor.h"
#include "tests/strip/strip_rig.h"

#include <QAction>
#include <QSlider>
#include <QUndoStack>

using namespace kx;
using namespace kx::test;

namespace {
// Band 5 (index 4) of channel 1 starts each case at 63 Hz, 0 dB, Q 3.0.
constexpr int kCh = 0, kBand = 4, kFreq0 = 63, kGain0 = 150, kQ0 = 30;
} // namespace

// Checks the EQ editor of the main window through a shared StripRig: each case edits band index 4
// of channel 0, then reads back the UI's parameter image, the field text and the EQ frames the
// simulated machine received.
class tst_EqEditor : public QObject
{
    Q_OBJECT

private slots:
    // Resources are loaded before the rig is built, and the rig must report itself synchronised
    // with the machine before any case runs.
    void initTestCase();
    // Resets the state the cases touch, because the rig is shared and a case's changes would
    // otherwise carry into the next.
    void init();
    // Destroys the shared rig once all cases have run.
    void cleanupTestCase() { rig.reset(); }
    void typedFrequency_data();
    void typedFrequency();
    void typedQ_data();
    void typedQ();
    void typedGain_data();
    void typedGain();
    void sliderShowsGainAndLed_data();
    void sliderShowsGainAndLed();
    void ledSwitchesBandOffAndBack();
    void oneQForAllBands();
    void flatReset();
    void standardBandsAsOneStep();
    void linkCopy_data();
    void linkCopy();
    void steppedValuesClampIntoRange_data();
    void steppedValuesClampIntoRange();
    void bypassFollowsSelectedChannel();
    void geqDisablesFrequencyAndQ();

private:
    // Built once in initTestCase and shared by every case, so init only restores links and the one
    // band rather than rebuilding it.
    std::unique_ptr<StripRig> rig;
    // Picks the kBand entry of a per-band widget table.
    QLineEdit *field(const WidgetTables::PerBand<QLineEdit> &t) { return t[size_t(kBand)]; }
};

// A rig that is not synchronised fails here, so no case runs against a half-loaded image.
void tst_EqEditor::initTestCase()
{
    kxInitResources();
    rig = std::make_unique<StripRig>();
    QVERIFY(rig->synchronised());
}

// Clearing Link_Table and Link_Mode keeps an edit from being copied to other channels (linkCopy
// sets them again). The band is then set back to 63 Hz, 150 (0 dB) and 30 (Q 3.0) on both sides.
void tst_EqEditor::init()
{
    Store &s = rig->con.store;
    std::memset(s.Link_Table, 0, sizeof s.Link_Table);
    std::memset(s.Link_Mode, 0, sizeof s.Link_Mode);
    rig->setBand(kCh, kBand, kFreq0, kGain0, kQ0);
    QVERIFY(rig->bandsAgree());
}

// Accepted frequencies are whole numbers from 20 to 20000. A refused entry leaves 63 stored and
// puts "63" back into the field. An accepted "020" is stored as 20 but its text stays as typed.
// 65556 would be 20 if cut to 16 bits, so the row shows it is refused, not wrapped.
void tst_EqEditor::typedFrequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1000") << "1000" << 1000 << "1000";
    QTest::newRow("020 kept as typed") << "020" << 20 << "020";
    QTest::newRow("20000") << "20000" << 20000 << "20000";
    QTest::newRow("19") << "19" << kFreq0 << "63";
    QTest::newRow("20001") << "20001" << kFreq0 << "63";
    QTest::newRow("1e3") << "1e3" << kFreq0 << "63";
    QTest::newRow("1000.5") << "1000.5" << kFreq0 << "63";
    QTest::newRow("empty") << "" << kFreq0 << "63";
    QTest::newRow("nan") << "nan" << kFreq0 << "63";
    QTest::newRow("65556 (u16 wrap of 20)") << "65556" << kFreq0 << "63";
}

// Current_Band is set to 0 first so the check after typing proves that editing band index 4 makes
// it current. An unchanged value sends nothing; a changed one sends exactly one frame whose gain
// and Q are untouched.
void tst_EqEditor::typedFrequency()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    rig->con.store.Current_Band = 0;
    rig->type(field(rig->tables().Edit_EQ_Freq_Table), text);
    QCOMPARE(int(rig->con.store.Current_Band), kBand);
    QCOMPARE(int(rig->img().EQ_Freq(kCh, kBand)), stored);
    QCOMPARE(field(rig->tables().Edit_EQ_Freq_Table)->text(), shown);
    const QList<EqFrame> sent = rig->eqFrames();
    if (stored == kFreq0) {
        QVERIFY(sent.isEmpty());
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0], (EqFrame{kCh, kBand, stored, kGain0, kQ0}));
        // The band marker sits at the frequency's x.
        QCOMPARE(rig->window->graph().bandMarker(kBand)->x(), ResponseMath::Freq_To_X(stored));
    }
    QVERIFY(rig->bandsAgree());
}

// Q is stored in tenths: "0.4" gives 4 and "10" gives 100, the two ends. "3.05" truncates to 30
// with the typed text kept. 2.3 × 10 in floating point can truncate to 22, and the row demands 23.
// A refused entry shows "3.0", formatted from the stored 30.
void tst_EqEditor::typedQ_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.4") << "0.4" << 4 << "0.4";
    QTest::newRow("10") << "10" << 100 << "10";
    QTest::newRow("3.05 truncates, text kept") << "3.05" << 30 << "3.05";
    QTest::newRow("2.3 is 23, not 22") << "2.3" << 23 << "2.3";
    QTest::newRow("0.39") << "0.39" << kQ0 << "3.0";
    QTest::newRow("10.1") << "10.1" << kQ0 << "3.0";
    QTest::newRow("nan") << "nan" << kQ0 << "3.0";
    QTest::newRow("inf") << "inf" << kQ0 << "3.0";
    QTest::newRow("letters") << "q" << kQ0 << "3.0";
}

// Acceptance is judged by the field still holding the typed text. "3.05" stores 30, the same as
// before, yet must still send one frame.
void tst_EqEditor::typedQ()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    rig->type(field(rig->tables().Edit_EQ_Q_Table), text);
    QCOMPARE(int(rig->img().EQ_Q(kCh, kBand)), stored);
    QCOMPARE(field(rig->tables().Edit_EQ_Q_Table)->text(), shown);
    const QList<EqFrame> sent = rig->eqFrames();
    // An accepted Q is sent even when it equals the stored one ("3.05").
    const bool accepted = shown == text;
    QCOMPARE(sent.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(sent[0], (EqFrame{kCh, kBand, kFreq0, kGain0, stored}));
    QVERIFY(rig->bandsAgree());
}

// Gain is stored as 150 + dB × 10: "3" gives 180 shown "3.0", "-12" gives 30. "-0.05" stores 149
// and is shown "-0.1". "12.5" would be 275, inside the slider's 0..300, but is refused, so typed
// gains stop at ±12 dB. "0" leaves 150 yet still sends once and keeps its text.
void tst_EqEditor::typedGain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("frames");
    // A typed gain goes once, whether or not it moves the slider.
    QTest::newRow("3") << "3" << 180 << "3.0" << 1;
    QTest::newRow("-0.05 stores 149") << "-0.05" << 149 << "-0.1" << 1;
    QTest::newRow("0 unchanged: once, text as typed") << "0" << 150 << "0" << 1;
    QTest::newRow("12") << "12" << 270 << "12.0" << 1;
    QTest::newRow("-12") << "-12" << 30 << "-12.0" << 1;
    QTest::newRow("12.5") << "12.5" << 150 << "0.0" << 0;
    QTest::newRow("nan") << "nan" << 150 << "0.0" << 0;
    QTest::newRow("-inf") << "-inf" << 150 << "0.0" << 0;
}

// The slider must follow the stored gain. Every frame must carry the unchanged frequency and Q.
void tst_EqEditor::typedGain()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, frames);
    QLineEdit *gain = field(rig->tables().Edit_EQ_Gain_Table);
    rig->type(gain, text);
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), stored);
    QCOMPARE(gain->text(), shown);
    QCOMPARE(rig->tables().Slider_EQ_Gain_Bar_Table[size_t(kBand)]->value(), stored);
    const QList<EqFrame> sent = rig->eqFrames();
    QCOMPARE(sent.size(), frames);
    for (const EqFrame &f : sent)
        QCOMPARE(f, (EqFrame{kCh, kBand, kFreq0, stored, kQ0}));
    QVERIFY(rig->bandsAgree());
}

// The slider value is shown as (value − 150) / 10 dB: 300 gives "15.0", 0 gives "-15.0", 151 gives
// "0.1". Every row is off 0 dB, so the LED is lit in each.
void tst_EqEditor::sliderShowsGainAndLed_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("lit");
    QTest::newRow("300") << 300 << "15.0" << true;
    QTest::newRow("0") << 0 << "-15.0" << true;
    QTest::newRow("151") << 151 << "0.1" << true;
    QTest::newRow("149") << 149 << "-0.1" << true;
}

// The LED's icon key is taken while the band is at 0 dB, so a different key later means the lit
// icon. Each setValue sends one frame. The frames from the move back to 150 are not checked; only
// the "0.0" text is.
void tst_EqEditor::sliderShowsGainAndLed()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(bool, lit);
    QPushButton *led = rig->tables().BT_LED_Table[size_t(kBand)];
    const qint64 flatIcon = led->icon().cacheKey();
    rig->tables().Slider_EQ_Gain_Bar_Table[size_t(kBand)]->setValue(value);
    QCOMPARE(field(rig->tables().Edit_EQ_Gain_Table)->text(), shown);
    QCOMPARE(led->icon().cacheKey() != flatIcon, lit);
    QCOMPARE(rig->eqFrames(), (QList<EqFrame>{{kCh, kBand, kFreq0, value, kQ0}}));
    // Back at 0 dB the LED is the flat one again.
    rig->tables().Slider_EQ_Gain_Bar_Table[size_t(kBand)]->setValue(150);
    QCOMPARE(field(rig->tables().Edit_EQ_Gain_Table)->text(), QStringLiteral("0.0"));
    QVERIFY(rig->bandsAgree());
}

// Double-clicking the LED switches a band to 0 dB and back. At 123 the first double-click stores
// 150 and the second restores 123, shown "-2.7" because (123 − 150) / 10 = −2.7. A band already at
// 0 dB that was never switched off stays put and sends nothing.
void tst_EqEditor::ledSwitchesBandOffAndBack()
{
    QPushButton *led = rig->tables().BT_LED_Table[size_t(kBand)];
    // Sends a synthetic double-click straight to the LED at (3, 3) without going through the
    // window system.
    const auto doubleClick = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPoint(3, 3), led->mapToGlobal(QPoint(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(led, &e);
    };
    // A band at 0 dB that was never switched off: nothing happens.
    doubleClick();
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), 150);
    QVERIFY(rig->eqFrames().isEmpty());

    rig->setBand(kCh, kBand, kFreq0, 123, kQ0);
    doubleClick();
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), 150);
    QCOMPARE(field(rig->tables().Edit_EQ_Gain_Table)->text(), QStringLiteral("0.0"));
    QVERIFY(!rig->eqFrames().isEmpty());
    QVERIFY(rig->bandsAgree());
    doubleClick();
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), 123);
    QCOMPARE(field(rig->tables().Edit_EQ_Gain_Table)->text(), QStringLiteral("-2.7"));
    QCOMPARE(rig->tables().Slider_EQ_Gain_Bar_Table[size_t(kBand)]->value(), 123);
    QCOMPARE(rig->eqFrames().last(), (EqFrame{kCh, kBand, kFreq0, 123, kQ0}));
    QVERIFY(rig->bandsAgree());
}

// The all-bands Q field applies one Q to every band. "0.3" is under the 0.4 minimum, so it is
// refused, shown as "3.0", and sends nothing, with band 0 still matching the machine. "1.55"
// truncates to 15 for every band.
void tst_EqEditor::oneQForAllBands()
{
    QLineEdit *all = rig->ui().Edit_Q_SetText;
    rig->type(all, QStringLiteral("0.3"));
    QCOMPARE(all->text(), QStringLiteral("3.0"));
    QVERIFY(rig->eqFrames().isEmpty());
    QCOMPARE(int(rig->img().EQ_Q(kCh, 0)), int(rig->machine.image().EQ_Q(kCh, 0)));

    rig->type(all, QStringLiteral("1.55"));
    QCOMPARE(all->text(), QStringLiteral("1.55"));
    const QList<EqFrame> sent = rig->eqFrames();
    // One frame per band, in band order, each with Q 15. Each band field shows "1.5" while the
    // shared field keeps "1.55", and Current_Band ends at 0.
    QCOMPARE(sent.size(), kBands);
    for (int b = 0; b < kBands; ++b) {
        QCOMPARE(sent[b].band, b);
        QCOMPARE(sent[b].q, 15);
        QCOMPARE(rig->tables().Edit_EQ_Q_Table[size_t(b)]->text(), QStringLiteral("1.5"));
    }
    QCOMPARE(int(rig->con.store.Current_Band), 0);
    QVERIFY(rig->bandsAgree());
}

// The flat reset's right-click item puts back the standard frequencies and
// Q at 0 dB: only the bands that differ are sent, on both sides, and one
// undo takes all of it back.
void tst_EqEditor::standardBandsAsOneStep()
{
    // A freshly defaulted image is the reference for what the standard bands are.
    ParamImage fresh;
    fresh.loadDefaults();
    // Bands 2 and 9 are moved off their defaults. Band 30 gets its default frequency with gain 150
    // and Q 30, and the check on moved requires it to count as unchanged.
    rig->setBand(kCh, 2, 40, 200, 50);
    rig->setBand(kCh, 9, 160, 90, 12);
    rig->setBand(kCh, 30, fresh.EQ_Freq(kCh, 30), 150, 30);
    // cut() is called here and again after the trigger, so the step count compared after the
    // trigger reflects the reset alone.
    rig->window->history().cut();
    rig->settle();
    const ParamImage before = rig->img();
    const int steps = rig->window->history().stack().count();
    QAction *item = rig->window->eqEditor().standardBandsAction();
    QVERIFY(rig->ui().BT_EQ_RESET->actions().contains(item));
    QCOMPARE(rig->ui().BT_EQ_RESET->contextMenuPolicy(), Qt::ActionsContextMenu);
    item->trigger();
    rig->window->history().cut();
    for (int b = 0; b < kBands; ++b) {
        QCOMPARE(int(rig->img().EQ_Freq(kCh, b)), int(fresh.EQ_Freq(kCh, b)));
        QCOMPARE(int(rig->img().EQ_Gain(kCh, b)), int(fresh.EQ_Gain(kCh, b)));
        QCOMPARE(int(rig->img().EQ_Q(kCh, b)), int(fresh.EQ_Q(kCh, b)));
    }
    // Distinct bands in the order they were first sent. Comparing this with moved, which is built
    // in ascending order, requires the frames to leave in band order and to cover only the changed
    // bands.
    QList<int> sent;
    for (const EqFrame &f : rig->eqFrames())
        if (!sent.contains(f.band))
            sent << f.band;
    QList<int> moved;
    for (int b = 0; b < kBands; ++b)
        if (before.EQ_Freq(kCh, b) != fresh.EQ_Freq(kCh, b) || before.EQ_Gain(kCh, b) != fresh.EQ_Gain(kCh, b) ||
            before.EQ_Q(kCh, b) != fresh.EQ_Q(kCh, b))
            moved << b;
    QVERIFY(moved.contains(2) && moved.contains(9) && !moved.contains(30));
    QCOMPARE(sent, moved);
    QVERIFY(rig->bandsAgree());
    QCOMPARE(rig->window->history().stack().count(), steps + 1);
    // One undo reverts every band. barrier() waits for the machine before the image is compared
    // with the snapshot.
    rig->window->history().undo();
    QVERIFY(rig->barrier());
    QVERIFY(rig->img() == before);
    QVERIFY(rig->bandsAgree());
}

// All gains are set to 150 on both images first, so after setBand only bands 2 and 9 differ from
// flat.
void tst_EqEditor::flatReset()
{
    for (ParamImage *i : {&rig->img(), &rig->machine.image()})
        for (int b = 0; b < kBands; ++b)
            i->EQ_Gain(kCh, b) = 150;
    rig->setBand(kCh, 2, 40, 200, 30);
    rig->setBand(kCh, 9, 160, 90, 30);
    const QString question = QStringLiteral("确定要将当前机器复位到出厂模式？");

    // The reset asks the question shown above. Answering No must leave band 2 at 200 and send
    // nothing.
    rig->answers.expect(question);
    rig->answers.answers << QMessageBox::No;
    QTest::mouseClick(rig->ui().BT_EQ_RESET, Qt::LeftButton);
    QCOMPARE(int(rig->img().EQ_Gain(kCh, 2)), 200);
    QVERIFY(rig->eqFrames().isEmpty());

    // Answering Yes flattens every gain while leaving frequency and Q alone, as band 9's 160 Hz
    // shows.
    rig->answers.expect(question);
    rig->answers.answers << QMessageBox::Yes;
    QTest::mouseClick(rig->ui().BT_EQ_RESET, Qt::LeftButton);
    for (int b = 0; b < kBands; ++b)
        QCOMPARE(int(rig->img().EQ_Gain(kCh, b)), 150);
    // Only the two moved bands are sent; frequencies and Q stay.
    QList<int> bands;
    for (const EqFrame &f : rig->eqFrames()) {
        QCOMPARE(f.gain, 150);
        if (!bands.contains(f.band))
            bands << f.band;
    }
    QCOMPARE(bands, (QList<int>{2, 9}));
    QCOMPARE(int(rig->img().EQ_Freq(kCh, 9)), 160);
    QVERIFY(rig->bandsAgree());
    // Any dialog besides the expected one is recorded as unexpected and fails the case.
    QVERIFY2(rig->answers.unexpected.isEmpty(), qPrintable(rig->answers.unexpected.join('|')));
}

// Link modes 0 and 1 copy EQ edits to linked channels; mode 2 does not.
void tst_EqEditor::linkCopy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copied");
    QTest::newRow("EQ and filters") << 0 << true;
    QTest::newRow("EQ only") << 1 << true;
    QTest::newRow("filters only") << 2 << false;
}

// The link is set in both directions between channels 0 and 3, and Link_Mode is read for the
// edited channel 0.
void tst_EqEditor::linkCopy()
{
    QFETCH(int, mode);
    QFETCH(bool, copied);
    Store &s = rig->con.store;
    s.Link_Table[kCh][3] = s.Link_Table[3][kCh] = 1;
    s.Link_Mode[kCh] = uint8_t(mode);
    const int before = rig->img().EQ_Freq(3, kBand);
    rig->type(field(rig->tables().Edit_EQ_Freq_Table), QStringLiteral("5000"));
    const QList<EqFrame> sent = rig->eqFrames();
    if (copied) {
        // The linked channel's frame leaves before the channel's own.
        QCOMPARE(sent, (QList<EqFrame>{{3, kBand, 5000, kGain0, kQ0}, {kCh, kBand, 5000, kGain0, kQ0}}));
        QCOMPARE(int(rig->img().EQ_Freq(3, kBand)), 5000);
    } else {
        QCOMPARE(sent, (QList<EqFrame>{{kCh, kBand, 5000, kGain0, kQ0}}));
        // With mode 2 channel 3 keeps its own frequency and only channel 0 is sent.
        QCOMPARE(int(rig->img().EQ_Freq(3, kBand)), before);
    }
    QVERIFY(rig->bandsAgree());
}

// Values handed straight to commitBandValue are clamped rather than refused or wrapped: 65556
// becomes 20000 (not 20), 19 becomes 20, gain −1 becomes 0 and 301 becomes 300, Q 3 becomes 4 and
// Q 256 becomes 100 (not 0).
void tst_EqEditor::steppedValuesClampIntoRange_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("q");
    QTest::addColumn<QString>("shown");
    const int F = int(EqEditor::BandField::Freq), G = int(EqEditor::BandField::Gain), Q = int(EqEditor::BandField::Q);
    QTest::newRow("frequency 64") << F << 64 << 64 << kGain0 << kQ0 << "64";
    QTest::newRow("frequency above 20000") << F << 65556 << 20000 << kGain0 << kQ0 << "20000";
    QTest::newRow("frequency below 20") << F << 19 << 20 << kGain0 << kQ0 << "20";
    QTest::newRow("gain -1") << G << -1 << kFreq0 << 0 << kQ0 << "-15.0";
    QTest::newRow("gain 301") << G << 301 << kFreq0 << 300 << kQ0 << "15.0";
    QTest::newRow("Q 3") << Q << 3 << kFreq0 << kGain0 << 4 << "0.4";
    QTest::newRow("Q 256 (u8 wrap of 0)") << Q << 256 << kFreq0 << kGain0 << 100 << "10.0";
}

// What the wheel and arrow keys hand over: stored in range, shown, sent.
void tst_EqEditor::steppedValuesClampIntoRange()
{
    QFETCH(int, which);
    QFETCH(int, raw);
    QFETCH(int, freq);
    QFETCH(int, gain);
    QFETCH(int, q);
    QFETCH(QString, shown);
    const auto f = EqEditor::BandField(which);
    // The raw value skips typing and goes straight to the band. At least one frame must go out,
    // and the last must carry the clamped triple.
    rig->window->eqEditor().commitBandValue(kBand, f, raw);
    QCOMPARE(int(rig->img().EQ_Freq(kCh, kBand)), freq);
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), gain);
    QCOMPARE(int(rig->img().EQ_Q(kCh, kBand)), q);
    // Chooses the field column of the edited value, whose text must show the clamped value.
    const auto &t = f == EqEditor::BandField::Freq   ? rig->tables().Edit_EQ_Freq_Table
                    : f == EqEditor::BandField::Gain ? rig->tables().Edit_EQ_Gain_Table
                                                     : rig->tables().Edit_EQ_Q_Table;
    QCOMPARE(field(t)->text(), shown);
    const QList<EqFrame> sent = rig->eqFrames();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), (EqFrame{kCh, kBand, freq, gain, q}));
    QCOMPARE(rig->window->graph().bandMarker(kBand)->x(), ResponseMath::Freq_To_X(freq));
    QVERIFY(rig->bandsAgree());
}

// EQ_Enable is set on both images so that selecting channels sends nothing. Enabled (1) shows the
// EqBypassNor image and 0 shows EqBypassOn.
void tst_EqEditor::bypassFollowsSelectedChannel()
{
    ParamImage &img = rig->img();
    img.EQ_Enable(0) = rig->machine.image().EQ_Enable(0) = 1;
    img.EQ_Enable(1) = rig->machine.image().EQ_Enable(1) = 0;
    QPushButton *bypass = rig->ui().BT_EQ_BYPASS;
    rig->window->channels().select(0);
    QVERIFY(kx::form::sheetOf(bypass).contains(QStringLiteral("{border-image: url(:/PNG/EqBypassNor.png)")));
    rig->window->channels().select(1);
    QVERIFY(kx::form::sheetOf(bypass).contains(QStringLiteral("{border-image: url(:/PNG/EqBypassOn.png)")));
    // Settling before the click leaves only the click's frame in the recording.
    rig->settle();

    // The click on channel 1 enables its EQ, sends exactly one frame and updates the machine's
    // image to match.
    QTest::mouseClick(bypass, Qt::LeftButton);
    QCOMPARE(int(img.EQ_Enable(1)), 1);
    QVERIFY(kx::form::sheetOf(bypass).contains(QStringLiteral("{border-image: url(:/PNG/EqBypassNor.png)")));
    QCOMPARE(rig->frames(), QList<QByteArray>{QByteArray::fromHex("050b0101")});
    QCOMPARE(int(rig->machine.image().EQ_Enable(1)), 1);

    // The English look keeps the state.
    rig->window->applyLanguage(true);
    QVERIFY(kx::form::sheetOf(bypass).contains(QStringLiteral("{border-image: url(:/PNG/EqBypassNor_EN.png)")));
    rig->window->applyLanguage(false);
    rig->window->channels().select(0);
    rig->settle();
}

// GEQ mode sets PEQ_Mode to 0 and disables the frequency and Q fields of every band, greying their
// style, while gains stay editable. Only the active mode's button carries an icon.
void tst_EqEditor::geqDisablesFrequencyAndQ()
{
    QTest::mouseClick(rig->ui().BT_GEQ, Qt::LeftButton);
    QCOMPARE(int(rig->con.store.PEQ_Mode), 0);
    for (int b = 0; b < kBands; ++b) {
        QVERIFY(!rig->tables().Edit_EQ_Freq_Table[size_t(b)]->isEnabled());
        QVERIFY(!rig->tables().Edit_EQ_Q_Table[size_t(b)]->isEnabled());
        QVERIFY(rig->tables().Edit_EQ_Gain_Table[size_t(b)]->isEnabled());
    }
    QVERIFY(kx::form::sheetOf(rig->tables().Edit_EQ_Freq_Table[0]).contains(QStringLiteral("rgb(128, 128, 128)")));
    QVERIFY(rig->ui().BT_PEQ->icon().isNull() && !rig->ui().BT_GEQ->icon().isNull());
    // Gains still work in GEQ mode.
    rig->type(field(rig->tables().Edit_EQ_Gain_Table), QStringLiteral("1"));
    // "1" dB gives 150 + 10 = 160 even in GEQ mode.
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), 160);

    // Back in PEQ the fields are enabled and white again; band 30 is the one sampled.
    QTest::mouseClick(rig->ui().BT_PEQ, Qt::LeftButton);
    QCOMPARE(int(rig->con.store.PEQ_Mode), 1);
    QVERIFY(rig->tables().Edit_EQ_Freq_Table[30]->isEnabled());
    QVERIFY(kx::form::sheetOf(rig->tables().Edit_EQ_Q_Table[30]).contains(QStringLiteral("rgb(255, 255, 255)")));
    QVERIFY(!rig->ui().BT_PEQ->icon().isNull() && rig->ui().BT_GEQ->icon().isNull());
}

// Builds a QApplication-based main that runs every private slot of this class.
QTEST_MAIN(tst_EqEditor)
#include "tst_eq_editor.moc"
