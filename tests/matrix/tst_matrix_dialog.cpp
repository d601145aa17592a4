// The sources/matrix dialog and the main window's source buttons against the
// simulated machine, through a real pseudo-terminal: what the widgets show,
// what the store holds, and the frames the machine received, decoded.
#include "app/tarnell.h"
#include "matrix/matrix.h"
#include "strip/channel_select.h"
#include "resources/resources.h"
#include "sim/simulated_machine.h"
#include "tests/support/scripted_ui.h"

#include <QAction>
#include <QMenu>
#include <QtTest>
#include <memory>

using namespace kx;

namespace {

// Turns an expected frame written as hex text into the raw bytes the machine records, so expected
// frames can be built from strings and compared byte for byte.
QByteArray hex(const QString &h) { return QByteArray::fromHex(h.toLatin1()); }
// Writes each frame as space-separated hex bytes and joins the frames with " | ", so a failed
// QCOMPARE shows every frame and where one ends. An empty list gives an empty string, which the
// rows that expect no write compare against.
QString hexOf(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out << QString::fromLatin1(f.toHex(' '));
    return out.join(QStringLiteral(" | "));
}
// Builds the expected crosspoint frame: the fixed "050c" prefix, then page, row, column and level,
// each as two lowercase hex digits. For example, point(0, 0, 2, 100) gives "050c00000264", and an
// off level of 0x80 ends in "80".
QString point(int page, int row, int col, int level)
{
    return QStringLiteral("050c%1%2%3%4")
        .arg(page, 2, 16, QLatin1Char('0'))
        .arg(row, 2, 16, QLatin1Char('0'))
        .arg(col, 2, 16, QLatin1Char('0'))
        .arg(level, 2, 16, QLatin1Char('0'));
}
// Low byte first, two hex digits per byte, as the frames carry 16-bit values. For example, 630 =
// 0x276 gives "7602", 450 = 0x1C2 gives "c201", and 1 gives "0100".
QString le16(int v) { return QStringLiteral("%1%2").arg(v & 0xFF, 2, 16, QLatin1Char('0')).arg(v >> 8, 2, 16, QLatin1Char('0')); }

// One wheel event at (5, 5) inside the widget with vertical angle delta dy. The tests pass +120 or
// -120, one standard wheel notch, to step a value once up or down.
void wheel(QWidget *w, int dy)
{
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
// Enters a value as a user would: the text is put in the field and Return is pressed, so the
// field's commit path runs rather than a bare text change.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

// One console synchronised with one simulated machine for the whole class.
struct Rig {
    // Simulated device behind a pseudo-terminal. start() starts it, and it records every frame it
    // receives until clearReceivedFrames() is called.
    SimulatedMachine machine;
    // Console state shared by the main window and the dialog. The tests read and write its store,
    // session, writer sequence and view flags directly.
    Console con;
    // Answers the console's prompts. Messages in `tolerated` pass; anything that lands in
    // `unexpected` fails the test in cleanup().
    test::ScriptedUi answers;
    // Held by pointer so closingMainWindowEndsProgram can release the window after it has closed.
    std::unique_ptr<Tarnell> window;

    // Connects once for the whole class. The prompt hooks are set before the window is built, the
    // machine is started before its slave path is offered to the window, and then Connect is
    // clicked. It returns false if any step fails or times out.
    bool start()
    {
        con.ui = &answers;
        // The console's waiter runs with a speedup of 10 for every test in the class.
        con.waiter.speedup = 10;
        // This one message may be shown while linking without counting as unexpected.
        answers.tolerated << QStringLiteral("设备联机异常");
        if (!machine.start())
            return false;
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        // The port list holds only the simulator's slave, with the adapter description, so
        // connecting picks that port.
        window->setPortLister([path] {
            return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
        QTest::mouseClick(window->form()->BT_CONNECT, Qt::LeftButton);
        // Waits up to 20 s for Link_State to reach 2 before anything else is done.
        if (!QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000))
            return false;
        // The scene-name requests after the read-back go first.
        if (!QTest::qWaitFor([&] { return machine.receivedFrames().contains(hex("0610")); }, 5000))
            return false;
        // A short pause lets frames still on the line arrive. They are then dropped and the
        // writer's sequence is noted, so drained() counts only what is written after this point.
        QTest::qWait(100);
        machine.clearReceivedFrames();
        sequenceAtClear = con.writer.Tx_Sequence;
        return true;
    }
    // Frames received from now on, once `n` have arrived and the line is quiet.
    QList<QByteArray> frames(int n)
    {
        // If n frames arrive within 3 s, it also waits until every frame written since the last
        // clear has arrived, so surplus frames show up in the comparison. On timeout it returns
        // whatever has come, and the caller's comparison fails. With n = 0 it only waits for the
        // writes to drain.
        if (QTest::qWaitFor([&] { return machine.receivedFrames().size() >= n; }, 3000))
            drained();
        return machine.receivedFrames();
    }
    QString framesHex(int n) { return hexOf(frames(n)); }
    // Waits until the machine has every frame the console wrote (the port
    // writes from the event loop), then forgets them.
    bool settle()
    {
        // The result tells whether every written frame arrived before they were dropped; callers
        // wrap it in QVERIFY.
        const bool all = drained();
        machine.clearReceivedFrames();
        sequenceAtClear = con.writer.Tx_Sequence;
        return all;
    }
    // True once the machine holds every frame written since the last settle.
    bool drained()
    {
        // Counts the frames written since the last clear as the advance of Tx_Sequence, and the
        // uint8_t cast handles wraparound. For example, a clear at sequence 250 followed by
        // sequence 3 gives 9 frames.
        const auto written = [&] { return int(uint8_t(con.writer.Tx_Sequence - sequenceAtClear)); };
        // Returns false if the machine still holds fewer frames after 3 s.
        return QTest::qWaitFor([&] { return machine.receivedFrames().size() >= written(); }, 3000);
    }
    // Set by start() and settle(); drained() measures from here.
    uint8_t sequenceAtClear = 0;
};

// Finds every Matrix among the top-level widgets, hidden ones included, so a closed but kept
// dialog still counts.
QList<Matrix *> dialogs()
{
    QList<Matrix *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<Matrix *>(w))
            out << m;
    return out;
}

} // namespace

class tst_MatrixDialog : public QObject
{
    Q_OBJECT

private:
    // One rig serves every test, so the link made in initTestCase stays up throughout. Each test
    // starts from the state init() leaves rather than from a new connection.
    Rig r;
    // Clicks the main window's source-settings button and returns the dialog only if exactly one
    // exists; otherwise it returns null, and QVERIFY(m) fails.
    Matrix *open();
    // Every point of every page switched off: showing a page sends nothing.
    void allPointsOff();

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingSendsOnlyStoredDifferences_data();
    void openingSendsOnlyStoredDifferences();
    void sourceFromMainWindow_data();
    void sourceFromMainWindow();
    void sourceFromDialog_data();
    void sourceFromDialog();
    void storedSourceAboveFourShowsPageZero();
    void inputGainTyped_data();
    void inputGainTyped();
    void inputGainSliderWheelAndKeys();
    void polarity();
    void crosspointToggleSequence();
    void levelTyped_data();
    void levelTyped();
    void wheelOnSwitchedOffPointDoesNothing();
    void pageShowRewritesEveryText();
    void mixVolumeAndStep_data();
    void mixVolumeAndStep();
    void mixWheelAtEnds();
    void roleChoice_data();
    void roleChoice();
    void changeUpdate();
    void roleOffSignalsBeforeSending();
    void roleMenusGreyAndTick();
    void roleMenusInEnglish();
    void readBackRefreshesWithoutSending();
    void everyPictureExists();
    void secondClickLeavesOneDialog();
    void reopeningSendsAsANewDialog_data();
    void reopeningSendsAsANewDialog();
    // Qt Test runs the slots in their declared order, so this test runs after every other one.
    void closingMainWindowEndsProgram(); // last: it ends the rig's window
};

// Resources first, so the dialog's pictures load. Then the metatype, which QSignalSpy needs for
// Matrix_ChangeEvent's uint8_t argument, as roleChoice reads it back with value<uint8_t>(). The
// link is made last.
void tst_MatrixDialog::initTestCase()
{
    kxInitResources();
    qRegisterMetaType<uint8_t>("uint8_t");
    QVERIFY(r.start());
}

void tst_MatrixDialog::init()
{
    // What opening a dialog would re-send: the rows of each test set their own.
    ParamImage &img = r.con.store.Param_Image;
    // Every test starts in Chinese unless it switches the language itself.
    r.con.Language_English = 0;
    img.Source() = 0;
    for (int s = 0; s < kSources; ++s)
        img.Input_Gain(s) = 0;
    img.Mix_Volume() = 0;
    img.Mix_Step() = 0;
    // Frames left over from the previous test are waited for and dropped, so each test sees only
    // its own writes.
    QVERIFY(r.settle());
}

void tst_MatrixDialog::cleanup()
{
    // Deletes every dialog so that each test's open() starts without one from an earlier test.
    for (Matrix *m : dialogs())
        delete m;
    // Any prompt the console raised that was not tolerated fails the test that raised it.
    QVERIFY2(r.answers.unexpected.isEmpty(), qPrintable(r.answers.unexpected.join('|')));
}

Matrix *tst_MatrixDialog::open()
{
    // Clicks through the real button, not by calling the dialog directly.
    QTest::mouseClick(r.window->form()->BT_SOURCE_SET, Qt::LeftButton);
    const QList<Matrix *> all = dialogs();
    return all.size() == 1 ? all.first() : nullptr;
}

void tst_MatrixDialog::allPointsOff()
{
    // Sets every crosspoint on every page to 0x80, the level these tests treat as switched off.
    // The dialog's sliders start at 0, so no point differs, and opening or showing a page sends no
    // crosspoint frame.
    ParamImage &img = r.con.store.Param_Image;
    for (int s = 0; s < kSources; ++s)
        for (int i = 0; i < kMatrixInputs; ++i)
            for (int o = 0; o < kChannels; ++o)
                img.Mix_Matrix(s, i, o) = 0x80;
}

// ---------------------------------------------------------------- opening

void tst_MatrixDialog::openingSendsOnlyStoredDifferences_data()
{
    // Per row: input gains by source index, mix volume and step (-1 keeps the loaded defaults),
    // and the expected frames in hex.
    QTest::addColumn<QList<int>>("gains");
    QTest::addColumn<int>("mixVolume");
    QTest::addColumn<int>("mixStep");
    QTest::addColumn<QStringList>("expected");
    // Defaults only, so opening is expected to send nothing at all.
    QTest::newRow("defaults") << QList<int>{} << -1 << -1 << QStringList{};
    // Only sources 1 and 4 differ from 0, so exactly two gain frames go out: "050301" + "7602" for
    // 630 and "050304" + "2c01" for 300.
    QTest::newRow("gains 0 630 0 0 300")
        << QList<int>{0, 630, 0, 0, 300} << 0 << 0 << QStringList{"050301" + le16(630), "050304" + le16(300)};
    // Volume 450 goes out as "0560c201" and step 2 as "056102".
    QTest::newRow("mix volume and step") << QList<int>{0, 0, 0, 0, 0} << 450 << 2
                                         << QStringList{"0560" + le16(450), "056102"};
}

// The sliders start at 0: opening re-sends what differs from that, nothing else.
void tst_MatrixDialog::openingSendsOnlyStoredDifferences()
{
    QFETCH(QList<int>, gains);
    QFETCH(int, mixVolume);
    QFETCH(int, mixStep);
    QFETCH(QStringList, expected);
    ParamImage &img = r.con.store.Param_Image;
    // Starts from a cleared image with defaults, then overrides only what the row names.
    img.clear();
    img.loadDefaults();
    for (int s = 0; s < gains.size(); ++s)
        img.Input_Gain(s) = uint16_t(gains[s]);
    if (mixVolume >= 0) {
        img.Mix_Volume() = uint16_t(mixVolume);
        img.Mix_Step() = uint8_t(mixStep);
    }
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QList<QByteArray> want;
    for (const QString &h : expected)
        want << hex(h);
    // With no expected frames, frames(0) just waits for the writes to drain, so any frame sent at
    // all breaks the comparison.
    QCOMPARE(hexOf(r.frames(want.size())), hexOf(want));
    // Raw 630 shows as 3.0dB and the default raw 0 as -60.0dB, the two ends of the gain range.
    const QString gain1 = gains.size() > 1 && gains[1] == 630 ? QStringLiteral("3.0dB") : QStringLiteral("-60.0dB");
    QCOMPARE(m->form().Edit_InputGain[1]->text(), gain1);
}

// ---------------------------------------------------------------- sources

void tst_MatrixDialog::sourceFromMainWindow_data()
{
    // Source code as sent, whether the window is in English, and the icon resource the lit button
    // should show.
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("icon");
    QTest::newRow("AUX") << 1 << false << ":/PNG/AUXOn.png";
    QTest::newRow("BT") << 2 << false << ":/PNG/BtOn.png";
    QTest::newRow("OPT") << 3 << false << ":/PNG/OptiOn.png";
    QTest::newRow("COAX, English") << 4 << true << ":/PNG/CoaxOn_EN.png";
}

void tst_MatrixDialog::sourceFromMainWindow()
{
    QFETCH(int, source);
    QFETCH(bool, english);
    QFETCH(QString, icon);
    r.con.Language_English = english ? 1 : 0;
    allPointsOff();
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(r.settle());
    Ui::Tarnell &ui = *r.window->form();
    // Indexed by source code: 0 is HI and 4 is COAX, in the same order as the dialog's BT_INPUT.
    QPushButton *const buttons[] = {ui.BT_INPUT_HI, ui.BT_INPUT_LOW, ui.BT_INPUT_BT, ui.BT_INPUT_OPT,
                                    ui.BT_INPUT_COAX};
    buttons[source]->click();
    // The source goes out as two decimal digits after "0502". For codes 0 to 4 these equal the hex
    // byte, so "050203" is OPT.
    QCOMPARE(r.framesHex(1), hexOf({hex(QStringLiteral("0502%1").arg(source, 2, 10, QLatin1Char('0')))}));
    QCOMPARE(int(r.con.store.Param_Image.Source()), source);
    for (int k = 0; k < kSources; ++k)
        QCOMPARE(buttons[k]->icon().isNull(), k != source);
    // Compares rendered pixmaps at the button's size, since QIcon objects do not compare by
    // picture.
    QCOMPARE(buttons[source]->icon().pixmap(98, 24).toImage(), QIcon(icon).pixmap(98, 24).toImage());
    // The main window flags a pending refresh for the dialog instead of updating it at once.
    QCOMPARE(int(r.con.views.Source_Refresh_Pending), 1);

    // The open dialog lights the new source at its next refresh tick and keeps its page.
    QVERIFY(!m->form().BT_INPUT[size_t(0)]->icon().isNull());
    // Delivers the dialog's timer event straight away using its own timer id, so the test does not
    // wait for the timer to fire.
    QTimerEvent tick(m->sourceTimerId());
    QApplication::sendEvent(m, &tick);
    QCOMPARE(int(r.con.views.Source_Refresh_Pending), 0);
    for (int k = 0; k < kSources; ++k)
        QCOMPARE(m->form().BT_INPUT[size_t(k)]->icon().isNull(), k != source);
    // The lit source changes, but the shown page stays 0.
    QCOMPARE(int(m->matrixSource()), 0);

    // The lit button again: nothing.
    QVERIFY(r.settle());
    buttons[source]->click();
    QTest::qWait(100);
    // Clicking the lit button writes nothing, and the 100 ms pause gives any stray write time to
    // arrive.
    QCOMPARE(r.machine.receivedFrames().size(), 0);
}

void tst_MatrixDialog::sourceFromDialog_data()
{
    // Source code, language, and the background picture the two-channel page should name in its
    // style sheet.
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("background");
    QTest::newRow("AUX") << 1 << false << "AUX_2CH.png";
    QTest::newRow("BT") << 2 << false << "BT_2CH.png";
    QTest::newRow("OPT, English") << 3 << true << "OP_2CH_EN.png";
    QTest::newRow("COAX") << 4 << false << "COAX_2CH.png";
}

void tst_MatrixDialog::sourceFromDialog()
{
    QFETCH(int, source);
    QFETCH(bool, english);
    QFETCH(QString, background);
    r.con.Language_English = english ? 1 : 0;
    allPointsOff();
    // One level on the page the click will show.
    r.con.store.Param_Image.Mix_Matrix(source, 1, 3) = 40;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    // Before the switch, the HI page shows row 2 and the mix volume slider.
    QVERIFY(!f.Edit_Mix[25]->isHidden() && !f.Slider_MixVol->isHidden());
    QVERIFY(r.settle());

    f.BT_INPUT[size_t(source)]->click();
    // The source, then the page's one point that moved its slider.
    QCOMPARE(r.framesHex(2), hexOf({hex(QStringLiteral("0502%1").arg(source, 2, 10, QLatin1Char('0'))),
                                    hex(point(source, 1, 3, 40))}));
    QCOMPARE(int(m->matrixSource()), source);
    // Each page starts eight store rows further on; for example, source 3 starts at row 24.
    QCOMPARE(int(m->matrixRowBase()), 8 * source);
    QVERIFY(m->styleSheet().contains(background));
    QCOMPARE(f.Edit_Mix[13]->text(), QStringLiteral("0.40"));
    // Two inputs: rows 3..8, their polarity and the HI-only controls hidden.
    for (int k = 0; k < 20; ++k)
        QVERIFY(!f.Edit_Mix[size_t(k)]->isHidden() && !f.checkBox[size_t(k)]->isHidden());
    for (int k = 20; k < 80; ++k)
        QVERIFY(f.Edit_Mix[size_t(k)]->isHidden() && f.Slider_Mix[size_t(k)]->isHidden() &&
                f.checkBox[size_t(k)]->isHidden());
    QVERIFY(!f.BT_Phase[1]->isHidden());
    QVERIFY(f.BT_Phase[2]->isHidden() && f.BT_Phase[7]->isHidden());
    // The mix volume field and the step slider are hidden on the two-input pages.
    QVERIFY(f.Edit_MixVol->isHidden() && f.Slider_MixStep->isHidden());
    // Both windows light the new source.
    for (int k = 0; k < kSources; ++k)
        QCOMPARE(f.BT_INPUT[size_t(k)]->icon().isNull(), k != source);
    Ui::Tarnell &main = *r.window->form();
    QPushButton *const mainButtons[] = {main.BT_INPUT_HI, main.BT_INPUT_LOW, main.BT_INPUT_BT, main.BT_INPUT_OPT,
                                        main.BT_INPUT_COAX};
    for (int k = 0; k < kSources; ++k)
        QCOMPARE(mainButtons[k]->icon().isNull(), k != source);

    // The active source again: nothing sent, but the page is loaded anew.
    QVERIFY(r.settle());
    // The store is changed behind the dialog before the same source is clicked again. Reloading
    // shows the new values without writing, and 0xC8 at (1, 3) ends up stored as 0x80.
    r.con.store.Param_Image.Mix_Matrix(source, 0, 0) = 0x80;
    r.con.store.Param_Image.Mix_Matrix(source, 1, 3) = 0xC8; // 200 reads as off
    f.BT_INPUT[size_t(source)]->click();
    QTest::qWait(100);
    QCOMPARE(r.machine.receivedFrames().size(), 0);
    QVERIFY(!f.checkBox[13]->isChecked());
    QVERIFY(!f.Slider_Mix[13]->isEnabled());
    // Reloading writes the normalised off level back into the store.
    QCOMPARE(int(r.con.store.Param_Image.Mix_Matrix(source, 1, 3)), 0x80);

    // Back to HI: all eight rows again.
    f.BT_INPUT[0]->click();
    // Row 7's last cell, the eighth polarity button and the step field are back.
    QVERIFY(!f.Edit_Mix[79]->isHidden() && !f.BT_Phase[7]->isHidden() && !f.Edit_MixStep->isHidden());
    QVERIFY(m->styleSheet().contains(english ? "HI_8CH_EN.png" : "HI_8CH.png"));
}

// A source byte above 4 (raw block report, file load) never picks a page.
void tst_MatrixDialog::storedSourceAboveFourShowsPageZero()
{
    ParamImage &img = r.con.store.Param_Image;
    allPointsOff();
    // Out of range for any page. The store keeps 7, as the later check shows, while the dialog
    // shows page 0 and lights no button.
    img.Source() = 7;
    img.Input_Phase(0, 0) = 0;
    Matrix *m = open();
    QVERIFY(m);
    QCOMPARE(int(m->matrixSource()), 0);
    QCOMPARE(int(img.Source()), 7);
    QVERIFY(m->styleSheet().contains("HI_8CH.png"));
    for (QPushButton *b : m->form().BT_INPUT)
        QVERIFY(b->icon().isNull());
    // Even a forced refresh tick lights nothing for a source outside 0–4.
    r.con.views.Source_Refresh_Pending = 1;
    QTimerEvent tick(m->sourceTimerId());
    QApplication::sendEvent(m, &tick);
    for (QPushButton *b : m->form().BT_INPUT)
        QVERIFY(b->icon().isNull());
    // Polarity works on page 0.
    QVERIFY(r.settle());
    m->form().BT_Phase[0]->click();
    // A polarity click sends all eight polarity bytes of page 0, with input 0 now 01 and the rest
    // 00.
    QCOMPARE(r.framesHex(1), hexOf({hex("0520" "01" + QString("00").repeated(7))}));
    QCOMPARE(int(img.Input_Phase(0, 0)), 1);
}

// ------------------------------------------------------------- input gain

void tst_MatrixDialog::inputGainTyped_data()
{
    // stored: the raw gain before typing; raw and text: what the store and the field hold
    // afterwards; sent: whether one frame goes out.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("raw");     // stored afterwards
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // Raw = (dB + 60) × 10, so 3 → 630, -60 → 0 and -30 → 300.
    QTest::newRow("3 gives 630") << 300 << "3" << 630 << "3.0dB" << true;
    // -12.34 gives 476.6, which rounds to 477; the field shows 477 back as -12.3dB.
    QTest::newRow("-12.34 rounds to 477") << 300 << "-12.34" << 477 << "-12.3dB" << true;
    // -12.35 gives 476.5 exactly, which rounds up to 477, not to 476.
    QTest::newRow("-12.35 rounds half up") << 300 << "-12.35" << 477 << "-12.3dB" << true;
    QTest::newRow("-60 gives 0") << 300 << "-60" << 0 << "-60.0dB" << true;
    // Above 3 dB or below -60 dB, a non-number, or a unit suffix is refused. The store keeps 300,
    // and the field goes back to -30.0dB.
    QTest::newRow("3.05 refused") << 300 << "3.05" << 300 << "-30.0dB" << false;
    QTest::newRow("-60.5 refused") << 300 << "-60.5" << 300 << "-30.0dB" << false;
    QTest::newRow("nan refused") << 300 << "nan" << 300 << "-30.0dB" << false;
    QTest::newRow("inf refused") << 300 << "inf" << 300 << "-30.0dB" << false;
    QTest::newRow("-inf refused") << 300 << "-inf" << 300 << "-30.0dB" << false;
    QTest::newRow("unit refused") << 300 << "-3dB" << 300 << "-30.0dB" << false;
    // -30.00 is raw 300, equal to the store, so nothing is written.
    QTest::newRow("same value sends nothing") << 300 << "-30.00" << 300 << "-30.0dB" << false;
}

void tst_MatrixDialog::inputGainTyped()
{
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(int, raw);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    ParamImage &img = r.con.store.Param_Image;
    // Uses source slot 2, so the expected frame is "050302" followed by the raw value.
    img.Input_Gain(2) = uint16_t(stored);
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(r.settle());
    type(m->form().Edit_InputGain[2], typed);
    QCOMPARE(int(img.Input_Gain(2)), raw);
    QCOMPARE(m->form().Edit_InputGain[2]->text(), text);
    QCOMPARE(m->form().Slider_InputGain[2]->value(), raw);
    // With nothing sent, framesHex(0) waits for the line to drain and must return an empty string.
    QCOMPARE(r.framesHex(sent ? 1 : 0), sent ? hexOf({hex("050302" + le16(raw))}) : QString());
}

void tst_MatrixDialog::inputGainSliderWheelAndKeys()
{
    ParamImage &img = r.con.store.Param_Image;
    img.Input_Gain(0) = 630;
    img.Input_Gain(4) = 0;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    QVERIFY(r.settle());

    // At the ends the wheel is taken and nothing changes.
    wheel(f.Edit_InputGain[0], +120);
    wheel(f.Edit_InputGain[4], -120);
    QTest::keyClick(f.Edit_InputGain[4], Qt::Key_Down);
    QTest::qWait(100);
    QCOMPARE(r.machine.receivedFrames().size(), 0);
    QCOMPARE(int(img.Input_Gain(0)), 630);
    QCOMPARE(int(img.Input_Gain(4)), 0);

    wheel(f.Edit_InputGain[0], -120);
    QTest::keyClick(f.Edit_InputGain[4], Qt::Key_Up);
    f.Slider_InputGain[3]->setValue(123);
    // Each step moves one raw unit, 630 → 629 and 0 → 1, and setting the slider writes too. The
    // frames come in the order of the actions.
    QCOMPARE(r.framesHex(3), hexOf({hex("050300" + le16(629)), hex("050304" + le16(1)), hex("050303" + le16(123))}));
    QCOMPARE(f.Edit_InputGain[0]->text(), QStringLiteral("2.9dB"));
    QCOMPARE(f.Edit_InputGain[4]->text(), QStringLiteral("-59.9dB"));
    // 123 / 10 - 60 = -47.7.
    QCOMPARE(f.Edit_InputGain[3]->text(), QStringLiteral("-47.7dB"));
    QCOMPARE(int(img.Input_Gain(3)), 123);
}

void tst_MatrixDialog::polarity()
{
    ParamImage &img = r.con.store.Param_Image;
    for (int i = 0; i < 8; ++i)
        img.Input_Phase(0, i) = uint8_t(i == 6 ? 5 : 0); // any nonzero value is inverted
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    QCOMPARE(f.BT_Phase[6]->property("inverted"), QVariant(true));
    QCOMPARE(f.BT_Phase[2]->property("inverted"), QVariant(false));
    QVERIFY(r.settle());
    // Each click resends all eight polarity bytes of page 0, inputs 0 to 7 in order.
    f.BT_Phase[2]->click();
    f.BT_Phase[6]->click();
    // The stored 5 goes out inside the field's range: 1, inverted as well.
    QCOMPARE(r.framesHex(2), hexOf({hex("0520" "000001000000" "0100"), hex("0520" "000001000000" "0000")}));
    QCOMPARE(f.BT_Phase[2]->property("inverted"), QVariant(true));
    QCOMPARE(f.BT_Phase[6]->property("inverted"), QVariant(false));
}

// ------------------------------------------------------------- mix matrix

// Switching points re-sends the column: its eight points in row order, each
// once (a moved slider's point is not sent twice).
void tst_MatrixDialog::crosspointToggleSequence()
{
    ParamImage &img = r.con.store.Param_Image;
    allPointsOff();
    // The only point on; opening sends it because the slider starts at 0, hence the single frame
    // expected below.
    img.Mix_Matrix(0, 0, 2) = 100;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    QCOMPARE(r.framesHex(1), hexOf({hex(point(0, 0, 2, 100))}));
    QVERIFY(r.settle());

    QStringList rest;
    // Rows 2–7 of column 2, all off, follow the changed points in every expected column resend.
    for (int i = 2; i < 8; ++i)
        rest << point(0, i, 2, 0x80);
    const auto expect = [&](QStringList head) {
        QList<QByteArray> out;
        for (const QString &h : head + rest)
            out << hex(h);
        return out;
    };

    // Second point on: both at 50.
    QTest::mouseClick(f.checkBox[12], Qt::LeftButton);
    // Switching a second point on in the column splits 100 evenly: 100 / 2 = 50 for each.
    QList<QByteArray> want = expect({point(0, 0, 2, 50), point(0, 1, 2, 50)});
    QCOMPARE(r.framesHex(want.size()), hexOf(want));
    QCOMPARE(f.Edit_Mix[2]->text(), QStringLiteral("0.50"));
    QCOMPARE(f.Edit_Mix[12]->text(), QStringLiteral("0.50"));
    QCOMPARE(int(img.Mix_Matrix(0, 1, 2)), 50);
    QVERIFY(m->pointEnabled(1, 2));
    QVERIFY(r.settle());

    // Off again: the first goes back to 100, the switched-off one to off.
    QTest::mouseClick(f.checkBox[12], Qt::LeftButton);
    // With one point left on, that point goes back to the full 100.
    want = expect({point(0, 0, 2, 100), point(0, 1, 2, 0x80)});
    QCOMPARE(r.framesHex(want.size()), hexOf(want));
    QCOMPARE(int(img.Mix_Matrix(0, 1, 2)), 0x80);
    QCOMPARE(f.Edit_Mix[12]->text(), QStringLiteral("0.00"));
    QVERIFY(!f.Slider_Mix[12]->isEnabled() && !f.Edit_Mix[12]->isEnabled());
    // Switched-off cells are disabled and drawn gray through the dialog's style sheet.
    QVERIFY(m->styleSheet().contains(QStringLiteral("QLineEdit:disabled{background-color: gray;}")));
    QVERIFY(r.settle());

    // The column's last point off: that point alone.
    QTest::mouseClick(f.checkBox[2], Qt::LeftButton);
    // Switching off the column's last point sends that point alone, without the other rows.
    QCOMPARE(r.framesHex(1), hexOf({hex(point(0, 0, 2, 0x80))}));
    QCOMPARE(int(img.Mix_Matrix(0, 0, 2)), 0x80);

    // Three on: 33 each.
    QVERIFY(r.settle());
    // One at a time: 100, then 50 each, then 100 / 3 = 33 each after the integer division. Only
    // the stored levels are checked, not the frames.
    for (int k : {2, 12, 22})
        QTest::mouseClick(f.checkBox[size_t(k)], Qt::LeftButton);
    QTest::qWait(100);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(int(img.Mix_Matrix(0, i, 2)), 33);
    QCOMPARE(f.Edit_Mix[22]->text(), QStringLiteral("0.33"));
}

void tst_MatrixDialog::levelTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // Level = typed × 100, truncated. For example, 0.29 × 100 is just below 29 in double
    // precision, so it stores 28 and shows 0.28.
    QTest::newRow("1 gives 100") << "1" << 100 << "1.00" << true;
    QTest::newRow("0.29 truncates to 28") << "0.29" << 28 << "0.28" << true;
    QTest::newRow("0 gives 0") << "0" << 0 << "0.00" << true;
    // Above 1, below 0, or not a number is refused: the store keeps 60, and the field shows 0.60
    // again.
    QTest::newRow("1.01 refused") << "1.01" << 60 << "0.60" << false;
    QTest::newRow("-0.1 refused") << "-0.1" << 60 << "0.60" << false;
    QTest::newRow("nan refused") << "nan" << 60 << "0.60" << false;
    QTest::newRow("inf refused") << "inf" << 60 << "0.60" << false;
    QTest::newRow("same value sends nothing") << "0.6" << 60 << "0.60" << false;
}

