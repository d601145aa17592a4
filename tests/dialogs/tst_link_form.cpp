// The left/right link against the simulated machine: the sync between the
// default role pairs with the exact frames, the dialog's radio buttons, the
// copies that follow by link mode, unlinking one partner per click, and the
// machine left equal to the store after a sync.
#include "forms/look_book.h"
#include "dialogs/link_form.h"
#include "resources/resources.h"
#include "strip/crossover_editor.h"
#include "strip/eq_editor.h"
#include "app/dialogs.h"
#include "strip/lr_link.h"
#include "tests/strip/edit_rig.h"

#include <QMenu>

using namespace kx;
using namespace kx::test;

class tst_LinkForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void syncDefaultPairs_data();
    void syncDefaultPairs();
    void laterEditsFollowByMode_data();
    void laterEditsFollowByMode();
    void twoPartnersNeedTwoUnlinkClicks();
    void noMirrorLinksNothing();
    void closeKeepsRadioChoices();
    void englishCaptions();
    void leftDragMovesRightDoesNot();

private:
    // One rig serves the whole run, created once in initTestCase, so each test starts from the
    // machine state the earlier tests left; init resets only the link state, the roles, the
    // language and the selection.
    std::unique_ptr<EditRig> rig;
    Store &store() { return rig->con.store; }
    ParamImage &img() { return rig->con.store.Param_Image; }
    // Gives channel c settings that differ from every other channel's.
    void giveDistinctSettings(int c);
    // A click on BT_LINK opens the dialog only while the selected channel is unlinked; on a linked
    // channel the same click removes a link instead, as twoPartnersNeedTwoUnlinkClicks shows, so
    // callers check the returned pointer.
    LinkForm *openDialog()
    {
        rig->ui().BT_LINK->click();
        return rig->window->dialogs().linkForm();
    }
    QList<QByteArray> sentSettings(int ch, int mode);
};

void tst_LinkForm::initTestCase()
{
    kxInitResources();
    // Registering uint8_t lets QSignalSpy store the LinkForm_ChangeEvent argument, which the tests
    // read back with value<uint8_t>().
    qRegisterMetaType<uint8_t>("uint8_t");
    rig = std::make_unique<EditRig>();
    QVERIFY(rig->synchronised());
    // Polling stays paused for every test, so the rig's recorded writes come only from the actions
    // each test takes.
    rig->window->pausePolling();
}

void tst_LinkForm::init()
{
    // Every data row must start unlinked, with the default role pairs, the left base and mode 0,
    // because syncDefaultPairs checks the radios' starting state against these zeroed fields.
    Store &s = store();
    for (auto &row : s.Link_Table)
        std::fill(std::begin(row), std::end(row), 0);
    std::fill(std::begin(s.Link_Mode), std::end(s.Link_Mode), 0);
    s.Link_Base = 0;
    s.Link_Applied = 0;
    for (int c = 0; c < kChannels; ++c)
        img().Output_Role(c) = kDefaultRoles[size_t(c)];
    rig->con.Language_English = 0;
    rig->window->selectChannel(0);
    // Clearing after selecting channel 0 keeps the frames written by that selection out of each
    // test's count.
    rig->clear();
}

void tst_LinkForm::giveDistinctSettings(int c)
{
    // Each value is offset by c, so channel 4 gets HPF 54, LPF 9004 and band 2 frequency 124 (100
    // + 20 + 4). A copy then shows up as a changed value on the receiver.
    ParamImage &m = img();
    m.HPF_Freq(c) = uint16_t(50 + c), m.HPF_Type(c) = 2, m.HPF_Slope(c) = 5, m.HPF_Off(c) = 0;
    m.LPF_Freq(c) = uint16_t(9000 + c), m.LPF_Type(c) = 1, m.LPF_Slope(c) = 1, m.LPF_Off(c) = 0;
    m.HighShift_Freq(c) = uint16_t(100 + c), m.HighShift_Gain(c) = 130;
    m.LowShift_Freq(c) = uint16_t(8000 + c), m.LowShift_Gain(c) = 90;
    m.EQ_Enable(c) = 0;
    for (int b = 0; b < kBands; ++b) {
        m.EQ_Freq(c, b) = uint16_t(100 + 10 * b + c);
        m.EQ_Gain(c, b) = uint16_t(100 + b);
        m.EQ_Q(c, b) = uint8_t(20 + b);
    }
}

