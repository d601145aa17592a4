// The About dialog: product name, the console's version, the maker's notice
// and the machine's firmware version (Param_Image byte 0). It changes nothing
// and sends nothing; its language is fixed when it is built.
#pragma once

#include "app/console.h"
#include "forms/about_form.h"

#include <QDialog>
#include "forms/frame_drag.h"

namespace kx {

class AboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit AboutForm(Console &console, QWidget *parent = nullptr);
    ~AboutForm() override;

    Ui::AboutForm *form() { return ui; }
    // Shows the stored firmware version (after a read-back).
    void showFirmwareVersion();

public slots:
    void on_BT_CLOSE_clicked() { close(); }
    void on_BT_EXIT_clicked() { close(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Console &con;
    Ui::AboutForm *ui;
    FrameDrag drag;
};

} // namespace kx