void tst_MatrixDialog::levelTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    ParamImage &img = r.con.store.Param_Image;
    allPointsOff();
    // Row 7, column 9, which is Edit_Mix[79].
    img.Mix_Matrix(0, 7, 9) = 60;
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(r.settle());
    type(m->form().Edit_Mix[79], typed);
    QCOMPARE(int(img.Mix_Matrix(0, 7, 9)), stored);
    QCOMPARE(m->form().Edit_Mix[79]->text(), text);
    QCOMPARE(r.framesHex(sent ? 1 : 0), sent ? hexOf({hex(point(0, 7, 9, stored))}) : QString());

    // A store that moved under the dialog: the typed value still goes out once
    // although the slider already stands there.
    if (typed == "1") {
        QVERIFY(r.settle());
        // The store moves to 10 while the slider still stands at 100. Typing 1 is compared against
        // the store, so it is written again.
        img.Mix_Matrix(0, 7, 9) = 10;
        type(m->form().Edit_Mix[79], "1");
        QCOMPARE(int(img.Mix_Matrix(0, 7, 9)), 100);
        QCOMPARE(r.framesHex(1), hexOf({hex(point(0, 7, 9, 100))}));
    }
}

void tst_MatrixDialog::wheelOnSwitchedOffPointDoesNothing()
{
    ParamImage &img = r.con.store.Param_Image;
    allPointsOff();
    img.Mix_Matrix(0, 3, 4) = 20;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    QVERIFY(r.settle());
    wheel(f.Edit_Mix[33], +120);
    wheel(f.Edit_Mix[33], -120);
    QTest::keyClick(f.Edit_Mix[33], Qt::Key_Up);
    // Cell 33 is row 3, column 3, which is off; the wheel and the Up key leave it at 0x80 and
    // unchecked.
    QCOMPARE(int(img.Mix_Matrix(0, 3, 3)), 0x80);
    QVERIFY(!f.checkBox[33]->isChecked());
    // The switched-on neighbour steps.
    wheel(f.Edit_Mix[34], +120);
    QTest::keyClick(f.Edit_Mix[34], Qt::Key_Down);
    QTest::keyClick(f.Edit_Mix[34], Qt::Key_Down);
    // Each step moves one hundredth: 20 → 21 → 20 → 19.
    QCOMPARE(r.framesHex(3), hexOf({hex(point(0, 3, 4, 21)), hex(point(0, 3, 4, 20)), hex(point(0, 3, 4, 19))}));
    QCOMPARE(f.Edit_Mix[34]->text(), QStringLiteral("0.19"));
}

