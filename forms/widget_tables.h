// Pointer tables over the main window's widget families, so that handlers can
// reach a widget by band or channel index (index 0 = band 1 or channel 1).
// The window owns one instance and fills it right after setupUi; the entries
// point into the form and live as long as the form's widgets.
#pragma once

#include "forms/form_tables.h"

#include <array>

class QLineEdit;
class QPushButton;
class QSlider;
class Ui_Tarnell;

namespace kx
{

struct WidgetTables {
    template <class W> using PerBand = std::array<W *, form::kBandColumns>;
    template <class W> using PerChannel = std::array<W *, form::kChannelStrips>;

    PerBand<QLineEdit> Edit_EQ_Freq_Table{};
    PerBand<QLineEdit> Edit_EQ_Q_Table{};
    PerBand<QLineEdit> Edit_EQ_Gain_Table{};
    PerBand<QSlider> Slider_EQ_Gain_Bar_Table{};
    PerBand<QPushButton> BT_LED_Table{};
    PerBand<QLineEdit> Edit_Label_Table{};

    PerChannel<QPushButton> BT_CH_Table{};
    PerChannel<QLineEdit> Edit_CHVol_Table{};
    PerChannel<QSlider> Slider_CHVol_Bar_Table{};
    PerChannel<QLineEdit> Edit_CHDelay_Table{};
    PerChannel<QPushButton> BT_Phase_Table{};
    PerChannel<QPushButton> BT_Mute_Table{};
    PerChannel<QPushButton> BT_SOLO_Table{};
    // Row = channel, column = group 1 ... 4; the fifth column stays null.
    std::array<std::array<QPushButton *, 5>, form::kChannelStrips> BT_Sync_Table{};

    // Points every table at the widgets of a form built by setupUi.
    void fill(const Ui_Tarnell &ui);
};

} // namespace kx
