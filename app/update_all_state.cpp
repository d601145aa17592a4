// The full refresh after a read-back (and after anything that rewrote the
// whole image): repair what the console cannot show, then let every part of
// the window redraw itself from the store, in this order. Each controller
// adds its step here as it is built.
#include "app/tarnell.h"

#include "app/edit_history.h"
#include "app/option_menu.h"
#include "dialogs/aux_dialogs.h"
#include "forms/form_styles.h"
#include "matrix/matrix.h"
#include "matrix/source_buttons.h"
#include "strip/channel_select.h"
#include "model/encodings.h"
#include "strip/level_editor.h"
#include "strip/lr_link.h"

using namespace kx;

void Tarnell::Update_All_State()
{
    Store &s = con.store;
    ParamImage &img = s.Param_Image;
    // Everything back in range before any widget shows it or any edit sends it.
    s.repairAfterReadBack();

    BT_Link_Display();
    if (con.Language_English)
        lrLink->LinkForm_ChangeUpdate(s.Current_Channel);
    sources->giveNormalLook(con.Language_English != 0);
    sources->Display_Source();
    ui->Slider_Total_Bar->setValue(img.Master_Volume());

    channelSel->Update_Channel_Name();
    levels->Update_Display();
    options->showStoredMarks();
    auxDialogs->showStored();

    // An open sources dialog shows the new image; it sends nothing.
    if (auto *matrix = qobject_cast<Matrix *>(Matrix_Dialog.data()))
        matrix->refreshFromStore();

    channelSel->select(0);
    // The machine's state replaced the console's: nothing before can be undone.
    edits->clear();
}

void Tarnell::showStore(int channel)
{
    ++con.Quiet_Views;
    BT_Link_Display();
    sources->Display_Source();
    ui->Slider_Total_Bar->setValue(con.store.Param_Image.Master_Volume());
    channelSel->Update_Channel_Name();
    levels->Update_Display();
    options->showStoredMarks();
    auxDialogs->showStored();
    if (auto *matrix = qobject_cast<Matrix *>(Matrix_Dialog.data()))
        matrix->refreshFromStore();
    channelSel->select(channel >= 0 && channel < kChannels ? channel : con.store.Current_Channel);
    --con.Quiet_Views;
}
