// The 31-band equaliser of the selected channel: the frequency, Q and gain
// fields and the gain slider of each band column, the band LEDs (double
// click switches a band off and back on), one Q for all bands, the flat
// reset, the PEQ/GEQ display modes and the EQ bypass.
//
// A band edit parses what the user did and sets the band's field
// (link/field_changes.h): the field's rule copies the band to linked
// channels (their frames leave first), then the band's own CMD_EQ_BAND
// leaves, once per gesture. The columns, sliders, LEDs, markers and the
// bypass button are views: they show what any change set (fieldsChanged),
// with the sliders' signals blocked, and never store or send. The response
// tables follow the same notification; the graph repaints by a signal.
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QIcon>
#include <QObject>

class QSlider;

class QAction;

namespace kx {

class EqEditor : public QObject, public EventRoute
{
    Q_OBJECT

public:
    enum class BandField { Freq, Gain, Q };

    EqEditor(Console &console, MainForm &form, QObject *parent = nullptr);

    // --- Handlers of the band columns (b = band 0..30 of Current_Channel) ---
    void freqEntered(int b);                  // Return in Edit_EQ_Freq_(b+1)
    void qEntered(int b);                     // Return in Edit_EQ_Q_(b+1)
    void gainSliderChanged(int b, int value); // Slider_EQ_Gain_Bar_(b+1) moved by the user
    void gainEntered(int b);                  // Return in Edit_EQ_Gain_(b+1)
    void ledDoubleClicked(int b);             // BT_LED_(b+1): band off / back on
    void on_Edit_Q_SetText_returnPressed();   // one Q for all bands
    void on_BT_PEQ_clicked();
    void on_BT_GEQ_clicked();
    void on_BT_EQ_BYPASS_clicked();
    void on_BT_EQ_RESET_clicked();
    // The flat reset's right-click item: the 31 standard frequencies and Q,
    // 0 dB, as one step (the reset itself keeps its own behaviour).
    void standardBands();
    QAction *standardBandsAction() const { return standardBands_; }
    void showStandardBandsText();
    // A band marker dragged on the graph to freq (Hz) and gain (stored
    // units): stored, shown and sent as a gain edit of the band.
    void bandDragged(int b, int freq, int gain);

    // --- Offered to the other editors ---
    // Sends band b of the current channel as it is stored, with its link
    // copies (the band set to what it holds).
    void commitBand(int b);
    // One stepped value of band b of the current channel: makes b the
    // current band and sets the field (clamped into its range: Hz
    // 20..20000, gain 0..300, Q 4..100). The wheel and arrow-key stepping use this.
    void commitBandValue(int b, BandField field, int raw);

    // --- Display ---
    // Shows band b's three fields, slider, LED and marker from the store
    // (the channel refresh, one band at a time). Stores and sends nothing.
    void refreshBand(int b);
    // What a change set: the current channel's bands and bypass are shown,
    // and the graph repaints when any channel's EQ changed.
    void fieldsChanged(const std::vector<fields::FieldRef> &refs);
    // LED icon of band b by its stored gain.
    void showLed(int b);
    // BT_EQ_BYPASS look of the current channel's EQ_Enable, in the interface language.
    void showBypass();
    // The PEQ/GEQ icons after a language switch: the shown mode lit, the
    // other one plain, in the interface language.
    void showModeIcons();

    bool routeEvent(QObject *watched, QEvent *event) override;

signals:
    // The current channel's curve changed: repaint the graph.
    void graphChanged();
    // Band b's marker is to be placed at its stored frequency / gain.
    void markerFreqWanted(int b);
    void markerGainWanted(int b);

private:
    QAction *standardBands_ = nullptr;
    int channel() const { return con.store.Current_Channel; }
    // Makes b the current band and sets one of its fields on the current channel.
    void setBand(int b, BandField field, int raw);
    QSlider *slider(int b) const { return form.tables.Slider_EQ_Gain_Bar_Table[size_t(b)]; }
    void markerFreq(int b);
    void markerGain(int b);
    void applyEqMode(bool peq);

    Console &con;
    MainForm &form;
    // LED icons, made once: a refresh sets 31 of them.
    QIcon ledNor_, ledOn_;
    const QIcon &ledIcon(bool lit) const { return lit ? ledOn_ : ledNor_; }
};

} // namespace kx