// A point whose level equals its slider's position still gets its text.
void tst_MatrixDialog::pageShowRewritesEveryText()
{
    ParamImage &img = r.con.store.Param_Image;
    allPointsOff();
    // Row 0, column 0 is 0 on pages 0 and 1, so the page switch does not move that slider. The
    // junk text must be rewritten anyway.
    img.Mix_Matrix(0, 0, 0) = 0;
    img.Mix_Matrix(1, 0, 0) = 0;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    f.Edit_Mix[0]->setText(QStringLiteral("junk"));
    f.BT_INPUT[1]->click();
    QCOMPARE(f.Edit_Mix[0]->text(), QStringLiteral("0.00"));
}

void tst_MatrixDialog::mixVolumeAndStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // Raw = (dB + 60) × 10, truncated, with 0 shown as OFF and 600 as 0.0dB. For example, -0.05
    // gives 599.5, which becomes 599 and shows as -0.1dB.
    QTest::newRow("-60 is OFF") << "-60" << 0 << "OFF" << true;
    QTest::newRow("0 is 600") << "0" << 600 << "0.0dB" << true;
    QTest::newRow("-0.05 truncates") << "-0.05" << 599 << "-0.1dB" << true;
    QTest::newRow("-0.3 is 597") << "-0.3" << 597 << "-0.3dB" << true;
    // 0 dB is the top, so 0.5 is refused, and the store keeps 300.
    QTest::newRow("0.5 refused") << "0.5" << 300 << "-30.0dB" << false;
    QTest::newRow("nan refused") << "nan" << 300 << "-30.0dB" << false;
    QTest::newRow("-inf refused") << "-inf" << 300 << "-30.0dB" << false;
    QTest::newRow("same value sends nothing") << "-30" << 300 << "-30.0dB" << false;
}

