/*
 * Keeps the console's selected channel in step with its channel buttons and views. Clicking a
 * channel button calls select, which stores the channel, restyles every channel button so only the
 * chosen one uses its "On" sheet, asks for the link display, updates the EQ bypass button and then
 * calls Channel_Refresh. Channel_Refresh sets the band back to 0 and redraws crossover, band, EQ
 * and curve views before emitting channelShown. The name buttons show role captions from the
 * parameter image.
 */
#include "strip/channel_select.h"

#include <algorithm>

#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "model/captions.h"
#include "model/encodings.h"
#include "strip/eq_editor.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kx;

namespace {

// Index k picks member BT_CH_NAME_(k+1) of the generated form, so nameButton can reach a name
// button by channel index.
QPushButton *Ui::Tarnell::*const kNameButtons[kChannels] = {
    &Ui::Tarnell::BT_CH_NAME_1, &Ui::Tarnell::BT_CH_NAME_2, &Ui::Tarnell::BT_CH_NAME_3, &Ui::Tarnell::BT_CH_NAME_4,
    &Ui::Tarnell::BT_CH_NAME_5, &Ui::Tarnell::BT_CH_NAME_6, &Ui::Tarnell::BT_CH_NAME_7, &Ui::Tarnell::BT_CH_NAME_8,
    &Ui::Tarnell::BT_CH_NAME_9, &Ui::Tarnell::BT_CH_NAME_10,
};

// For channel index 2 and "Nor", this gives a sheet for BT_CH3 with images CH3Nor.png,
// CH3Enter.png and CH3On.png.
std::array<QString, kChannels> channelSheets(const char *normal)
{
    std::array<QString, kChannels> sheets;
    for (int k = 0; k < kChannels; ++k) {
        const QString stem = QStringLiteral("CH") + QString::number(k + 1);
        sheets[size_t(k)] = form::imageButtonSheet(QStringLiteral("BT_CH") + QString::number(k + 1),
                                                   stem + QLatin1String(normal) + QStringLiteral(".png"),
                                                   stem + QStringLiteral("Enter.png"), stem + QStringLiteral("On.png"));
    }
    return sheets;
}

} // namespace

const std::array<QString, kChannels> &ChannelSelect::BT_CH_Style_Nor()
{
    // Built once, on the first call, and then shared by every later call.
    static const std::array<QString, kChannels> sheets = channelSheets("Nor");
    return sheets;
}

const std::array<QString, kChannels> &ChannelSelect::BT_CH_Style_On()
{
    static const std::array<QString, kChannels> sheets = channelSheets("On");
    return sheets;
}

ChannelSelect::ChannelSelect(Console &console, MainForm &mainForm, EqEditor &eqEditor, QObject *parent)
    : QObject(parent), con(console), form(mainForm), eq(eqEditor)
{
    // k is captured by value, so each button selects its own channel.
    for (int k = 0; k < kChannels; ++k)
        connect(form.tables.BT_CH_Table[size_t(k)], &QPushButton::clicked, this, [this, k] { select(k); });
}

QPushButton *ChannelSelect::nameButton(int ch) const
{
    // Out-of-range channels give a null pointer, which callers must check before use.
    return ch >= 0 && ch < kChannels ? form.ui.*kNameButtons[ch] : nullptr;
}

void ChannelSelect::select(int ch)
{
    if (ch < 0 || ch >= kChannels)
        return;
    con.store.Current_Channel = uint8_t(ch);
    for (int k = 0; k < kChannels; ++k) {
        // Restyling re-polishes a button: only the two that change.
        QPushButton *button = form.tables.BT_CH_Table[size_t(k)];
        const QString &sheet = k == ch ? BT_CH_Style_On()[size_t(k)] : BT_CH_Style_Nor()[size_t(k)];
        form::setSheet(button, sheet);
    }
    emit linkDisplayWanted();
    // The bypass button shows the selected channel's EQ state.
    eq.showBypass();
    Channel_Refresh(ch);
}

void ChannelSelect::Channel_Refresh(int ch)
{
    if (ch < 0 || ch >= kChannels)
        return;
    Store &s = con.store;
    // A refresh always starts at band 0, whichever band was current before.
    s.Current_Band = 0;
    s.Current_Channel = uint8_t(ch);
    emit channelFieldsWanted(ch);

    // Also places the crossover markers and lines.
    con.response.HPF_Response_Update(ch);
    con.response.LPF_Response_Update(ch);

    for (int b = 0; b < kBands; ++b)
        eq.refreshBand(b);

    con.response.EQ_Response_Update(ch);
    con.response.Curve_Points_Update(ch);
    emit channelShown(ch);
}

void ChannelSelect::languageApplied(bool english)
{
    // Only the non-English path re-runs select, which restyles the buttons and refreshes the
    // views. Both paths then rename the buttons.
    if (!english)
        select(con.store.Current_Channel);
    Update_Channel_Name();
}

void ChannelSelect::Update_Channel_Name()
{
    const ParamImage &img = con.store.Param_Image;
    const bool en = con.Language_English != 0;
    // Shown only: a role above the last reads as the off role.
    for (int c = 0; c < kChannels; ++c)
        nameButton(c)->setText(roleName(std::min<int>(img.Output_Role(c), kRoleOff), en));
}
