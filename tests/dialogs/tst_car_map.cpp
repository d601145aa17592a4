// The car-plan delay dialog against the simulated machine: positions from the
// channel roles, typed delays in cm and ms, the wheel and arrow keys at both
// ends, group members, refused entries, the unit switch and the one-dialog rule.
#include "app/dialogs.h"
#include "dialogs/car_map.h"
#include "matrix/matrix.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>
#include <QMenu>

using namespace kx;
using test::hex;
using test::MachineRig;

namespace {
// Position indices of the plan, in the form's order.
enum Pos { FL_1, FL_2, FL_3, FR_1, FR_2, FR_3, RL_1, RL_2, RL_3, RR_1, RR_2, RR_3, Cent, Sub_1, Sub_2 };

QByteArray delayFrame(int ch, int d)
{
    QByteArray p = hex("0509");
    p.append(char(ch)).append(char(d & 0xFF)).append(char(d >> 8));
    return p;
}

void wheel(QWidget *w, int dy)
{
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Roles of channels 1..10; the rest of the image as the machine has it.
void setRoles(ParamImage &img, std::initializer_list<int> roles)
{
    int c = 0;
    for (int r : roles)
        img.Output_Role(c++) = uint8_t(r);
}

struct Fixture : MachineRig {
    CarMap *map = nullptr;
    // Roles and delays are the machine's; the dialog opens after the read-back.
    explicit Fixture(std::initializer_list<int> roles)
    {
        setRoles(machine.image(), roles);
        for (int c = 0; c < kChannels; ++c)
            machine.image().CH_Delay(c) = 0;
        if (!connectAndSync())
            qFatal("no read-back");
        QTest::mouseClick(ui().BT_CAR_MAP, Qt::LeftButton);
        map = window->dialogs().carMap();
    }
    QString mainDelay(int c) { return window->tables().Edit_CHDelay_Table[size_t(c)]->text(); }
    int delay(int c) { return con.store.Param_Image.CH_Delay(c); }
    void type(int pos, const QString &text)
    {
        map->field(pos)->setText(text);
        QTest::keyClick(map->field(pos), Qt::Key_Return);
    }
};

const std::initializer_list<int> kPlan = {1, 3, 5, 7, 8, 12, 16, 17, 19, 28};
} // namespace

class tst_CarMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void positionsFromRoles();
    void lowestChannelOfAPosition();
    void typedEntries_data();
    void typedEntries();
    void wheelAndKeysAtBothEnds();
    void groupsMoveByTheRoundedStep();
    void groupRefusal();
    void unitSwitch();
    void oneDialogAtATimeFollowingTheStore();
    void followsTheMainWindow();
    void englishBackground();
};

void tst_CarMap::positionsFromRoles()
{
    Fixture f(kPlan);
    CarMap *m = f.map;
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QCOMPARE(m->size(), QSize(380, 380));
    QCOMPARE(m->windowTitle(), QStringLiteral("分配示图"));
    // FL tweeter ch1, FL woofer ch2, FR tweeter ch3, FR woofer ch4, RL full ch5,
    // RR full ch6, L-sub ch7, R-sub ch8, centre ch9; ch10 is off (no position).
    const QList<int> shownPositions = {FL_1, FL_3, FR_1, FR_3, RL_3, RR_3, Sub_1, Sub_2, Cent};
    const QList<int> channels = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int p = 0; p < form::kCarPositions; ++p) {
        const int k = shownPositions.indexOf(p);
        QCOMPARE(m->field(p)->isVisibleTo(m), k >= 0);
        QCOMPARE(m->badge(p)->isVisibleTo(m), k >= 0);
        QCOMPARE(m->channelOf(p), k >= 0 ? channels[k] : -1);
        if (k >= 0)
            QCOMPARE(m->field(p)->text(), QStringLiteral("0"));
    }
    QCOMPARE(m->form()->BT_Unit->text(), QStringLiteral("cm"));
    QVERIFY(m->badge(Cent)->icon().cacheKey() != m->badge(FL_1)->icon().cacheKey());
}

