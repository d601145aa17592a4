// The compare with the machine against the simulated machine through a real
// pseudo-terminal: fields changed behind the console's back are listed by
// name with both values; sending heals them; taking them is one undo step;
// the compare of scene files. And the compare of two images itself.
#include "app/edit_history.h"
#include "app/option_menu.h"
#include "compare/compare_controller.h"
#include "compare/compare_dialog.h"
#include "compare/image_compare.h"
#include "graph/response_math.h"
#include "model/store.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QUndoStack>
#include <cstring>

using namespace kx;
using namespace kx::test;
using fields::FieldId;

namespace {

QStringList lines(const compare::Comparison &c)
{
    QStringList out;
    for (const compare::Row &r : c.rows)
        out << c.line(r);
    return out;
}

// The machine's knob moves three fields behind the console's back.
void turnKnobs(SimulatedMachine &m)
{
    m.image().EQ_Gain(2, 11) = uint16_t(m.image().EQ_Gain(2, 11) - 30); // 3 dB down
    m.image().CH_Delay(3) = uint16_t(m.image().CH_Delay(3) + 25);
    m.image().Mix_Matrix(0, 1, 4) = 40;
}

struct CompareRig : MachineRig {
    CompareController &compares() { return window->compareControl(); }
    // Runs the Option menu's item and waits for the compare to be shown.
    CompareDialog *compareNow()
    {
        window->optionMenu().compareItem()->trigger();
        CompareDialog *d = compares().machineDialog();
        if (!d || !QTest::qWaitFor([&] { return !con.xfer.busy() && d->takeButton()->isEnabled() ==
                                                                          !compares().machineResult().agree(); },
                                   10000))
            return nullptr;
        return d;
    }
    bool settled()
    {
        return QTest::qWaitFor([&] { return !con.xfer.busy(); }, 10000);
    }
};

} // namespace

class tst_Compare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void imagesCompareAsShown_data();
    void imagesCompareAsShown();
    void knobChangesListedSentAndTaken();
    void refusedWhenNotLinkedOrBusy();
    void sceneFilesCompared();
    void eachDialogActsOnItsOwnRows();
    void outOfRangeValuesReadAsRepaired();
};

void tst_Compare::imagesCompareAsShown_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("line"); // empty: the two agree as shown
    Store s;
    s.loadDefaults();
    const ParamImage &d = s.Param_Image;
    const QString ch3 = QStringLiteral("CH3 ") + fields::indexLabel(fields::Dim::Channel, 2, &d, true).mid(4);
    QTest::newRow("EQ gain") << off::EQ_Gain + 2 * (2 * kBands + 11) << 120 << 150
                             << ch3 + QStringLiteral(" · EQ band 12 · gain · -3.0 dB · 0.0 dB");
    QTest::newRow("two matrix points, both off") << off::Mix_Matrix + 5 << 101 << 0x80 << QString();
    QTest::newRow("matrix point on and off")
        << off::Mix_Matrix + 5 << 40 << 0x80 << QStringLiteral("HI · input 1 · CH6 FR-Woofer · mix level · 40 % · Off");
    QTest::newRow("reserved byte") << 4000 << 0 << 0x5A << QStringLiteral("reserved byte 4000 · 0x00 · 0x5A");
}

// Two images differ only where their shown values do; the words are the
// field table's, with the channel's role from the first image.
void tst_Compare::imagesCompareAsShown()
{
    QFETCH(int, offset);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, line);
    Store s;
    s.loadDefaults();
    ParamImage x = s.Param_Image, y = s.Param_Image;
    x.data()[offset] = uint8_t(a);
    y.data()[offset] = uint8_t(b);
    const compare::Comparison c = compare::compareImages(x, y);
    if (line.isEmpty()) {
        QVERIFY(c.agree());
        return;
    }
    QCOMPARE(int(c.rows.size()), 1);
    QVERIFY2(c.line(c.rows[0]).startsWith(line), qPrintable(c.line(c.rows[0])));
    QCOMPARE(c.rows[0].offset, offset);
}

