/*
 * Edits output-channel delays from a car-plan view in which each speaker position is matched to an
 * output channel by role every time it is shown or edited, so the dialog keeps no
 * position-to-channel mapping of its own. showStored sets visibility, badges and the unit button,
 * then Link_Update_Change rewrites every field from CH_Delay. Typed entries and Up/Down steps go
 * through moveDelay, which moves the channel's sync-group members by the same difference. Every
 * accepted edit and every unit switch ends by rewriting all fields and emitting
 * CarMap_Update_ChangeEvent, while a refused entry restores only its own field.
 */
#include "dialogs/car_map.h"
#include "resources/resources.h"

#include "edit/group_rules.h"

#include "forms/field_steps.h"
#include "forms/form_styles.h"
#include "model/encodings.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kx {

using form::kCarPositions;
using form::kCarPositionTable;

CarMap::CarMap(Console &console, QWidget *parent) : QDialog(parent), con(console), ui(new Ui::CarMap)
{
    // Flags and sheet before the children exist: either, set later, styles
    // every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    if (con.Language_English)
        setStyleSheet(QStringLiteral("#CarMap{background-image: url(:/PNG/CarMapNor_EN.png);}"));
    ui->setupUi(this);
    // The English background is applied again after setupUi, once the children exist.
    if (con.Language_English) {
        ui->label_2->setText(QStringLiteral("   "));
        kxSetBackground(this, QStringLiteral(":/PNG/CarMapNor_EN.png"));
    }

    // The menu has this dialog as its parent, so it is deleted with the dialog.
    unitMenu_ = new QMenu(this);
    unitMenu_->setStyleSheet(form::dropDownMenuSheet());
    connect(unitMenu_->addAction(QStringLiteral("ms")), &QAction::triggered, this, &CarMap::ms_Fun);
    connect(unitMenu_->addAction(QStringLiteral("cm")), &QAction::triggered, this, &CarMap::cm_Fun);
    ui->BT_Unit->setMenu(unitMenu_);

    // Each field is filtered by this dialog so that wheel and key steps reach eventFilter; p is
    // captured by value, so each field's Return edits its own position.
    for (int p = 0; p < kCarPositions; ++p) {
        field(p)->installEventFilter(this);
        connect(field(p), &QLineEdit::returnPressed, this, [this, p] { delayEntered(p); });
    }
    // Runs last, after the filters and connections are in place; it only reads the store and sends
    // nothing.
    showStored();
}

CarMap::~CarMap() { delete ui; }

// Both lookups index the position table without checking, so position must lie in
// 0..kCarPositions-1.
QLineEdit *CarMap::field(int position) const { return ui->*kCarPositionTable[position].field; }
QPushButton *CarMap::badge(int position) const { return ui->*kCarPositionTable[position].badge; }

int CarMap::channelOf(int position) const
{
    // roles[1] below zero means the position has only one role.
    const auto &roles = kCarPositionTable[position].roles;
    // The scan runs upward from channel 0, so the first match is the lowest channel: if channels 3
    // and 5 both play roles[0], the position shows channel 3.
    for (int c = 0; c < kChannels; ++c) {
        const int role = con.store.Param_Image.Output_Role(c);
        if (role == roles[0] || (roles[1] >= 0 && role == roles[1]))
            return c;
    }
    return -1;
}

QString CarMap::delayString(int d) const { return delayText(d, con.store.Delay_Unit_Cm != 0); }

void CarMap::showStored()
{
    // A hidden position keeps its stale icon and text until its channel returns.
    for (int p = 0; p < kCarPositions; ++p) {
        const int c = channelOf(p);
        const bool shown = c >= 0;
        field(p)->setVisible(shown);
        badge(p)->setVisible(shown);
        (ui->*kCarPositionTable[p].speaker)->setVisible(shown);
        if (shown)
            badge(p)->setIcon(QIcon(QStringLiteral(":/PNG/CarCH%1On.png").arg(c + 1)));
    }
    ui->BT_Unit->setText(con.store.Delay_Unit_Cm ? QStringLiteral("cm") : QStringLiteral("ms"));
    Link_Update_Change();
}

void CarMap::Link_Update_Change()
{
    for (int p = 0; p < kCarPositions; ++p)
        restoreField(p);
}

void CarMap::restoreField(int position)
{
    const int c = channelOf(position);
    // A position whose channel went away (roles changed while open) shows nothing.
    field(position)->setText(c >= 0 ? delayString(con.store.Param_Image.CH_Delay(c)) : QString());
}

void CarMap::delayEntered(int position)
{
    const int c = channelOf(position);
    int t = 0;
    // Group members move by what c moves; a move that would push one out of
    // range is refused.
    if (c < 0 || !typedDelay(field(position)->text(), con.store.Delay_Unit_Cm != 0, &t) || !moveDelay(con, c, t)) {
        // A refused or unparsable entry throws away the typed text and shows the stored delay
        // again.
        restoreField(position);
        return;
    }
    Link_Update_Change();
    emit CarMap_Update_ChangeEvent();
}

void CarMap::Delay_UpDown(int position, int offset)
{
    const int c = channelOf(position);
    if (c < 0)
        return;
    // Clamping keeps a step below 0 or past kDelayMax as a request for the boundary value instead
    // of an overflowing delay.
    const int t = std::clamp(int(con.store.Param_Image.CH_Delay(c)) + offset, 0, kDelayMax);
    if (!moveDelay(con, c, t))
        return;
    Link_Update_Change();
    emit CarMap_Update_ChangeEvent();
}

void CarMap::ms_Fun()
{
    // Only the display unit changes; the stored delays are untouched, so rewriting the fields is
    // enough to show them in ms.
    con.store.Delay_Unit_Cm = 0;
    ui->BT_Unit->setText(QStringLiteral("ms"));
    Link_Update_Change();
    emit CarMap_Update_ChangeEvent();
}

void CarMap::cm_Fun()
{
    con.store.Delay_Unit_Cm = 1;
    ui->BT_Unit->setText(QStringLiteral("cm"));
    Link_Update_Change();
    emit CarMap_Update_ChangeEvent();
}

int CarMap::positionOfField(QObject *watched) const
{
    for (int p = 0; p < kCarPositions; ++p)
        if (watched == field(p))
            return p;
    return -1;
}

bool CarMap::eventFilter(QObject *watched, QEvent *event)
{
    // Events of objects other than the position fields go straight to the base filter.
    const int p = positionOfField(watched);
    if (p < 0)
        return QDialog::eventFilter(watched, event);
    // A held key steps once per repeat, as a notch does.
    if (const form::StepAsk ask = form::stepAsked(event); ask.dir != 0) {
        Delay_UpDown(p, ask.dir);
        return true;
    }
    switch (event->type()) {
    // The whole text is selected on focus and on click, so the next typing replaces it; the
    // release is consumed and never reaches the field itself.
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease:
        field(p)->selectAll();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The window is frameless, so these two handlers let it be moved by dragging.
void CarMap::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }
void CarMap::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

} // namespace kx
