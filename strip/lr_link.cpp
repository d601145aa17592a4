/*
 * Drives the link button: a click removes the first link found between the selected channel and
 * any channel, in either direction of Link_Table, and repaints, or, with none found, signals for
 * the link dialog. The picture shows only whether the selected channel's own row holds a link.
 * After a sync, LinkForm_ChangeUpdate repaints, then writes 0xFF to Link_Base while Link_Applied
 * is zero, or shows the receiving channel and, with Link_State 2, sends it and resets
 * Current_Band.
 */
#include "strip/lr_link.h"

#include "edit/link_rules.h"
#include "link/field_changes.h"

#include "forms/form_styles.h"
#include "forms/look_book.h"

#include <QPushButton>

namespace kx {

LrLink::LrLink(Console &console, MainForm &mainForm, QObject *parent) : QObject(parent), con(console), form(mainForm)
{
    connect(form.ui.BT_LINK, &QPushButton::clicked, this, &LrLink::on_BT_LINK_clicked);
}

void LrLink::on_BT_LINK_clicked()
{
    Store &s = con.store;
    const int c = s.Current_Channel;
    for (int j = 0; j < kChannels; ++j) {
        if (s.Link_Table[c][j] || s.Link_Table[j][c]) {
            unlinkPair(con, c, j); // one click removes one link, the lowest partner's
            BT_Link_Display();
            return;
        }
    }
    emit linkDialogWanted();
}

void LrLink::BT_Link_Display()
{
    const Store &s = con.store;
    bool linked = false;
    for (int j = 0; j < kChannels; ++j)
        linked = linked || s.Link_Table[s.Current_Channel][j] != 0;
    const bool english = con.Language_English != 0;
    form::setSheet(form.ui.BT_LINK, form::imageButtonSheet(
        QStringLiteral("BT_LINK"), form::picture(linked ? "UniAdjLROn" : "UniAdjLRNor", english),
        form::picture("UniAdjLREnter", english), form::picture("UniAdjLROn", english)));
}

void LrLink::LinkForm_ChangeUpdate(uint8_t TempCH)
{
    BT_Link_Display();
    Store &s = con.store;
    if (!s.Link_Applied) {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Link_Base), 0xFF);
        return;
    }
    // A channel number of kChannels or more gets the repaint only.
    if (TempCH >= kChannels)
        return;
    const int ch = TempCH;
    emit channelSelectWanted(ch);
    if (con.session.Link_State != 2)
        return;
    sendSyncedChannel(con, ch);
    s.Current_Band = 0;
}

} // namespace kx
