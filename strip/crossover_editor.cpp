/*
 * Gives the selected channel's crossover and shelf controls their behaviour: type and slope
 * drop-down menus, the frequency and shelf gain fields, and the up/down frequency buttons. The
 * constructor builds the four menus and connects every widget, with the side and the entry or
 * direction captured in each lambda. Every handler reads Current_Channel, maps a high-side field
 * id to the low side through passField, and sets it through a FieldChanges. Widgets are redrawn
 * from the store only when EditCore reports the changed fields back in fieldsChanged, which calls
 * showChannel and showCaptions.
 */
#include "strip/crossover_editor.h"

#include "forms/form_styles.h"
#include "link/field_changes.h"
#include "model/captions.h"
#include "model/encodings.h"
#include "model/typed_value.h"

#include <QFont>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <QWidget>
#include <cmath>

namespace kx {

namespace {
constexpr int kOffEntry = kSlopes; // the slope menu's last entry switches the filter off
constexpr uint8_t kBoostTicks = 25; // 0.5 s of 20 ms poll ticks

// Caption of slope menu entry 0..8.
QString slopeEntryCaption(int entry, bool english)
{
    return entry == kOffEntry ? filterOffName(english) : slopeName(entry);
}
} // namespace

CrossoverEditor::CrossoverEditor(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    Ui::Tarnell &ui = form.ui;
    // menu is a reference to one of the four member pointers, so the assignment in the loop below
    // fills hpfTypeMenu, hpfSlopeMenu, lpfTypeMenu and lpfSlopeMenu.
    struct MenuSpec {
        QMenu *&menu;
        QPushButton *button;
        FilterSide side;
        bool slope;
    };
    const MenuSpec menus[] = {{hpfTypeMenu, ui.BT_HPF_TYPE, FilterSide::High, false},
                              {hpfSlopeMenu, ui.BT_HPF_SLOPE, FilterSide::High, true},
                              {lpfTypeMenu, ui.BT_LPF_TYPE, FilterSide::Low, false},
                              {lpfSlopeMenu, ui.BT_LPF_SLOPE, FilterSide::Low, true}};
    for (const MenuSpec &m : menus) {
        m.menu = buildMenu(m.button);
        // A slope menu has kSlopes + 1 entries: entries 0..kSlopes-1 are slopes and entry kSlopes
        // is the off entry. A type menu has one entry per filter type.
        const int entries = m.slope ? kSlopes + 1 : kFilterTypes;
        for (int i = 0; i < entries; ++i) {
            // Captions start in Chinese (english = false); retranslate rewrites them when the
            // language changes.
            QAction *a = m.menu->addAction(m.slope ? slopeEntryCaption(i, false) : filterTypeName(i, false));
            // Copied out of the spec so each lambda captures the side and the index by value and
            // stays valid after the loop ends.
            const FilterSide side = m.side;
            if (m.slope)
                connect(a, &QAction::triggered, this, [this, side, i] { slopeChosen(side, i); });
            else
                connect(a, &QAction::triggered, this, [this, side, i] { typeChosen(side, i); });
        }
    }

    // Enter in any of the six fields reaches the handler for its own side. Editing a field without
    // pressing Enter changes nothing.
    for (FilterSide side : {FilterSide::High, FilterSide::Low}) {
        connect(crossoverField(side), &QLineEdit::returnPressed, this, [this, side] { crossoverFreqEntered(side); });
        connect(shelfFreqField(side), &QLineEdit::returnPressed, this, [this, side] { shelfFreqEntered(side); });
        connect(shelfGainField(side), &QLineEdit::returnPressed, this, [this, side] { shelfGainEntered(side); });
    }
    struct StepSpec {
        QPushButton *button;
        FilterSide side;
        bool up, shelf;
    };
    const StepSpec steps[] = {
        {ui.BT_HPF_FREQ_UP, FilterSide::High, true, false}, {ui.BT_HPF_FREQ_DOWN, FilterSide::High, false, false},
        {ui.BT_LPF_FREQ_UP, FilterSide::Low, true, false},  {ui.BT_LPF_FREQ_DOWN, FilterSide::Low, false, false},
        {ui.BT_SH_FREQ_UP, FilterSide::High, true, true},   {ui.BT_SH_FREQ_DOWN, FilterSide::High, false, true},
        {ui.BT_SL_FREQ_UP, FilterSide::Low, true, true},    {ui.BT_SL_FREQ_DOWN, FilterSide::Low, false, true}};
    // The spec is captured by value, so one lambda serves all eight buttons, choosing between a
    // shelf and a crossover step by s.shelf.
    for (const StepSpec &s : steps)
        connect(s.button, &QPushButton::clicked, this, [this, s] {
            if (s.shelf)
                shelfFreqClicked(s.side, s.up);
            else
                crossoverFreqClicked(s.side, s.up);
        });
    // Every change set, whether made here, by the EQ editor or by a link copy, comes back through
    // fieldsChanged to update the widgets.
    connect(&con.edits, &EditCore::fieldsChanged, this, &CrossoverEditor::fieldsChanged);
}

QMenu *CrossoverEditor::buildMenu(QPushButton *button)
{
    // The menu is parented to the main window, so Qt deletes it with the window. The button then
    // opens it on a click.
    auto *menu = new QMenu(&form.window);
    menu->setStyleSheet(form::dropDownMenuSheet());
    button->setMenu(menu);
    return menu;
}

void CrossoverEditor::retranslate()
{
    const bool english = con.Language_English != 0;
    // The type captions are narrower in English.
    for (QPushButton *b : {form.ui.BT_HPF_TYPE, form.ui.BT_LPF_TYPE}) {
        QFont f = b->font();
        f.setFamily(QStringLiteral("微软雅黑"));
        // Example: the English captions use point size 9 and the Chinese ones use 10, both in the
        // same font family.
        f.setPointSize(english ? 9 : 10);
        b->setFont(f);
    }
    for (QMenu *m : {hpfTypeMenu, lpfTypeMenu}) {
        const auto actions = m->actions();
        // Type menu entries are re-captioned by position, so entry i always shows
        // filterTypeName(i).
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setText(filterTypeName(i, english));
    }
    for (QMenu *m : {hpfSlopeMenu, lpfSlopeMenu})
        m->actions().at(kOffEntry)->setText(slopeEntryCaption(kOffEntry, english));
}

QLineEdit *CrossoverEditor::crossoverField(FilterSide side) const
{
    return side == FilterSide::High ? form.ui.Edit_HPF_Freq : form.ui.Edit_LPF_Freq;
}
QLineEdit *CrossoverEditor::shelfFreqField(FilterSide side) const
{
    return side == FilterSide::High ? form.ui.Edit_HighShift_Freq : form.ui.Edit_LowShift_Freq;
}
QLineEdit *CrossoverEditor::shelfGainField(FilterSide side) const
{
    return side == FilterSide::High ? form.ui.Edit_HighShift_Gain : form.ui.Edit_LowShift_Gain;
}

// Every handler parses and sets; the field rules copy a crossover to the
// linked channels (their commands first) and a shelf after the channel's own
// command; the fields and captions follow the change (fieldsChanged).

namespace {
using fields::FieldId;
using fields::FieldRef;

// Maps a field id given for the high-pass/high-shelf side to its low-side twin when side is Low.
// Ids with no twin are returned unchanged. Example: (Low, HPF_Slope) gives LPF_Slope.
FieldId passField(FilterSide side, FieldId high)
{
    if (side == FilterSide::High)
        return high;
    switch (high) {
    case FieldId::HPF_Type: return FieldId::LPF_Type;
    case FieldId::HPF_Slope: return FieldId::LPF_Slope;
    case FieldId::HPF_Off: return FieldId::LPF_Off;
    case FieldId::HPF_Freq: return FieldId::LPF_Freq;
    case FieldId::HighShift_Freq: return FieldId::LowShift_Freq;
    case FieldId::HighShift_Gain: return FieldId::LowShift_Gain;
    default: return high;
    }
}
} // namespace

void CrossoverEditor::typeChosen(FilterSide side, int type)
{
    // A menu index outside 0..kFilterTypes-1 is dropped without touching the store.
    if (type < 0 || type >= kFilterTypes)
        return;
    FieldChanges change(con);
    change.set(FieldRef(passField(side, FieldId::HPF_Type), con.store.Current_Channel), type);
}

void CrossoverEditor::slopeChosen(FilterSide side, int entry)
{
    if (entry < 0 || entry > kOffEntry)
        return;
    const int ch = con.store.Current_Channel;
    FieldChanges change(con);
    // The off entry keeps the slope for when the filter is switched on again.
    if (entry != kOffEntry)
        change.set(FieldRef(passField(side, FieldId::HPF_Slope), ch), entry);
    // The off flag is written for every entry. Choosing a slope writes 0, which switches a filter
    // that is off back on at the new slope.
    change.set(FieldRef(passField(side, FieldId::HPF_Off), ch), entry == kOffEntry ? 1 : 0);
}

void CrossoverEditor::crossoverFreqEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    const FieldRef ref(passField(side, FieldId::HPF_Freq), ch);
    QLineEdit *field = crossoverField(side);
    int f = 0;
    // Text that is not a whole number in kFreqMin..kFreqMax is replaced by the stored frequency,
    // and nothing is set or sent.
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &f)) {
        field->setText(freqText(fields::read(con.store, ref)));
        return;
    }
    FieldChanges change(con);
    change.set(ref, f);
}