void tst_MatrixDialog::mixVolumeAndStep()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    ParamImage &img = r.con.store.Param_Image;
    img.Mix_Volume() = 300;
    img.Mix_Step() = 0;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    // The step shows as L- followed by the stored step plus one, so 0 is L-1 and 5 is L-6.
    QCOMPARE(f.Edit_MixStep->text(), QStringLiteral("L-1"));
    QVERIFY(r.settle());
    type(f.Edit_MixVol, typed);
    QCOMPARE(int(img.Mix_Volume()), stored);
    QCOMPARE(f.Edit_MixVol->text(), text);
    QCOMPARE(r.framesHex(sent ? 1 : 0), sent ? hexOf({hex("0560" + le16(stored))}) : QString());
}

void tst_MatrixDialog::mixWheelAtEnds()
{
    ParamImage &img = r.con.store.Param_Image;
    img.Mix_Volume() = 600;
    img.Mix_Step() = 5;
    Matrix *m = open();
    QVERIFY(m);
    Ui::Matrix &f = m->form();
    QCOMPARE(f.Edit_MixStep->text(), QStringLiteral("L-6"));
    QVERIFY(r.settle());
    // 600 and step 5 are the tops here: wheel up on either sends nothing.
    wheel(f.Edit_MixVol, +120);
    wheel(f.Edit_MixStep, +120);
    QTest::qWait(100);
    QCOMPARE(r.machine.receivedFrames().size(), 0);

    // Moving the slider to 1 writes "0560" "0100". One notch down gives 0 (OFF), and a second
    // notch sends nothing.
    f.Slider_MixVol->setValue(1);
    wheel(f.Edit_MixVol, -120);
    wheel(f.Edit_MixVol, -120); // at 0: nothing
    // The Down key moves the step from 5 to 4, which is sent as "056104" and shown as L-5.
    QTest::keyClick(f.Edit_MixStep, Qt::Key_Down);
    QCOMPARE(r.framesHex(3), hexOf({hex("0560" + le16(1)), hex("0560" + le16(0)), hex("056104")}));
    QCOMPARE(f.Edit_MixVol->text(), QStringLiteral("OFF"));
    QCOMPARE(f.Edit_MixStep->text(), QStringLiteral("L-5"));
}

