// The link button of the main window: its look, the unlink click, and what
// the window shows and sends for a channel that received settings by a sync.
// The sync itself and the link copies are edit/link_rules.h.
#pragma once

#include "app/console.h"
#include "edit/link_rules.h"
#include "forms/main_form.h"

#include <QObject>

namespace kx {

class LrLink : public QObject
{
    Q_OBJECT

public:
    LrLink(Console &con, MainForm &form, QObject *parent);

public slots:
    // Unlinks the selected channel from its lowest partner, or asks for the
    // link dialog (linkDialogWanted).
    void on_BT_LINK_clicked();
    void BT_Link_Display();
    // A channel received settings by a sync: show it and send what it got.
    void LinkForm_ChangeUpdate(uint8_t TempCH);

signals:
    // The receiving channel is to be shown, as its channel button does.
    void channelSelectWanted(int ch);
    // The selected channel has no link: the link dialog is to be opened.
    void linkDialogWanted();

private:
    Console &con;
    MainForm &form;
};

} // namespace kx
