// "Parameter joint Set": chooses which side of a mirror pair gives its
// settings and what the link carries, and runs the sync for the selected
// channel. Frameless and modeless, moved by a left-button drag.
#pragma once

#include "app/console.h"
#include "forms/frame_drag.h"
#include "forms/link_form_form.h"

#include <QDialog>

namespace kx {

class LinkForm : public QDialog
{
    Q_OBJECT

public:
    explicit LinkForm(Console &con, QWidget *parent = nullptr);
    ~LinkForm() override;

    Ui::LinkForm *form() { return ui; }

signals:
    // Once per channel that received settings.
    void LinkForm_ChangeEvent(uint8_t TempCH);

public slots:
    void on_BT_CLOSE_clicked();
    void on_radioButton_1_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_3_clicked();
    void on_radioButton_4_clicked();
    void on_radioButton_5_clicked();
    void on_pushButton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The link dialog's choices, set as fields (they are part of an undo step).
    void setBase(int base);
    void setMode(int mode);
    Console &con;
    Ui::LinkForm *ui = nullptr;
    FrameDrag drag;
};

} // namespace kx
