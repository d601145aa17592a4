/*
 * Drives two compare dialogs: the console against the machine, and any two of console, machine and
 * scene file. The machine's image comes from a live read tagged Compare. waiting_ records which
 * dialog asked for it, so liveReadDone can route the image, and readEnded clears the wait. Sending
 * and taking values both act on the rows of the last machine comparison.
 */
#include "compare/compare_controller.h"

#include "app/console.h"
#include "compare/compare_dialog.h"
#include "forms/main_form.h"
#include "link/link_controller.h"
#include "model/scene_address.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSpinBox>

namespace kx {

CompareController::CompareController(Console &console, MainForm &mainForm, LinkController &linkCtl, QObject *parent)
    : QObject(parent), con(console), form(mainForm), link(linkCtl)
{
    connect(&link, &LinkController::liveReadComplete, this, [this] {
        // The Compare tag ignores live reads started by other features, even while a wait is open.
        if (waiting_ != Waiting::Nothing && con.xfer.LiveRead_For == LiveReadFor::Compare)
            liveReadDone();
    });
    connect(&link, &LinkController::readFailed, this, [this] {
        if (waiting_ == Waiting::Nothing || con.xfer.LiveRead_For != LiveReadFor::Compare)
            return;
        readEnded();
        con.notice(QStringLiteral("读取机器数据失败！"), QStringLiteral("Reading from machine failed!"));
    });
    // The link controller tells that the link went; a compare with the
    // machine it can no longer reach ends.
    connect(&link, &LinkController::linkLost, this, [this] {
        // A lost link ends any wait; only the machine dialog is closed, and the files dialog stays
        // open.
        readEnded();
        if (machineDialog_)
            machineDialog_->close();
    });
}

CompareController::~CompareController()
{
    delete machineDialog_;
    delete filesDialog_;
}

CompareDialog *CompareController::machineDialog() const { return machineDialog_; }
CompareDialog *CompareController::filesDialog() const { return filesDialog_; }

compare::Options CompareController::options(bool machineSetApart) const
{
    compare::Options o;
    o.english = con.Language_English != 0;
    o.delayInCm = con.store.Delay_Unit_Cm != 0;
    o.machineSetApart = machineSetApart;
    return o;
}

bool CompareController::readMachine(Waiting why)
{
    // A refused read leaves waiting_ unchanged, so no dialog is put into reading state.
    if (con.refuseUnlessLinked() || con.refuseWhileBusy())
        return false;
    waiting_ = why;
    link.startLiveRead(LiveReadFor::Compare);
    return true;
}

void CompareController::readEnded()
{
    waiting_ = Waiting::Nothing;
    for (CompareDialog *d : {machineDialog_.data(), filesDialog_.data()})
        if (d)
            d->setReading(false);
}

void CompareController::liveReadDone()
{
    // The reason is copied before readEnded resets waiting_ to Nothing.
    const Waiting why = waiting_;
    machine_ = con.xfer.LiveRead_Image;
    readEnded();
    if (why == Waiting::Machine)
        showMachineCompare();
    else
        compareFilesNow();
}

// ---------------------------------------------------------------- with the machine

void CompareController::compareWithMachine()
{
    if (!readMachine(Waiting::Machine))
        return;
    // The dialog is created once and reused; each call shows and raises it again.
    if (!machineDialog_) {
        machineDialog_ = new CompareDialog(CompareDialog::WithMachine, con, &form.window);
        machineDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(machineDialog_, &CompareDialog::sendWanted, this, &CompareController::sendConsoleValues);
        connect(machineDialog_, &CompareDialog::takeWanted, this, &CompareController::takeMachineValues);
    }
    machineDialog_->setReading(true);
    machineDialog_->show();
    machineDialog_->raise();
}

void CompareController::showMachineCompare()
{
    machineLast_ = compare::compareImages(con.store.Param_Image, machine_, options(true));
    if (machineDialog_)
        machineDialog_->showComparison(machineLast_, con.text(QStringLiteral("控制台"), QStringLiteral("Console")),
                                       con.text(QStringLiteral("机器"), QStringLiteral("Machine")));
    emit compared();
}

void CompareController::sendConsoleValues()
{
    // Nothing is sent while a read is pending. Reserved rows and rows marked unsendable are left
    // out, and the machine is read again so the dialog shows the result.
    if (waiting_ != Waiting::Nothing || con.refuseUnlessLinked() || con.refuseWhileBusy())
        return;
    std::vector<uint16_t> offsets;
    for (const compare::Row &r : machineLast_.rows)
        if (r.section != compare::Row::Reserved && r.sendable)
            offsets.push_back(uint16_t(r.offset));
    con.sendFields(offsets);
    // The machine answers in order: the read sees what was just sent.
    if (readMachine(Waiting::Machine) && machineDialog_)
        machineDialog_->setReading(true);
}

void CompareController::takeMachineValues()
{
    if (waiting_ != Waiting::Nothing || con.refuseWhileBusy())
        return;
    ParamImage &img = con.store.Param_Image;
    std::vector<uint16_t> offsets;
    for (const compare::Row &r : machineLast_.rows) {
        // Reserved rows are written as raw bytes at their offset, and the others through
        // fields::write. Every row's offset is reported, reserved ones included.
        if (r.section == compare::Row::Reserved)
            img.data()[r.offset] = uint8_t(r.b);
        else
            fields::write(img, r.ref, r.b);
        offsets.push_back(uint16_t(r.offset));
    }
    // Nothing is sent: the machine already holds these values. The click
    // that took them is one gesture, so one undo puts the console's back
    // and sends them.
    emit storeTaken(offsets);
    showMachineCompare();
}

// ---------------------------------------------------------------- files

void CompareController::compareFiles()
{
    if (!filesDialog_) {
        filesDialog_ = new CompareDialog(CompareDialog::Files, con, &form.window);
        filesDialog_->setAttribute(Qt::WA_DeleteOnClose);
        // File choices and side choices are reset only when the dialog is created, so reopening an
        // existing dialog keeps them.
        files_[0].clear();
        files_[1].clear();
        sides_[0] = CompareDialog::ConsoleSide;
        sides_[1] = CompareDialog::MachineSide;
        connect(filesDialog_, &CompareDialog::fileWanted, this, &CompareController::chooseFile);
        connect(filesDialog_, &CompareDialog::compareWanted, this, [this] {
            // A machine read is needed only when either side is set to the machine.
            const bool machine = filesDialog_->sideBox(0)->currentIndex() == CompareDialog::MachineSide ||
                                 filesDialog_->sideBox(1)->currentIndex() == CompareDialog::MachineSide;
            if (!machine)
                compareFilesNow();
            else if (readMachine(Waiting::Files))
                filesDialog_->setReading(true);
        });
        for (int k = 0; k < 2; ++k)
            connect(filesDialog_->sideBox(k), QOverload<int>::of(&QComboBox::activated), this,
                    [this, k](int index) {
                        // Remembers the last non-file choice, so a cancelled or rejected file pick
                        // can put the box back.
                        if (index != CompareDialog::FileSide)
                            sides_[k] = index;
                    });
    }
    filesDialog_->show();
    filesDialog_->raise();
}

void CompareController::chooseFile(int k)
{
    const QString path = con.ui->getOpenFileName(
        filesDialog_, con.text(QStringLiteral("选择场景文件"), QStringLiteral("Choose a scene file")), QDir::currentPath(),
        con.text(QStringLiteral("场景文件(*.SCE *.ALL)"), QStringLiteral("Scene files (*.SCE *.ALL)")));
    // The dialog may have closed while the file picker was open.
    if (!filesDialog_)
        return;
    const qint64 size = QFileInfo(path).isFile() ? QFileInfo(path).size() : -1;
    // Only the exact single-scene or all-scenes file size is accepted. A cancelled pick (empty
    // path) reverts the side without a notice.
    if (path.isEmpty() || (size != kSceneFileSize && size != kAllScenesFileSize)) {
        filesDialog_->setSide(k, CompareDialog::Side(sides_[k]));
        if (!path.isEmpty())
            con.notice(QStringLiteral("场景文件大小不正确！"), QStringLiteral("Wrong scene file size!"));
        return;
    }
    files_[k] = path;
    sides_[k] = CompareDialog::FileSide;
    filesDialog_->showFile(k, QFileInfo(path).fileName(), size == kAllScenesFileSize);
}

bool CompareController::sideImage(int k, ParamImage &out, QString &name)
{
    switch (filesDialog_->sideBox(k)->currentIndex()) {
    case CompareDialog::ConsoleSide:
        out = con.store.Param_Image;
        name = con.text(QStringLiteral("控制台"), QStringLiteral("Console"));
        return true;
    case CompareDialog::MachineSide:
        out = machine_;
        name = con.text(QStringLiteral("机器"), QStringLiteral("Machine"));
        return true;
    default:
        break;
    }
    SceneAddress address;
    address.path = files_[k];
    // A file of all-scenes size is addressed by the scene number in the spin box.
    address.hasScene = QFileInfo(files_[k]).size() == kAllScenesFileSize;
    address.scene = filesDialog_->sceneBox(k)->value();
    QString why;
    if (files_[k].isEmpty() || !readSceneImage(address, out, &why)) {
        con.notice(QStringLiteral("场景文件无法读取：") + why, QStringLiteral("The scene file cannot be read: ") + why);
        return false;
    }
    name = sceneAddressName(address);
    return true;
}

void CompareController::compareFilesNow()
{
    if (!filesDialog_)
        return;
    ParamImage a, b;
    QString aName, bName;
    // Stops at the first side that fails; sideImage has already given the notice.
    if (!sideImage(0, a, aName) || !sideImage(1, b, bName))
        return;
    filesLast_ = compare::compareImages(a, b, options(false));
    filesDialog_->showComparison(filesLast_, QStringLiteral("A: ") + aName, QStringLiteral("B: ") + bName);
}

} // namespace kx