void CrossoverEditor::shelfFreqEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    const FieldRef ref(passField(side, FieldId::HighShift_Freq), ch);
    QLineEdit *field = shelfFreqField(side);
    int f = 0;
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &f)) {
        field->setText(freqText(fields::read(con.store, ref)));
        return;
    }
    FieldChanges change(con);
    change.set(ref, f);
}

void CrossoverEditor::shelfGainEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    const FieldRef ref(passField(side, FieldId::HighShift_Gain), ch);
    QLineEdit *field = shelfGainField(side);
    double db = 0;
    // "nan", "inf" and every other value out of -12..12 dB are refused; a
    // text still carrying "dB" does not parse.
    if (!typed::decimal(field->text(), -12.0, 12.0, &db)) {
        field->setText(shelfGainText(fields::read(con.store, ref)));
        return;
    }
    // 0.1 dB steps from -12 dB, truncated toward zero: 3.05 dB stores 150.
    FieldChanges change(con);
    change.set(ref, int(db * 10.0 + kShelfGainFlat));
    // Rewritten from the store after the set, so the field shows the stored 0.1 dB value rather
    // than the text as it was typed.
    field->setText(shelfGainText(fields::read(con.store, ref)));
}

void CrossoverEditor::crossoverFreqClicked(FilterSide side, bool up)
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    // Freq_Step_Boost is nonzero while the window started by an earlier click has not run out. A
    // click inside that window steps with boosted = true.
    const bool boosted = con.views.Freq_Step_Boost != 0;
    const int f0 = side == FilterSide::High ? img.HPF_Freq(ch) : img.LPF_Freq(ch);
    crossoverFreqStepped(side, up ? freqStepUp(f0, boosted) : freqStepDown(f0, boosted));
    // Each click restarts the window, so a series of quick clicks stays boosted.
    con.views.Freq_Step_Boost = kBoostTicks;
}

