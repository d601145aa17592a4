/*
 * Turns user actions on the channel volume, delay, phase, mute, sync group and solo controls, the
 * master controls and the delay unit menu into field changes, and repaints those controls from the
 * store. The volume, phase and mute handlers set each group member's field before the clicked
 * channel's, all in one FieldChanges. The display side (fieldsChanged, the show functions and the
 * Refresh functions) reads only the store. The constructor connects every per-channel widget from
 * the widget tables and the master controls, builds the ms/cm menu for BT_Unit, and subscribes
 * fieldsChanged to the edit core. Delay changes seen in a change set, and unit changes from the
 * menu, emit delaysChanged.
 */
#include "strip/level_editor.h"

#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "forms/slider_drive.h"
#include "link/field_changes.h"
#include "model/debug_trace.h"
#include "model/encodings.h"
#include "model/typed_value.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {
// Group k (0..3) lit and dark.
constexpr const char *kGroupOn[] = {"R1.png", "G2.png", "O3.png", "P4.png"};
// Indexed by group number 0..3, the second index of BT_Sync_Table.
constexpr const char *kGroupOff[] = {"W1.png", "W2.png", "W3.png", "W4.png"};

QString borderImage(const char *file)
{
    // A stylesheet rule whose border image is the file under the form's image prefix.
    return QStringLiteral("border-image: url(%1%2);").arg(QLatin1String(form::kImagePrefix), QLatin1String(file));
}

} // namespace

LevelEditor::LevelEditor(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    const WidgetTables &t = form.tables;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = size_t(c);
        // Each lambda captures its channel c by value, so one handler serves every channel's
        // widget.
        connect(t.Slider_CHVol_Bar_Table[i], &QSlider::valueChanged, this,
                [this, c](int v) { volumeSliderMoved(c, v); });
        connect(t.Edit_CHVol_Table[i], &QLineEdit::returnPressed, this, [this, c] { volumeEntered(c); });
        connect(t.Edit_CHDelay_Table[i], &QLineEdit::returnPressed, this, [this, c] { delayEntered(c); });
        connect(t.BT_Phase_Table[i], &QPushButton::clicked, this, [this, c] { phaseClicked(c); });
        connect(t.BT_Mute_Table[i], &QPushButton::clicked, this, [this, c] { muteClicked(c); });
        connect(t.BT_SOLO_Table[i], &QPushButton::clicked, this, [this, c] { soloClicked(c); });
        // Four group buttons per channel; each passes both the channel and the group.
        for (int k = 0; k < 4; ++k)
            connect(t.BT_Sync_Table[i][size_t(k)], &QPushButton::clicked, this,
                    [this, c, k] { groupClicked(c, k); });
    }
    Ui::Tarnell &ui = form.ui;
    connect(ui.Slider_Total_Bar, &QSlider::valueChanged, this, &LevelEditor::on_Slider_Total_Bar_valueChanged);
    connect(ui.Edit_Total, &QLineEdit::returnPressed, this, &LevelEditor::on_Edit_Total_returnPressed);
    connect(ui.BT_MainMute, &QPushButton::clicked, this, &LevelEditor::on_BT_MainMute_clicked);

    // Parented to the main window, which owns the menu. Each entry is connected to its handler
    // through a member pointer.
    unitMenu_ = new QMenu(&form.window);
    unitMenu_->setStyleSheet(form::dropDownMenuSheet());
    struct UnitEntry {
        const char *caption;
        void (LevelEditor::*fn)();
    };
    for (const UnitEntry &e : {UnitEntry{"ms", &LevelEditor::ms_Fun}, UnitEntry{"cm", &LevelEditor::cm_Fun}})
        connect(unitMenu_->addAction(QLatin1String(e.caption)), &QAction::triggered, this, e.fn);
    ui.BT_Unit->setMenu(unitMenu_);
    // The master mute starts shown off whatever the store holds; Update_Display and fieldsChanged
    // later show the stored state.
    showMasterMute(false);
    connect(&con.edits, &EditCore::fieldsChanged, this, &LevelEditor::fieldsChanged);
}

namespace {
using fields::FieldId;
using fields::FieldRef;
} // namespace

// ------------------------------------------------------------------ volume

