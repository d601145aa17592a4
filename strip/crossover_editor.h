// The crossover and shelf editors of the main window, acting on the selected
// channel: the type and slope menus, the frequency fields with their
// accelerated up/down buttons, the shelf frequency and gain fields. Each
// handler parses and sets the field (link/field_changes.h); the fields show
// what any change set.
#pragma once

#include "app/console.h"
#include "forms/main_form.h"
#include "edit/crossover_rules.h"

#include <QObject>

class QMenu;
class QLineEdit;
class QPushButton;

namespace kx {

class CrossoverEditor : public QObject
{
    Q_OBJECT

public:
    CrossoverEditor(Console &con, MainForm &form, QObject *parent);

    QMenu *typeMenu(FilterSide side) const { return side == FilterSide::High ? hpfTypeMenu : lpfTypeMenu; }
    QMenu *slopeMenu(FilterSide side) const { return side == FilterSide::High ? hpfSlopeMenu : lpfSlopeMenu; }

    // Menu entries: type 0..2; slope 0..7, entry 8 switches the filter off
    // and keeps the slope.
    void typeChosen(FilterSide side, int type);
    void slopeChosen(FilterSide side, int entry);
    // Return in Edit_HPF_Freq / Edit_LPF_Freq, the shelf frequency and gain fields.
    void crossoverFreqEntered(FilterSide side);
    void shelfFreqEntered(FilterSide side);
    void shelfGainEntered(FilterSide side);
    // The eight up/down buttons; shelf = the high or low shelf frequency.
    void crossoverFreqClicked(FilterSide side, bool up);
    void shelfFreqClicked(FilterSide side, bool up);

    // A stepped value of the selected channel (buttons, wheel, arrow keys):
    // store, show the frequency, own command, copies to the partners, redraw.
    void crossoverFreqStepped(FilterSide side, int f);
    void shelfStepped(FilterSide side, int freq, int gain);

    // Re-captions the menu entries and sets the type captions' font in the
    // interface language.
    void retranslate();
    // The current channel's crossover and shelf fields and the type and slope
    // captions, from the store.
    void showChannel();
    void showCaptions();
    // What a change set: the shown channel's fields and captions follow, and
    // the window repaints when any channel's crossovers or shelves changed.
    void fieldsChanged(const std::vector<fields::FieldRef> &refs);

private:
    QMenu *buildMenu(QPushButton *button);
    QLineEdit *crossoverField(FilterSide side) const;
    QLineEdit *shelfFreqField(FilterSide side) const;
    QLineEdit *shelfGainField(FilterSide side) const;

    Console &con;
    MainForm &form;
    QMenu *hpfTypeMenu = nullptr, *hpfSlopeMenu = nullptr, *lpfTypeMenu = nullptr, *lpfSlopeMenu = nullptr;
};

} // namespace kx
