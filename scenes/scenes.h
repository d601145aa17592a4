// The scenes controller of the main window: the scene menu on BT_SENCE with
// its five items, the scene manager dialog, the scene files and the firmware
// upgrade, and the question before the window closes during a transfer.
//
// For other parts of the window: the firmware upgrade starts with
// firmware().Option_Sub5_Fun(); whether a transfer runs is
// Console::xfer.busy(), and Console::refuseWhileBusy() shows the standard
// refusal.
#pragma once

#include <QObject>

class QMenu;
class QAction;

namespace kx {

struct Console;
struct MainForm;
class LinkController;
class SceneFiles;
class FirmwareUpgrade;

class Scenes : public QObject
{
    Q_OBJECT

public:
    Scenes(Console &con, MainForm &form, LinkController &link, QObject *parent = nullptr);
    ~Scenes() override;

    SceneFiles &files() { return *files_; }
    FirmwareUpgrade &firmware() { return *firmware_; }
    QMenu *menu() const { return menu_; }

    // Menu texts in the current language.
    void retranslate();
    // Before the window closes: true when no transfer runs, or the user
    // agreed to stop it (then it is stopped, with no further notice).
    bool confirmClose();

public slots:
    void Sence_Sub1_Fun(); // scene manager
    void Sence_Sub2_Fun(); // save the live settings as a .SCE file
    void Sence_Sub3_Fun(); // load a .SCE file
    void Sence_Sub4_Fun(); // save the nine scenes as an .ALL file
    void Sence_Sub5_Fun(); // load an .ALL file

signals:
    // Progress of the scene transfers and the firmware upgrade, for the
    // window's progress bar (its one owner).
    void progressChanged(int value);
    void progressShown(bool shown);
    // The menu's "Tuning sheet…" item.
    void tuningSheetWanted();
    // The menu's "Compare scene files…" item.
    void compareFilesWanted();
    // The menu's scene manager item, once the link and busy checks passed.
    void sceneManagerWanted();

private:
    Console &con;
    MainForm &form;
    SceneFiles *files_;
    FirmwareUpgrade *firmware_;
    QMenu *menu_;
    QAction *items_[5];
    QAction *sheetItem_;
    QAction *compareItem_;
};

} // namespace kx
