// Level, delay, phase and mute of each output channel, the sync groups and
// solo that tie channels together, the master volume and master mute, and the
// delay unit (cm or ms). Each handler parses and sets fields
// (link/field_changes.h); the sliders, fields and buttons show what any
// change set (fieldsChanged), sending nothing.
#pragma once

#include "app/console.h"
#include "edit/group_rules.h"
#include "forms/main_form.h"

#include <QObject>
#include <QVector>

class QMenu;

namespace kx {

class LevelEditor : public QObject
{
    Q_OBJECT

public:
    LevelEditor(Console &con, MainForm &form, QObject *parent);

    QMenu *unitMenu() const { return unitMenu_; }

    // The volume edit of channel c at v: the group moves by the same amount
    // (the user's slider move; refused group moves snap back and send c).
    void volumeSliderMoved(int c, int v);
    // A stepped or typed volume: when the slider does not show v already,
    // the volume edit runs at v as the slider can show it.
    bool volumeTo(int c, int v);
    // Channel c's slider and field show its stored volume.
    void showVolume(int c);
    void volumeEntered(int c);
    void delayEntered(int c);
    void phaseClicked(int c);
    void muteClicked(int c);
    void groupClicked(int c, int group); // group 0..3
    void soloClicked(int c);

    // Master section.
    void on_Slider_Total_Bar_valueChanged(int value);
    // When the master slider does not show v already, the master edit runs.
    bool masterTo(int v);
    // The master slider and field show the stored volume (start, read-back,
    // the knob's report). Sends nothing.
    void showMaster();
    void on_Edit_Total_returnPressed();
    void on_BT_MainMute_clicked();
    void showMasterMute(bool on);

    // Delay unit menu of BT_Unit.
    void ms_Fun();
    void cm_Fun();

    void Phase_Buttons_Refresh();
    void Mute_Buttons_Refresh();
    // Rewrites the ten delay fields in the current unit.
    void Delay_Fields_Refresh();
    // The car plan changed delays or the unit: BT_Unit and the ten fields follow.
    void followDelays();
    // Channel ch's volume and delay fields, from the store.
    void showChannel(int ch);
    // After a read-back: sliders, delays, phase and mute pictures, and the
    // master mute when every channel is muted.
    void Update_Display();
    // What a change set: volumes, delays, phases, mutes, groups, solo and
    // the master show it.
    void fieldsChanged(const std::vector<fields::FieldRef> &refs);

signals:
    // Delays or the delay unit changed here (typed, stepped, group moves):
    // an open car plan shows them.
    void delaysChanged();

private:
    void showGroup(int c, int group);
    void showSolo(int c);

    Console &con;
    MainForm &form;
    QMenu *unitMenu_ = nullptr;
};

} // namespace kx
