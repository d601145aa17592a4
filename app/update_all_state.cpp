// The full refresh after a read-back (and after anything that rewrote the
// whole image): repair what the console cannot show, then let every part of
// the window redraw itself from the store, in this order. Each controller
// adds its step here as it is built.
#include "app/tarnell.h"

#include "forms/form_styles.h"
#include "matrix/source_buttons.h"
#include "model/encodings.h"
#include "strip/level_editor.h"

using namespace kx;

void Tarnell::Update_All_State()
{
    Store &s = con.store;
    ParamImage &img = s.Param_Image;
    if (img.Source() > 4)
        img.Source() = 0;
    if (img.Master_Volume() > 600)
        img.Master_Volume() = 600;

    BT_Link_Display();
    sources->giveNormalLook(con.Language_English != 0);
    sources->Display_Source();
    ui->Slider_Total_Bar->setValue(img.Master_Volume());

    s.repairAfterReadBack();
    levels->Update_Display();
}