// What LinkForm_ChangeUpdate sends for a receiving channel: its 31 bands,
// HPF, LPF, and the copied bypass flag and shelves of the mode.
QList<QByteArray> tst_LinkForm::sentSettings(int ch, int mode)
{
    QList<QByteArray> f;
    const ParamImage &m = img();
    for (int b = 0; b < kBands; ++b)
        f << eqBand(ch, b, m.EQ_Freq(ch, b), m.EQ_Gain(ch, b), m.EQ_Q(ch, b));
    f << hpf(ch, m.HPF_Type(ch), m.HPF_Freq(ch), m.HPF_Slope(ch), m.HPF_Off(ch));
    f << lpf(ch, m.LPF_Type(ch), m.LPF_Freq(ch), m.LPF_Slope(ch), m.LPF_Off(ch));
    // Mode 0 sends both the bypass flag and the shelves, mode 1 sends only the bypass flag, and
    // mode 2 sends only the shelves; the bands and both crossovers are sent in every mode.
    if (mode != 2)
        f << bypass(ch, m.EQ_Enable(ch));
    if (mode != 1)
        f << highShelf(ch, m.HighShift_Freq(ch), m.HighShift_Gain(ch))
          << lowShelf(ch, m.LowShift_Freq(ch), m.LowShift_Gain(ch));
    return f;
}

void tst_LinkForm::syncDefaultPairs_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("base");     // 0 left gives, 1 right gives
    QTest::addColumn<int>("modeRadio"); // 3 filters, 4 EQ, 5 both
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("receiver");
    // Default roles: channels 1-3 FL tweeter/mid/woofer, 4-6 FR, 7 RL, 8 RR.
    QTest::newRow("FL tweeter gives to FR tweeter") << 0 << 0 << 5 << 0 << 3;
    // The selected channel may sit on either side. With the left base, selecting FR tweeter (3)
    // still makes 0 the source and 3 the receiver. In the fourth row the right base makes 5 give
    // EQ only to the selected channel 2.
    QTest::newRow("FR tweeter selected takes from FL") << 3 << 0 << 5 << 0 << 3;
    QTest::newRow("right base: FR mid gives") << 4 << 1 << 5 << 4 << 1;
    QTest::newRow("right base, FL woofer selected takes") << 2 << 1 << 4 << 5 << 2;
    QTest::newRow("RL full gives filters only") << 6 << 0 << 3 << 6 << 7;
    QTest::newRow("EQ only to FR woofer") << 2 << 0 << 4 << 2 << 5;
}