// Three fields changed on the machine: the compare lists exactly those, named
// and with both values; sending leaves the next compare empty; taking makes
// the console equal to the machine, and one undo puts the console's values
// back on both sides.
void tst_Compare::knobChangesListedSentAndTaken()
{
    CompareRig r;
    QVERIFY(r.connectAndSync());
    const ParamImage before = r.con.store.Param_Image;
    CompareDialog *d = r.compareNow();
    QVERIFY(d);
    QVERIFY(r.compares().machineResult().agree());
    QCOMPARE(d->summary(), QStringLiteral("控制台与机器一致"));

    turnKnobs(r.machine);
    QVERIFY(r.compareNow());
    const compare::Comparison &c = r.compares().machineResult();
    QCOMPARE(int(c.rows.size()), 3);
    const ParamImage &m = r.machine.image();
    const struct {
        FieldId id;
        int at0, at1, at2;
    } expected[] = {{FieldId::CH_Delay, 3, 0, 0}, {FieldId::EQ_Gain, 2, 11, 0}, {FieldId::Mix_Matrix, 0, 1, 4}};
    for (const auto &e : expected) {
        const auto row = std::find_if(c.rows.begin(), c.rows.end(), [&](const compare::Row &x) {
            return x.ref.id == e.id && x.ref.at[0] == e.at0 && x.ref.at[1] == e.at1 && x.ref.at[2] == e.at2;
        });
        QVERIFY2(row != c.rows.end(), fields::field(e.id).name);
        QCOMPARE(row->a, fields::read(before, row->ref));
        QCOMPARE(row->b, fields::read(m, row->ref));
        QCOMPARE(row->section, compare::Row::Field);
        QVERIFY(row->sendable);
    }
    QCOMPARE(d->table()->model()->rowCount(), 3);
    QVERIFY(d->table()->model()->index(0, 0).data().toString().contains(QStringLiteral("CH")));

    // Send: the machine takes the console's values and the compare that
    // follows by itself is empty.
    QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !r.con.xfer.busy() && r.compares().machineResult().agree(); }, 10000));
    QVERIFY(std::memcmp(r.machine.image().data(), before.data(), kImageSize) == 0);
    QCOMPARE(r.window->history().stack().count(), 0); // sending is no edit

    // Take: the console holds the machine's values, nothing is sent, one undo step.
    turnKnobs(r.machine);
    QVERIFY(r.compareNow());
    QCOMPARE(int(r.compares().machineResult().rows.size()), 3);
    r.drain();
    r.forgetReceived();
    QTest::mouseClick(d->takeButton(), Qt::LeftButton);
    QVERIFY(std::memcmp(r.con.store.Param_Image.data(), r.machine.image().data(), kImageSize) == 0);
    QVERIFY(r.compares().machineResult().agree());
    r.drain();
    QCOMPARE(r.received(QByteArray()).size(), 0);
    QTRY_COMPARE(r.window->history().stack().count(), 1);
    // Named by its first field, the delay of CH4, with the two others counted.
    QVERIFY2(r.window->history().stack().undoText().startsWith(QStringLiteral("CH4 ")) &&
                 r.window->history().stack().undoText().endsWith(QStringLiteral("(+2)")),
             qPrintable(r.window->history().stack().undoText()));

    r.window->history().undoAction()->trigger();
    QVERIFY(std::memcmp(r.con.store.Param_Image.data(), before.data(), kImageSize) == 0);
    r.drain();
    QVERIFY(std::memcmp(r.machine.image().data(), before.data(), kImageSize) == 0);
}

void tst_Compare::refusedWhenNotLinkedOrBusy()
{
    CompareRig r;
    r.window->optionMenu().compareItem()->trigger();
    QCOMPARE(r.answers.texts(), QStringList{QStringLiteral("请先联机！")});
    QVERIFY(!r.compares().machineDialog());
    QVERIFY(r.connectAndSync());
    r.con.xfer.Long_Job = LongJob::Upgrade;
    r.window->optionMenu().compareItem()->trigger();
    QVERIFY(r.answers.texts().last().contains(QStringLiteral("正在传输数据")));
    QVERIFY(!r.compares().machineDialog());
    r.con.xfer.Long_Job = LongJob::None;

    // The link goes while the machine is read: the compare ends.
    r.window->optionMenu().compareItem()->trigger();
    QVERIFY(r.compares().machineDialog());
    r.machine.unplug();
    QVERIFY(QTest::qWaitFor([&] { return !r.compares().machineDialog(); }, 10000));
    QVERIFY(!r.con.xfer.busy());
}

