/*
 * Builds the scene button's drop-down menu and hands its file and firmware work to SceneFiles and
 * FirmwareUpgrade, passing their progress signals on as its own. One table gives each of the five
 * scene items its Chinese and English text and the slot it triggers, and retranslate() reads the
 * same table. confirmClose() asks before a busy window closes, then stops both workers quietly.
 */
#include "scenes/scenes.h"

#include "forms/form_styles.h"
#include "forms/main_form.h"
#include "scenes/firmware_upgrade.h"
#include "scenes/scene_files.h"
#include "scenes/transfer_job.h"

#include <QMenu>

using namespace kx;

namespace {
struct MenuItem {
    const char *chinese, *english;
    void (Scenes::*slot)();
};
// The table's order is the menu's order, and items_ is filled by the same index, so retranslate()
// gives each action its own entry's text.
const MenuItem kItems[5] = {
    {"机器场景管理", "Sence manage", &Scenes::Sence_Sub1_Fun},
    {"保存单个场景到电脑", "Save current sence as file", &Scenes::Sence_Sub2_Fun},
    {"加载电脑的单个场景", "Load sence file into machine", &Scenes::Sence_Sub3_Fun},
    {"保存所有场景到电脑", "Save all sence as file", &Scenes::Sence_Sub4_Fun},
    {"加载电脑的全部场景", "Load all sence file into machine", &Scenes::Sence_Sub5_Fun},
};
} // namespace

Scenes::Scenes(Console &console, MainForm &mainForm, LinkController &link, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    // Both workers are children of this object and go with it.
    files_ = new SceneFiles(con, form, link, this);
    firmware_ = new FirmwareUpgrade(con, form, link, this);
    connect(files_, &SceneFiles::progressChanged, this, &Scenes::progressChanged);
    connect(files_, &SceneFiles::progressShown, this, &Scenes::progressShown);
    connect(firmware_, &FirmwareUpgrade::progressChanged, this, &Scenes::progressChanged);
    connect(firmware_, &FirmwareUpgrade::progressShown, this, &Scenes::progressShown);

    menu_ = new QMenu(&form.window);
    for (int k = 0; k < 5; ++k) {
        // Until retranslate() runs, each action shows its Chinese text.
        items_[k] = menu_->addAction(QString::fromUtf8(kItems[k].chinese));
        connect(items_[k], &QAction::triggered, this, kItems[k].slot);
    }
    menu_->addSeparator();
    sheetItem_ = menu_->addAction(QStringLiteral("调音报告…"));
    connect(sheetItem_, &QAction::triggered, this, &Scenes::tuningSheetWanted);
    compareItem_ = menu_->addAction(QStringLiteral("比较场景文件…"));
    connect(compareItem_, &QAction::triggered, this, &Scenes::compareFilesWanted);
    menu_->setStyleSheet(form::dropDownMenuSheet());
    form.ui.BT_SENCE->setMenu(menu_);
}

Scenes::~Scenes() = default;

void Scenes::retranslate()
{
    for (int k = 0; k < 5; ++k)
        items_[k]->setText(con.text(QString::fromUtf8(kItems[k].chinese), QString::fromUtf8(kItems[k].english)));
    sheetItem_->setText(con.text(QStringLiteral("调音报告…"), QStringLiteral("Tuning sheet…")));
    compareItem_->setText(con.text(QStringLiteral("比较场景文件…"), QStringLiteral("Compare scene files…")));
}

void Scenes::Sence_Sub1_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    emit sceneManagerWanted();
}

void Scenes::Sence_Sub2_Fun() { files_->Sence_Sub2_Fun(); }
void Scenes::Sence_Sub3_Fun() { files_->Sence_Sub3_Fun(); }
void Scenes::Sence_Sub4_Fun() { files_->Sence_Sub4_Fun(); }
void Scenes::Sence_Sub5_Fun() { files_->Sence_Sub5_Fun(); }

bool Scenes::confirmClose()
{
    if (!con.xfer.busy())
        return true;
    // An unfinished upgrade gets its own warning, since quitting may leave the machine needing the
    // upgrade again.
    const bool upgrading = con.xfer.Long_Job == LongJob::Upgrade;
    const bool agreed =
        upgrading ? con.ask(QStringLiteral("固件升级尚未完成，退出后机器可能需要重新升级。确定要退出吗？"),
                            QStringLiteral("The firmware upgrade is not finished; the machine may need the upgrade "
                                           "again. Quit anyway?"))
                  : con.ask(QStringLiteral("正在传输数据，确定要退出吗？"),
                            QStringLiteral("A transfer is in progress. Quit anyway?"));
    if (!agreed)
        return false;
    // Both aborts set the quiet flag first, so a transfer cut short here ends without a failure
    // notice; the firmware abort also fails an upgrade that is still sending.
    files_->abort();
    firmware_->abort();
    con.xfer.stopChains();
    emit progressShown(false);
    return true;
}
