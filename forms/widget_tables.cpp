/*
 * Fills each pointer table from a form already built by setupUi by copying the numbered widget
 * pointers into array slots, so widget n of a family lands at index n-1. The position of a name in
 * its brace list is its index, so swapping two names silently sends a handler to the wrong band or
 * channel. The tables only hold copies of the pointers; the widgets stay owned by the window they
 * were created on. Each assignment replaces a whole array, so calling fill again overwrites every
 * table completely.
 */
#include "forms/widget_tables.h"

#include "forms/tarnell_form.h"

namespace kx
{

// Only reads the form's pointers, so it must run after setupUi; before that the form's members
// hold nothing usable and the tables would hold them too.
void WidgetTables::fill(const Ui_Tarnell &ui)
{
    // Assigning a braced list to a std::array sets slot k to the k-th name, so Edit_EQ_Freq_31
    // goes to index 30. If form::kBandColumns were larger than 31, the trailing slots would become
    // null; a list longer than the array does not compile.
    Edit_EQ_Freq_Table = {ui.Edit_EQ_Freq_1,  ui.Edit_EQ_Freq_2,  ui.Edit_EQ_Freq_3,  ui.Edit_EQ_Freq_4,
                          ui.Edit_EQ_Freq_5,  ui.Edit_EQ_Freq_6,  ui.Edit_EQ_Freq_7,  ui.Edit_EQ_Freq_8,
                          ui.Edit_EQ_Freq_9,  ui.Edit_EQ_Freq_10, ui.Edit_EQ_Freq_11, ui.Edit_EQ_Freq_12,
                          ui.Edit_EQ_Freq_13, ui.Edit_EQ_Freq_14, ui.Edit_EQ_Freq_15, ui.Edit_EQ_Freq_16,
                          ui.Edit_EQ_Freq_17, ui.Edit_EQ_Freq_18, ui.Edit_EQ_Freq_19, ui.Edit_EQ_Freq_20,
                          ui.Edit_EQ_Freq_21, ui.Edit_EQ_Freq_22, ui.Edit_EQ_Freq_23, ui.Edit_EQ_Freq_24,
                          ui.Edit_EQ_Freq_25, ui.Edit_EQ_Freq_26, ui.Edit_EQ_Freq_27, ui.Edit_EQ_Freq_28,
                          ui.Edit_EQ_Freq_29, ui.Edit_EQ_Freq_30, ui.Edit_EQ_Freq_31};
    // Same band order as the frequency table, so index k reaches the Q field of the same column as
    // Edit_EQ_Freq_Table[k].
    Edit_EQ_Q_Table = {ui.Edit_EQ_Q_1,  ui.Edit_EQ_Q_2,  ui.Edit_EQ_Q_3,  ui.Edit_EQ_Q_4,  ui.Edit_EQ_Q_5,
                       ui.Edit_EQ_Q_6,  ui.Edit_EQ_Q_7,  ui.Edit_EQ_Q_8,  ui.Edit_EQ_Q_9,  ui.Edit_EQ_Q_10,
                       ui.Edit_EQ_Q_11, ui.Edit_EQ_Q_12, ui.Edit_EQ_Q_13, ui.Edit_EQ_Q_14, ui.Edit_EQ_Q_15,
                       ui.Edit_EQ_Q_16, ui.Edit_EQ_Q_17, ui.Edit_EQ_Q_18, ui.Edit_EQ_Q_19, ui.Edit_EQ_Q_20,
                       ui.Edit_EQ_Q_21, ui.Edit_EQ_Q_22, ui.Edit_EQ_Q_23, ui.Edit_EQ_Q_24, ui.Edit_EQ_Q_25,
                       ui.Edit_EQ_Q_26, ui.Edit_EQ_Q_27, ui.Edit_EQ_Q_28, ui.Edit_EQ_Q_29, ui.Edit_EQ_Q_30,
                       ui.Edit_EQ_Q_31};
    // Gain fields, index k for band k+1.
    Edit_EQ_Gain_Table = {ui.Edit_EQ_Gain_1,  ui.Edit_EQ_Gain_2,  ui.Edit_EQ_Gain_3,  ui.Edit_EQ_Gain_4,
                          ui.Edit_EQ_Gain_5,  ui.Edit_EQ_Gain_6,  ui.Edit_EQ_Gain_7,  ui.Edit_EQ_Gain_8,
                          ui.Edit_EQ_Gain_9,  ui.Edit_EQ_Gain_10, ui.Edit_EQ_Gain_11, ui.Edit_EQ_Gain_12,
                          ui.Edit_EQ_Gain_13, ui.Edit_EQ_Gain_14, ui.Edit_EQ_Gain_15, ui.Edit_EQ_Gain_16,
                          ui.Edit_EQ_Gain_17, ui.Edit_EQ_Gain_18, ui.Edit_EQ_Gain_19, ui.Edit_EQ_Gain_20,
                          ui.Edit_EQ_Gain_21, ui.Edit_EQ_Gain_22, ui.Edit_EQ_Gain_23, ui.Edit_EQ_Gain_24,
                          ui.Edit_EQ_Gain_25, ui.Edit_EQ_Gain_26, ui.Edit_EQ_Gain_27, ui.Edit_EQ_Gain_28,
                          ui.Edit_EQ_Gain_29, ui.Edit_EQ_Gain_30, ui.Edit_EQ_Gain_31};
    // Shares its index with Edit_EQ_Gain_Table, so a handler for band k can move the slider and
    // rewrite the gain text of one column through the same k.
    Slider_EQ_Gain_Bar_Table = {ui.Slider_EQ_Gain_Bar_1,  ui.Slider_EQ_Gain_Bar_2,  ui.Slider_EQ_Gain_Bar_3,
                                ui.Slider_EQ_Gain_Bar_4,  ui.Slider_EQ_Gain_Bar_5,  ui.Slider_EQ_Gain_Bar_6,
                                ui.Slider_EQ_Gain_Bar_7,  ui.Slider_EQ_Gain_Bar_8,  ui.Slider_EQ_Gain_Bar_9,
                                ui.Slider_EQ_Gain_Bar_10, ui.Slider_EQ_Gain_Bar_11, ui.Slider_EQ_Gain_Bar_12,
                                ui.Slider_EQ_Gain_Bar_13, ui.Slider_EQ_Gain_Bar_14, ui.Slider_EQ_Gain_Bar_15,
                                ui.Slider_EQ_Gain_Bar_16, ui.Slider_EQ_Gain_Bar_17, ui.Slider_EQ_Gain_Bar_18,
                                ui.Slider_EQ_Gain_Bar_19, ui.Slider_EQ_Gain_Bar_20, ui.Slider_EQ_Gain_Bar_21,
                                ui.Slider_EQ_Gain_Bar_22, ui.Slider_EQ_Gain_Bar_23, ui.Slider_EQ_Gain_Bar_24,
                                ui.Slider_EQ_Gain_Bar_25, ui.Slider_EQ_Gain_Bar_26, ui.Slider_EQ_Gain_Bar_27,
                                ui.Slider_EQ_Gain_Bar_28, ui.Slider_EQ_Gain_Bar_29, ui.Slider_EQ_Gain_Bar_30,
                                ui.Slider_EQ_Gain_Bar_31};
    // LED buttons in band order; index 0 is BT_LED_1.
    BT_LED_Table = {ui.BT_LED_1,  ui.BT_LED_2,  ui.BT_LED_3,  ui.BT_LED_4,  ui.BT_LED_5,  ui.BT_LED_6,
                    ui.BT_LED_7,  ui.BT_LED_8,  ui.BT_LED_9,  ui.BT_LED_10, ui.BT_LED_11, ui.BT_LED_12,
                    ui.BT_LED_13, ui.BT_LED_14, ui.BT_LED_15, ui.BT_LED_16, ui.BT_LED_17, ui.BT_LED_18,
                    ui.BT_LED_19, ui.BT_LED_20, ui.BT_LED_21, ui.BT_LED_22, ui.BT_LED_23, ui.BT_LED_24,
                    ui.BT_LED_25, ui.BT_LED_26, ui.BT_LED_27, ui.BT_LED_28, ui.BT_LED_29, ui.BT_LED_30,
                    ui.BT_LED_31};
    // Edit_Label_n lands at index n-1, in step with the band tables.
    Edit_Label_Table = {ui.Edit_Label_1,  ui.Edit_Label_2,  ui.Edit_Label_3,  ui.Edit_Label_4,
                        ui.Edit_Label_5,  ui.Edit_Label_6,  ui.Edit_Label_7,  ui.Edit_Label_8,
                        ui.Edit_Label_9,  ui.Edit_Label_10, ui.Edit_Label_11, ui.Edit_Label_12,
                        ui.Edit_Label_13, ui.Edit_Label_14, ui.Edit_Label_15, ui.Edit_Label_16,
                        ui.Edit_Label_17, ui.Edit_Label_18, ui.Edit_Label_19, ui.Edit_Label_20,
                        ui.Edit_Label_21, ui.Edit_Label_22, ui.Edit_Label_23, ui.Edit_Label_24,
                        ui.Edit_Label_25, ui.Edit_Label_26, ui.Edit_Label_27, ui.Edit_Label_28,
                        ui.Edit_Label_29, ui.Edit_Label_30, ui.Edit_Label_31};
    // Channel tables use form::kChannelStrips slots; channel n at index n-1, with BT_CH1 ...
    // BT_CH10 named without the underscore the other families use.
    BT_CH_Table = {ui.BT_CH1, ui.BT_CH2, ui.BT_CH3, ui.BT_CH4, ui.BT_CH5,
                   ui.BT_CH6, ui.BT_CH7, ui.BT_CH8, ui.BT_CH9, ui.BT_CH10};
    // Volume text fields, sharing each index with Slider_CHVol_Bar_Table.
    Edit_CHVol_Table = {ui.Edit_CHVol_1, ui.Edit_CHVol_2, ui.Edit_CHVol_3, ui.Edit_CHVol_4, ui.Edit_CHVol_5,
                        ui.Edit_CHVol_6, ui.Edit_CHVol_7, ui.Edit_CHVol_8, ui.Edit_CHVol_9, ui.Edit_CHVol_10};
    // Volume sliders; index k pairs with Edit_CHVol_Table[k] for channel k+1.
    Slider_CHVol_Bar_Table = {ui.Slider_CHVol_Bar_1, ui.Slider_CHVol_Bar_2, ui.Slider_CHVol_Bar_3,
                              ui.Slider_CHVol_Bar_4, ui.Slider_CHVol_Bar_5, ui.Slider_CHVol_Bar_6,
                              ui.Slider_CHVol_Bar_7, ui.Slider_CHVol_Bar_8, ui.Slider_CHVol_Bar_9,
                              ui.Slider_CHVol_Bar_10};
    // Delay fields in channel order.
    Edit_CHDelay_Table = {ui.Edit_CHDelay_1, ui.Edit_CHDelay_2, ui.Edit_CHDelay_3, ui.Edit_CHDelay_4,
                          ui.Edit_CHDelay_5, ui.Edit_CHDelay_6, ui.Edit_CHDelay_7, ui.Edit_CHDelay_8,
                          ui.Edit_CHDelay_9, ui.Edit_CHDelay_10};
    // Phase buttons in channel order.
    BT_Phase_Table = {ui.BT_Phase_1, ui.BT_Phase_2, ui.BT_Phase_3, ui.BT_Phase_4, ui.BT_Phase_5,
                      ui.BT_Phase_6, ui.BT_Phase_7, ui.BT_Phase_8, ui.BT_Phase_9, ui.BT_Phase_10};
    // Mute buttons in channel order; the master mute BT_MainMute is not part of any table.
    BT_Mute_Table = {ui.BT_Mute_1, ui.BT_Mute_2, ui.BT_Mute_3, ui.BT_Mute_4, ui.BT_Mute_5,
                     ui.BT_Mute_6, ui.BT_Mute_7, ui.BT_Mute_8, ui.BT_Mute_9, ui.BT_Mute_10};
    // Solo buttons in channel order.
    BT_SOLO_Table = {ui.BT_SOLO_1, ui.BT_SOLO_2, ui.BT_SOLO_3, ui.BT_SOLO_4, ui.BT_SOLO_5,
                     ui.BT_SOLO_6, ui.BT_SOLO_7, ui.BT_SOLO_8, ui.BT_SOLO_9, ui.BT_SOLO_10};
    // The outer braces fill the std::array's inner array and each inner list is one row. The
    // digits after A give channel then group: BT_Sync_A034 goes to row 2, column 3 (channel 3,
    // group 4), and BT_Sync_A101 to row 9, column 0. The fifth column is written as nullptr, so
    // code walking all five columns must skip it.
    BT_Sync_Table = {{
        {ui.BT_Sync_A011, ui.BT_Sync_A012, ui.BT_Sync_A013, ui.BT_Sync_A014, nullptr},
        {ui.BT_Sync_A021, ui.BT_Sync_A022, ui.BT_Sync_A023, ui.BT_Sync_A024, nullptr},
        {ui.BT_Sync_A031, ui.BT_Sync_A032, ui.BT_Sync_A033, ui.BT_Sync_A034, nullptr},
        {ui.BT_Sync_A041, ui.BT_Sync_A042, ui.BT_Sync_A043, ui.BT_Sync_A044, nullptr},
        {ui.BT_Sync_A051, ui.BT_Sync_A052, ui.BT_Sync_A053, ui.BT_Sync_A054, nullptr},
        {ui.BT_Sync_A061, ui.BT_Sync_A062, ui.BT_Sync_A063, ui.BT_Sync_A064, nullptr},
        {ui.BT_Sync_A071, ui.BT_Sync_A072, ui.BT_Sync_A073, ui.BT_Sync_A074, nullptr},
        {ui.BT_Sync_A081, ui.BT_Sync_A082, ui.BT_Sync_A083, ui.BT_Sync_A084, nullptr},
        {ui.BT_Sync_A091, ui.BT_Sync_A092, ui.BT_Sync_A093, ui.BT_Sync_A094, nullptr},
        {ui.BT_Sync_A101, ui.BT_Sync_A102, ui.BT_Sync_A103, ui.BT_Sync_A104, nullptr},
    }};
}

} // namespace kx
