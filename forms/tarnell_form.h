// Generated-form class of the main window Tarnell, written by hand in the
// shape uic produces: one public pointer per child widget, named exactly by
// the widget's object name, a setupUi that builds the whole tree in one pass
// and a retranslateUi that applies the initial texts.
//
// Object names are a contract: the window's slots are connected by name
// (on_<objectName>_<signal>) when setupUi finishes, so a misspelt name would
// silently lose its handler.
//
// The window uses no layouts: all 367 children sit directly on the window at
// absolute positions over the painted background. Stacking follows creation
// order (later widgets on top); see setupUi.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

class Ui_Tarnell
{
public:
    // Top bar and window buttons
    QLabel *label_2;
    QPushButton *BT_SENCE, *BT_OPTION, *BT_CONNECT;
    QProgressBar *TickBar;
    QPushButton *BT_MIN, *BT_CLOSE;

    // Input-source row
    QPushButton *BT_INPUT_HI, *BT_INPUT_LOW, *BT_INPUT_BT, *BT_INPUT_OPT, *BT_INPUT_COAX;

    // Left panel: master level, crossover, shelves and commands
    QLineEdit *Edit_Total;
    QSlider *Slider_Total_Bar;
    QPushButton *BT_MainMute;
    QPushButton *BT_HPF_TYPE, *BT_HPF_FREQ_UP, *BT_HPF_FREQ_DOWN, *BT_HPF_SLOPE;
    QLineEdit *Edit_HPF_Freq;
    QPushButton *BT_LPF_TYPE, *BT_LPF_FREQ_UP, *BT_LPF_FREQ_DOWN, *BT_LPF_SLOPE;
    QLineEdit *Edit_LPF_Freq;
    QLineEdit *Edit_HighShift_Freq, *Edit_HighShift_Gain, *Edit_LowShift_Freq, *Edit_LowShift_Gain;
    QPushButton *BT_SH_FREQ_UP, *BT_SH_FREQ_DOWN, *BT_SL_FREQ_UP, *BT_SL_FREQ_DOWN;
    QLabel *label;
    QPushButton *BT_PEQ, *BT_EQ_RESET, *BT_GEQ, *BT_DISPLAY, *BT_EQ_BYPASS, *BT_LINK, *BT_SOURCE_SET;
    QPushButton *BT_CAR_MAP;
    QPushButton *BT_Unit;
    QLineEdit *Edit_Q_SetText;

    // Response-graph overlays: axis labels and band-number tags
    QLineEdit *Edit_L_1, *Edit_L_2, *Edit_L_3, *Edit_L_4, *Edit_L_5, *Edit_L_6, *Edit_L_7, *Edit_L_8;
    QLineEdit *Edit_L_9, *Edit_L_10, *Edit_L_11, *Edit_L_12;
    QLineEdit *Edit_Label_1, *Edit_Label_2, *Edit_Label_3, *Edit_Label_4, *Edit_Label_5, *Edit_Label_6;
    QLineEdit *Edit_Label_7, *Edit_Label_8, *Edit_Label_9, *Edit_Label_10, *Edit_Label_11, *Edit_Label_12;
    QLineEdit *Edit_Label_13, *Edit_Label_14, *Edit_Label_15, *Edit_Label_16, *Edit_Label_17, *Edit_Label_18;
    QLineEdit *Edit_Label_19, *Edit_Label_20, *Edit_Label_21, *Edit_Label_22, *Edit_Label_23, *Edit_Label_24;
    QLineEdit *Edit_Label_25, *Edit_Label_26, *Edit_Label_27, *Edit_Label_28, *Edit_Label_29, *Edit_Label_30;
    QLineEdit *Edit_Label_31;

