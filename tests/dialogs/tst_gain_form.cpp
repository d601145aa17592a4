// The input-sensitivity dialog against the simulated machine: what opening
// shows and repairs, typed values and refused ones, sliders, and the frames.
#include "app/dialogs.h"
#include "dialogs/gain_form.h"
#include "app/option_menu.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>

using namespace kx;
using test::hex;
using test::MachineRig;

namespace {
// Builds the expected 0562 frame: the prefix from hex, then the seven sensitivity bytes in row
// order. The const_cast only lets the accessor be called for reading.
QByteArray sensitivityFrame(const ParamImage &img)
{
    QByteArray p = hex("0562");
    for (int k = 0; k < 7; ++k)
        p.append(char(const_cast<ParamImage &>(img).Input_Sensitivity(k)));
    return p;
}
// Each int becomes one char, so 200 and 255 stay single bytes and read back as the same values
// through uchar.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}
QByteArray stored(ParamImage &img)
{
    QByteArray out;
    for (int k = 0; k < 7; ++k)
        out.append(char(img.Input_Sensitivity(k)));
    return out;
}

struct Fixture : MachineRig {
    GainForm *dialog = nullptr;
    // With sync true, the values go into the machine's image and connectAndSync reads them into
    // the store. With false, they go straight into the store and nothing connects. An empty list
    // leaves every byte as it was.
    explicit Fixture(bool sync, std::initializer_list<int> sensitivities)
    {
        int k = 0;
        for (int v : sensitivities)
            (sync ? machine.image() : con.store.Param_Image).Input_Sensitivity(k++) = uint8_t(v);
        if (sync && !connectAndSync())
            qFatal("no read-back");
    }
    void open()
    {
        // The third option-menu item opens the sensitivity dialog.
        window->optionMenu().item(2)->trigger();
        dialog = window->dialogs().sensitivity();
    }
    // Upper (and lower) field texts of the seven rows, byte order.
    QStringList shown() const
    {
        QStringList t;
        // Only some rows have a lower field, so the list can be longer than seven. The expected
        // lists hold ten texts, with rows 0, 5 and 6 each giving two.
        for (int k = 0; k < 7; ++k) {
            t << dialog->field(k)->text();
            if (dialog->lowerField(k))
                t << dialog->lowerField(k)->text();
        }
        return t;
    }
    void type(int k, const QString &text)
    {
        dialog->field(k)->setText(text);
        QTest::keyClick(dialog->field(k), Qt::Key_Return);
    }
};
} // namespace

class tst_GainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void openingRepairsAndShows_data();
    void openingRepairsAndShows();
    void openingWhileSynchronisedSendsMovedSliders();
    void typed_data();
    void typed();
    void everyHighLevelTenthIsFound();
    void sameByteStoresNothing();
    void sliderNotSynchronised();
    void englishAndReadBack();
};

void tst_GainForm::openingRepairsAndShows_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("texts");
    // Opening repairs bytes outside a row's range: here rows 0, 5 and 6 become 120 and row 1
    // becomes 33, while the dB rows stay 0.
    QTest::newRow("all zero (no read-back)")
        << bytes({0, 0, 0, 0, 0, 0, 0}) << bytes({120, 33, 0, 0, 0, 120, 120})
        << QStringList{"5.7V", "8.5V", "1.5V", "0.0dB", "0.0dB", "0.0dB", "5.7V", "8.5V", "5.7V", "8.5V"};
    // Row 4's 71 is repaired to 0, yet row 2 keeps 70.
    QTest::newRow("high-level 100, 85, 120")
        << bytes({100, 15, 70, 34, 71, 85, 120}) << bytes({100, 15, 70, 34, 0, 85, 120})
        << QStringList{"7.0V", "10.5V", "3.3V", "7.0dB", "3.4dB", "0.0dB", "8.0V", "12.0V", "5.7V", "8.5V"};
    // Row 0's 84 is one below its slider minimum of 85 and is repaired to 120.
    QTest::newRow("out of range everywhere")
        << bytes({84, 34, 200, 255, 71, 121, 14}) << bytes({120, 33, 0, 0, 0, 120, 120})
        << QStringList{"5.7V", "8.5V", "1.5V", "0.0dB", "0.0dB", "0.0dB", "5.7V", "8.5V", "5.7V", "8.5V"};
}

