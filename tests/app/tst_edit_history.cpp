// Undo and redo against the simulated machine through a real pseudo-terminal:
// seeded random sequences of gestures of every kind, undone and redone to the
// byte; one undo step per gesture; what is not an edit (reports, read-backs,
// selection) and what refuses (a transfer running); the shortcuts.
#include "app/dialogs.h"
#include "app/edit_history.h"
#include "dialogs/link_form.h"
#include "model/encodings.h"
#include "model/field_table.h"
#include "strip/lr_link.h"
#include "tests/strip/strip_rig.h"

#include <QAction>
#include <QUndoStack>
#include <random>

using namespace kx;
using namespace kx::test;

class tst_EditHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void randomSequenceUndoneAndRedone_data();
    void randomSequenceUndoneAndRedone();
    void oneStepPerGesture_data();
    void oneStepPerGesture();
    void notEdits();
    void undoWritesWholeFields_data();
    void undoWritesWholeFields();
    void undoSelectsTheTouchedChannel();
    void refusedWhileBusyAndClearedByReadBack();
    void shortcutsAndTypedFields();

private:
    // Runs gesture g with values from rng; the message boxes it asks are answered.
    bool perform(StripRig &r, Gesture g, std::mt19937 &rng) { return performGesture(*r.window, r.answers, g, rng); }
    QUndoStack &stack(StripRig &r) { return r.window->history().stack(); }
};

void tst_EditHistory::randomSequenceUndoneAndRedone_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("paced");
    QTest::newRow("seed 1") << 1 << false;
    QTest::newRow("seed 2") << 2 << false;
    QTest::newRow("seed 3") << 3 << false;
    QTest::newRow("seed 4, paced at 115200 baud") << 4 << true;
}

// Every gesture undone leaves the machine byte for byte as before the
// sequence, and equal to the console; every one redone, as after it.
void tst_EditHistory::randomSequenceUndoneAndRedone()
{
    QFETCH(int, seed);
    QFETCH(bool, paced);
    StripRig r;
    QVERIFY(r.synchronised());
    r.machine.setPaced(paced);
    std::mt19937 rng{uint32_t(seed)};
    (void)r.barrier();
    const ParamImage before = r.machine.image();
    QVERIFY(r.con.store.Param_Image == before);
    for (int k = 0; k < 40; ++k)
        QVERIFY(perform(r, Gesture(std::uniform_int_distribution<int>(0, kEditGestureCount - 1)(rng)), rng));
    r.window->history().cut();
    QVERIFY(r.barrier());
    const ParamImage after = r.machine.image();
    QVERIFY(r.con.store.Param_Image == after);
    QVERIFY(after != before);
    const int steps = stack(r).count();
    QVERIFY(steps > 20);

    for (int k = 0; k < steps; ++k)
        r.window->history().undo();
    QVERIFY(!stack(r).canUndo());
    QVERIFY(r.barrier());
    QVERIFY(r.machine.image() == before);
    QVERIFY(r.con.store.Param_Image == before);

    for (int k = 0; k < steps; ++k)
        r.window->history().redo();
    QVERIFY(r.barrier());
    QVERIFY(r.machine.image() == after);
    QVERIFY(r.con.store.Param_Image == after);
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.answers.unexpected.join(QLatin1Char('\n'))));
}

void tst_EditHistory::oneStepPerGesture_data()
{
    QTest::addColumn<int>("gesture");
    for (int g = 0; g < kEditGestureCount; ++g)
        QTest::newRow(kGestureNames[g]) << g;
}

// A drag of 40 moves, a role choice with its crossover presets, a link sync:
// each is one step, and one undo takes the whole of it back.
void tst_EditHistory::oneStepPerGesture()
{
    QFETCH(int, gesture);
    StripRig r;
    QVERIFY(r.synchronised());
    std::mt19937 rng{uint32_t(100 + gesture)};
    // Values that make each gesture change something: flat reset needs gains.
    for (int b = 0; b < kBands; b += 3)
        r.type(r.tables().Edit_EQ_Gain_Table[size_t(b)], QStringLiteral("4.5"));
    r.window->history().cut();
    (void)r.barrier();
    if (gesture == LinkSync) {
        // Opening the dialog stores its base and mode (a step of its own when
        // they change); the sync is the gesture counted.
        for (int c : {0, 1}) {
            click(r.tables().BT_CH_Table[size_t(c)]);
            click(r.ui().BT_LINK);
            r.window->dialogs().linkForm()->close();
        }
        r.window->history().cut();
    }
    const int stepsBefore = stack(r).count();

    const ParamImage before = r.con.store.Param_Image;
    EditState state, stateBefore;
    captureEditState(r.con.store, stateBefore);
    for (int tries = 0; tries < 6 && (captureEditState(r.con.store, state), state == stateBefore); ++tries)
        QVERIFY(perform(r, Gesture(gesture), rng));
    r.window->history().cut();
    QVERIFY2((captureEditState(r.con.store, state), state != stateBefore), "the gesture changed nothing");
    QCOMPARE(stack(r).count() - stepsBefore, 1);
    r.window->history().undo();
    QVERIFY(r.barrier());
    captureEditState(r.con.store, state);
    QVERIFY(state == stateBefore);
    QVERIFY(r.machine.image() == before);
}