    // EQ band columns, band 1 ... 31
    QLineEdit *Edit_EQ_Freq_1, *Edit_EQ_Freq_2, *Edit_EQ_Freq_3, *Edit_EQ_Freq_4, *Edit_EQ_Freq_5;
    QLineEdit *Edit_EQ_Freq_6, *Edit_EQ_Freq_7, *Edit_EQ_Freq_8, *Edit_EQ_Freq_9, *Edit_EQ_Freq_10;
    QLineEdit *Edit_EQ_Freq_11, *Edit_EQ_Freq_12, *Edit_EQ_Freq_13, *Edit_EQ_Freq_14, *Edit_EQ_Freq_15;
    QLineEdit *Edit_EQ_Freq_16, *Edit_EQ_Freq_17, *Edit_EQ_Freq_18, *Edit_EQ_Freq_19, *Edit_EQ_Freq_20;
    QLineEdit *Edit_EQ_Freq_21, *Edit_EQ_Freq_22, *Edit_EQ_Freq_23, *Edit_EQ_Freq_24, *Edit_EQ_Freq_25;
    QLineEdit *Edit_EQ_Freq_26, *Edit_EQ_Freq_27, *Edit_EQ_Freq_28, *Edit_EQ_Freq_29, *Edit_EQ_Freq_30;
    QLineEdit *Edit_EQ_Freq_31;
    QLineEdit *Edit_EQ_Q_1, *Edit_EQ_Q_2, *Edit_EQ_Q_3, *Edit_EQ_Q_4, *Edit_EQ_Q_5, *Edit_EQ_Q_6;
    QLineEdit *Edit_EQ_Q_7, *Edit_EQ_Q_8, *Edit_EQ_Q_9, *Edit_EQ_Q_10, *Edit_EQ_Q_11, *Edit_EQ_Q_12;
    QLineEdit *Edit_EQ_Q_13, *Edit_EQ_Q_14, *Edit_EQ_Q_15, *Edit_EQ_Q_16, *Edit_EQ_Q_17, *Edit_EQ_Q_18;
    QLineEdit *Edit_EQ_Q_19, *Edit_EQ_Q_20, *Edit_EQ_Q_21, *Edit_EQ_Q_22, *Edit_EQ_Q_23, *Edit_EQ_Q_24;
    QLineEdit *Edit_EQ_Q_25, *Edit_EQ_Q_26, *Edit_EQ_Q_27, *Edit_EQ_Q_28, *Edit_EQ_Q_29, *Edit_EQ_Q_30;
    QLineEdit *Edit_EQ_Q_31;
    QLineEdit *Edit_EQ_Gain_1, *Edit_EQ_Gain_2, *Edit_EQ_Gain_3, *Edit_EQ_Gain_4, *Edit_EQ_Gain_5;
    QLineEdit *Edit_EQ_Gain_6, *Edit_EQ_Gain_7, *Edit_EQ_Gain_8, *Edit_EQ_Gain_9, *Edit_EQ_Gain_10;
    QLineEdit *Edit_EQ_Gain_11, *Edit_EQ_Gain_12, *Edit_EQ_Gain_13, *Edit_EQ_Gain_14, *Edit_EQ_Gain_15;
    QLineEdit *Edit_EQ_Gain_16, *Edit_EQ_Gain_17, *Edit_EQ_Gain_18, *Edit_EQ_Gain_19, *Edit_EQ_Gain_20;
    QLineEdit *Edit_EQ_Gain_21, *Edit_EQ_Gain_22, *Edit_EQ_Gain_23, *Edit_EQ_Gain_24, *Edit_EQ_Gain_25;
    QLineEdit *Edit_EQ_Gain_26, *Edit_EQ_Gain_27, *Edit_EQ_Gain_28, *Edit_EQ_Gain_29, *Edit_EQ_Gain_30;
    QLineEdit *Edit_EQ_Gain_31;
    QSlider *Slider_EQ_Gain_Bar_1, *Slider_EQ_Gain_Bar_2, *Slider_EQ_Gain_Bar_3, *Slider_EQ_Gain_Bar_4;
    QSlider *Slider_EQ_Gain_Bar_5, *Slider_EQ_Gain_Bar_6, *Slider_EQ_Gain_Bar_7, *Slider_EQ_Gain_Bar_8;
    QSlider *Slider_EQ_Gain_Bar_9, *Slider_EQ_Gain_Bar_10, *Slider_EQ_Gain_Bar_11, *Slider_EQ_Gain_Bar_12;
    QSlider *Slider_EQ_Gain_Bar_13, *Slider_EQ_Gain_Bar_14, *Slider_EQ_Gain_Bar_15, *Slider_EQ_Gain_Bar_16;
    QSlider *Slider_EQ_Gain_Bar_17, *Slider_EQ_Gain_Bar_18, *Slider_EQ_Gain_Bar_19, *Slider_EQ_Gain_Bar_20;
    QSlider *Slider_EQ_Gain_Bar_21, *Slider_EQ_Gain_Bar_22, *Slider_EQ_Gain_Bar_23, *Slider_EQ_Gain_Bar_24;
    QSlider *Slider_EQ_Gain_Bar_25, *Slider_EQ_Gain_Bar_26, *Slider_EQ_Gain_Bar_27, *Slider_EQ_Gain_Bar_28;
    QSlider *Slider_EQ_Gain_Bar_29, *Slider_EQ_Gain_Bar_30, *Slider_EQ_Gain_Bar_31;
    QPushButton *BT_LED_1, *BT_LED_2, *BT_LED_3, *BT_LED_4, *BT_LED_5, *BT_LED_6, *BT_LED_7, *BT_LED_8;
    QPushButton *BT_LED_9, *BT_LED_10, *BT_LED_11, *BT_LED_12, *BT_LED_13, *BT_LED_14, *BT_LED_15, *BT_LED_16;
    QPushButton *BT_LED_17, *BT_LED_18, *BT_LED_19, *BT_LED_20, *BT_LED_21, *BT_LED_22, *BT_LED_23;
    QPushButton *BT_LED_24, *BT_LED_25, *BT_LED_26, *BT_LED_27, *BT_LED_28, *BT_LED_29, *BT_LED_30;
    QPushButton *BT_LED_31;