void CrossoverEditor::shelfFreqClicked(FilterSide side, bool up)
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    const bool boosted = con.views.Freq_Step_Boost != 0;
    const bool high = side == FilterSide::High;
    const int f0 = high ? img.HighShift_Freq(ch) : img.LowShift_Freq(ch);
    shelfStepped(side, up ? freqStepUp(f0, boosted) : freqStepDown(f0, boosted),
                 high ? img.HighShift_Gain(ch) : img.LowShift_Gain(ch));
    con.views.Freq_Step_Boost = kBoostTicks;
}

// A step (an up/down button, a held key, a dragged marker): the channel's
// own command goes first, then the copies.
void CrossoverEditor::crossoverFreqStepped(FilterSide side, int f)
{
    const FieldRef ref(passField(side, FieldId::HPF_Freq), con.store.Current_Channel);
    FieldChanges change(con);
    // Resent before the set so the channel's own command is queued ahead of the link copies that
    // the set produces.
    change.resend(ref);
    change.set(ref, f);
    crossoverField(side)->setText(freqText(fields::read(con.store, ref)));
}

void CrossoverEditor::shelfStepped(FilterSide side, int freq, int gain)
{
    const int ch = con.store.Current_Channel;
    const FieldRef freqRef(passField(side, FieldId::HighShift_Freq), ch);
    FieldChanges change(con);
    // The shelf's current gain is passed back unchanged by the buttons, so both shelf fields of
    // the channel are set as one change.
    change.set(freqRef, freq);
    change.set(FieldRef(passField(side, FieldId::HighShift_Gain), ch), gain);
    shelfFreqField(side)->setText(freqText(fields::read(con.store, freqRef)));
}

