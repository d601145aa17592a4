/*
 * Wheel and key stepping of the main window's value fields, passed on to the editors that own each
 * value. The constructor fills focus rows from the widget tables and registers each widget in a
 * hash with its kind, index and row, routing the widget's events here. routeEvent looks the widget
 * up, turns a step request into step(), moves the focus along a row on Left/Right, selects the
 * text on focus or click, and rebuilds the range tooltip. Each step function reads the value as
 * stored or as its slider shows it and hands the next value to the level, crossover or EQ editor,
 * or to moveDelay. The only direct store write here is Current_Band in selectAll.
 */
#include "strip/field_stepper.h"

#include "forms/field_steps.h"
#include "model/encodings.h"
#include "model/field_table.h"
#include "strip/crossover_editor.h"
#include "edit/crossover_rules.h"
#include "strip/eq_editor.h"
#include "strip/level_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>

namespace kx {

namespace {
// Used by volume, delay, band gain and band Q: one held event repeats the step this many times.
// Frequencies take one call with freqStepUp/Down's held step instead, and the shelf gain ignores
// held.
constexpr int kHeldSteps = 3; // plain steps per auto-repeated key of the unit-step fields

// The field-table element a value field shows (the crossover and shelf fields
// show the current channel's; every channel has the same range).
fields::FieldRef refOf(FieldStepper::Kind kind, int index, int channel)
{
    using K = FieldStepper::Kind;
    using F = fields::FieldId;
    // Total has no index, channel volume and delay use index as the channel, and the EQ fields
    // address (channel, band). FocusOnly falls through to a default FieldRef, which rangeTip
    // treats as invalid, so the menu buttons get no tooltip.
    switch (kind) {
    case K::Total: return {F::Master_Volume};
    case K::ChannelVolume: return {F::CH_Volume, index};
    case K::ChannelDelay: return {F::CH_Delay, index};
    case K::HpfFreq: return {F::HPF_Freq, channel};
    case K::LpfFreq: return {F::LPF_Freq, channel};
    case K::HighShelfFreq: return {F::HighShift_Freq, channel};
    case K::LowShelfFreq: return {F::LowShift_Freq, channel};
    case K::HighShelfGain: return {F::HighShift_Gain, channel};
    case K::LowShelfGain: return {F::LowShift_Gain, channel};
    case K::EqFreq: return {F::EQ_Freq, channel, index};
    case K::EqGain: return {F::EQ_Gain, channel, index};
    case K::EqQ: return {F::EQ_Q, channel, index};
    case K::FocusOnly: break;
    }
    return {};
}

// "Range: 20 Hz to 20000 Hz": the element's stored range from the field
// table, in the units the field shows (the delay in the unit chosen now).
QString rangeTip(const Console &con, FieldStepper::Kind kind, int index)
{
    // The crossover, shelf and EQ ranges are read for the channel that is current now; routeEvent
    // calls this again on every ToolTip event, so the text follows channel, language and delay
    // unit changes.
    const fields::FieldRef ref = refOf(kind, index, con.store.Current_Channel);
    if (!fields::valid(ref))
        return {};
    const fields::Range r = fields::range(ref);
    // English when Language_English is non-zero; delay values in cm only when Delay_Unit_Cm is
    // exactly 1.
    const fields::DisplayOptions opt{con.Language_English != 0, con.store.Delay_Unit_Cm == 1};
    return con.text(QStringLiteral("范围：%1 至 %2"), QStringLiteral("Range: %1 to %2"))
        .arg(fields::valueText(ref, r.min, opt), fields::valueText(ref, r.max, opt));
}
} // namespace

FieldStepper::FieldStepper(Console &console, MainForm &mainForm, EqEditor &eqEditor, CrossoverEditor &crossoverEditor,
                           LevelEditor &levelEditor, QObject *parent)
    : QObject(parent), con(console), form(mainForm), eq(eqEditor), crossovers(crossoverEditor), levels(levelEditor)
{
    const WidgetTables &t = form.tables;
    Ui::Tarnell &ui = form.ui;
    // The rows must be filled before the add calls below, which read their elements by index.
    for (int b = 0; b < kBands; ++b) {
        eqFreqRow << t.Edit_EQ_Freq_Table[size_t(b)];
        eqGainRow << t.Edit_EQ_Gain_Table[size_t(b)];
        eqQRow << t.Edit_EQ_Q_Table[size_t(b)];
    }
    for (int c = 0; c < kChannels; ++c) {
        volumeRow << t.Edit_CHVol_Table[size_t(c)];
        delayRow << t.Edit_CHDelay_Table[size_t(c)];
    }
    // Left/Right walk this order, wrapping: HPF type, frequency, slope, then LPF type, frequency,
    // slope.
    crossoverRow = {ui.BT_HPF_TYPE, ui.Edit_HPF_Freq, ui.BT_HPF_SLOPE,
                    ui.BT_LPF_TYPE, ui.Edit_LPF_Freq, ui.BT_LPF_SLOPE};

    // Each Field keeps a pointer to its row vector; the vectors are members of this object, so the
    // pointers stay valid while it lives.
    for (int b = 0; b < kBands; ++b) {
        add(eqFreqRow[b], Kind::EqFreq, b, &eqFreqRow);
        add(eqGainRow[b], Kind::EqGain, b, &eqGainRow);
        add(eqQRow[b], Kind::EqQ, b, &eqQRow);
    }
    for (int c = 0; c < kChannels; ++c) {
        add(volumeRow[c], Kind::ChannelVolume, c, &volumeRow);
        add(delayRow[c], Kind::ChannelDelay, c, &delayRow);
    }
    // The master and shelf fields have no row: Left/Right in them is left to the field itself.
    add(ui.Edit_Total, Kind::Total, 0, nullptr);
    add(ui.Edit_HPF_Freq, Kind::HpfFreq, 0, &crossoverRow);
    add(ui.Edit_LPF_Freq, Kind::LpfFreq, 0, &crossoverRow);
    add(ui.Edit_HighShift_Freq, Kind::HighShelfFreq, 0, nullptr);
    add(ui.Edit_LowShift_Freq, Kind::LowShelfFreq, 0, nullptr);
    add(ui.Edit_HighShift_Gain, Kind::HighShelfGain, 0, nullptr);
    add(ui.Edit_LowShift_Gain, Kind::LowShelfGain, 0, nullptr);
    // Only the two frequency fields and these four buttons take part in crossoverRow's Left/Right
    // walk; the buttons never step.
    for (QWidget *w : {ui.BT_HPF_TYPE, ui.BT_HPF_SLOPE, ui.BT_LPF_TYPE, ui.BT_LPF_SLOPE})
        add(w, Kind::FocusOnly, 0, &crossoverRow);
}

void FieldStepper::add(QWidget *w, Kind kind, int index, const QVector<QWidget *> *row)
{
    // The tooltip set here reflects the state at construction; routeEvent replaces it when a
    // tooltip is shown.
    fields.insert(w, Field{kind, index, row});
    form.events.route(w, this);
    w->setToolTip(rangeTip(con, kind, index));
}

bool FieldStepper::routeEvent(QObject *watched, QEvent *event)
{
    const auto it = fields.constFind(watched);
    // Widgets not registered here are not handled: the event goes on.
    if (it == fields.constEnd())
        return false;
    const Field f = *it;
    auto *w = static_cast<QWidget *>(watched);
    // A step request is consumed (true) even with dir 0, which changes nothing. For FocusOnly or
    // disabled widgets false is returned, so the event continues to the widget.
    if (const form::StepAsk ask = form::stepAsked(event); ask.stepEvent) {
        // A disabled field (GEQ mode's frequencies and Q) takes no steps; the
        // menu buttons only move the focus.
        if (f.kind == Kind::FocusOnly || !w->isEnabled())
            return false;
        if (ask.dir != 0)
            step(f, ask.dir, ask.held);
        return true;
    }
    switch (event->type()) {
    case QEvent::ToolTip:
        // In the language and delay unit of the moment; the field shows it.
        w->setToolTip(rangeTip(con, f.kind, f.index));
        return false;
    // Only key presses that stepAsked did not claim reach here. Left/Right are consumed only in
    // fields with a row, so they no longer move the text cursor there.
    case QEvent::KeyPress: {
        if (!w->isEnabled())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (!f.row)
                return false;
            moveFocus(w, *f.row, key->key() == Qt::Key_Right ? 1 : -1);
            return true;
        default:
            return false;
        }
    }
    // Runs on every focus entry and every mouse release, then lets the widget handle the event
    // too.
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease:
        selectAll(w, f);
        return false; // the field goes on with its own handling
    default:
        return false;
    }
}