// ------------------------------------------------------------------ roles

void tst_MatrixDialog::roleChoice_data()
{
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("caption");
    // Each filter is sent as a type byte, a little-endian frequency, a slope byte and an off byte.
    QTest::addColumn<QString>("hpf"); // type freq slope off, as sent
    QTest::addColumn<QString>("lpf");
    // Filters start as type 1, 1000 Hz, slope 1, off 1 on both sides.
    QTest::newRow("FR woofer on channel 9") << 8 << 7 << false << "前右低频" << "01" + le16(20) + "0101"
                                            << "01" + le16(1500) + "0300";
    QTest::newRow("FL mid on channel 1, English") << 0 << 2 << true << "FL-Midrange" << "01" + le16(150) + "0300"
                                                  << "01" + le16(3000) + "0300";
    QTest::newRow("centre keeps its HPF slope") << 4 << 19 << false << "中置" << "01" + le16(300) + "0100"
                                                << "01" + le16(3000) + "0300";
    QTest::newRow("single sub") << 2 << 18 << true << "Subwoofer" << "01" + le16(20) + "0101"
                                << "01" + le16(150) + "0300";
}

void tst_MatrixDialog::roleChoice()
{
    QFETCH(int, ch);
    QFETCH(int, role);
    QFETCH(bool, english);
    QFETCH(QString, caption);
    QFETCH(QString, hpf);
    QFETCH(QString, lpf);
    r.con.Language_English = english ? 1 : 0;
    ParamImage &img = r.con.store.Param_Image;
    // Starting roles, one per channel. Several channels hold 28, which is not a held role in
    // roleMenusGreyAndTick.
    const uint8_t roles[kChannels] = {0, 4, 8, 12, 28, 28, 28, 28, 28, 18};
    // Every channel's filters start identical, so the frames show only what the chosen role sets.
    for (int c = 0; c < kChannels; ++c) {
        img.Output_Role(c) = roles[c];
        img.HPF_Type(c) = img.LPF_Type(c) = 1;
        img.HPF_Freq(c) = img.LPF_Freq(c) = 1000;
        img.HPF_Slope(c) = img.LPF_Slope(c) = 1;
        img.HPF_Off(c) = img.LPF_Off(c) = 1;
    }
    Matrix *m = open();
    QVERIFY(m);
    // Spies on the change signal, whose uint8_t argument is checked below.
    QSignalSpy changed(m, &Matrix::Matrix_ChangeEvent);
    QVERIFY(r.settle());
    m->roleAction(ch, role)->trigger();

    // One byte per channel, with the chosen channel's byte replaced. For example, channel 8 and
    // role 7 give "05170004080c1c1c1c1c0712".
    QString rolesHex = "0517";
    for (int c = 0; c < kChannels; ++c)
        rolesHex += QStringLiteral("%1").arg(c == ch ? role : roles[c], 2, 16, QLatin1Char('0'));
    const QString chHex = QStringLiteral("%1").arg(ch, 2, 16, QLatin1Char('0'));
    // The roles, the high-pass, the low-pass; then whatever selecting the
    // channel in the main window sends.
    QCOMPARE(hexOf(r.frames(3).mid(0, 3)), hexOf({hex(rolesHex), hex("0506" + chHex + hpf), hex("0507" + chHex + lpf)}));
    QCOMPARE(int(img.Output_Role(ch)), role);
    QCOMPARE(int(r.con.store.Current_Channel), ch);
    QCOMPARE(changed.size(), 1);
    // The signal carries the channel whose role changed.
    QCOMPARE(changed.first().first().value<uint8_t>(), uint8_t(ch));
    // Both windows name the channel by its new role; the main window shows it.
    QCOMPARE(m->form().BT_CH_NAME[size_t(ch)]->text(), caption);
    QCOMPARE(r.window->channels().nameButton(ch)->text(), caption);
    QCOMPARE(int(r.con.store.Current_Channel), ch);
}