void tst_LinkForm::syncDefaultPairs()
{
    QFETCH(int, selected);
    QFETCH(int, base);
    QFETCH(int, modeRadio);
    QFETCH(int, source);
    QFETCH(int, receiver);
    // Maps radios to Link_Mode values: radio 5 gives 0, radio 4 gives 1 and radio 3 gives 2. The
    // "RL full" row, with radio 3, therefore expects mode 2.
    const int mode = modeRadio == 5 ? 0 : modeRadio == 4 ? 1 : 2;
    giveDistinctSettings(source);
    // This copy of the whole image is taken before the sync, so both receiver and source can be
    // compared with their earlier values.
    const ParamImage before = img();
    rig->window->selectChannel(selected);
    rig->clear();

    LinkForm *d = openDialog();
    QVERIFY(d);
    QVERIFY(d->isVisible());
    Ui::LinkForm *f = d->form();
    // The dialog opens on the left base and on radio 5, matching the Link_Base and Link_Mode
    // values that init zeroed.
    QVERIFY(f->radioButton_1->isChecked());
    QVERIFY(f->radioButton_5->isChecked());
    (base == 0 ? f->radioButton_1 : f->radioButton_2)->click();
    QRadioButton *modeButton = modeRadio == 3 ? f->radioButton_3 : modeRadio == 4 ? f->radioButton_4 : f->radioButton_5;
    modeButton->click();
    // The radios write the store as soon as they are clicked, before Sync is pressed;
    // closeKeepsRadioChoices relies on this as well.
    QCOMPARE(int(store().Link_Base), base);
    QCOMPARE(int(store().Link_Mode[selected]), mode);
    // The spy records one event per receiving channel, carrying that channel's index.
    QSignalSpy changes(d, &LinkForm::LinkForm_ChangeEvent);
    f->pushButton->click();

    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).value<uint8_t>(), uint8_t(receiver));
    // After the sync the receiver becomes the current channel, which is why its sliders may send
    // frames below.
    QCOMPARE(int(store().Current_Channel), receiver);
    QCOMPARE(int(store().Link_Table[source][receiver]), 1);
    QCOMPARE(int(store().Link_Table[receiver][source]), 1);
    QCOMPARE(int(store().Link_Mode[receiver]), mode);
    QCOMPARE(int(store().Link_Applied), 1);
    // The receiver holds the source's settings of the mode, nothing else.
    const bool eq = mode != 2, filters = mode != 1;
    QCOMPARE(img().HPF_Freq(receiver), (filters ? before.HPF_Freq(source) : before.HPF_Freq(receiver)));
    QCOMPARE(img().LowShift_Freq(receiver), (filters ? before.LowShift_Freq(source) : before.LowShift_Freq(receiver)));
    QCOMPARE(img().EQ_Freq(receiver, 30), (eq ? before.EQ_Freq(source, 30) : before.EQ_Freq(receiver, 30)));
    QCOMPARE(img().EQ_Enable(receiver), (eq ? before.EQ_Enable(source) : before.EQ_Enable(receiver)));
    // The source is untouched.
    QCOMPARE(img().HPF_Freq(source), before.HPF_Freq(source));
    QCOMPARE(img().EQ_Gain(source, 3), before.EQ_Gain(source, 3));

    // Showing the receiver may first send bands whose sliders moved; then
    // come its settings.
    const QList<QByteArray> expected = sentSettings(receiver, mode);
    const QList<QByteArray> got = rig->writes();
    // For mode 0 the expected tail is 31 bands, HPF, LPF, the bypass flag and two shelves, 36
    // frames in all. Anything written before that tail must be one of those frames.
    QVERIFY(got.size() >= expected.size());
    const QList<QByteArray> shown = got.mid(0, got.size() - expected.size());
    for (const QByteArray &f : shown)
        QVERIFY2(expected.contains(f), qPrintable(f.toHex(' ')));
    KX_COMPARE_FRAMES(got.mid(got.size() - expected.size()), expected);
    QCOMPARE(int(store().Current_Band), 0);
    // The machine ends equal to the store in everything the sync copied.
    const ParamImage &m = rig->machine.image();
    // The crossovers and the bands are compared in every mode because sentSettings sends them
    // whatever the mode is. The shelves and the bypass flag are compared only when the mode sends
    // them.
    QCOMPARE(m.HPF_Freq(receiver), img().HPF_Freq(receiver));
    QCOMPARE(m.HPF_Slope(receiver), img().HPF_Slope(receiver));
    QCOMPARE(m.LPF_Type(receiver), img().LPF_Type(receiver));
    if (filters) {
        QCOMPARE(m.HighShift_Gain(receiver), img().HighShift_Gain(receiver));
        QCOMPARE(m.LowShift_Freq(receiver), img().LowShift_Freq(receiver));
    }
    if (eq)
        QCOMPARE(m.EQ_Enable(receiver), img().EQ_Enable(receiver));
    for (int b = 0; b < kBands; ++b) {
        QCOMPARE(m.EQ_Freq(receiver, b), img().EQ_Freq(receiver, b));
        QCOMPARE(m.EQ_Gain(receiver, b), img().EQ_Gain(receiver, b));
        QCOMPARE(m.EQ_Q(receiver, b), img().EQ_Q(receiver, b));
    }
    // The dialog closes itself after the sync; the test waits up to two seconds for it to go, then
    // expects BT_LINK to show the On image.
    QVERIFY(QTest::qWaitFor([&] { return !rig->window->dialogs().linkForm(); }, 2000));
    QVERIFY(kx::form::sheetOf(rig->ui().BT_LINK).startsWith(
        QStringLiteral("QPushButton#BT_LINK{border-image: url(:/PNG/UniAdjLROn.png);")));
}

void tst_LinkForm::laterEditsFollowByMode_data()
{
    QTest::addColumn<int>("modeRadio");
    QTest::addColumn<bool>("filtersFollow");
    QTest::addColumn<bool>("eqFollows");
    QTest::newRow("EQ and filters") << 5 << true << true;
    QTest::newRow("EQ only") << 4 << false << true;
    QTest::newRow("filters only") << 3 << true << false;
}

