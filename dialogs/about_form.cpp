/*
 * Fills the About dialog's labels with the app version and the stored firmware version. In English
 * it replaces the form's built-in texts. The window has no frame and is moved by dragging it
 * through FrameDrag.
 */
#include "dialogs/about_form.h"

namespace kx {

AboutForm::AboutForm(Console &console, QWidget *parent) : QDialog(parent), con(console), ui(new Ui::AboutForm)
{
    // Frameless before the children exist: set later, it styles every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    const QString version = QStringLiteral(KESTRIX_VERSION);
    // The version is added after the form's own text. The English branch then overwrites that
    // label with its own prefix.
    ui->label_4->setText(ui->label_4->text() + version);
    if (con.Language_English) {
        ui->label_2->setText(QStringLiteral("About Corvane Kestrix"));
        ui->label_7->setText(QStringLiteral("                  Corvane Kestrix UI"));
        ui->label_4->setText(QStringLiteral("App Version ") + version);
        ui->label_6->setText(QStringLiteral("Machine Firmware："));
        ui->BT_EXIT->setText(QStringLiteral("OK"));
    }
    showFirmwareVersion();
}

AboutForm::~AboutForm() { delete ui; }

void AboutForm::showFirmwareVersion()
{
    // Reads the stored image, so it shows the machine's value only once a read-back has filled the
    // store.
    ui->label_8->setText(QString::number(con.store.Param_Image.Firmware_Version()));
}

void AboutForm::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }
void AboutForm::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

} // namespace kx