// Reports the machine sends by itself change the store without a step, and
// undoing a gesture restores that gesture's fields only.
void tst_EditHistory::notEdits()
{
    StripRig r;
    QVERIFY(r.synchronised());
    QLineEdit *gain = r.tables().Edit_EQ_Gain_Table[4];
    r.type(gain, QStringLiteral("-3.0"));
    // The master knob turns on the machine while the gesture is still open.
    r.machine.image().Master_Volume() = 321;
    r.machine.sendMasterVolumeReport();
    QVERIFY(QTest::qWaitFor([&] { return r.con.store.Param_Image.Master_Volume() == 321; }, 5000));
    r.window->history().cut();
    QCOMPARE(stack(r).count(), 1);
    r.window->history().undo();
    QVERIFY(r.barrier());
    QCOMPARE(int(r.con.store.Param_Image.Master_Volume()), 321);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 4)), kEqGainFlat);
    QCOMPARE(int(r.machine.image().EQ_Gain(0, 4)), kEqGainFlat);
    // Channel selection and the PEQ/GEQ mode are views.
    const int steps = stack(r).count() + stack(r).index();
    click(r.tables().BT_CH_Table[3]);
    click(r.ui().BT_GEQ);
    click(r.ui().BT_PEQ);
    r.window->history().cut();
    QCOMPARE(stack(r).count() + stack(r).index(), steps);
}

void tst_EditHistory::undoWritesWholeFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("a"); // set first
    QTest::addColumn<int>("b"); // then b, which differs from a in the low byte only
    QTest::addColumn<int>("machine"); // what the machine then makes of it
    const struct {
        const char *name;
        fields::FieldId id;
        int a, b, high, low, both;
    } kRows[] = {
        {"master volume", fields::FieldId::Master_Volume, 240, 241, 0x1F1, 250, 512},
        {"CH3 delay", fields::FieldId::CH_Delay, 200, 201, 0x1C9, 210, 600},
        {"CH3 EQ band 7 frequency", fields::FieldId::EQ_Freq, 1000, 1001, 0x4E9, 1008, 5000},
        {"CH3 high-pass frequency", fields::FieldId::HPF_Freq, 80, 81, 0x151, 90, 300},
    };
    for (const auto &row : kRows) {
        QTest::addRow("%s, machine moves the high byte", row.name) << int(row.id) << row.a << row.b << row.high;
        QTest::addRow("%s, machine moves the low byte", row.name) << int(row.id) << row.a << row.b << row.low;
        QTest::addRow("%s, machine moves both bytes", row.name) << int(row.id) << row.a << row.b << row.both;
    }
}

// Two gestures set a 16-bit field to a, then to b (one byte apart); the
// machine then changes it (the master by its knob's report, the others as a
// report would). Undo puts back a, redo b, on both sides: never a mix of the
// gesture's bytes and the machine's, which could be out of range (a master
// of 752, louder than the machine's maximum).
void tst_EditHistory::undoWritesWholeFields()
{
    QFETCH(int, field);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, machine);
    StripRig r;
    QVERIFY(r.synchronised());
    const fields::FieldId id = fields::FieldId(field);
    const fields::Field &f = fields::field(id);
    const fields::FieldRef ref = f.rank == 0 ? fields::FieldRef(id) : f.rank == 1 ? fields::FieldRef(id, 2)
                                                                                   : fields::FieldRef(id, 2, 6);
    const int offset = fields::offsetOf(ref);
    QVERIFY(offset >= 0);
    const auto userSets = [&](int v) {
        fields::write(r.con.store, ref, v);
        r.con.sendFields({uint16_t(offset), uint16_t(offset + 1)});
        r.window->history().cut();
    };
    userSets(a);
    userSets(b);
    QVERIFY(r.barrier());
    QCOMPARE(fields::read(r.machine.image(), ref), b);

    fields::write(r.machine.image(), ref, machine);
    if (id == fields::FieldId::Master_Volume) {
        r.machine.sendMasterVolumeReport();
        QVERIFY(QTest::qWaitFor([&] { return fields::read(r.con.store.Param_Image, ref) == machine; }, 5000));
    } else {
        r.con.edits.machineWrite([&] { fields::write(r.con.store, ref, machine); });
    }
    r.window->history().cut();

    const fields::Range range = fields::range(ref);
    for (const auto &[undo, expected] : {std::pair{true, a}, std::pair{false, b}}) {
        if (undo)
            r.window->history().undo();
        else
            r.window->history().redo();
        QVERIFY(r.barrier());
        const int console = fields::read(r.con.store.Param_Image, ref);
        const int sent = fields::read(r.machine.image(), ref);
        QCOMPARE(console, expected);
        QCOMPARE(sent, expected);
        QVERIFY(console >= range.min && console <= range.max);
    }
    QVERIFY(r.machine.image() == r.con.store.Param_Image);
}

