// The full refresh after a read-back (and after anything that rewrote the
// whole image): repair what the console cannot show, then let every part of
// the window redraw itself from the store, in this order. Each controller
// adds its step here as it is built.
#include "app/tarnell.h"

#include "app/edit_history.h"
#include "app/option_menu.h"
#include "app/dialogs.h"
#include "forms/form_styles.h"
#include "matrix/matrix.h"
#include "matrix/source_buttons.h"
#include "strip/channel_select.h"
#include "model/encodings.h"
#include "model/field_table.h"
#include "strip/level_editor.h"
#include "strip/lr_link.h"

using namespace kx;

void Tarnell::Update_All_State()
{
    Store &s = con.store;
    // Everything back in range before any widget shows it or any edit sends it.
    s.repairAfterReadBack();

    BT_Link_Display();
    if (con.Language_English)
        lrLink->LinkForm_ChangeUpdate(s.Current_Channel);
    sources->giveNormalLook(con.Language_English != 0);
    sources->Display_Source();
    levels->showMaster();

    channelSel->Update_Channel_Name();
    levels->Update_Display();
    options->showStoredMarks();
    dialogOwner->showStored();

    // An open sources dialog shows the new image; it sends nothing.
    if (auto *matrix = dialogOwner->sources())
        matrix->refreshFromStore();

    channelSel->select(0);
    // The machine's state replaced the console's: nothing before can be undone.
    edits->clear();
}

void Tarnell::showStore(const std::vector<uint16_t> &offsets, int channel)
{
    using fields::FieldId;
    // Which views show the changed fields.
    bool strip = false, levelsToo = false, names = false, sourcesToo = false, master = false, marks = false,
         dialogsToo = false, link = false;
    for (uint16_t o : offsets) {
        if (o >= kImageSize) {
            const int k = o - kImageSize;
            strip = strip || k < side::Link_Table; // saved band gains
            link = link || (k >= side::Link_Table && k < side::Sync_Groups);
            levelsToo = levelsToo || k >= side::Sync_Groups;
            continue;
        }
        const fields::ByteOwner owner = fields::ownerOf(o);
        if (owner.kind != fields::ByteOwner::Element)
            continue;
        switch (owner.ref.id) {
        case FieldId::Source:
        case FieldId::Input_Gain:
        case FieldId::Mix_Matrix:
        case FieldId::Input_Phase:
        case FieldId::Mix_Volume:
        case FieldId::Mix_Step:
            sourcesToo = true;
            break;
        case FieldId::Master_Volume:
            master = true;
            break;
        case FieldId::Output_Role:
            names = sourcesToo = dialogsToo = strip = true;
            break;
        case FieldId::CH_Volume:
        case FieldId::CH_Mute:
        case FieldId::CH_Phase:
            levelsToo = true;
            break;
        case FieldId::CH_Delay:
            levelsToo = dialogsToo = true;
            break;
        case FieldId::NoiseGate_Level:
        case FieldId::NoiseGate_On:
        case FieldId::Auto_Source_Switch:
            marks = true;
            break;
        case FieldId::Input_Sensitivity:
            dialogsToo = true;
            break;
        default: // EQ, crossovers, shelves, the EQ switch
            strip = true;
            break;
        }
    }
    ++con.Quiet_Views;
    if (link)
        BT_Link_Display();
    if (sourcesToo)
        sources->Display_Source();
    if (master)
        levels->showMaster();
    if (names)
        channelSel->Update_Channel_Name();
    if (levelsToo)
        levels->Update_Display();
    if (marks)
        options->showStoredMarks();
    if (dialogsToo)
        dialogOwner->showStored();
    if (sourcesToo)
        if (auto *matrix = dialogOwner->sources())
            matrix->refreshFromStore();
    if (strip || channel >= 0)
        channelSel->select(channel >= 0 && channel < kChannels ? channel : con.store.Current_Channel);
    --con.Quiet_Views;
}