void CrossoverEditor::fieldsChanged(const std::vector<fields::FieldRef> &refs)
{
    const int ch = con.store.Current_Channel;
    // curves records a change to any channel's crossover or shelf, and shown records one for the
    // current channel. Only the second requires the fields to be rewritten.
    bool curves = false, shown = false;
    for (const FieldRef &r : refs) {
        // Relies on the FieldId order: ids from HPF_Freq through LowShift_Gain are the crossover
        // and shelf fields.
        if (r.id < FieldId::HPF_Freq || r.id > FieldId::LowShift_Gain)
            continue;
        curves = true;
        shown = shown || r.at[0] == ch;
    }
    if (shown)
        showChannel();
    if (curves)
        form.window.update();
}

void CrossoverEditor::showChannel()
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    Ui::Tarnell &ui = form.ui;
    // A frequency field whose text reads as the stored value is left alone
    // (a typed "020" stays); the shelf gains show their value.
    const auto showFreq = [](QLineEdit *field, int hz) {
        int typedHz = 0;
        // A field is rewritten if its text does not parse or parses to a different value. Example:
        // "020" against a stored 20 stays, "25" against 20 becomes freqText(20).
        if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &typedHz) || typedHz != hz)
            field->setText(freqText(hz));
    };
    const auto showText = [](QLineEdit *field, const QString &text) {
        // Comparing before writing avoids rewriting, and so repainting, a field that already shows
        // the stored text.
        if (field->text() != text)
            field->setText(text);
    };
    showFreq(ui.Edit_HighShift_Freq, img.HighShift_Freq(ch));
    showText(ui.Edit_HighShift_Gain, shelfGainText(img.HighShift_Gain(ch)));
    showFreq(ui.Edit_LowShift_Freq, img.LowShift_Freq(ch));
    showText(ui.Edit_LowShift_Gain, shelfGainText(img.LowShift_Gain(ch)));
    showFreq(ui.Edit_HPF_Freq, img.HPF_Freq(ch));
    showFreq(ui.Edit_LPF_Freq, img.LPF_Freq(ch));
    showCaptions();
}

void CrossoverEditor::showCaptions()
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    const bool en = con.Language_English != 0;
    Ui::Tarnell &ui = form.ui;
    ui.BT_HPF_TYPE->setText(filterTypeName(img.HPF_Type(ch), en));
    ui.BT_LPF_TYPE->setText(filterTypeName(img.LPF_Type(ch), en));
    // slopeCaption receives the off flag as well as the slope, so one caption covers both the off
    // state and the slope.
    ui.BT_HPF_SLOPE->setText(slopeCaption(img.HPF_Off(ch), img.HPF_Slope(ch), en));
    ui.BT_LPF_SLOPE->setText(slopeCaption(img.LPF_Off(ch), img.LPF_Slope(ch), en));
}

} // namespace kx