void tst_LinkForm::laterEditsFollowByMode()
{
    QFETCH(int, modeRadio);
    QFETCH(bool, filtersFollow);
    QFETCH(bool, eqFollows);
    LinkForm *d = openDialog();
    QVERIFY(d);
    (modeRadio == 3 ? d->form()->radioButton_3 : modeRadio == 4 ? d->form()->radioButton_4 : d->form()->radioButton_5)
        ->click();
    // Sync with the default roles links channel 0 to 3 (FL tweeter to FR tweeter), so the edits
    // below on channel 0 reach 3 according to the mode.
    d->form()->pushButton->click();
    rig->window->selectChannel(0);
    rig->clear();

    // These marker values on the partner show whether a later edit was copied: 33 and 111 remain
    // only if nothing followed.
    img().HPF_Freq(3) = 33;
    img().EQ_Gain(3, 4) = 111;
    // The second action of the high-side type menu sets HPF type 1 on the selected channel 0.
    rig->window->crossoverEditor().typeMenu(FilterSide::High)->actions().at(1)->trigger();
    rig->window->eqEditor().commitBandValue(4, EqEditor::BandField::Gain, 222);
    // When filters do not follow, this compares the value with itself, so only the rows where
    // filters follow check the copied type.
    QCOMPARE(img().HPF_Type(3), filtersFollow ? uint8_t(1) : img().HPF_Type(3));
    QCOMPARE(int(img().HPF_Freq(3)), filtersFollow ? int(img().HPF_Freq(0)) : 33);
    QCOMPARE(int(img().EQ_Gain(3, 4)), eqFollows ? 222 : 111);
    const QList<QByteArray> w = rig->writes();
    bool sawPartnerHpf = false, sawPartnerBand = false;
    // The scan only notes whether any written frame starts with each prefix; the test needs a
    // prefix to appear exactly when that part follows.
    for (const QByteArray &f : w) {
        sawPartnerHpf = sawPartnerHpf || f.startsWith(payload({0x05, 0x06, 3}));
        sawPartnerBand = sawPartnerBand || f.startsWith(payload({0x05, 0x08, 3, 4}));
    }
    QCOMPARE(sawPartnerHpf, filtersFollow);
    QCOMPARE(sawPartnerBand, eqFollows);
}

// Channel 7 (FL-FULL) gives to channels 8 and 9, both FR-FULL: both linked,
// and BT_LINK on channel 7 removes one link per click.
void tst_LinkForm::twoPartnersNeedTwoUnlinkClicks()
{
    // Channel 6 gets role 0, and channels 7 and 8 both get role 4, so one source has two mirror
    // receivers.
    img().Output_Role(6) = 0;
    img().Output_Role(7) = 4;
    img().Output_Role(8) = 4;
    rig->window->selectChannel(6);
    LinkForm *d = openDialog();
    QVERIFY(d);
    QSignalSpy changes(d, &LinkForm::LinkForm_ChangeEvent);
    d->form()->pushButton->click();
    QCOMPARE(changes.size(), 2);
    // Change events arrive in ascending receiver order, 7 then 8.
    QCOMPARE(changes.at(0).at(0).value<uint8_t>(), uint8_t(7));
    QCOMPARE(changes.at(1).at(0).value<uint8_t>(), uint8_t(8));
    // Both copies came from channel 7, though channel 8 was shown in between.
    QCOMPARE(int(store().Link_Table[6][7]), 1);
    QCOMPARE(int(store().Link_Table[6][8]), 1);
    // The two receivers are linked only to the source, never to each other.
    QCOMPARE(int(store().Link_Table[7][8]), 0);

    // The sync left the last receiver current, so channel 6 is selected again before its button is
    // checked.
    rig->window->selectChannel(6);
    QVERIFY(kx::form::sheetOf(rig->ui().BT_LINK).contains(QStringLiteral("{border-image: url(:/PNG/UniAdjLROn.png);")));
    // The first click removes only the link to 7, in both directions. It also clears Link_Applied
    // and sets Link_Base to 0xFF, while the link to 8 remains.
    rig->ui().BT_LINK->click();
    QCOMPARE(int(store().Link_Table[6][7]), 0);
    QCOMPARE(int(store().Link_Table[7][6]), 0);
    QCOMPARE(int(store().Link_Table[6][8]), 1);
    QCOMPARE(int(store().Link_Applied), 0);
    QCOMPARE(int(store().Link_Base), 0xFF);
    QVERIFY(QTest::qWaitFor([&] { return !rig->window->dialogs().linkForm(); }, 2000));
    rig->ui().BT_LINK->click();
    QCOMPARE(int(store().Link_Table[6][8]), 0);
    // Once no link is left, the button returns to the Nor image.
    QVERIFY(kx::form::sheetOf(rig->ui().BT_LINK).contains(QStringLiteral("{border-image: url(:/PNG/UniAdjLRNor.png);")));
    // Now unlinked, the click opens the dialog again.
    rig->ui().BT_LINK->click();
    QVERIFY(rig->window->dialogs().linkForm());
    rig->window->dialogs().linkForm()->close();
}