// Any two of a scene file, a scene of an all-scenes file, the console and
// the machine; a file of the wrong size is refused as the loads refuse it.
void tst_Compare::sceneFilesCompared()
{
    CompareRig r;
    QVERIFY(r.connectAndSync());
    ParamImage scene = r.con.store.Param_Image;
    scene.EQ_Gain(0, 0) = uint16_t(scene.EQ_Gain(0, 0) + 10);
    const QString sce = r.dir.filePath(QStringLiteral("a.SCE")), all = r.dir.filePath(QStringLiteral("b.ALL")),
                  bad = r.dir.filePath(QStringLiteral("c.SCE"));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray one(reinterpret_cast<const char *>(scene.data()), kImageSize);
    const QByteArray console(reinterpret_cast<const char *>(r.con.store.Param_Image.data()), kImageSize);
    QVERIFY(write(sce, one));
    QVERIFY(write(all, console + one + console + console + console + console + console + console + console));
    QVERIFY(write(bad, one.left(4095)));

    r.window->compareControl().compareFiles();
    CompareDialog *d = r.compares().filesDialog();
    QVERIFY(d);
    // A: the .SCE file; B: the console.
    r.answers.files << sce;
    d->sideBox(0)->setCurrentIndex(CompareDialog::FileSide);
    emit d->sideBox(0)->activated(CompareDialog::FileSide);
    d->sideBox(1)->setCurrentIndex(CompareDialog::ConsoleSide);
    d->compareButton()->click();
    QCOMPARE(lines(r.compares().filesResult()).size(), 1);
    QVERIFY(lines(r.compares().filesResult()).first().contains(QStringLiteral("EQ 频段1")));

    // B: scene 2 of the .ALL file, which holds the same image: they agree; scene 1 does not.
    r.answers.files << all;
    d->sideBox(1)->setCurrentIndex(CompareDialog::FileSide);
    emit d->sideBox(1)->activated(CompareDialog::FileSide);
    QVERIFY(d->sceneBox(1)->isVisible());
    d->sceneBox(1)->setValue(2);
    d->compareButton()->click();
    QVERIFY(r.compares().filesResult().agree());
    d->sceneBox(1)->setValue(1);
    d->compareButton()->click();
    QCOMPARE(int(r.compares().filesResult().rows.size()), 1);

    // A: the machine (read now) against the console: they agree.
    d->sideBox(0)->setCurrentIndex(CompareDialog::MachineSide);
    emit d->sideBox(0)->activated(CompareDialog::MachineSide);
    d->sideBox(1)->setCurrentIndex(CompareDialog::ConsoleSide);
    emit d->sideBox(1)->activated(CompareDialog::ConsoleSide);
    d->compareButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !r.con.xfer.busy() && d->compareButton()->isEnabled(); }, 10000));
    QVERIFY(r.compares().filesResult().agree());

    // A file of 4095 bytes: refused, the side stays what it was.
    r.answers.files << bad;
    d->sideBox(0)->setCurrentIndex(CompareDialog::FileSide);
    emit d->sideBox(0)->activated(CompareDialog::FileSide);
    QCOMPARE(r.answers.texts().last(), QStringLiteral("场景文件大小不正确！"));
    QCOMPARE(d->sideBox(0)->currentIndex(), int(CompareDialog::MachineSide));
}