void tst_GainForm::openingRepairsAndShows()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, texts);
    Fixture f(false, {});
    for (int k = 0; k < 7; ++k)
        f.con.store.Param_Image.Input_Sensitivity(k) = uint8_t(before[k]);
    f.open();
    QVERIFY(f.dialog && f.dialog->isVisible());
    QCOMPARE(f.dialog->size(), QSize(374, 360));
    QCOMPARE(stored(f.con.store.Param_Image), after);
    QCOMPARE(f.shown(), texts);
    for (int k = 0; k < 7; ++k)
        QCOMPARE(f.dialog->slider(k)->value(), int(uchar(after[k])));
    QCOMPARE(f.dialog->slider(0)->minimum(), 85);
    QCOMPARE(f.dialog->slider(0)->maximum(), 120);
    QVERIFY(f.dialog->styleSheet().contains(QStringLiteral("GainForm.png")));
}

// Opening moves sliders from the form's positions to the stored bytes; each
// move runs like a user's, so the seven bytes go out while synchronised.
void tst_GainForm::openingWhileSynchronisedSendsMovedSliders()
{
    // All seven values are already in range, so opening leaves the store as it was.
    Fixture f(true, {100, 20, 10, 47, 60, 85, 120});
    f.open();
    const QList<QByteArray> sent = f.received(hex("0562"));
    QVERIFY(!sent.isEmpty());
    // Each frame sent while opening must equal the final stored bytes.
    for (const QByteArray &p : sent)
        QCOMPARE(p, sensitivityFrame(f.con.store.Param_Image));
    QCOMPARE(stored(f.con.store.Param_Image), bytes({100, 20, 10, 47, 60, 85, 120}));
    f.checkNoUnexpectedMessages();
}

void tst_GainForm::typed_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("byte"); // -1: refused, the old byte stays
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    // Row 0 "7.7" stores 89, and the field then shows 7.8V, the text for the stored byte rather
    // than what was typed. Likewise, "5.8" on row 5 stores 120 and shows 5.7V.
    QTest::newRow("HI 7.7") << 0 << "7.7" << 89 << "7.8V" << "11.6V";
    QTest::newRow("HI 5.8") << 5 << "5.8" << 120 << "5.7V" << "8.5V";
    QTest::newRow("HI 5.7") << 6 << "5.7" << 120 << "5.7V" << "8.5V";
    QTest::newRow("HI 8.0") << 6 << "8.0" << 85 << "8.0V" << "12.0V";
    // High-level rows accept only plain tenths. A second decimal, a unit suffix, or anything above
    // 8.0 or not finite is refused.
    QTest::newRow("HI 5.85 not a tenth") << 0 << "5.85" << -1 << "" << "";
    QTest::newRow("HI 7.9V with unit") << 0 << "7.9V" << -1 << "" << "";
    QTest::newRow("HI 8.1") << 0 << "8.1" << -1 << "" << "";
    QTest::newRow("HI nan") << 0 << "nan" << -1 << "" << "";
    QTest::newRow("HI inf") << 5 << "inf" << -1 << "" << "";
    QTest::newRow("AUX 2.4") << 1 << "2.4" << 24 << "2.4V" << "";
    QTest::newRow("AUX 1.5") << 1 << "1.5" << 33 << "1.5V" << "";
    QTest::newRow("AUX 2.45") << 1 << "2.45" << -1 << "" << "";
    QTest::newRow("AUX 3.4") << 1 << "3.4" << -1 << "" << "";
    // The dB rows accept 3.45 and store 34, while AUX refuses 2.45.
    QTest::newRow("BT 3.45") << 2 << "3.45" << 34 << "3.4dB" << "";
    QTest::newRow("OPT 7") << 3 << "7" << 70 << "7.0dB" << "";
    QTest::newRow("COAX 0") << 4 << "0" << 0 << "0.0dB" << "";
    QTest::newRow("COAX 7.01") << 4 << "7.01" << -1 << "" << "";
    QTest::newRow("BT -1") << 2 << "-1" << -1 << "" << "";
    QTest::newRow("BT -inf") << 2 << "-inf" << -1 << "" << "";
    QTest::newRow("OPT empty") << 3 << "" << -1 << "" << "";
}

