// The scene manager dialog: stores the machine's live settings into one of
// its nine slots under a name, recalls a slot, deletes a slot. It holds only
// the names and marks; the scenes themselves stay in the machine.
#pragma once

#include "forms/frame_drag.h"

#include "forms/sence_manage_form.h"

#include <QDialog>
#include <QPoint>

namespace kx {
struct Console;
}

class SenceManage : public QDialog
{
    Q_OBJECT

public:
    explicit SenceManage(kx::Console &console, QWidget *parent = nullptr);
    ~SenceManage() override;

    Ui::SenceManage *form() { return ui; }
    // Slot index (0..8) the last save, recall or delete acted on.
    int Selected_Scene_Slot = 0;

public slots:
    void on_BT_CLOSE_clicked() { close(); }
    void on_BT_EXIT_clicked() { close(); }
    // Keeps at most one slot ticked (index 0..8).
    void on_Check_S_clicked(int index);
    void on_BT_SAVE_clicked();
    void on_BT_CALL_clicked();
    void on_BT_DEL_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Index of the first ticked slot, or -1.
    int tickedSlot() const;
    // Synchronised, port open and no transfer running; otherwise the notice
    // that says why, and false.
    bool linkReady();
    void showMarks(bool emptyToo);

    kx::Console &con;
    Ui::SenceManage *ui;
    kx::FrameDrag drag;
};
