// The car-plan delay dialog: up to fifteen speaker positions, each showing
// the delay of the lowest-numbered output channel whose role plays there.
// Typed delays (cm or ms), wheel notches and the Up/Down keys change that
// channel's CH_Delay with the main window's group rule, send it while
// synchronised and ask the main window to rewrite its delay fields. The unit
// menu switches Delay_Unit_Cm for the whole console.
#pragma once

#include "app/console.h"
#include "forms/frame_drag.h"
#include "forms/car_map_form.h"

#include <QDialog>

class QMenu;

namespace kx {

class CarMap : public QDialog
{
    Q_OBJECT

public:
    explicit CarMap(Console &console, QWidget *parent = nullptr);
    ~CarMap() override;

    Ui::CarMap *form() { return ui; }
    QMenu *unitMenu() const { return unitMenu_; }
    QLineEdit *field(int position) const;
    QPushButton *badge(int position) const;
    // The channel (0..9) a position shows and edits by the current roles:
    // the lowest-numbered one whose role plays there; -1 when none does.
    int channelOf(int position) const;

    // Rewrites every position's field from the channel delays.
    void Link_Update_Change();
    // Badges, visibility, fields and unit from the store (after a read-back
    // or a unit change elsewhere); sends nothing.
    void showStored();

    // One stored unit (1 cm) up or down on the position's channel.
    void Delay_UpDown(int position, int offset);

public slots:
    void on_BT_CLOSE_clicked() { close(); }
    void ms_Fun();
    void cm_Fun();

signals:
    void CarMap_Update_ChangeEvent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int positionOfField(QObject *watched) const;
    void delayEntered(int position);
    void restoreField(int position);
    QString delayString(int d) const;

    Console &con;
    Ui::CarMap *ui;
    QMenu *unitMenu_ = nullptr;
    FrameDrag drag;
};

} // namespace kx