void tst_EditHistory::undoSelectsTheTouchedChannel()
{
    StripRig r;
    QVERIFY(r.synchronised());
    click(r.tables().BT_CH_Table[2]);
    r.type(r.tables().Edit_EQ_Gain_Table[11], QStringLiteral("-3.0"));
    click(r.tables().BT_CH_Table[6]);
    r.window->history().undo();
    QCOMPARE(int(r.con.store.Current_Channel), 2);
    QCOMPARE(r.tables().Edit_EQ_Gain_Table[11]->text(), QStringLiteral("0.0"));
    // The master volume touches no channel: the selection stays.
    click(r.tables().BT_CH_Table[6]);
    r.type(r.ui().Edit_Total, QStringLiteral("-20.0"));
    r.window->history().cut();
    click(r.tables().BT_CH_Table[8]);
    r.window->history().undo();
    QCOMPARE(int(r.con.store.Current_Channel), 8);
    QVERIFY(r.barrier());
    QVERIFY(r.machine.image() == r.con.store.Param_Image);
}

void tst_EditHistory::refusedWhileBusyAndClearedByReadBack()
{
    StripRig r;
    QVERIFY(r.synchronised());
    r.type(r.tables().Edit_EQ_Gain_Table[0], QStringLiteral("2.0"));
    r.window->history().cut();
    r.con.xfer.Long_Job = LongJob::FileSave;
    r.answers.expect(QStringLiteral("正在传输数据，请稍候！"));
    r.window->history().undo();
    r.con.xfer.Long_Job = LongJob::None;
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 0)), 170);
    QVERIFY(stack(r).canUndo());
    QVERIFY(r.answers.unexpected.isEmpty());

    r.window->startReadBack();
    r.con.xfer.Sync_Countdown = 10;
    r.con.xfer.Sync_Block = 0;
    QVERIFY(QTest::qWaitFor([&] { return r.con.xfer.Sync_Countdown == 0 && r.con.session.Link_State == 2; }, 10000));
    QVERIFY(!stack(r).canUndo());
    QVERIFY(!r.window->history().undoAction()->isEnabled());
}

// Ctrl+Z in a field being typed undoes the typing; after Return it undoes
// the edit, wherever the focus is. The items name the gesture.
void tst_EditHistory::shortcutsAndTypedFields()
{
    StripRig r;
    QVERIFY(r.synchronised());
    r.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
    r.window->activateWindow();
    QLineEdit *gain = r.tables().Edit_EQ_Gain_Table[11];
    gain->setFocus();
    QTRY_VERIFY(gain->hasFocus());
    gain->selectAll();
    QTest::keyClicks(gain, QStringLiteral("-3"));
    QTest::keyClick(gain, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(gain->text() != QStringLiteral("-3"));
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), kEqGainFlat);
    gain->selectAll();
    QTest::keyClicks(gain, QStringLiteral("-3"));
    QTest::keyClick(gain, Qt::Key_Return);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), 120);
    QTest::keyClick(gain, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), kEqGainFlat);
    QCOMPARE(gain->text(), QStringLiteral("0.0"));
    QTest::keyClick(gain, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), 120);
    QTest::keyClick(gain, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), 120); // nothing left to redo
    QTest::keyClick(r.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(0, 11)), kEqGainFlat);
    QVERIFY(r.barrier());
    QCOMPARE(int(r.machine.image().EQ_Gain(0, 11)), kEqGainFlat);
    QCOMPARE(r.window->history().redoAction()->text(), QStringLiteral("重做 CH1 前左高频 · EQ 频段12 · 增益"));
    r.window->applyLanguage(true);
    QCOMPARE(r.window->history().redoAction()->text(), QStringLiteral("Redo CH1 FL-Tweeter · EQ band 12 · gain"));
    r.window->hide();
}

QTEST_MAIN(tst_EditHistory)
#include "tst_edit_history.moc"