void tst_LinkForm::noMirrorLinksNothing()
{
    // Channel 8 keeps a default role with no mirror, so the sync links nothing, yet Link_Applied
    // is still set.
    rig->window->selectChannel(8); // CEN-FULL
    rig->clear();
    LinkForm *d = openDialog();
    QSignalSpy changes(d, &LinkForm::LinkForm_ChangeEvent);
    d->form()->pushButton->click();
    QCOMPARE(changes.size(), 0);
    QCOMPARE(int(store().Link_Applied), 1);
    for (int j = 0; j < kChannels; ++j)
        QCOMPARE(int(store().Link_Table[8][j]), 0);
    QCOMPARE(int(store().Current_Channel), 8);
    // No receiver means no frames at all, and the current channel stays 8.
    KX_COMPARE_FRAMES(rig->writes(), QList<QByteArray>{});
}

void tst_LinkForm::closeKeepsRadioChoices()
{
    rig->window->selectChannel(2);
    LinkForm *d = openDialog();
    // Radio 2 sets Link_Base to 1 and radio 3 sets mode 2 on channel 2. Closing keeps both values
    // without linking anything.
    d->form()->radioButton_2->click();
    d->form()->radioButton_3->click();
    d->form()->BT_CLOSE->click();
    QCOMPARE(int(store().Link_Base), 1);
    QCOMPARE(int(store().Link_Mode[2]), 2);
    QVERIFY(QTest::qWaitFor([&] { return !rig->window->dialogs().linkForm(); }, 2000));
    for (int j = 0; j < kChannels; ++j)
        QCOMPARE(int(store().Link_Table[2][j]), 0);
}

void tst_LinkForm::englishCaptions()
{
    // Captions follow Language_English at the moment the dialog opens, which is why the dialog is
    // closed and reopened after the flag is cleared.
    rig->con.Language_English = 1;
    LinkForm *d = openDialog();
    QCOMPARE(d->form()->lineEdit->text(), QStringLiteral("Parameter joint Set"));
    QCOMPARE(d->form()->radioButton_2->text(), QStringLiteral("Based on the right channel"));
    QCOMPARE(d->form()->radioButton_5->text(), QStringLiteral("Joint EQ and Filter"));
    QCOMPARE(d->form()->pushButton->text(), QStringLiteral("Sync"));
    // The title is compared with the same non-English text even with English on. The window is
    // also frameless and has a fixed size of 578 by 227.
    QCOMPARE(d->windowTitle(), QStringLiteral("左右联调"));
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(d->size(), QSize(578, 227));
    d->close();
    rig->con.Language_English = 0;
    d = openDialog();
    QCOMPARE(d->form()->lineEdit->text(), QStringLiteral("   参数联调同步"));
    QCOMPARE(d->form()->radioButton_4->text(), QStringLiteral("均衡联调"));
    d->close();
}

void tst_LinkForm::leftDragMovesRightDoesNot()
{
    LinkForm *d = openDialog();
    d->move(100, 100);
    const QPoint start = d->frameGeometry().topLeft();
    // Events go straight to the dialog through sendEvent, with the local position mapped from the
    // global one, so no window system is involved.
    const auto mouse = [d](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, d->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(d, &e);
    };
    mouse(QEvent::MouseButtonPress, start + QPoint(30, 40), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, start + QPoint(80, 90), Qt::NoButton, Qt::RightButton);
    // A right-button drag leaves the dialog in place.
    QCOMPARE(d->frameGeometry().topLeft(), start);
    mouse(QEvent::MouseButtonPress, start + QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, start + QPoint(80, 90), Qt::NoButton, Qt::LeftButton);
    // Pressing at (30,40) and moving to (80,90) is a 50,50 drag, and the frame moves by exactly
    // that offset.
    QCOMPARE(d->frameGeometry().topLeft(), start + QPoint(50, 50));
    d->close();
}

QTEST_MAIN(tst_LinkForm)
#include "tst_link_form.moc"