void tst_MatrixDialog::changeUpdate()
{
    ParamImage &img = r.con.store.Param_Image;
    // Channel 0 is selected and the store is changed first, so each call's effect can be seen.
    r.window->selectChannel(0);
    img.Output_Role(3) = 19;
    img.Source() = 3;
    // 255: the source buttons only.
    r.window->Matrix_ChangeUpdate(255);
    QVERIFY(!r.window->form()->BT_INPUT_OPT->icon().isNull());
    QVERIFY(r.window->form()->BT_INPUT_HI->icon().isNull());
    // After 255, channel 3's caption still shows its old role, and the selection is untouched.
    QVERIFY(r.window->channels().nameButton(3)->text() != QStringLiteral("中置"));
    QCOMPARE(int(r.con.store.Current_Channel), 0);
    // A channel: selected, and every caption rewritten.
    r.window->Matrix_ChangeUpdate(3);
    QCOMPARE(int(r.con.store.Current_Channel), 3);
    QCOMPARE(r.window->channels().nameButton(3)->text(), QStringLiteral("中置"));
    // Anything else: the captions only.
    img.Output_Role(3) = 18;
    r.window->Matrix_ChangeUpdate(77);
    QCOMPARE(int(r.con.store.Current_Channel), 3);
    // Role 18 now captions channel 3, while channel 3 stays selected.
    QCOMPARE(r.window->channels().nameButton(3)->text(), QStringLiteral("单通道超低"));
}

