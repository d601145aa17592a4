#include "strip/level_editor.h"

#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "forms/slider_drive.h"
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
constexpr const char *kGroupOff[] = {"W1.png", "W2.png", "W3.png", "W4.png"};

QString borderImage(const char *file)
{
    return QStringLiteral("border-image: url(%1%2);").arg(QLatin1String(form::kImagePrefix), QLatin1String(file));
}

} // namespace

LevelEditor::LevelEditor(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm)
{
    const WidgetTables &t = form.tables;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = size_t(c);
        connect(t.Slider_CHVol_Bar_Table[i], &QSlider::valueChanged, this,
                [this, c](int v) { volumeSliderMoved(c, v); });
        connect(t.Edit_CHVol_Table[i], &QLineEdit::returnPressed, this, [this, c] { volumeEntered(c); });
        connect(t.Edit_CHDelay_Table[i], &QLineEdit::returnPressed, this, [this, c] { delayEntered(c); });
        connect(t.BT_Phase_Table[i], &QPushButton::clicked, this, [this, c] { phaseClicked(c); });
        connect(t.BT_Mute_Table[i], &QPushButton::clicked, this, [this, c] { muteClicked(c); });
        connect(t.BT_SOLO_Table[i], &QPushButton::clicked, this, [this, c] { soloClicked(c); });
        for (int k = 0; k < 4; ++k)
            connect(t.BT_Sync_Table[i][size_t(k)], &QPushButton::clicked, this,
                    [this, c, k] { groupClicked(c, k); });
    }
    Ui::Tarnell &ui = form.ui;
    connect(ui.Slider_Total_Bar, &QSlider::valueChanged, this, &LevelEditor::on_Slider_Total_Bar_valueChanged);
    connect(ui.Edit_Total, &QLineEdit::returnPressed, this, &LevelEditor::on_Edit_Total_returnPressed);
    connect(ui.BT_MainMute, &QPushButton::clicked, this, &LevelEditor::on_BT_MainMute_clicked);

    unitMenu_ = new QMenu(&form.window);
    unitMenu_->setStyleSheet(form::dropDownMenuSheet());
    struct UnitEntry {
        const char *caption;
        void (LevelEditor::*fn)();
    };
    for (const UnitEntry &e : {UnitEntry{"ms", &LevelEditor::ms_Fun}, UnitEntry{"cm", &LevelEditor::cm_Fun}})
        connect(unitMenu_->addAction(QLatin1String(e.caption)), &QAction::triggered, this, e.fn);
    ui.BT_Unit->setMenu(unitMenu_);
    showMasterMute(false);
}

// ------------------------------------------------------------------ volume

void LevelEditor::volumeSliderMoved(int c, int v)
{
    ParamImage &img = con.store.Param_Image;
    const int diff = v - img.CH_Volume(c);
    const auto volume = [&](int j) { return int(img.CH_Volume(j)); };
    if (!groupCanMove(con.store, c, diff, volume, kVolumeMax)) {
        // Snaps back, and the edit runs again with no change.
        volumeTo(c, img.CH_Volume(c));
        return;
    }
    img.CH_Volume(c) = uint16_t(std::clamp(v, 0, kVolumeMax));
    form.tables.Edit_CHVol_Table[size_t(c)]->setText(volumeText(img.CH_Volume(c)));
    if (diff != 0) {
        for (int j : groupMembers(con.store, c)) {
            // Stored first, so j's own edit sees no change and neither moves
            // the group again nor pushes it to a limit: it shows and sends j.
            const int nv = std::clamp(volume(j) + diff, 0, kVolumeMax);
            img.CH_Volume(j) = uint16_t(nv);
            form::showOnSlider(form.tables.Slider_CHVol_Bar_Table[size_t(j)], nv);
            volumeSliderMoved(j, nv);
        }
    }
    con.send([&](CommandSet &cmd) { cmd.CMD_CHANNEL_VOLUME(c); });
}

bool LevelEditor::volumeTo(int c, int v)
{
    return form::driveSlider(form.tables.Slider_CHVol_Bar_Table[size_t(c)], v,
                             [&](int shown) { volumeSliderMoved(c, shown); });
}