void tst_GainForm::typed()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, byte);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    // Rows 5 and 6 start at 100, so the 5.7 and 8.0 entries do change their bytes.
    Fixture f(true, {100, 20, 10, 47, 60, 100, 100});
    f.open();
    // Frames sent while opening are dropped, so only the typed entry's frames are checked.
    f.forgetReceived();
    const QByteArray before = stored(f.con.store.Param_Image);
    const QStringList textsBefore = f.shown();
    f.type(row, typed);
    if (byte < 0) {
        QCOMPARE(stored(f.con.store.Param_Image), before);
        QCOMPARE(f.shown(), textsBefore);
        QVERIFY(f.received(hex("0562")).isEmpty());
        return;
    }
    QCOMPARE(int(f.con.store.Param_Image.Input_Sensitivity(row)), byte);
    QCOMPARE(f.dialog->slider(row)->value(), byte);
    QCOMPARE(f.dialog->field(row)->text(), upper);
    if (!lower.isEmpty())
        QCOMPARE(f.dialog->lowerField(row)->text(), lower);
    QCOMPARE(f.received(hex("0562")), QList<QByteArray>{sensitivityFrame(f.con.store.Param_Image)});
    QCOMPARE(int(f.machine.image().Input_Sensitivity(row)), byte);
}

// Every one of the 24 tenths 8.0 ... 5.7 V is accepted and stores i x 1.6 + 85.
void tst_GainForm::everyHighLevelTenthIsFound()
{
    Fixture f(false, {});
    f.open();
    for (int i = 0; i < 24; ++i) {
        // The loop types "8.0" at i=0 down to "5.7" at i=23. The expected byte is the truncated
        // i*1.6+85, capped at 120: i=1 gives 86, and i=23 gives 121.8, which truncates to 121 and
        // is capped to 120.
        f.type(0, QString::number((80 - i) / 10.0, 'f', 1));
        QCOMPARE(int(f.con.store.Param_Image.Input_Sensitivity(0)), std::min(int(i * 1.6 + 85), 120));
    }
}

// A value that gives the byte the row holds: nothing stored anew, nothing
// sent, the typed text stays.
void tst_GainForm::sameByteStoresNothing()
{
    Fixture f(true, {100, 20, 10, 47, 60, 100, 100});
    f.open();
    f.forgetReceived();
    // The field keeps the typed "1.05" instead of being reformatted.
    f.type(2, "1.05"); // byte 10 again
    QCOMPARE(f.dialog->field(2)->text(), QStringLiteral("1.05"));
    QVERIFY(f.received(hex("0562")).isEmpty());
}

void tst_GainForm::sliderNotSynchronised()
{
    Fixture f(true, {100, 20, 10, 47, 60, 100, 100});
    f.open();
    f.forgetReceived();
    // With Link_State 1, a slider move still stores the byte and updates the text but sends
    // nothing. At 2, the next move sends the whole frame.
    f.con.session.Link_State = 1;
    f.dialog->slider(3)->setValue(12);
    QCOMPARE(int(f.con.store.Param_Image.Input_Sensitivity(3)), 12);
    QCOMPARE(f.dialog->field(3)->text(), QStringLiteral("1.2dB"));
    QVERIFY(f.received(hex("0562")).isEmpty());
    f.con.session.Link_State = 2;
    f.dialog->slider(0)->setValue(120);
    QCOMPARE(f.received(hex("0562")), QList<QByteArray>{sensitivityFrame(f.con.store.Param_Image)});
}

// Built in English; an open dialog follows a read-back without sending, and
// opening again replaces it.
void tst_GainForm::englishAndReadBack()
{
    Fixture f(true, {100, 20, 10, 47, 60, 100, 100});
    f.window->applyLanguage(true);
    f.open();
    QVERIFY(f.dialog->styleSheet().contains(QStringLiteral("GainForm_En.png")));
    QCOMPARE(f.dialog->form()->label_2->text(), QStringLiteral("sensitivity setting"));
    f.forgetReceived();
    f.machine.image().Input_Sensitivity(0) = 85;
    // The machine changes after the dialog is open, so only the read-back can bring the new values
    // into it.
    f.machine.image().Input_Sensitivity(4) = 200; // repaired to 0 on show
    f.window->startReadBack();
    QVERIFY(QTest::qWaitFor([&] { return f.dialog->field(0)->text() == QStringLiteral("8.0V"); }, 10000));
    QCOMPARE(f.dialog->slider(0)->value(), 85);
    QCOMPARE(f.dialog->field(4)->text(), QStringLiteral("0.0dB"));
    // The read-back updates the dialog without sending any 0562 frame.
    QCOMPARE(f.framesWith(hex("0562")), 0);

    QPointer<GainForm> first = f.dialog;
    // The test waits until the transfer reports not busy before opening again, and reopening then
    // deletes the old dialog.
    QVERIFY(QTest::qWaitFor([&] { return !f.con.xfer.busy(); }, 5000));
    f.open();
    QVERIFY(first.isNull());
    QVERIFY(f.dialog);
}

QTEST_MAIN(tst_GainForm)
#include "tst_gain_form.moc"