// The slider moved to v: c's group follows by the same amount (their
// commands first), or, when a member would leave the range, the slider
// snaps back and c's volume is sent as it is.
void LevelEditor::volumeSliderMoved(int c, int v)
{
    const ParamImage &img = con.store.Param_Image;
    // The group moves by the difference from the stored volume. Example: stored 300, slider at 320
    // gives diff 20, so every member j gets its own volume + 20. groupCanMove refuses when any
    // member would leave 0..kVolumeMax.
    const int diff = v - img.CH_Volume(c);
    const auto volume = [&](int j) { return int(img.CH_Volume(j)); };
    FieldChanges change(con);
    if (!groupCanMove(con.store, c, diff, volume, kVolumeMax)) {
        // Refused: the slider returns to the stored volume and c's volume is sent again unchanged,
        // with no member touched.
        form::showOnSlider(form.tables.Slider_CHVol_Bar_Table[size_t(c)], img.CH_Volume(c));
        change.resend(FieldRef(FieldId::CH_Volume, c));
        return;
    }
    // With diff 0 the members are left alone, but c's own volume is still set.
    if (diff != 0)
        for (int j : groupMembers(con.store, c))
            change.set(FieldRef(FieldId::CH_Volume, j), volume(j) + diff);
    change.set(FieldRef(FieldId::CH_Volume, c), v);
}

bool LevelEditor::volumeTo(int c, int v)
{
    const QSlider *slider = form.tables.Slider_CHVol_Bar_Table[size_t(c)];
    // Clamped into the slider's range. When the slider already shows that value nothing runs and
    // false is returned.
    const int shown = std::clamp(v, slider->minimum(), slider->maximum());
    if (shown == slider->value())
        return false;
    volumeSliderMoved(c, shown);
    return true;
}

void LevelEditor::volumeEntered(int c)
{
    const ParamImage &img = con.store.Param_Image;
    QLineEdit *field = form.tables.Edit_CHVol_Table[size_t(c)];
    double db = 0;
    // Only text reading as -60..0 dB is accepted. The group check uses the raw value (db + 60) *
    // 10 truncated, e.g. -20 dB gives 400; the value applied comes from volumeFromDb.
    if (typed::decimal(field->text(), -60.0, 0.0, &db)) {
        const double e = (db + 60.0) * 10.0;
        const auto volume = [&](int j) { return int(img.CH_Volume(j)); };
        if (groupCanMove(con.store, c, int(e) - volume(c), volume, kVolumeMax)) {
            // A slider already there leaves the typed text and sends nothing.
            volumeTo(c, volumeFromDb(db));
            return;
        }
    }
    // Text that does not parse, or a group that cannot move, puts the stored volume back in the
    // field.
    field->setText(volumeText(img.CH_Volume(c)));
}

void LevelEditor::showVolume(int c)
{
    const int v = con.store.Param_Image.CH_Volume(c);
    form::showOnSlider(form.tables.Slider_CHVol_Bar_Table[size_t(c)], v);
    QLineEdit *field = form.tables.Edit_CHVol_Table[size_t(c)];
    // The text is rewritten only when it differs from the stored volume's text.
    if (field->text() != volumeText(v))
        field->setText(volumeText(v));
}

// ------------------------------------------------------------------- delay

