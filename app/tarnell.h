// The console's main window: a frameless 1260 x 700 widget over painted
// artwork. Its methods are spread over the folders of the subsystems they
// serve: window chrome and life cycle here, the poll tick, reports and
// connection in link/.
#pragma once

#include "app/console.h"
#include "forms/tarnell_form.h"
#include "forms/widget_tables.h"
#include "link/adapter.h"

#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QSerialPort>
#include <QWidget>

class QMouseEvent;
class QTimerEvent;

class Tarnell : public QWidget
{
    Q_OBJECT

public:
    explicit Tarnell(kx::Console &console, QWidget *parent = nullptr);
    ~Tarnell() override;

    kx::Console &console() { return con; }
    Ui::Tarnell *form() { return ui; }
    const kx::WidgetTables &tables() const { return tbl; }
    QSerialPort *serialPort() { return serial; }

    // Where Connect looks for the adapter; tests and --port/--simulate set it.
    void setPortLister(kx::PortLister lister) { portLister = std::move(lister); }

    // The interface language: sets the flag and re-applies what depends on it.
    void applyLanguage(bool english);

    // One run of the poll tick (also what the 20 ms timer runs).
    void pollTick();
    // Stops the 20 ms timer so that a test or benchmark drives the ticks
    // itself with pollTick(); resumePolling() starts it again.
    void pausePolling();
    void resumePolling();
    // Starts a read-back of all 32 blocks into Param_Image.
    void startReadBack();

public slots:
    void on_BT_CLOSE_clicked();
    void on_BT_MIN_clicked();
    void on_BT_CONNECT_clicked();
    void on_Edit_Password_returnPressed();
    void on_Slider_Total_Bar_valueChanged(int value);
    void readData();
    void handleSerialError(QSerialPort::SerialPortError error);
    void Update_All_State();
    void Display_Source();
    // Linked or unlinked look of BT_LINK for the current channel.
    void BT_Link_Display();
    void Option_Sub3_Fun();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void handleReport();
    void handleIdentity(const uint8_t *data, int length);
    void endOfReadBack();
    void setConnectLook(int look);
    void factoryResetSequence();
    // "<base>.png", or "<base>_EN.png" in English: a picture under ":/PNG/".
    QString picture(const QString &base) const;
    // Normal image-button sheets of the source buttons: HI and LOW, or all five.
    void giveSourceButtonsNormalLook(bool allFive);
    // Master mute button in its on or off look.
    void showMasterMute(bool on);

    kx::Console &con;
    QPen pen;
    QBrush brush;
    Ui::Tarnell *ui = nullptr;
    kx::WidgetTables tbl;
    QSerialPort *serial = nullptr;
    kx::PortLister portLister;
    int pollTimerId = 0;
    int connectCheckTimerId = 0;
    QPoint dragOffset;
    QPointer<QWidget> Matrix_Dialog; // latest sources dialog, once opened; it may delete itself
};
