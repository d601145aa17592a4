// Level, delay, phase and mute of each output channel, the sync groups and
// solo that tie channels together, the master volume and master mute, and the
// delay unit (cm or ms). Every control acts on its own channel directly.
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

    // The volume edit of channel c at v: store, show, move the group, send
    // (the user's slider move; refused group moves snap back and send c).
    void volumeSliderMoved(int c, int v);
    // A stepped or typed volume: the slider shows v (signals blocked) and,
    // when it moved, the volume edit runs at the shown value.
    bool volumeTo(int c, int v);
    void volumeEntered(int c);
    void delayEntered(int c);
    void phaseClicked(int c);
    void muteClicked(int c);
    void groupClicked(int c, int group); // group 0..3
    void soloClicked(int c);

    // Master section.
    void on_Slider_Total_Bar_valueChanged(int value);
    // The master slider shows v; when it moved, the master edit runs.
    bool masterTo(int v);
    // The master slider follows the stored volume (start, read-back, the
    // knob's report); a moved slider sends the volume as the master edit does.
    void showMaster();
    void on_Edit_Total_returnPressed();
    void on_BT_MainMute_clicked();
    void showMasterMute(bool on);

    // Delay unit menu of BT_Unit.
    void ms_Fun();
    void cm_Fun();

    // Moves channel c's delay to t (0..668) with its group following by the
    // same offset. Refused (false, nothing stored or sent) when a member
    // would leave 0..668. Members' fields and commands first, then c's.
    bool applyDelay(int c, int t);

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

signals:
    // Delays or the delay unit changed here (typed, stepped, group moves):
    // an open car plan shows them.
    void delaysChanged();

private:
    Console &con;
    MainForm &form;
    QMenu *unitMenu_ = nullptr;
};

} // namespace kx