void tst_MatrixDialog::roleOffSignalsBeforeSending()
{
    ParamImage &img = r.con.store.Param_Image;
    // Roles 0–9, one per channel, with distinct filter frequencies to show that switching off
    // leaves them alone.
    for (int c = 0; c < kChannels; ++c) {
        img.Output_Role(c) = uint8_t(c);
        img.HPF_Freq(c) = 500;
        img.LPF_Freq(c) = 5000;
    }
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(r.settle());
    int framesAtSignal = -1;
    const uint8_t seqBefore = r.con.writer.Tx_Sequence;
    // Records how many frames the console has written when the signal fires, measured as the
    // sequence's advance. Zero means the signal came before any write.
    connect(m, &Matrix::Matrix_ChangeEvent, this,
            [&] { framesAtSignal = uint8_t(r.con.writer.Tx_Sequence - seqBefore); });
    m->roleAction(4, kRoleOff)->trigger();
    QCOMPARE(framesAtSignal, 0);
    // Only the roles frame goes out, with channel 4's byte as 1c; no filter frames follow.
    QCOMPARE(r.framesHex(1), hexOf({hex("0517" "00010203" "1c" "0506070809")}));
    QCOMPARE(int(img.HPF_Freq(4)), 500);
    QCOMPARE(int(img.LPF_Freq(4)), 5000);
    QCOMPARE(m->form().BT_CH_NAME[4]->text(), QStringLiteral("关闭"));
    // Its old role is free again in every menu.
    QVERIFY(m->roleAction(0, 4)->isEnabled());
    QVERIFY(!m->roleAction(0, 4)->isChecked());
}

void tst_MatrixDialog::roleMenusGreyAndTick()
{
    ParamImage &img = r.con.store.Param_Image;
    // Two channels hold 18, and the codes 40 and 255 lie above 28.
    const uint8_t roles[kChannels] = {1, 18, 28, 18, 40, 255, 28, 28, 28, 19};
    for (int c = 0; c < kChannels; ++c)
        img.Output_Role(c) = roles[c];
    Matrix *m = open();
    QVERIFY(m);
    for (int ch = 0; ch < kChannels; ++ch) {
        // Held roles: greyed and ticked everywhere, the holder's menu included.
        for (int held : {1, 19}) {
            QVERIFY(!m->roleAction(ch, held)->isEnabled());
            QVERIFY(m->roleAction(ch, held)->isChecked());
        }
        // Single sub and off stay free; codes above 28 hold nothing.
        QVERIFY(m->roleAction(ch, 18)->isEnabled());
        QVERIFY(!m->roleAction(ch, 18)->isCheckable());
        QVERIFY(m->roleAction(ch, 28)->isEnabled());
        QVERIFY(!m->roleAction(ch, 28)->isCheckable());
        QVERIFY(m->roleAction(ch, 0)->isEnabled());
        QVERIFY(!m->roleAction(ch, 0)->isChecked());
    }
    // Channels holding codes above 28 are captioned like an off channel.
    QCOMPARE(m->form().BT_CH_NAME[4]->text(), QStringLiteral("关闭"));
    QCOMPARE(m->form().BT_CH_NAME[5]->text(), QStringLiteral("关闭"));

    // A second single sub is allowed.
    QVERIFY(r.settle());
    // Single sub is chosen for a third time, on channel 2, and is accepted.
    m->roleAction(2, 18)->trigger();
    QCOMPARE(m->form().BT_CH_NAME[2]->text(), QStringLiteral("单通道超低"));
    QCOMPARE(m->form().BT_CH_NAME[3]->text(), QStringLiteral("单通道超低"));
    // A held role cannot be chosen.
    m->roleAction(7, 1)->trigger();
    QCOMPARE(int(img.Output_Role(7)), 28);
    // Exactly three frames arrive, from the single-sub choice; the refused choice writes none.
    QCOMPARE(r.frames(3).size(), 3);
}

void tst_MatrixDialog::roleMenusInEnglish()
{
    r.con.Language_English = 1;
    Matrix *m = open();
    QVERIFY(m);
    QMenu *menu = m->roleMenu(3);
    const QList<QAction *> top = menu->actions();
    // Channel 3's role menu has nine top-level entries, with the seventh holding a submenu of
    // four.
    QCOMPARE(top.size(), 9);
    QStringList titles;
    for (QAction *a : top)
        titles << a->text();
    QCOMPARE(titles, QStringList({"FL", "FR", "SL", "SR", "CEN", "SUB", "环绕左", "环绕右", "OFF"}));
    QStringList items;
    for (QAction *a : top[6]->menu()->actions())
        items << a->text();
    QCOMPARE(items, QStringList({"FULL", "Tweeter", "Midrange", "Woofer"}));
    // English captions use an 8-point font.
    QCOMPARE(m->form().BT_CH_NAME[0]->font().pointSize(), 8);
    QVERIFY(menu->styleSheet().contains("rgb(0,128,0)"));
}

// ------------------------------------------------------ dialog life cycle

