#include "app/dialogs.h"

#include "linklog/link_log_window.h"
#include "matrix/matrix.h"
#include "scenes/sence_manage.h"

namespace kx {

namespace {
// Deletes the old dialog of a kind, then builds and shows the new one.
template <class D> D *openAnew(QPointer<D> &slot, Console &con)
{
    delete slot.data();
    slot = new D(con);
    slot->show();
    return slot.data();
}
} // namespace

Dialogs::Dialogs(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    connect(form.ui.BT_CAR_MAP, &QPushButton::clicked, this, &Dialogs::on_BT_CAR_MAP_clicked);
}

Dialogs::~Dialogs()
{
    delete aboutDialog.data();
    delete gainDialog.data();
    delete carMapDialog.data();
    delete linkDialog.data();
    delete sourcesDialog.data();
    delete sceneDialog.data();
    delete linkLogDialog.data();
}

Matrix *Dialogs::sources() const { return qobject_cast<Matrix *>(sourcesDialog.data()); }

SenceManage *Dialogs::sceneManager() const { return qobject_cast<SenceManage *>(sceneDialog.data()); }

LinkLogWindow *Dialogs::linkLog() const { return qobject_cast<LinkLogWindow *>(linkLogDialog.data()); }

void Dialogs::openLinkLog()
{
    if (!linkLogDialog) {
        linkLogDialog = new LinkLogWindow(con, &form.window);
        linkLogDialog->setWindowFlag(Qt::Window);
    }
    linkLogDialog->show();
    linkLogDialog->raise();
}

void Dialogs::openAbout() { openAnew(aboutDialog, con); }

void Dialogs::openSensitivity() { openAnew(gainDialog, con); }

void Dialogs::on_BT_CAR_MAP_clicked()
{
    CarMap *map = openAnew(carMapDialog, con);
    connect(map, &CarMap::CarMap_Update_ChangeEvent, this, &Dialogs::carMapChanged);
}

void Dialogs::openLinkForm()
{
    LinkForm *link = openAnew(linkDialog, con);
    connect(link, &LinkForm::LinkForm_ChangeEvent, this, &Dialogs::linkReceived);
}

void Dialogs::openSources()
{
    // Once built it is kept (closing hides it) and opened again as a new one
    // would open, from the store: building and deleting its 250 children took
    // longer than a frame. A language switch since it was built builds it anew.
    if (Matrix *kept = sources(); kept && kept->builtInEnglish() == (con.Language_English != 0)) {
        kept->reopen();
        kept->show();
        kept->raise();
        kept->activateWindow();
        return;
    }
    delete sourcesDialog.data();
    auto *dialog = new Matrix(con);
    sourcesDialog = dialog;
    connect(dialog, &Matrix::Matrix_ChangeEvent, this, &Dialogs::sourcesChanged);
    dialog->show();
}

void Dialogs::deleteSources() { delete sourcesDialog.data(); }

void Dialogs::openSceneManager()
{
    delete sceneDialog.data(); // one scene manager at a time, built anew
    auto *dialog = new SenceManage(con);
    sceneDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void Dialogs::showStored()
{
    if (aboutDialog)
        aboutDialog->showFirmwareVersion();
    if (gainDialog)
        gainDialog->showStored();
    if (carMapDialog)
        carMapDialog->showStored();
}

void Dialogs::delaysChanged()
{
    if (carMapDialog)
        carMapDialog->showStored();
}

} // namespace kx