// Channels 2 and 5 both FR tweeter: the position shows and edits channel 2.
void tst_CarMap::lowestChannelOfAPosition()
{
    Fixture f({1, 5, 3, 7, 5, 12, 16, 17, 19, 28});
    f.con.store.Param_Image.CH_Delay(4) = 77;
    f.map->showStored();
    QCOMPARE(f.map->channelOf(FR_1), 1);
    QCOMPARE(f.map->field(FR_1)->text(), QStringLiteral("0"));
    f.type(FR_1, "120");
    QCOMPARE(f.delay(1), 120);
    QCOMPARE(f.delay(4), 77);
    QCOMPARE(f.map->field(FR_1)->text(), QStringLiteral("120"));
    QCOMPARE(f.received(hex("0509")), QList<QByteArray>{delayFrame(1, 120)});
}

void tst_CarMap::typedEntries_data()
{
    QTest::addColumn<bool>("inCm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored"); // -1: refused
    QTest::addColumn<QString>("shown");
    QTest::newRow("cm 120") << true << "120" << 120 << "120";
    QTest::newRow("cm 120cm") << true << "120cm" << 120 << "120";
    QTest::newRow("cm suffix ms only stripped") << true << "120ms" << 120 << "120";
    QTest::newRow("cm 12.5 rounds up") << true << "12.5" << 13 << "13";
    QTest::newRow("cm 668") << true << "668" << 668 << "668";
    QTest::newRow("ms 1ms") << false << "1ms" << 34 << "1.00";
    QTest::newRow("ms 1.5") << false << "1.5" << 51 << "1.50";
    QTest::newRow("ms 20.00 (668 cm)") << false << "19.65" << 668 << "20.00";
    QTest::newRow("ms 20 above 668 cm") << false << "20" << -1 << "";
    QTest::newRow("cm 669") << true << "669" << -1 << "";
    QTest::newRow("cm -3") << true << "-3" << -1 << "";
    QTest::newRow("cm letters") << true << "abc" << -1 << "";
    QTest::newRow("cm nan") << true << "nan" << -1 << "";
    QTest::newRow("cm inf") << true << "inf" << -1 << "";
    QTest::newRow("ms -inf") << false << "-inf" << -1 << "";
    QTest::newRow("cm empty") << true << "" << -1 << "";
}

void tst_CarMap::typedEntries()
{
    QFETCH(bool, inCm);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    Fixture f(kPlan);
    f.con.store.Param_Image.CH_Delay(1) = 40;
    if (!inCm)
        f.map->unitMenu()->actions().at(0)->trigger(); // "ms"
    f.map->showStored();
    const QString before = f.map->field(FL_3)->text();
    f.type(FL_3, typed);
    if (stored < 0) {
        QCOMPARE(f.delay(1), 40);
        QCOMPARE(f.map->field(FL_3)->text(), before);
        QVERIFY(f.received(hex("0509")).isEmpty());
        return;
    }
    QCOMPARE(f.delay(1), stored);
    QCOMPARE(f.map->field(FL_3)->text(), shown);
    QCOMPARE(f.mainDelay(1), shown);
    QCOMPARE(f.received(hex("0509")), QList<QByteArray>{delayFrame(1, stored)});
    QCOMPARE(int(f.machine.image().CH_Delay(1)), stored);
    f.checkNoUnexpectedMessages();
}

void tst_CarMap::wheelAndKeysAtBothEnds()
{
    Fixture f(kPlan);
    QLineEdit *field = f.map->field(FL_1); // channel 1, delay 0
    for (int i = 0; i < 3; ++i)
        wheel(field, 120);
    QCOMPARE(f.delay(0), 3);
    QCOMPARE(field->text(), QStringLiteral("3"));
    QCOMPARE(f.mainDelay(0), QStringLiteral("3"));
    f.map->unitMenu()->actions().at(0)->trigger(); // ms: the step stays one centimetre
    QCOMPARE(field->text(), QStringLiteral("0.09"));
    f.map->unitMenu()->actions().at(1)->trigger();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(f.delay(0), 0); // no wrap below 0
    wheel(field, 0);        // no notch, nothing
    QCOMPARE(f.delay(0), 0);

    f.con.store.Param_Image.CH_Delay(0) = 667;
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    wheel(field, 120);
    QCOMPARE(f.delay(0), 668);
    QCOMPARE(field->text(), QStringLiteral("668"));
    const QList<QByteArray> sent = f.received(hex("0509"));
    QVERIFY(sent.size() >= 6);
    QCOMPARE(sent.first(), delayFrame(0, 1));
    QCOMPARE(sent.last(), delayFrame(0, 668));
    // Other keys go to the field.
    QTest::keyClick(field, Qt::Key_Left);
    QCOMPARE(f.delay(0), 668);
}