    // Channel strips, channel 1 ... 10
    QPushButton *BT_CH1, *BT_CH2, *BT_CH3, *BT_CH4, *BT_CH5, *BT_CH6, *BT_CH7, *BT_CH8, *BT_CH9, *BT_CH10;
    QPushButton *BT_CH_NAME_1, *BT_CH_NAME_2, *BT_CH_NAME_3, *BT_CH_NAME_4, *BT_CH_NAME_5, *BT_CH_NAME_6;
    QPushButton *BT_CH_NAME_7, *BT_CH_NAME_8, *BT_CH_NAME_9, *BT_CH_NAME_10;
    QLineEdit *Edit_CHVol_1, *Edit_CHVol_2, *Edit_CHVol_3, *Edit_CHVol_4, *Edit_CHVol_5, *Edit_CHVol_6;
    QLineEdit *Edit_CHVol_7, *Edit_CHVol_8, *Edit_CHVol_9, *Edit_CHVol_10;
    QSlider *Slider_CHVol_Bar_1, *Slider_CHVol_Bar_2, *Slider_CHVol_Bar_3, *Slider_CHVol_Bar_4;
    QSlider *Slider_CHVol_Bar_5, *Slider_CHVol_Bar_6, *Slider_CHVol_Bar_7, *Slider_CHVol_Bar_8;
    QSlider *Slider_CHVol_Bar_9, *Slider_CHVol_Bar_10;
    QPushButton *BT_Sync_A011, *BT_Sync_A012, *BT_Sync_A013, *BT_Sync_A014;
    QPushButton *BT_Sync_A021, *BT_Sync_A022, *BT_Sync_A023, *BT_Sync_A024;
    QPushButton *BT_Sync_A031, *BT_Sync_A032, *BT_Sync_A033, *BT_Sync_A034;
    QPushButton *BT_Sync_A041, *BT_Sync_A042, *BT_Sync_A043, *BT_Sync_A044;
    QPushButton *BT_Sync_A051, *BT_Sync_A052, *BT_Sync_A053, *BT_Sync_A054;
    QPushButton *BT_Sync_A061, *BT_Sync_A062, *BT_Sync_A063, *BT_Sync_A064;
    QPushButton *BT_Sync_A071, *BT_Sync_A072, *BT_Sync_A073, *BT_Sync_A074;
    QPushButton *BT_Sync_A081, *BT_Sync_A082, *BT_Sync_A083, *BT_Sync_A084;
    QPushButton *BT_Sync_A091, *BT_Sync_A092, *BT_Sync_A093, *BT_Sync_A094;
    QPushButton *BT_Sync_A101, *BT_Sync_A102, *BT_Sync_A103, *BT_Sync_A104;
    QPushButton *BT_SOLO_1, *BT_SOLO_2, *BT_SOLO_3, *BT_SOLO_4, *BT_SOLO_5, *BT_SOLO_6, *BT_SOLO_7;
    QPushButton *BT_SOLO_8, *BT_SOLO_9, *BT_SOLO_10;
    QPushButton *BT_Phase_1, *BT_Phase_2, *BT_Phase_3, *BT_Phase_4, *BT_Phase_5, *BT_Phase_6, *BT_Phase_7;
    QPushButton *BT_Phase_8, *BT_Phase_9, *BT_Phase_10;
    QPushButton *BT_Mute_1, *BT_Mute_2, *BT_Mute_3, *BT_Mute_4, *BT_Mute_5, *BT_Mute_6, *BT_Mute_7;
    QPushButton *BT_Mute_8, *BT_Mute_9, *BT_Mute_10;
    QLineEdit *Edit_CHDelay_1, *Edit_CHDelay_2, *Edit_CHDelay_3, *Edit_CHDelay_4, *Edit_CHDelay_5;
    QLineEdit *Edit_CHDelay_6, *Edit_CHDelay_7, *Edit_CHDelay_8, *Edit_CHDelay_9, *Edit_CHDelay_10;

    // Lock overlay
    QLabel *Password_Lable, *label_17, *label_18, *label_19;
    QLineEdit *Edit_Password;

    // Builds every child on Tarnell, gives Tarnell the object name "Tarnell"
    // (only if it has none), the size 1260 x 700 and the background sheet,
    // then applies the texts and connects the on_<objectName>_<signal> slots
    // of Tarnell by name.
    void setupUi(QWidget *Tarnell);
    // Initial texts of the form (Chinese captions, placeholder values).
    void retranslateUi(QWidget *Tarnell);
};

namespace Ui
{
class Tarnell : public Ui_Tarnell
{
};
} // namespace Ui
