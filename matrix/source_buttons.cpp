/*
 * Picks the main form's five source buttons by index through a table of member pointers, styles
 * them with picture sheets, marks the stored source's button with its On icon, and stores a newly
 * chosen source. Each button's click is wired to selectSource with its own index in the
 * constructor, so the table's order fixes each button's source number.
 */
#include "matrix/source_buttons.h"

#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "link/field_changes.h"

using namespace kx;

namespace {

// The member pointer lets one table entry name a button of any Ui::Tarnell instance; the entry's
// position is the source number.
struct SourceButton {
    QPushButton *Ui::Tarnell::*button;
    const char *base; // picture family: <base>Nor / <base>Enter / <base>On
};
const SourceButton kSourceButtons[kSources] = {
    {&Ui::Tarnell::BT_INPUT_HI, "Hl"},   {&Ui::Tarnell::BT_INPUT_LOW, "AUX"}, {&Ui::Tarnell::BT_INPUT_BT, "Bt"},
    {&Ui::Tarnell::BT_INPUT_OPT, "Opti"}, {&Ui::Tarnell::BT_INPUT_COAX, "Coax"},
};

} // namespace

SourceButtons::SourceButtons(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    for (int k = 0; k < kSources; ++k)
        connect(button(k), &QPushButton::clicked, this, [this, k] { selectSource(k); });
}

QPushButton *SourceButtons::button(int source) const
{
    // An index outside 0..kSources-1 gives nullptr, which the loops here never pass.
    return source >= 0 && source < kSources ? form.ui.*(kSourceButtons[source].button) : nullptr;
}

void SourceButtons::giveNormalLook(bool allFive)
{
    // With allFive false only entries 0 and 1, HI and AUX, are restyled.
    for (int k = 0; k < (allFive ? kSources : 2); ++k) {
        QPushButton *b = button(k);
        const QString base = QString::fromLatin1(kSourceButtons[k].base);
        form::setSheet(b, form::imageButtonSheet(b->objectName(), form::picture(base + "Nor", con.Language_English),
                                                form::picture(base + "Enter", con.Language_English),
                                                form::picture(base + "On", con.Language_English)));
    }
}

void SourceButtons::Display_Source()
{
    const int source = con.store.Param_Image.Source();
    for (int k = 0; k < kSources; ++k) {
        const QString on = form::picture(QString::fromLatin1(kSourceButtons[k].base) + "On", con.Language_English);
        button(k)->setIcon(k == source ? QIcon(QLatin1String(form::kImagePrefix) + on) : QIcon());
    }
}

void SourceButtons::selectSource(int source)
{
    if (source < 0 || source >= kSources || con.store.Param_Image.Source() == source)
        return;
    {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Source), source);
    }
    Display_Source();
    con.views.Source_Refresh_Pending = 1;
}