// A read-back under an open dialog shows the new image and sends no write.
void tst_MatrixDialog::readBackRefreshesWithoutSending()
{
    allPointsOff();
    Matrix *m = open();
    QVERIFY(m);
    QVERIFY(r.settle());
    // The change is made in the machine's own image, not in the console's store, so only a
    // read-back can bring it into the dialog.
    ParamImage &mi = r.machine.image();
    mi.Source() = 2;
    mi.Input_Gain(3) = 450;
    mi.Mix_Matrix(2, 1, 1) = 70;
    mi.Mix_Volume() = 200;
    mi.Output_Role(6) = 17;
    QVERIFY(r.settle());
    QSignalSpy done(&r.window->link(), &LinkController::readBackComplete);
    r.window->startReadBack();
    QVERIFY(done.wait(20000));
    Ui::Matrix &f = m->form();
    // 450 / 10 - 60 = -15.0.
    QCOMPARE(f.Edit_InputGain[3]->text(), QStringLiteral("-15.0dB"));
    QCOMPARE(f.Slider_InputGain[3]->value(), 450);
    QCOMPARE(int(m->matrixSource()), 2);
    // Page 2, row 1, column 1 is cell 11.
    QCOMPARE(f.Edit_Mix[11]->text(), QStringLiteral("0.70"));
    QCOMPARE(f.Slider_MixVol->value(), 200);
    QCOMPARE(f.BT_CH_NAME[6]->text(), QStringLiteral("右超低"));
    QVERIFY(!f.BT_INPUT[2]->icon().isNull());
    // No write of the dialog's (the main window's channel refresh may send its bands).
    const QByteArray dialogCommands = hex("020306070c17206061");
    QVERIFY(r.drained());
    for (const QByteArray &frame : r.machine.receivedFrames())
        QVERIFY2(uint8_t(frame.at(0)) != 0x05 || !dialogCommands.contains(frame.at(1)), qPrintable(frame.toHex(' ')));
}

// Every picture the dialog's sheets name, in both languages and on every
// page, is in the bundle at the size of the widgets that show it.
void tst_MatrixDialog::everyPictureExists()
{
    QSet<QString> names;
    // Captures the resource path inside each url(...) of a style sheet.
    const QRegularExpression url(QStringLiteral("url\\((:/PNG/[^)]+)\\)"));
    for (int english = 0; english < 2; ++english) {
        r.con.Language_English = uint8_t(english);
        // Opens the dialog in each language; after the language switch, the dialog is built anew
        // in that language.
        Matrix *m = open();
        QVERIFY(m);
        for (int s = 0; s < kSources; ++s) {
            // Every page, so that the per-source backgrounds and controls are named too.
            m->form().BT_INPUT[size_t(s)]->click();
            QStringList sheets{m->styleSheet()};
            for (QWidget *w : m->findChildren<QWidget *>())
                sheets << w->styleSheet();
            for (const QString &sheet : sheets)
                for (auto it = url.globalMatch(sheet); it.hasNext();)
                    names << it.next().captured(1);
        }
    }
    // A floor on the number of pictures, so that an empty scan cannot pass.
    QVERIFY(names.size() > 30);
    for (const QString &name : names)
        QVERIFY2(!QImage(name).isNull(), qPrintable(name));
    QCOMPARE(QImage(QStringLiteral(":/PNG/OP_2CH_EN.png")).size(), QSize(1061, 688));
    QCOMPARE(QImage(QStringLiteral(":/PNG/CHPhaseInv_EN.png")).size(), QSize(31, 18));
}

void tst_MatrixDialog::secondClickLeavesOneDialog()
{
    QPointer<Matrix> first = open();
    QVERIFY(first);
    // Dialog state that reopening must discard: a slider moved without the store, and text typed
    // but not entered.
    first->form().Slider_MixVol->setValue(17); // page state of the first
    const QString cellText = first->form().Edit_Mix[0]->text();
    first->form().Edit_Mix[0]->setText(QStringLiteral("typed")); // not entered
    first->form().BT_CLOSE->click();
    r.con.store.Param_Image.Mix_Volume() = 40;
    // The kept dialog opens again, from the store and the form's start.
    QPointer<Matrix> second = open();
    QVERIFY(second);
    QCOMPARE(second.data(), first.data());
    QVERIFY(second->isVisible());
    QCOMPARE(dialogs().size(), 1);
    QCOMPARE(second->form().Slider_MixVol->value(), 40);
    QCOMPARE(second->form().Edit_Mix[0]->text(), cellText);
    // Closing hides; the window still holds it.
    second->form().BT_CLOSE->click();
    QVERIFY(second && !second->isVisible());
    // After a language switch it is built anew, in the new language.
    r.con.Language_English = 1;
    QPointer<Matrix> third = open();
    QVERIFY(third);
    // The kept dialog was deleted when it was rebuilt in English.
    QVERIFY(second.isNull());
    QVERIFY(third->builtInEnglish());
    QCOMPARE(dialogs().size(), 1);
}

// Same rows as the first opening, so the reopened dialog must send exactly what a new one does.
void tst_MatrixDialog::reopeningSendsAsANewDialog_data() { openingSendsOnlyStoredDifferences_data(); }

// Opened again, the kept dialog sends what a new one would: its sliders go
// back to the form's start first.
void tst_MatrixDialog::reopeningSendsAsANewDialog()
{
    QFETCH(QList<int>, gains);
    QFETCH(int, mixVolume);
    QFETCH(int, mixStep);
    QFETCH(QStringList, expected);
    ParamImage &img = r.con.store.Param_Image;
    img.clear();
    img.loadDefaults();
    for (int s = 0; s < gains.size(); ++s)
        img.Input_Gain(s) = uint16_t(gains[s]);
    if (mixVolume >= 0) {
        img.Mix_Volume() = uint16_t(mixVolume);
        img.Mix_Step() = uint8_t(mixStep);
    }
    QPointer<Matrix> first = open();
    QVERIFY(first);
    // Closing only hides the dialog, and the frames of the first opening are then dropped by
    // settle().
    first->form().BT_CLOSE->click();
    QVERIFY(r.settle());
    QPointer<Matrix> again = open();
    QCOMPARE(again.data(), first.data());
    QList<QByteArray> want;
    for (const QString &h : expected)
        want << hex(h);
    QCOMPARE(hexOf(r.frames(want.size())), hexOf(want));
}

void tst_MatrixDialog::closingMainWindowEndsProgram()
{
    QPointer<Matrix> m = open();
    QVERIFY(m);
    // The close is queued, so it runs once exec() below has started the event loop.
    QTimer::singleShot(0, r.window.get(), [this] { r.window->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the loop is still running after 5 s, it exits with 3, so a hang fails the comparison
    // instead of blocking the run.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    // Ending the program also destroyed the dialog.
    QVERIFY(m.isNull());
    // Releases the closed window, so it is destroyed here rather than when the rig is torn down.
    r.window.reset();
}

// Builds the application and runs the slots in their declared order.
QTEST_MAIN(tst_MatrixDialog)
#include "tst_matrix_dialog.moc"
