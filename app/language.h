// The interface language: one flag, Language_English, which every bilingual
// text consults when it is shown. Switching sets the flag and re-applies the
// window's pictures, fonts and menu texts; the other controllers re-render
// their own captions through the steps registered with addStep, in the order
// registered. Only the two language items write the language file; applying
// the language at start reads it and never writes it.
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QObject>
#include <functional>
#include <vector>

namespace kx {

class OptionMenu;
class SourceButtons;

class Language : public QObject
{
    Q_OBJECT

public:
    Language(Console &console, MainForm &form, SourceButtons &sources, OptionMenu &options,
             QObject *parent = nullptr);

    // A re-render step of another controller, run after the window's own
    // pictures and the source buttons at every switch.
    void addStep(std::function<void()> step) { steps.push_back(std::move(step)); }

    // Reads the language file (or its fallback), applies the language and,
    // for English, asks the first poll tick to apply it once more.
    void applyAtStart();
    // Applies Chinese or English to the window, without touching the file.
    void apply(bool english);
    // The language items: apply, then keep the choice in the language file.
    // False when the file could not be written (the texts are switched anyway).
    bool choose(bool english);

private:
    QString picture(const char *base) const;

    Console &con;
    MainForm &form;
    SourceButtons &sources;
    OptionMenu &options;
    std::vector<std::function<void()>> steps;
};

} // namespace kx
