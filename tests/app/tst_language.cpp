// The interface language: both switches through the Option menu, the language
// file's exact bytes, what the window shows afterwards, the connect button by
// the link state, the source-error notice, and where the file is kept.
#include "forms/look_book.h"
#include "app/language.h"
#include "app/language_file.h"
#include "app/option_menu.h"
#include "model/captions.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>
#include <QFile>
#include <QMenu>

using namespace kx;
using test::MachineRig;

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QStringList texts(QMenu *menu)
{
    QStringList t;
    for (QAction *a : menu->actions())
        t << a->text();
    return t;
}
} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void switchBothWays_data();
    void switchBothWays();
    void connectButtonFollowsLinkState();
    void sourceOutOfRangeIsReported();
    void failedWriteStillSwitches();
    void fileChoice_data();
    void fileChoice();
    void fallbackReadAtStartOnly();
};

void tst_Language::switchBothWays_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("English") << true;
    QTest::newRow("中文") << false;
}

void tst_Language::switchBothWays()
{
    QFETCH(bool, english);
    MachineRig r;
    OptionMenu &m = r.window->optionMenu();
    Ui::Tarnell &ui = r.ui();
    // Start from the other language, chosen by the user.
    (english ? m.item(4) : m.item(5))->trigger();
    QCOMPARE(int(r.con.Language_English), english ? 0 : 1);
    m.noiseGateItem(3)->trigger();
    r.con.store.Param_Image.Source() = 2; // BT

    (english ? m.item(5) : m.item(4))->trigger();
    QCOMPARE(int(r.con.Language_English), english ? 1 : 0);
    QCOMPARE(fileBytes(r.con.languageFile), QByteArray(4096, english ? char(0x55) : char(0xAA)));

    // Menu texts; the noise gate keeps its mark, the auto switch its Chinese.
    const QStringList menuTexts =
        english ? QStringList{"Noise gate", "About", "System reset", "Input sensitivity", "Machine firmware upgrade",
                              "中文", "English", "Auto Switch"}
                : QStringList{"噪声门", "关于本机", "系统复位", "输入灵敏度", "机器固件升级", "中文", "English",
                              "数字音源自动切换"};
    // Then the compare and the link log, and the undo and redo items, each
    // pair after a separator.
    const QStringList all = texts(m.menu());
    QCOMPARE(all.mid(0, 8), menuTexts);
    QCOMPARE(all.size(), 14);
    QCOMPARE(all.mid(9, 2), english ? (QStringList{"Compare with machine", "Link log"})
                                    : (QStringList{"与机器比较", "通讯记录"}));
    QVERIFY2(all[12].startsWith(english ? QStringLiteral("Undo ") : QStringLiteral("撤销 ")), qPrintable(all[12]));
    QVERIFY2(all[13].startsWith(english ? QStringLiteral("Redo ") : QStringLiteral("重做 ")), qPrintable(all[13]));
    const QStringList gateTexts = english ? QStringList{"OFF", "L-1", "L-2", "L-3", "L-4", "L-5", "L-6"}
                                          : QStringList{"关闭", "1级", "2级", "3级", "4级", "5级", "6级"};
    QCOMPARE(texts(m.noiseGateMenu()), gateTexts);
    QVERIFY(m.noiseGateItem(3)->isChecked());
    QCOMPARE(ui.BT_SENCE->menu()->actions().first()->text(),
             english ? QStringLiteral("Sence manage") : QStringLiteral("机器场景管理"));
    QCOMPARE(texts(m.autoSwitchMenu()), (QStringList{"关闭", "打开"}));
    QCOMPARE(ui.BT_SENCE->menu()->actions().last()->text(),
             english ? QStringLiteral("Compare scene files…") : QStringLiteral("比较场景文件…"));

    // Pictures of the new language.
    const QString en = english ? QStringLiteral("_EN") : QString();
    QVERIFY(kx::form::sheetOf(r.window.get()).contains("MainBackGround" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_OPTION).contains("MenuOptiNor" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_OPTION).contains(QStringLiteral("menu-indicator")));
    QVERIFY(kx::form::sheetOf(ui.BT_SENCE).contains("MenuSceneOn" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_CAR_MAP).contains("AllocMapNor" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_GEQ).contains("EqGrapNor" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_CONNECT).contains("Disconnect" + en + ".png"));
    QVERIFY(kx::form::sheetOf(ui.BT_INPUT_HI).contains("HlNor" + en + ".png"));
    QCOMPARE(ui.BT_HPF_TYPE->font().pointSize(), english ? 9 : 10);
    QCOMPARE(ui.BT_CH_NAME_4->font().pointSize(), 10);
    // The source button of BT carries its On icon, the others none.
    QVERIFY(!ui.BT_INPUT_BT->icon().isNull());
    for (QPushButton *b : {ui.BT_INPUT_HI, ui.BT_INPUT_LOW, ui.BT_INPUT_OPT, ui.BT_INPUT_COAX})
        QVERIFY(b->icon().isNull());
    // Channel-role names and the crossover captions of the current channel.
    QCOMPARE(ui.BT_CH_NAME_1->text(), english ? QStringLiteral("FL-Tweeter") : QStringLiteral("前左高频"));
    QCOMPARE(ui.BT_CH_NAME_10->text(), roleName(r.con.store.Param_Image.Output_Role(9), english));
    QCOMPARE(ui.BT_HPF_TYPE->text(), filterTypeName(r.con.store.Param_Image.HPF_Type(0), english));
    QCOMPARE(ui.BT_LPF_SLOPE->text(),
             slopeCaption(r.con.store.Param_Image.LPF_Off(0), r.con.store.Param_Image.LPF_Slope(0), english));
    // Typed fields keep their values.
    QCOMPARE(ui.Edit_Total->text(), QStringLiteral("0.0dB"));
    QCOMPARE(r.window->tables().Edit_CHDelay_Table[0]->text(), QStringLiteral("0"));

    // The next start reads the choice and leaves the file as it is.
    Console again;
    again.languageFile = r.con.languageFile;
    Tarnell second(again);
    QCOMPARE(int(again.Language_English), english ? 1 : 0);
    QCOMPARE(texts(second.optionMenu().noiseGateMenu()).first(), english ? QStringLiteral("OFF") : QStringLiteral("关闭"));
    second.pollTick();
    QCOMPARE(fileBytes(r.con.languageFile), QByteArray(4096, english ? char(0x55) : char(0xAA)));
    r.checkNoUnexpectedMessages();
}