// Channels 1, 2 and 4 share group 2: members move by what the edited channel
// moved after rounding, and their main-window fields and frames follow.
void tst_CarMap::groupsMoveByTheRoundedStep()
{
    Fixture f(kPlan);
    Store &s = f.con.store;
    s.Sync_Groups[0][1] = s.Sync_Groups[1][1] = s.Sync_Groups[3][1] = 1;
    s.Param_Image.CH_Delay(1) = 100;
    s.Param_Image.CH_Delay(3) = 10;
    f.map->showStored();
    f.type(FL_1, "12.6"); // channel 1: 0 -> 13
    QCOMPARE(f.delay(0), 13);
    QCOMPARE(f.delay(1), 113);
    QCOMPARE(f.delay(3), 23);
    QCOMPARE(f.delay(2), 0);
    QCOMPARE(f.mainDelay(1), QStringLiteral("113"));
    QCOMPARE(f.map->field(FR_3)->text(), QStringLiteral("23"));
    const QList<QByteArray> sent = f.received(hex("0509"));
    QCOMPARE(sent, (QList<QByteArray>{delayFrame(1, 113), delayFrame(3, 23), delayFrame(0, 13)}));
    // The wheel moves the group by one.
    wheel(f.map->field(FL_3), -120);
    QCOMPARE(f.delay(1), 112);
    QCOMPARE(f.delay(0), 12);
    QCOMPARE(f.delay(3), 22);
}

void tst_CarMap::groupRefusal()
{
    Fixture f(kPlan);
    Store &s = f.con.store;
    s.Sync_Groups[0][0] = s.Sync_Groups[2][0] = 1;
    s.Param_Image.CH_Delay(0) = 10;
    s.Param_Image.CH_Delay(2) = 600;
    f.map->showStored();
    f.type(FL_1, "100"); // channel 3 would reach 690
    QCOMPARE(f.delay(0), 10);
    QCOMPARE(f.delay(2), 600);
    QCOMPARE(f.map->field(FL_1)->text(), QStringLiteral("10"));
    s.Param_Image.CH_Delay(2) = 668;
    QTest::keyClick(f.map->field(FL_1), Qt::Key_Up); // channel 3 would pass 668
    QCOMPARE(f.delay(0), 10);
    QVERIFY(f.received(hex("0509")).isEmpty());
}

void tst_CarMap::unitSwitch()
{
    Fixture f(kPlan);
    f.con.store.Param_Image.CH_Delay(8) = 668;
    f.con.store.Param_Image.CH_Delay(9) = 100; // no position, main window only
    f.map->showStored();
    f.map->unitMenu()->actions().at(0)->trigger();
    QCOMPARE(f.con.store.Delay_Unit_Cm, 0);
    QCOMPARE(f.map->form()->BT_Unit->text(), QStringLiteral("ms"));
    QCOMPARE(f.map->field(Cent)->text(), QStringLiteral("20.00"));
    QCOMPARE(f.mainDelay(8), QStringLiteral("20.00"));
    QCOMPARE(f.mainDelay(9), QStringLiteral("2.94"));
    QCOMPARE(f.ui().BT_Unit->text(), QStringLiteral("ms"));
    f.map->unitMenu()->actions().at(1)->trigger();
    QCOMPARE(f.map->field(Cent)->text(), QStringLiteral("668"));
    QCOMPARE(f.mainDelay(9), QStringLiteral("100"));
    QVERIFY(f.received(hex("05")).isEmpty());
}

