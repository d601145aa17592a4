// The full refresh after a read-back (and after anything that rewrote the
// whole image): repair what the console cannot show, then let every part of
// the window redraw itself from the store, in this order. Each controller
// adds its step here as it is built.
#include "app/tarnell.h"

#include "app/option_menu.h"
#include "dialogs/aux_dialogs.h"
#include "forms/form_styles.h"
#include "matrix/matrix.h"
#include "matrix/source_buttons.h"
#include "strip/channel_select.h"
#include "model/encodings.h"

using namespace kx;

void Tarnell::Update_All_State()
{
    Store &s = con.store;
    ParamImage &img = s.Param_Image;
    // Everything back in range before any widget shows it or any edit sends it.
    s.repairAfterReadBack();

    BT_Link_Display();
    sources->giveNormalLook(con.Language_English != 0);
    sources->Display_Source();
    ui->Slider_Total_Bar->setValue(img.Master_Volume());

    bool allMuted = true;
    for (int c = 0; c < kChannels; ++c)
        allMuted = allMuted && img.CH_Mute(c) != 0;
    s.Master_Mute_On = allMuted ? 1 : 0;
    showMasterMute(allMuted);

    channelSel->Update_Channel_Name();
    for (int c = 0; c < kChannels; ++c) {
        tbl.Slider_CHVol_Bar_Table[size_t(c)]->setValue(img.CH_Volume(c));
        tbl.Edit_CHDelay_Table[size_t(c)]->setText(delayText(img.CH_Delay(c), s.Delay_Unit_Cm));
    }
    options->showStoredMarks();
    auxDialogs->showStored();

    // An open sources dialog shows the new image; it sends nothing.
    if (auto *matrix = qobject_cast<Matrix *>(Matrix_Dialog.data()))
        matrix->refreshFromStore();

    channelSel->select(0);
}

void Tarnell::showMasterMute(bool on)
{
    ui->BT_MainMute->setStyleSheet(form::imageButtonSheet(
        QStringLiteral("BT_MainMute"), on ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
        QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
}
