// Channel selection: the ten channel buttons, the refresh of every
// per-channel field of the window from the store, and the ten channel-name
// captions. Selecting a channel is also the window's general refresh (start,
// end of a read-back, Chinese, the sources dialog, the left/right link).
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QObject>
#include <QString>
#include <array>

class QPushButton;

namespace kx {

class EqEditor;

class ChannelSelect : public QObject
{
    Q_OBJECT

public:
    ChannelSelect(Console &console, MainForm &form, EqEditor &eq, QObject *parent = nullptr);

    // Channel button sheets, index = channel 0..9: normal-state image "Nor"
    // for an unselected button, "On" for the selected one.
    static const std::array<QString, kChannels> &BT_CH_Style_Nor();
    static const std::array<QString, kChannels> &BT_CH_Style_On();

    // What a click on BT_CH(ch+1) does: select channel ch (0..9; others are
    // ignored), highlight its button, show its link state and refresh.
    void select(int ch);
    // Shows channel ch on the strip: its level and crossover fields (by
    // channelFieldsWanted), its 31 bands, its curves (and those of its group
    // while the graph shows it, by channelShown). Sends only what the EQ
    // editor re-sends for ch's bands whose slider moved.
    void Channel_Refresh(int ch);
    // Captions BT_CH_NAME_1..10 from the channel roles; a role above 27 is
    // stored as 28 (off) first.
    void Update_Channel_Name();
    void Channel_Display() { Update_Channel_Name(); }
    // After a language switch: Chinese selects the current channel again;
    // both rewrite the names.
    void languageApplied(bool english);

    QPushButton *nameButton(int ch) const;

signals:
    // Step of the selection where the link button shows the channel's link
    // state (the window connects BT_Link_Display).
    void linkDisplayWanted();
    // The last step of a refresh: channel ch's curves are computed (the
    // graph connects its group overlay and repaint).
    void channelShown(int ch);
    // The first step of a refresh: the level and crossover editors show
    // channel ch's fields.
    void channelFieldsWanted(int ch);

private:
    Console &con;
    MainForm &form;
    EqEditor &eq;
};

} // namespace kx
