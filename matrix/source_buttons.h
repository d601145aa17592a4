// The five source buttons of the main window (HI, AUX, BT, OPT, COAX): their
// pictures, which one shows the current source, and choosing a source.
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QObject>

namespace kx {

class SourceButtons : public QObject
{
    Q_OBJECT

public:
    SourceButtons(Console &console, MainForm &form, QObject *parent = nullptr);

    // The source button family, index = source 0..4.
    QPushButton *button(int source) const;
    // Normal image-button sheets: HI and LOW only, or all five.
    void giveNormalLook(bool allFive);
    // The current source's button carries its On icon; the others none (also
    // none at all when the stored source is out of range).
    void Display_Source();
    // A click on the button of source 0..4: a new source is stored, shown and
    // sent; an open sources dialog follows at its next refresh tick. The
    // active source's button does nothing.
    void selectSource(int source);

private:
    Console &con;
    MainForm &form;
};

} // namespace kx