// The machine dialog lists CH3 band 12; a compare of two scene files that
// differ in CH6's volume and mute is shown in the other dialog. Take and Send
// in the machine dialog act on band 12 alone.
void tst_Compare::eachDialogActsOnItsOwnRows()
{
    CompareRig r;
    QVERIFY(r.connectAndSync());
    ParamImage a = r.con.store.Param_Image, b = a;
    b.CH_Volume(5) = uint16_t(a.CH_Volume(5) - 100);
    b.CH_Mute(5) = a.CH_Mute(5) ? 0 : 1;
    const QString fa = r.dir.filePath(QStringLiteral("a.SCE")), fb = r.dir.filePath(QStringLiteral("b.SCE"));
    for (const auto &[path, image] : {std::pair{fa, &a}, std::pair{fb, &b}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(reinterpret_cast<const char *>(image->data()), kImageSize), qint64(kImageSize));
    }
    const auto compareFiles = [&] {
        r.window->compareControl().compareFiles();
        CompareDialog *files = r.compares().filesDialog();
        for (int k = 0; k < 2; ++k) {
            r.answers.files << (k == 0 ? fa : fb);
            files->sideBox(k)->setCurrentIndex(CompareDialog::FileSide);
            emit files->sideBox(k)->activated(CompareDialog::FileSide);
        }
        files->compareButton()->click();
        return r.compares().filesResult().rows.size() == 2;
    };
    const uint16_t consoleGain = r.con.store.Param_Image.EQ_Gain(2, 11);
    const uint16_t volume = r.con.store.Param_Image.CH_Volume(5);
    const uint8_t mute = r.con.store.Param_Image.CH_Mute(5);

    for (const bool take : {true, false}) {
        r.machine.image().EQ_Gain(2, 11) = uint16_t(consoleGain - 30);
        CompareDialog *d = r.compareNow();
        QVERIFY(d);
        QCOMPARE(int(r.compares().machineResult().rows.size()), 1);
        QVERIFY(compareFiles());
        QTest::mouseClick(take ? d->takeButton() : d->sendButton(), Qt::LeftButton);
        QVERIFY(r.settled());
        r.drain();
        const int expected = take ? consoleGain - 30 : consoleGain;
        QCOMPARE(int(r.con.store.Param_Image.EQ_Gain(2, 11)), expected);
        QCOMPARE(int(r.machine.image().EQ_Gain(2, 11)), expected);
        QCOMPARE(r.con.store.Param_Image.CH_Volume(5), volume);
        QCOMPARE(r.con.store.Param_Image.CH_Mute(5), mute);
        QCOMPARE(r.machine.image().CH_Volume(5), volume);
        QCOMPARE(r.machine.image().CH_Mute(5), mute);
        if (take)
            r.con.store.Param_Image.EQ_Gain(2, 11) = consoleGain; // the console's own value again
    }
}

// A high-pass stored as type 7, slope 9 (no editor shows these) is read as the
// console's repair reads it everywhere: the response is the Butterworth
// -24 dB/oct one, the compare names the raw value and its reading, and a
// repaired copy holds that reading.
void tst_Compare::outOfRangeValuesReadAsRepaired()
{
    Store s;
    s.loadDefaults();
    ParamImage meant = s.Param_Image;
    meant.HPF_Off(0) = 0;
    meant.HPF_Freq(0) = 80;
    meant.HPF_Type(0) = 0;
    meant.HPF_Slope(0) = 3;
    ParamImage stored = meant;
    stored.HPF_Type(0) = 7;
    stored.HPF_Slope(0) = 9;

    const double f = 40.0;
    double dbMeant = 0, dbStored = 0;
    channelResponseDb(meant, 0, &f, &dbMeant, 1);
    channelResponseDb(stored, 0, &f, &dbStored, 1);
    QVERIFY2(dbMeant < -20.0, qPrintable(QString::number(dbMeant)));
    QCOMPARE(dbStored, dbMeant);

    const compare::Comparison c = compare::compareImages(meant, stored);
    QCOMPARE(int(c.rows.size()), 2);
    QStringList got;
    for (const compare::Row &row : c.rows)
        got << c.aText(row) + QStringLiteral(" | ") + c.bText(row);
    QCOMPARE(got, (QStringList{QStringLiteral("-24dB/Oct | 9 (read as -24dB/Oct)"),
                               QStringLiteral("Butterworth | 7 (read as Butterworth)")}));

    s.Param_Image = stored;
    s.repairAfterReadBack();
    QVERIFY(s.Param_Image == meant);
}

QTEST_MAIN(tst_Compare)
#include "tst_compare.moc"
