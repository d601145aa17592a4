#include "strip/crossover_editor.h"

#include "forms/form_styles.h"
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
        const int entries = m.slope ? kSlopes + 1 : kFilterTypes;
        for (int i = 0; i < entries; ++i) {
            QAction *a = m.menu->addAction(m.slope ? slopeEntryCaption(i, false) : filterTypeName(i, false));
            const FilterSide side = m.side;
            if (m.slope)
                connect(a, &QAction::triggered, this, [this, side, i] { slopeChosen(side, i); });
            else
                connect(a, &QAction::triggered, this, [this, side, i] { typeChosen(side, i); });
        }
    }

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
    for (const StepSpec &s : steps)
        connect(s.button, &QPushButton::clicked, this, [this, s] {
            if (s.shelf)
                shelfFreqClicked(s.side, s.up);
            else
                crossoverFreqClicked(s.side, s.up);
        });
}

QMenu *CrossoverEditor::buildMenu(QPushButton *button)
{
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
        f.setPointSize(english ? 9 : 10);
        b->setFont(f);
    }
    for (QMenu *m : {hpfTypeMenu, lpfTypeMenu}) {
        const auto actions = m->actions();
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

// Menus: store and caption, copies to the partners, redraw, then the
// channel's own command.
void CrossoverEditor::typeChosen(FilterSide side, int type)
{
    if (type < 0 || type >= kFilterTypes)
        return;
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    (side == FilterSide::High ? img.HPF_Type(ch) : img.LPF_Type(ch)) = uint8_t(type);
    (side == FilterSide::High ? form.ui.BT_HPF_TYPE : form.ui.BT_LPF_TYPE)
        ->setText(filterTypeName(type, con.Language_English != 0));
    crossoverLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
    sendCrossover(con, ch, side);
}

void CrossoverEditor::slopeChosen(FilterSide side, int entry)
{
    if (entry < 0 || entry > kOffEntry)
        return;
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    uint8_t &slope = side == FilterSide::High ? img.HPF_Slope(ch) : img.LPF_Slope(ch);
    uint8_t &off = side == FilterSide::High ? img.HPF_Off(ch) : img.LPF_Off(ch);
    if (entry == kOffEntry) {
        off = 1; // the slope is kept for when the filter is switched on again
    } else {
        slope = uint8_t(entry);
        off = 0;
    }
    (side == FilterSide::High ? form.ui.BT_HPF_SLOPE : form.ui.BT_LPF_SLOPE)
        ->setText(slopeEntryCaption(entry, con.Language_English != 0));
    crossoverLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
    sendCrossover(con, ch, side);
}

void CrossoverEditor::crossoverFreqEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    QLineEdit *field = crossoverField(side);
    int f = 0;
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &f)) {
        field->setText(freqText(side == FilterSide::High ? img.HPF_Freq(ch) : img.LPF_Freq(ch)));
        return;
    }
    // The field keeps the text as typed ("020" stays).
    (side == FilterSide::High ? img.HPF_Freq(ch) : img.LPF_Freq(ch)) = uint16_t(f);
    crossoverLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
    sendCrossover(con, ch, side);
}

void CrossoverEditor::shelfFreqEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    QLineEdit *field = shelfFreqField(side);
    int f = 0;
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &f)) {
        field->setText(freqText(side == FilterSide::High ? img.HighShift_Freq(ch) : img.LowShift_Freq(ch)));
        return;
    }
    (side == FilterSide::High ? img.HighShift_Freq(ch) : img.LowShift_Freq(ch)) = uint16_t(f);
    sendShelf(con, ch, side);
    shelfLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
}

void CrossoverEditor::shelfGainEntered(FilterSide side)
{
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    uint8_t &gain = side == FilterSide::High ? img.HighShift_Gain(ch) : img.LowShift_Gain(ch);
    QLineEdit *field = shelfGainField(side);
    double db = 0;
    // "nan", "inf" and every other value out of -12..12 dB are refused; a
    // text still carrying "dB" does not parse.
    if (!typed::decimal(field->text(), -12.0, 12.0, &db)) {
        field->setText(shelfGainText(gain));
        return;
    }
    // 0.1 dB steps from -12 dB, truncated toward zero: 3.05 dB stores 150.
    gain = uint8_t(std::clamp(int(db * 10.0 + kShelfGainFlat), 0, kShelfGainMax));
    field->setText(shelfGainText(gain));
    sendShelf(con, ch, side);
    shelfLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
}

// Up/down buttons: the channel's own command goes first, then the copies.
void CrossoverEditor::crossoverFreqClicked(FilterSide side, bool up)
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    const bool boosted = con.views.Freq_Step_Boost != 0;
    const int f0 = side == FilterSide::High ? img.HPF_Freq(ch) : img.LPF_Freq(ch);
    crossoverFreqStepped(side, up ? freqStepUp(f0, boosted) : freqStepDown(f0, boosted));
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

void CrossoverEditor::crossoverFreqStepped(FilterSide side, int f)
{
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    f = std::clamp(f, kFreqMin, kFreqMax);
    (side == FilterSide::High ? img.HPF_Freq(ch) : img.LPF_Freq(ch)) = uint16_t(f);
    crossoverField(side)->setText(freqText(f));
    sendCrossover(con, ch, side);
    crossoverLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
}

void CrossoverEditor::shelfStepped(FilterSide side, int freq, int gain)
{
    const int ch = con.store.Current_Channel;
    ParamImage &img = con.store.Param_Image;
    const bool high = side == FilterSide::High;
    freq = std::clamp(freq, kFreqMin, kFreqMax);
    gain = std::clamp(gain, 0, kShelfGainMax);
    (high ? img.HighShift_Freq(ch) : img.LowShift_Freq(ch)) = uint16_t(freq);
    (high ? img.HighShift_Gain(ch) : img.LowShift_Gain(ch)) = uint8_t(gain);
    shelfFreqField(side)->setText(freqText(freq));
    sendShelf(con, ch, side);
    shelfLinkCopy(con, ch, side);
    refreshPass(con.response, ch, side);
    form.window.update();
}

void CrossoverEditor::showChannel()
{
    const int ch = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    Ui::Tarnell &ui = form.ui;
    ui.Edit_HighShift_Freq->setText(freqText(img.HighShift_Freq(ch)));
    ui.Edit_HighShift_Gain->setText(shelfGainText(img.HighShift_Gain(ch)));
    ui.Edit_LowShift_Freq->setText(freqText(img.LowShift_Freq(ch)));
    ui.Edit_LowShift_Gain->setText(shelfGainText(img.LowShift_Gain(ch)));
    ui.Edit_HPF_Freq->setText(freqText(img.HPF_Freq(ch)));
    ui.Edit_LPF_Freq->setText(freqText(img.LPF_Freq(ch)));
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
    ui.BT_HPF_SLOPE->setText(slopeCaption(img.HPF_Off(ch), img.HPF_Slope(ch), en));
    ui.BT_LPF_SLOPE->setText(slopeCaption(img.LPF_Off(ch), img.LPF_Slope(ch), en));
}

} // namespace kx
