// The About dialog: texts in both languages, and the machine's firmware
// version before and after a read-back.
#include "app/option_menu.h"
#include "dialogs/about_form.h"
#include "app/dialogs.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>

using namespace kx;
using test::MachineRig;

// A QtTest class: initTestCase runs once before the other private slots and loads the resources,
// and texts runs once for each row of texts_data.
class tst_AboutForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void texts_data();
    void texts();
    void firmwareVersion();
};

// Each row gives the language flag and five expected texts, in the order texts() indexes them:
// label_2, label_7, the label_4 prefix, label_6 and the exit button.
void tst_AboutForm::texts_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("labels"); // label_2, label_7, label_4 prefix, label_6, BT_EXIT
    QTest::newRow("中文") << false
                        << QStringList{"关于Corvane Kestrix", "Corvane Kestrix 多功能智能DSP处理器图形用户界面",
                                       "应用程序版本", "机器软件版本：", "确定"};
    // The English label_7 text keeps its leading spaces, and the comparison is exact.
    QTest::newRow("English") << true
                             << QStringList{"About Corvane Kestrix", "                  Corvane Kestrix UI",
                                            "App Version ", "Machine Firmware：", "OK"};
}

void tst_AboutForm::texts()
{
    QFETCH(bool, english);
    QFETCH(QStringList, labels);
    MachineRig r;
    r.window->applyLanguage(english);
    // The first option-menu item opens the About dialog, which is then fetched through
    // dialogs().about().
    r.window->optionMenu().item(0)->trigger();
    AboutForm *about = r.window->dialogs().about();
    QVERIFY(about && about->isVisible());
    Ui::AboutForm *ui = about->form();
    // The window title and size are the same for both rows.
    QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
    QCOMPARE(about->size(), QSize(523, 314));
    QCOMPARE(ui->label_2->text(), labels[0]);
    QCOMPARE(ui->label_7->text(), labels[1]);
    QCOMPARE(ui->label_4->text(), labels[2] + QStringLiteral(KESTRIX_VERSION));
    QCOMPARE(ui->label_6->text(), labels[3]);
    QCOMPARE(ui->BT_EXIT->text(), labels[4]);
    QCOMPARE(ui->label_3->text(), QStringLiteral("Corvane Kestrix"));
    // With no read-back, label_8 shows 0.
    QCOMPARE(ui->label_8->text(), QStringLiteral("0"));
    QTest::mouseClick(ui->BT_EXIT, Qt::LeftButton);
    QVERIFY(!about->isVisible());
}

void tst_AboutForm::firmwareVersion()
{
    MachineRig r;
    // Only the simulated machine's image changes here, so the dialog still shows 0 until
    // connectAndSync copies the value into the store.
    r.machine.image().Firmware_Version() = 23;
    r.window->optionMenu().item(0)->trigger();
    // A QPointer turns null when the dialog is deleted, so the check after reopening can see that
    // it was replaced.
    QPointer<AboutForm> before = r.window->dialogs().about();
    QCOMPARE(before->form()->label_8->text(), QStringLiteral("0"));
    QVERIFY(r.connectAndSync());
    // The open dialog follows the read-back; a new one reads the store.
    QCOMPARE(before->form()->label_8->text(), QStringLiteral("23"));
    // The store is written directly, so only a newly built dialog can show 255.
    r.con.store.Param_Image.Firmware_Version() = 255;
    r.window->optionMenu().item(0)->trigger();
    QVERIFY(before.isNull());
    QCOMPARE(r.window->dialogs().about()->form()->label_8->text(), QStringLiteral("255"));
    QVERIFY(r.received(QByteArray()).isEmpty());
}

QTEST_MAIN(tst_AboutForm)
#include "tst_about_form.moc"
