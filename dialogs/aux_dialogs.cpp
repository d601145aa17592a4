/*
 * Keeps one guarded pointer per dialog kind. openAnew replaces the old dialog. A QPointer goes
 * null when its dialog is deleted elsewhere, so the refresh and destructor calls skip dialogs that
 * are gone.
 */
#include "dialogs/aux_dialogs.h"

#include "dialogs/about_form.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"

namespace kx {

namespace {
// Deletes the old dialog of a kind, then builds and shows the new one.
template <class D> D *openAnew(QPointer<D> &slot, Console &con)
{
    // Deleting a null pointer does nothing, so the first opening needs no check.
    delete slot.data();
    // The dialog gets no parent; this object deletes it in its destructor or at the next opening.
    slot = new D(con);
    slot->show();
    return slot.data();
}
} // namespace

AuxDialogs::AuxDialogs(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    connect(form.ui.BT_CAR_MAP, &QPushButton::clicked, this, &AuxDialogs::on_BT_CAR_MAP_clicked);
}

AuxDialogs::~AuxDialogs()
{
    delete aboutDialog.data();
    delete gainDialog.data();
    delete carMapDialog.data();
    delete linkDialog.data();
}

void AuxDialogs::openAbout() { openAnew(aboutDialog, con); }

void AuxDialogs::openSensitivity() { openAnew(gainDialog, con); }

void AuxDialogs::on_BT_CAR_MAP_clicked()
{
    CarMap *map = openAnew(carMapDialog, con);
    // Connected again on each opening, because the old map's connection went with it.
    connect(map, &CarMap::CarMap_Update_ChangeEvent, this, &AuxDialogs::carMapChanged);
}

void AuxDialogs::openLinkForm()
{
    LinkForm *link = openAnew(linkDialog, con);
    connect(link, &LinkForm::LinkForm_ChangeEvent, this, &AuxDialogs::linkReceived);
}

// Only open dialogs are refreshed; the link dialog has no stored view to refresh.
void AuxDialogs::showStored()
{
    if (aboutDialog)
        aboutDialog->showFirmwareVersion();
    if (gainDialog)
        gainDialog->showStored();
    if (carMapDialog)
        carMapDialog->showStored();
}

void AuxDialogs::delaysChanged()
{
    if (carMapDialog)
        carMapDialog->showStored();
}

} // namespace kx
