#include "model/store.h"

#include "model/field_table.h"

#include <cstring>

namespace kx {

Store::Store()
{
    std::memset(Link_Table, 0, sizeof Link_Table);
    std::memset(Link_Mode, 0, sizeof Link_Mode);
    std::memset(Sync_Groups, 0, sizeof Sync_Groups);
    std::memset(Solo_State, 0, sizeof Solo_State);
    std::memset(Scene_Names, 0, sizeof Scene_Names);
    for (auto &row : EQ_Saved_Gain)
        for (auto &g : row)
            g = 150;
    resetSceneNames();
}

void Store::loadDefaults()
{
    Param_Image.loadDefaults();
    for (int c = 0; c < kChannels; ++c)
        for (int b = 0; b < kBands; ++b)
            EQ_Saved_Gain[c][b] = 150;
}

void Store::repairAfterReadBack()
{
    // Every value the editors cannot show, to the one reading of it
    // (fields::repaired); the master slider cannot show more than 0 dB.
    fields::forEachImageElement([this](const fields::FieldRef &r) {
        const int v = fields::read(Param_Image, r);
        const int fixed = fields::repaired(r, v);
        if (fixed != v)
            fields::write(Param_Image, r, fixed);
    });
    for (int c = 0; c < kChannels; ++c)
        for (int b = 0; b < kBands; ++b)
            EQ_Saved_Gain[c][b] = Param_Image.EQ_Gain(c, b);
    // The master mute is on when the machine has every channel muted.
    bool allMuted = true;
    for (int c = 0; c < kChannels; ++c)
        allMuted = allMuted && Param_Image.CH_Mute(c) != 0;
    Master_Mute_On = allMuted ? 1 : 0;
}

void Store::setDefaultSceneName(int i)
{
    const char name[6] = {'M', 'o', 'd', 'e', char('1' + i), 0};
    std::memcpy(Scene_Names[i], name, sizeof name);
}

void Store::resetSceneNames()
{
    for (int i = 0; i < kSceneSlots; ++i) {
        setDefaultSceneName(i);
        Scene_Name_Valid[i] = 0;
    }
}

} // namespace kx