// Synchronised, the connect button keeps its connected look through a switch.
void tst_Language::connectButtonFollowsLinkState()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    r.window->optionMenu().item(5)->trigger();
    QVERIFY(kx::form::sheetOf(r.ui().BT_CONNECT).contains(QStringLiteral("ConnectOn_EN.png")));
    QVERIFY(!kx::form::sheetOf(r.ui().BT_CONNECT).contains(QStringLiteral("Disconnect")));
    r.con.session.Link_State = 0;
    r.window->optionMenu().item(4)->trigger();
    QVERIFY(kx::form::sheetOf(r.ui().BT_CONNECT).contains(QStringLiteral("Disconnect.png")));
    r.checkNoUnexpectedMessages();
}

void tst_Language::sourceOutOfRangeIsReported()
{
    MachineRig r;
    r.con.store.Param_Image.Source() = 2;
    r.window->applyLanguage(false);
    QVERIFY(!r.ui().BT_INPUT_BT->icon().isNull());
    r.con.store.Param_Image.Source() = 7;
    r.answers.expect(QStringLiteral("Source error=7"));
    r.window->optionMenu().item(5)->trigger();
    QCOMPARE(r.answers.shown.size(), 1);
    QCOMPARE(r.answers.shown[0].title, QStringLiteral("Notice"));
    // No icon changes.
    QVERIFY(!r.ui().BT_INPUT_BT->icon().isNull());
    r.checkNoUnexpectedMessages();
}

// A language file that cannot be written: no message, the texts switch, and
// what stood at that path is left as it was.
void tst_Language::failedWriteStillSwitches()
{
    MachineRig r;
    QVERIFY(QDir().mkpath(r.con.languageFile)); // a directory where the file belongs
    r.window->optionMenu().item(5)->trigger();
    QCOMPARE(int(r.con.Language_English), 1);
    QCOMPARE(texts(r.window->optionMenu().noiseGateMenu()).first(), QStringLiteral("OFF"));
    QVERIFY(QFileInfo(r.con.languageFile).isDir());
    QVERIFY(r.answers.shown.isEmpty());
}

void tst_Language::fileChoice_data()
{
    QTest::addColumn<bool>("configExists");
    QTest::addColumn<bool>("exeDirWritable");
    QTest::addColumn<QString>("file");     // "exe" or "config"
    QTest::addColumn<QString>("fallback"); // "", "exe"
    QTest::newRow("writable, no config file") << false << true << "exe" << "";
    QTest::newRow("writable, config file exists") << true << true << "config" << "exe";
    QTest::newRow("installed, no config file yet") << false << false << "config" << "exe";
    QTest::newRow("installed, config file") << true << false << "config" << "exe";
}

void tst_Language::fileChoice()
{
    QFETCH(bool, configExists);
    QFETCH(bool, exeDirWritable);
    QFETCH(QString, file);
    QFETCH(QString, fallback);
    QTemporaryDir root;
    const QString exeDir = root.filePath("exe");
    const QString configDir = root.filePath("config");
    if (configExists)
        QVERIFY(writeLanguageFile(configDir + "/Kestrix.LG", true));
    const auto path = [&](const QString &which) {
        return which.isEmpty() ? QString() : QDir(which == "exe" ? exeDir : configDir).filePath("Kestrix.LG");
    };
    const LanguageFiles chosen = chooseLanguageFiles(exeDir, configDir, exeDirWritable);
    QCOMPARE(chosen.file, path(file));
    QCOMPARE(chosen.fallback, path(fallback));
}

// An installed program shipped with English beside it: the first start
// reads that; the user's choice goes to the configuration directory (created
// on the way) and is what later starts read.
void tst_Language::fallbackReadAtStartOnly()
{
    QTemporaryDir root;
    const QString beside = root.filePath("exe/Kestrix.LG");
    const QString config = root.filePath("config/sub/Kestrix.LG");
    QVERIFY(writeLanguageFile(beside, true));
    {
        Console con;
        con.languageFile = config;
        con.languageFileFallback = beside;
        test::ScriptedUi answers;
        con.ui = &answers;
        Tarnell w(con);
        QCOMPARE(int(con.Language_English), 1);
        QVERIFY(!QFile::exists(config));
        w.optionMenu().item(4)->trigger(); // 中文
    }
    QCOMPARE(fileBytes(config), QByteArray(4096, char(0xAA)));
    QCOMPARE(fileBytes(beside), QByteArray(4096, char(0x55)));
    Console con;
    con.languageFile = config;
    con.languageFileFallback = beside;
    Tarnell w(con);
    QCOMPARE(int(con.Language_English), 0);
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
