#include "dialogs/aux_dialogs.h"

#include "dialogs/about_form.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "model/encodings.h"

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
}

void AuxDialogs::openAbout() { openAnew(aboutDialog, con); }

void AuxDialogs::openSensitivity() { openAnew(gainDialog, con); }

void AuxDialogs::on_BT_CAR_MAP_clicked()
{
    CarMap *map = openAnew(carMapDialog, con);
    connect(map, &CarMap::CarMap_Update_ChangeEvent, this, &AuxDialogs::CarMap_Update_Change);
}

void AuxDialogs::CarMap_Update_Change()
{
    const bool inCm = con.store.Delay_Unit_Cm != 0;
    form.ui.BT_Unit->setText(inCm ? QStringLiteral("cm") : QStringLiteral("ms"));
    for (int c = 0; c < kChannels; ++c)
        form.tables.Edit_CHDelay_Table[size_t(c)]->setText(delayText(con.store.Param_Image.CH_Delay(c), inCm));
}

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
