// The console's main window: a frameless 1260 x 700 widget over painted
// artwork. It composes: it builds the form, the widget tables and the
// controllers of each subsystem (link/, strip/, graph/, matrix/, dialogs/,
// scenes/) in its fixed construction order, dispatches the poll timer and the
// events of its children to them, and keeps the window chrome. The editing
// behaviour lives in the controllers.
#pragma once

#include "forms/frame_drag.h"

#include "app/console.h"
#include "forms/event_router.h"
#include "forms/main_form.h"
#include "forms/tarnell_form.h"
#include "forms/widget_tables.h"
#include "link/adapter.h"
#include "link/link_controller.h"

#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QSerialPort>
#include <QWidget>

class QCloseEvent;
class QContextMenuEvent;
class QMouseEvent;
class QPaintEvent;
class QTimerEvent;

namespace kx {
class Dialogs;
class Language;
class OptionMenu;
class SourceButtons;
class CrossoverEditor;
class LevelEditor;
class LrLink;
class FieldStepper;
class ChannelSelect;
class EqEditor;
class GraphView;
class Scenes;
class EditHistory;
class SheetController;
class CompareController;
class MeasureController;
}

class Tarnell : public QWidget
{
    Q_OBJECT

public:
    explicit Tarnell(kx::Console &console, QWidget *parent = nullptr);
    ~Tarnell() override;

    kx::Console &console() { return con; }
    Ui::Tarnell *form() { return ui; }
    const kx::WidgetTables &tables() const { return tbl; }
    kx::MainForm &mainForm() { return *mf; }
    kx::LinkController &link() { return *linkCtl; }
    kx::CrossoverEditor &crossoverEditor() { return *crossovers; }
    kx::LevelEditor &levelEditor() { return *levels; }
    kx::LrLink &lrLinks() { return *lrLink; }
    kx::FieldStepper &fieldStepper() { return *stepper; }
    kx::ChannelSelect &channels() { return *channelSel; }
    kx::EqEditor &eqEditor() { return *eq; }
    kx::GraphView &graph() { return *graphView; }
    QSerialPort *serialPort() { return linkCtl->serialPort(); }
    kx::Scenes &sceneControl() { return *scenes; }
    kx::SheetController &sheetControl() { return *sheets; }
    kx::CompareController &compareControl() { return *compares; }
    kx::MeasureController &measureControl() { return *measures; }

    // Where Connect looks for the adapter; tests and --port/--simulate set it.
    void setPortLister(kx::PortLister lister) { linkCtl->setPortLister(std::move(lister)); }

    // The interface language: sets the flag and re-applies what depends on
    // it, without touching the language file.
    void applyLanguage(bool english);
    kx::OptionMenu &optionMenu() { return *options; }
    kx::Dialogs &dialogs() { return *dialogOwner; }
    kx::EditHistory &history() { return *edits; }

    // One run of the poll tick (also what the 20 ms timer runs).
    void pollTick();
    // Stops the 20 ms timer so that a test or benchmark drives the ticks
    // itself with pollTick(); resumePolling() starts it again.
    void pausePolling();
    void resumePolling();
    // Starts a read-back of all 32 blocks into Param_Image.
    void startReadBack() { linkCtl->startReadBack(); }

public slots:
    void on_BT_CLOSE_clicked();
    void on_BT_MIN_clicked();
    void on_BT_CONNECT_clicked();
    void on_Edit_Password_returnPressed();
    void readData() { linkCtl->readData(); }
    void handleSerialError(QSerialPort::SerialPortError error) { linkCtl->handleSerialError(error); }
    // Full refresh after a read-back: repairs the store, then every
    // controller redraws from it, in a fixed order.
    void Update_All_State();
    // After an undo or a redo: the views of the fields at these offsets of
    // the editable state show the store, sending nothing; `channel` (0..9)
    // is selected, or the selection stays (-1).
    void showStore(const std::vector<uint16_t> &offsets, int channel);
    void Display_Source();
    // Linked or unlinked look of BT_LINK for the current channel.
    void BT_Link_Display();
    // The Option menu's items.
    void Option_Sub3_Fun();
    // A channel received settings by a left/right sync.
    void LinkForm_ChangeUpdate(uint8_t TempCH);
    void Option_Sub6_Fun();
    void Option_Sub7_Fun();
    // What a click on BT_CH(ch+1) does (also the window's general refresh).
    void selectChannel(int ch);
    void Update_Channel_Name();
    // Scene menu and firmware upgrade (scenes/).
    void Sence_Sub1_Fun();
    void Sence_Sub2_Fun();
    void Sence_Sub3_Fun();
    void Sence_Sub4_Fun();
    void Sence_Sub5_Fun();
    void Option_Sub5_Fun();
    // Sources/matrix dialog: a new one built from the store at each click.
    void on_BT_SOURCE_SET_clicked();
    // What the dialog changed: 255 the source, 0..9 that channel's role.
    void Matrix_ChangeUpdate(uint8_t TempCH);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A right-click on the graph offers to save it as a picture.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void connectLinkSignals();
    void setConnectLook(int look);
    // "<base>.png", or "<base>_EN.png" in English: a picture under ":/PNG/".
    QString picture(const QString &base) const;

    kx::Console &con;
    QPen pen;
    QBrush brush;
    Ui::Tarnell *ui = nullptr;
    kx::WidgetTables tbl;
    kx::EventRouter router{this};
    std::unique_ptr<kx::MainForm> mf;

    // Controllers, children of the window.
    kx::LinkController *linkCtl = nullptr;
    kx::SourceButtons *sources = nullptr;
    kx::CrossoverEditor *crossovers = nullptr;
    kx::LevelEditor *levels = nullptr;
    kx::LrLink *lrLink = nullptr;
    kx::FieldStepper *stepper = nullptr;
    kx::Dialogs *dialogOwner = nullptr;
    kx::EditHistory *edits = nullptr;
    kx::OptionMenu *options = nullptr;
    kx::Language *language = nullptr;
    kx::GraphView *graphView = nullptr;
    kx::EqEditor *eq = nullptr;
    kx::ChannelSelect *channelSel = nullptr;
    kx::Scenes *scenes = nullptr;
    kx::SheetController *sheets = nullptr;
    kx::CompareController *compares = nullptr;
    kx::MeasureController *measures = nullptr;

    int pollTimerId = 0;
    kx::FrameDrag drag;
};