void FieldStepper::moveFocus(QWidget *w, const QVector<QWidget *> &row, int dir)
{
    // i is -1 when the widget is not in the given row. Wrapping example: n 6, i 0, dir -1 gives (0
    // - 1 + 6) % 6 = 5, the last widget.
    const int i = row.indexOf(w);
    if (i < 0)
        return;
    const int n = row.size();
    row[(i + dir + n) % n]->setFocus(Qt::OtherFocusReason);
}

void FieldStepper::selectAll(QWidget *w, const Field &f)
{
    if (f.kind == Kind::FocusOnly)
        return;
    // Entering an EQ field makes its band the current one before the field's own handling runs.
    if (f.kind == Kind::EqFreq || f.kind == Kind::EqGain || f.kind == Kind::EqQ)
        con.store.Current_Band = uint8_t(f.index);
    if (auto *field = qobject_cast<QLineEdit *>(w))
        field->selectAll();
}

void FieldStepper::step(const Field &f, int dir, bool held)
{
    switch (f.kind) {
    case Kind::Total:
    case Kind::ChannelVolume:
        stepVolume(f, dir, held);
        break;
    case Kind::ChannelDelay:
        stepDelay(f.index, dir, held);
        break;
    case Kind::HpfFreq:
    case Kind::LpfFreq:
    case Kind::HighShelfFreq:
    case Kind::LowShelfFreq:
        stepFrequency(f, dir, held);
        break;
    case Kind::HighShelfGain:
    case Kind::LowShelfGain:
        stepShelfGain(f.kind == Kind::HighShelfGain, dir); // held: still one step
        break;
    case Kind::EqFreq:
    case Kind::EqGain:
    case Kind::EqQ:
        stepBand(f, dir, held);
        break;
    case Kind::FocusOnly:
        break;
    }
}