void LevelEditor::volumeEntered(int c)
{
    ParamImage &img = con.store.Param_Image;
    QLineEdit *field = form.tables.Edit_CHVol_Table[size_t(c)];
    double db = 0;
    if (typed::decimal(field->text(), -60.0, 0.0, &db)) {
        const double e = (db + 60.0) * 10.0;
        const auto volume = [&](int j) { return int(img.CH_Volume(j)); };
        if (groupCanMove(con.store, c, int(e) - volume(c), volume, kVolumeMax)) {
            // A slider already there leaves the typed text and sends nothing.
            volumeTo(c, volumeFromDb(db));
            return;
        }
    }
    field->setText(volumeText(img.CH_Volume(c)));
}

// ------------------------------------------------------------------- delay

bool LevelEditor::applyDelay(int c, int t)
{
    if (!moveDelay(con, c, t))
        return false;
    QVector<int> moved = groupMembers(con.store, c);
    moved.append(c);
    for (int j : moved)
        form.tables.Edit_CHDelay_Table[size_t(j)]->setText(
            GetDelayDisplayStr(con.store.Param_Image.CH_Delay(j), con.store.Delay_Unit_Cm));
    emit delaysChanged();
    return true;
}

void LevelEditor::delayEntered(int c)
{
    QLineEdit *field = form.tables.Edit_CHDelay_Table[size_t(c)];
    // A typed unit is dropped; the number is read in the current unit.
    int t = 0;
    if (!typedDelay(field->text(), con.store.Delay_Unit_Cm == 1, &t) || !applyDelay(c, t)) {
        field->setText(GetDelayDisplayStr(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
        return;
    }
    const QByteArray handler = QByteArrayLiteral("on_Edit_CHDelay_") + QByteArray::number(c + 1) +
                               QByteArrayLiteral("_returnPressed");
    KX_TRACE_AS(handler.constData(), t);
}

void LevelEditor::ms_Fun()
{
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
    const bool inCm = con.store.Delay_Unit_Cm != 0;
    form.ui.BT_Unit->setText(inCm ? QStringLiteral("cm") : QStringLiteral("ms"));
    for (int c = 0; c < kChannels; ++c)
        form.tables.Edit_CHDelay_Table[size_t(c)]->setText(delayText(con.store.Param_Image.CH_Delay(c), inCm));
}

void LevelEditor::showChannel(int ch)
{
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

void LevelEditor::phaseClicked(int c)
{
    ParamImage &img = con.store.Param_Image;
    img.CH_Phase(c) = img.CH_Phase(c) == 0 ? 1 : 0;
    Phase_Buttons_Refresh();
    // Members toggle, they do not copy.
    for (int j : groupMembers(con.store, c)) {
        con.edit([j](Store &s) { s.Param_Image.CH_Phase(j) = s.Param_Image.CH_Phase(j) != 1 ? 1 : 0; },
                 [j](CommandSet &cmd) { cmd.CMD_CHANNEL_PHASE(j); });
        Phase_Buttons_Refresh();
    }
    con.send([&](CommandSet &cmd) { cmd.CMD_CHANNEL_PHASE(c); });
}

void LevelEditor::muteClicked(int c)
{
    ParamImage &img = con.store.Param_Image;
    if (img.CH_Mute(c)) {
        img.CH_Mute(c) = 0;
        con.store.Master_Mute_On = 0;
        showMasterMute(false);
    } else {
        img.CH_Mute(c) = 1;
    }
    Mute_Buttons_Refresh();
    for (int j : groupMembers(con.store, c)) {
        con.edit([j](Store &s) { s.Param_Image.CH_Mute(j) = s.Param_Image.CH_Mute(j) != 1 ? 1 : 0; },
                 [j](CommandSet &cmd) { cmd.CMD_CHANNEL_MUTE(j); });
        Mute_Buttons_Refresh();
    }
    con.send([&](CommandSet &cmd) { cmd.CMD_CHANNEL_MUTE(c); });
}

void LevelEditor::groupClicked(int c, int group)
{
    uint8_t &lit = con.store.Sync_Groups[c][group];
    lit = lit ? 0 : 1;
    form::setSheet(form.tables.BT_Sync_Table[size_t(c)][size_t(group)],
        borderImage(lit ? kGroupOn[group] : kGroupOff[group]));
}

// Solo decides every channel's mute by itself: soloed channels play, the
// others are muted; with no solo left all play. Groups are not consulted, so
// each channel gets exactly one mute command.
void LevelEditor::soloClicked(int c)
{
    Store &s = con.store;
    s.Solo_State[c] = s.Solo_State[c] ? 0 : 1;
    form::setSheet(form.tables.BT_SOLO_Table[size_t(c)], borderImage(s.Solo_State[c] ? "S_On.png" : "S_Nor.png"));
    const bool anySolo = std::any_of(std::begin(s.Solo_State), std::end(s.Solo_State), [](uint8_t v) { return v; });
    for (int i = 0; i < kChannels; ++i) {
        s.Param_Image.CH_Mute(i) = anySolo && !s.Solo_State[i] ? 1 : 0;
        con.send([&](CommandSet &cmd) { cmd.CMD_CHANNEL_MUTE(i); });
    }
    Mute_Buttons_Refresh();
}

void LevelEditor::Phase_Buttons_Refresh()
{
    const bool english = con.Language_English != 0;
    for (int c = 0; c < kChannels; ++c) {
        QPushButton *b = form.tables.BT_Phase_Table[size_t(c)];
        const bool inverted = con.store.Param_Image.CH_Phase(c) != 0;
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
        form::setSheet(b, form::imageButtonSheet(b->objectName(),
                                                muted ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
                                                QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
    }
}

// ------------------------------------------------------------------ master

void LevelEditor::on_Slider_Total_Bar_valueChanged(int value)
{
    const int v = std::clamp(value, 0, kVolumeMax);
    form.ui.Edit_Total->setText(volumeText(v));
    con.edit([&](Store &s) { s.Param_Image.Master_Volume() = uint16_t(v); },
             [](CommandSet &cmd) { cmd.CMD_MASTER_VOLUME(); });
}

bool LevelEditor::masterTo(int v)
{
    return form::driveSlider(form.ui.Slider_Total_Bar, v, [this](int shown) { on_Slider_Total_Bar_valueChanged(shown); });
}

void LevelEditor::showMaster() { masterTo(con.store.Param_Image.Master_Volume()); }

void LevelEditor::on_Edit_Total_returnPressed()
{
    double db = 0;
    if (typed::decimal(form.ui.Edit_Total->text(), -60.0, 0.0, &db))
        masterTo(volumeFromDb(db));
    else
        form.ui.Edit_Total->setText(volumeText(con.store.Param_Image.Master_Volume()));
}

void LevelEditor::on_BT_MainMute_clicked()
{
    Store &s = con.store;
    const bool engage = !s.Master_Mute_On;
    showMasterMute(engage);
    for (int c = 0; c < kChannels; ++c)
        con.edit([&](Store &st) { st.Param_Image.CH_Mute(c) = engage ? 1 : 0; },
                 [&](CommandSet &cmd) { cmd.CMD_CHANNEL_MUTE(c); });
    Mute_Buttons_Refresh();
    s.Master_Mute_On = engage ? 1 : 0;
}

void LevelEditor::showMasterMute(bool on)
{
    form::setSheet(form.ui.BT_MainMute, form::imageButtonSheet(
        QStringLiteral("BT_MainMute"), on ? QStringLiteral("CHMuteOn.png") : QStringLiteral("CHMuteNor.png"),
        QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
}

void LevelEditor::Update_Display()
{
    const ParamImage &img = con.store.Param_Image;
    bool allMuted = true;
    for (int c = 0; c < kChannels; ++c) {
        allMuted = allMuted && img.CH_Mute(c) != 0;
        volumeTo(c, img.CH_Volume(c));
        form.tables.Edit_CHVol_Table[size_t(c)]->setText(volumeText(img.CH_Volume(c)));
    }
    con.store.Master_Mute_On = allMuted ? 1 : 0;
    showMasterMute(allMuted);
    Delay_Fields_Refresh();
    Phase_Buttons_Refresh();
    Mute_Buttons_Refresh();
}

} // namespace kx