// Opening again builds a new dialog in place of the old; an open dialog
// follows a read-back (roles and delays) and sends nothing for it.
void tst_CarMap::oneDialogAtATimeFollowingTheStore()
{
    Fixture f(kPlan);
    QPointer<CarMap> first = f.map;
    first->unitMenu()->actions().at(0)->trigger();
    QTest::mouseClick(f.ui().BT_CAR_MAP, Qt::LeftButton);
    QVERIFY(first.isNull());
    CarMap *second = f.window->dialogs().carMap();
    QCOMPARE(second->form()->BT_Unit->text(), QStringLiteral("ms"));
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(tops.begin(), tops.end(), [](QWidget *w) { return qobject_cast<CarMap *>(w); }), 1);

    f.machine.image().CH_Delay(0) = 200;
    f.machine.image().Output_Role(9) = 10; // RL mid
    f.window->startReadBack();
    QVERIFY(QTest::qWaitFor([&] { return f.con.store.Param_Image.CH_Delay(0) == 200 && f.con.session.Link_State == 2; }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return second->field(FL_1)->text() == QStringLiteral("5.88"); }, 2000));
    QVERIFY(second->field(RL_2)->isVisibleTo(second));
    QCOMPARE(f.framesWith(hex("0509")), 0);

    QPointer<CarMap> last = second;
    f.window.reset();
    QVERIFY(last.isNull());
}

// An open plan follows, at once and without sending, the main window's unit
// (so a typed number means what the plan shows), its delays with their group
// moves, and the roles the sources dialog changes.
void tst_CarMap::followsTheMainWindow()
{
    Fixture f(kPlan);
    CarMap *m = f.map;
    f.ui().BT_Unit->menu()->actions().at(0)->trigger(); // ms
    QCOMPARE(m->form()->BT_Unit->text(), QStringLiteral("ms"));
    QCOMPARE(m->field(Cent)->text(), QStringLiteral("0.00"));
    QVERIFY(f.received(hex("05")).isEmpty());
    f.type(Cent, "15"); // 15 ms: 510 cm of sound path
    QCOMPARE(f.delay(8), 510);
    QCOMPARE(f.received(hex("0509")), QList<QByteArray>{delayFrame(8, 510)});
    f.ui().BT_Unit->menu()->actions().at(1)->trigger(); // cm
    QCOMPARE(m->field(Cent)->text(), QStringLiteral("510"));

    // A delay typed in the main window, and a group member moved with it.
    f.con.store.Sync_Groups[0][2] = 1;
    f.con.store.Sync_Groups[1][2] = 1;
    QLineEdit *mainField = f.window->tables().Edit_CHDelay_Table[0];
    mainField->setText(QStringLiteral("40"));
    QTest::keyClick(mainField, Qt::Key_Return);
    QCOMPARE(m->field(FL_1)->text(), QStringLiteral("40"));
    QCOMPARE(m->field(FL_3)->text(), QStringLiteral("40"));

    // Channel 10 (off) becomes the RL mid in the sources dialog: its position shows.
    QVERIFY(!m->field(RL_2)->isVisibleTo(m));
    QTest::mouseClick(f.ui().BT_SOURCE_SET, Qt::LeftButton);
    Matrix *sources = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Matrix *>(w))
            sources = d;
    QVERIFY(sources);
    f.con.store.Param_Image.CH_Delay(9) = 0;
    sources->roleAction(9, 10)->trigger();
    QCOMPARE(int(f.con.store.Param_Image.Output_Role(9)), 10);
    QVERIFY(m->field(RL_2)->isVisibleTo(m));
    QCOMPARE(m->channelOf(RL_2), 9);
    QCOMPARE(f.received(hex("0509")).size(), 3); // the typed 15 ms and the group's two
}

void tst_CarMap::englishBackground()
{
    Fixture f(kPlan);
    f.window->applyLanguage(true);
    QTest::mouseClick(f.ui().BT_CAR_MAP, Qt::LeftButton);
    CarMap *m = f.window->dialogs().carMap();
    QVERIFY(m->styleSheet().contains(QStringLiteral("CarMapNor_EN.png")));
    QCOMPARE(m->form()->label_2->text(), QStringLiteral("   "));
}

QTEST_MAIN(tst_CarMap)
#include "tst_car_map.moc"