// Volumes step from what their slider shows; the level editor stores,
// shows and sends.
void FieldStepper::stepVolume(const Field &f, int dir, bool held)
{
    // The value comes from the slider, not the store. Each pass reads the slider again, so the
    // next pass builds on what the previous edit shows; at 0 or kVolumeMax the clamp leaves v
    // unchanged and the loop ends without an edit.
    const bool total = f.kind == Kind::Total;
    const QSlider *slider = total ? form.ui.Slider_Total_Bar : form.tables.Slider_CHVol_Bar_Table[size_t(f.index)];
    for (int n = 0; n < (held ? kHeldSteps : 1); ++n) {
        const int v = slider->value();
        const int next = std::clamp(v + dir, 0, kVolumeMax);
        if (next == v)
            return;
        if (total)
            levels.masterTo(next);
        else
            levels.volumeTo(f.index, next);
    }
}

// Each step offered to the group rule; nothing at the ends or when refused.
void FieldStepper::stepDelay(int c, int dir, bool held)
{
    for (int n = 0; n < (held ? kHeldSteps : 1); ++n) {
        // Each pass reads the stored delay again; the loop stops at the first value outside
        // 0..kDelayMax or the first move that moveDelay refuses.
        const int d = con.store.Param_Image.CH_Delay(c);
        const int next = d + dir;
        if (next < 0 || next > kDelayMax || !moveDelay(con, c, next))
            return;
    }
}

void FieldStepper::stepFrequency(const Field &f, int dir, bool held)
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    // One value per event; held only picks freqStepUp/Down's bigger step.
    const auto next = [&](int v) { return dir > 0 ? freqStepUp(v, held) : freqStepDown(v, held); };
    switch (f.kind) {
    case Kind::HpfFreq:
        crossovers.crossoverFreqStepped(FilterSide::High, next(img.HPF_Freq(ch)));
        break;
    case Kind::LpfFreq:
        crossovers.crossoverFreqStepped(FilterSide::Low, next(img.LPF_Freq(ch)));
        break;
    case Kind::HighShelfFreq:
        // A shelf frequency step passes the shelf's stored gain along unchanged.
        crossovers.shelfStepped(FilterSide::High, next(img.HighShift_Freq(ch)), img.HighShift_Gain(ch));
        break;
    case Kind::LowShelfFreq:
        crossovers.shelfStepped(FilterSide::Low, next(img.LowShift_Freq(ch)), img.LowShift_Gain(ch));
        break;
    default:
        break;
    }
}

void FieldStepper::stepShelfGain(bool high, int dir)
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    const int g = high ? img.HighShift_Gain(ch) : img.LowShift_Gain(ch);
    const int next = g + dir;
    if (next < 0 || next > kShelfGainMax)
        return; // nothing at all at 0 or 240
    (high ? form.ui.Edit_HighShift_Gain : form.ui.Edit_LowShift_Gain)->setText(shelfGainText(next));
    crossovers.shelfStepped(high ? FilterSide::High : FilterSide::Low,
                            high ? img.HighShift_Freq(ch) : img.LowShift_Freq(ch), next);
}

// A band step always rewrites and commits, also at an end of the range.
void FieldStepper::stepBand(const Field &f, int dir, bool held)
{
    const int ch = con.store.Current_Channel;
    const int b = f.index;
    const ParamImage &img = con.store.Param_Image;
    if (f.kind == Kind::EqFreq) {
        // A frequency step is one commit per event; held is handled by freqStepUp/Down.
        const int v = img.EQ_Freq(ch, b);
        eq.commitBandValue(b, EqEditor::BandField::Freq, dir > 0 ? freqStepUp(v, held) : freqStepDown(v, held));
        return;
    }
    const bool gain = f.kind == Kind::EqGain;
    // Gain spans 0..kEqGainMax and Q kQMin..kQMax. At an end the clamp returns the same value,
    // which is still committed.
    const int lo = gain ? 0 : kQMin;
    const int hi = gain ? kEqGainMax : kQMax;
    for (int n = 0; n < (held ? kHeldSteps : 1); ++n) {
        // Read from the store each pass, so held passes add up as commitBandValue stores them:
        // gain 10 stepped up while held gives 11, 12, 13.
        const int v = gain ? img.EQ_Gain(ch, b) : img.EQ_Q(ch, b);
        eq.commitBandValue(b, gain ? EqEditor::BandField::Gain : EqEditor::BandField::Q,
                           std::clamp(v + dir, lo, hi));
    }
}

} // namespace kx