void LevelEditor::delayEntered(int c)
{
    QLineEdit *field = form.tables.Edit_CHDelay_Table[size_t(c)];
    // A typed unit is dropped; the number is read in the current unit.
    int t = 0;
    // Text that does not parse, or a delay that moveDelay refuses, puts the stored delay back in
    // the field. On success the field is not rewritten here.
    if (!typedDelay(field->text(), con.store.Delay_Unit_Cm == 1, &t) || !moveDelay(con, c, t)) {
        field->setText(GetDelayDisplayStr(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
        return;
    }
    // Trace name from the 1-based channel: channel 0 gives on_Edit_CHDelay_1_returnPressed.
    const QByteArray handler = QByteArrayLiteral("on_Edit_CHDelay_") + QByteArray::number(c + 1) +
                               QByteArrayLiteral("_returnPressed");
    KX_TRACE_AS(handler.constData(), t);
}

void LevelEditor::ms_Fun()
{
    // The unit lives in the store only and is not set as a field. All delay fields are rewritten
    // in it, and delaysChanged tells an open car plan.
    con.store.Delay_Unit_Cm = 0;
    form.ui.BT_Unit->setText(QStringLiteral("ms"));
    Delay_Fields_Refresh();
    emit delaysChanged();
}

void LevelEditor::cm_Fun()
{
    con.store.Delay_Unit_Cm = 1;
    form.ui.BT_Unit->setText(QStringLiteral("cm"));
    Delay_Fields_Refresh();
    emit delaysChanged();
}

void LevelEditor::followDelays()
{
    // Any non-zero Delay_Unit_Cm counts as cm here. This follows the car plan and emits nothing.
    const bool inCm = con.store.Delay_Unit_Cm != 0;
    form.ui.BT_Unit->setText(inCm ? QStringLiteral("cm") : QStringLiteral("ms"));
    for (int c = 0; c < kChannels; ++c)
        form.tables.Edit_CHDelay_Table[size_t(c)]->setText(delayText(con.store.Param_Image.CH_Delay(c), inCm));
}

void LevelEditor::showChannel(int ch)
{
    // Channels outside 0..kChannels-1 are ignored.
    if (ch < 0 || ch >= kChannels)
        return;
    const ParamImage &img = con.store.Param_Image;
    form.tables.Edit_CHVol_Table[size_t(ch)]->setText(volumeText(img.CH_Volume(ch)));
    form.tables.Edit_CHDelay_Table[size_t(ch)]->setText(delayText(img.CH_Delay(ch), con.store.Delay_Unit_Cm));
}

void LevelEditor::Delay_Fields_Refresh()
{
    for (int c = 0; c < kChannels; ++c)
        form.tables.Edit_CHDelay_Table[size_t(c)]->setText(
            GetDelayDisplayStr(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
}

// ------------------------------------------------------------ phase, mute

// Members toggle, they do not copy; their commands go first.
void LevelEditor::phaseClicked(int c)
{
    const ParamImage &img = con.store.Param_Image;
    FieldChanges change(con);
    for (int j : groupMembers(con.store, c))
        change.set(FieldRef(FieldId::CH_Phase, j), img.CH_Phase(j) != 1 ? 1 : 0);
    change.set(FieldRef(FieldId::CH_Phase, c), img.CH_Phase(c) == 0 ? 1 : 0);
}

void LevelEditor::muteClicked(int c)
{
    const ParamImage &img = con.store.Param_Image;
    FieldChanges change(con);
    // Unmuting any channel also clears the master mute, set before the channel mutes.
    const bool unmute = img.CH_Mute(c) != 0;
    if (unmute)
        change.set(FieldRef(FieldId::Master_Mute_On), 0);
    for (int j : groupMembers(con.store, c))
        change.set(FieldRef(FieldId::CH_Mute, j), img.CH_Mute(j) != 1 ? 1 : 0);
    change.set(FieldRef(FieldId::CH_Mute, c), unmute ? 0 : 1);
}

void LevelEditor::groupClicked(int c, int group)
{
    FieldChanges change(con);
    // Toggles whether c belongs to the group; only c's entry changes.
    change.set(FieldRef(FieldId::Sync_Groups, c, group), con.store.Sync_Groups[c][group] ? 0 : 1);
}

// Solo decides every channel's mute by itself: soloed channels play, the
// others are muted; with no solo left all play. Groups are not consulted, so
// each channel gets exactly one mute command.
void LevelEditor::soloClicked(int c)
{
    Store &s = con.store;
    FieldChanges change(con);
    change.set(FieldRef(FieldId::Solo_State, c), s.Solo_State[c] ? 0 : 1);
    // Read after the solo set above: when c was the only soloed channel and is switched off, no
    // solo is left and every channel gets mute 0.
    const bool anySolo = std::any_of(std::begin(s.Solo_State), std::end(s.Solo_State), [](uint8_t v) { return v; });
    for (int i = 0; i < kChannels; ++i)
        change.set(FieldRef(FieldId::CH_Mute, i), anySolo && !s.Solo_State[i] ? 1 : 0);
}

void LevelEditor::Phase_Buttons_Refresh()
{
    const bool english = con.Language_English != 0;
    for (int c = 0; c < kChannels; ++c) {
        QPushButton *b = form.tables.BT_Phase_Table[size_t(c)];
        const bool inverted = con.store.Param_Image.CH_Phase(c) != 0;
        // The normal picture follows the stored phase. The hover and pressed pictures are fixed,
        // and each is picked in the interface language.
        form::setSheet(b, form::imageButtonSheet(b->objectName(),
                                                form::picture(inverted ? "CHPhaseInv" : "CHPhaseNonInv", english),
                                                form::picture("CHPhaseNonInvEnter", english),
                                                form::picture("CHPhaseInv", english)));
    }
}

void LevelEditor::Mute_Buttons_Refresh()
{
    for (int c = 0; c < kChannels; ++c) {
        QPushButton *b = form.tables.BT_Mute_Table[size_t(c)];
        const bool muted = con.store.Param_Image.CH_Mute(c) != 0;
        // Like the phase buttons, with pictures that do not depend on the language.
        form::setSheet(b, form::imageButtonSheet(b->objectName(),
                                                muted ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
                                                QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
    }
}

void LevelEditor::showGroup(int c, int group)
{
    const bool lit = con.store.Sync_Groups[c][group] != 0;
    form::setSheet(form.tables.BT_Sync_Table[size_t(c)][size_t(group)],
                   borderImage(lit ? kGroupOn[group] : kGroupOff[group]));
}

void LevelEditor::showSolo(int c)
{
    form::setSheet(form.tables.BT_SOLO_Table[size_t(c)],
                   borderImage(con.store.Solo_State[c] ? "S_On.png" : "S_Nor.png"));
}

// ------------------------------------------------------------------ master

void LevelEditor::on_Slider_Total_Bar_valueChanged(int value)
{
    FieldChanges change(con);
    // The master has no group: the slider value is set directly.
    change.set(FieldRef(FieldId::Master_Volume), value);
}

bool LevelEditor::masterTo(int v)
{
    const QSlider *slider = form.ui.Slider_Total_Bar;
    // Same rule as volumeTo: clamped into the slider's range, and nothing runs when the slider
    // already shows it.
    const int shown = std::clamp(v, slider->minimum(), slider->maximum());
    if (shown == slider->value())
        return false;
    on_Slider_Total_Bar_valueChanged(shown);
    return true;
}

void LevelEditor::showMaster()
{
    const int v = con.store.Param_Image.Master_Volume();
    form::showOnSlider(form.ui.Slider_Total_Bar, v);
    // The slider gets the stored value as it is, while the field's text is clamped into
    // 0..kVolumeMax.
    form.ui.Edit_Total->setText(volumeText(std::clamp(v, 0, kVolumeMax)));
}

void LevelEditor::on_Edit_Total_returnPressed()
{
    double db = 0;
    // Valid dB goes through masterTo. When the slider is already there nothing is sent and the
    // typed text stays; invalid text puts the stored master volume back.
    if (typed::decimal(form.ui.Edit_Total->text(), -60.0, 0.0, &db))
        masterTo(volumeFromDb(db));
    else
        form.ui.Edit_Total->setText(volumeText(con.store.Param_Image.Master_Volume()));
}

void LevelEditor::on_BT_MainMute_clicked()
{
    // Every channel is muted or unmuted together, with no group rule, and the channel mutes are
    // set before the master flag.
    const bool engage = !con.store.Master_Mute_On;
    FieldChanges change(con);
    for (int c = 0; c < kChannels; ++c)
        change.set(FieldRef(FieldId::CH_Mute, c), engage ? 1 : 0);
    change.set(FieldRef(FieldId::Master_Mute_On), engage ? 1 : 0);
}

void LevelEditor::showMasterMute(bool on)
{
    form::setSheet(form.ui.BT_MainMute, form::imageButtonSheet(
        QStringLiteral("BT_MainMute"), on ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
        QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
}

void LevelEditor::Update_Display()
{
    for (int c = 0; c < kChannels; ++c)
        showVolume(c);
    // The master mute is shown from the store here; the master volume, groups and solo are not
    // redrawn.
    showMasterMute(con.store.Master_Mute_On != 0);
    Delay_Fields_Refresh();
    Phase_Buttons_Refresh();
    Mute_Buttons_Refresh();
}

void LevelEditor::fieldsChanged(const std::vector<fields::FieldRef> &refs)
{
    // Phase and mute pictures are redrawn once per change set, for all channels, however many refs
    // name them. Delay fields are rewritten per ref, and delaysChanged is emitted once at the end.
    bool delays = false, phases = false, mutes = false;
    for (const FieldRef &r : refs) {
        // Read for every ref, including fields without a channel index; only the cases that use it
        // do so.
        const int c = r.at[0];
        switch (r.id) {
        case FieldId::CH_Volume: showVolume(c); break;
        case FieldId::CH_Delay:
            delays = true;
            form.tables.Edit_CHDelay_Table[size_t(c)]->setText(
                GetDelayDisplayStr(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
            break;
        case FieldId::CH_Phase: phases = true; break;
        case FieldId::CH_Mute: mutes = true; break;
        case FieldId::Master_Volume: showMaster(); break;
        case FieldId::Master_Mute_On: showMasterMute(con.store.Master_Mute_On != 0); break;
        case FieldId::Sync_Groups: showGroup(c, r.at[1]); break;
        case FieldId::Solo_State: showSolo(c); break;
        default: break;
        }
    }
    if (phases)
        Phase_Buttons_Refresh();
    if (mutes)
        Mute_Buttons_Refresh();
    if (delays)
        emit delaysChanged();
}

} // namespace kx
