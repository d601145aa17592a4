// Main window life cycle and window chrome: construction in its fixed order,
// destruction, the frameless drag, minimise and close, timer and event
// dispatch, and the language.
#include "app/tarnell.h"
#include "resources/resources.h"

#include "app/edit_history.h"
#include "app/language.h"
#include "app/option_menu.h"
#include "app/dialogs.h"
#include "compare/compare_controller.h"
#include "edit/link_rules.h"
#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "graph/graph_view.h"
#include "matrix/source_buttons.h"
#include "strip/channel_select.h"
#include "strip/eq_editor.h"
#include "scenes/firmware_upgrade.h"
#include "scenes/scenes.h"
#include "sheet/sheet_controller.h"
#include "measure/measure_controller.h"
#include "model/encodings.h"
#include "strip/crossover_editor.h"
#include "strip/level_editor.h"
#include "strip/field_stepper.h"
#include "strip/lr_link.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QTimerEvent>

using namespace kx;

Tarnell::Tarnell(Console &console, QWidget *parent) : QWidget(parent), con(console), pen(), brush()
{
    // Frameless before the form: changing a window's flags re-polishes every
    // child of a window that carries a style sheet.
    setWindowFlags(Qt::FramelessWindowHint);

    // The form: every child widget at its place.
    ui = new Ui::Tarnell;
    ui->setupUi(this);

    // The link and its serial port, closed until Connect.
    linkCtl = new LinkController(con, this);

    tbl.fill(*ui);
    // MainForm bundles references to this window, the form, the widget tables and the event
    // router, so `tbl` must already be filled. Every controller below takes `*mf`, and OptionMenu
    // keeps it as a reference.
    mf = std::make_unique<MainForm>(MainForm{*this, *ui, tbl, router});
    sources = new SourceButtons(con, *mf, this);
    crossovers = new CrossoverEditor(con, *mf, this);
    levels = new LevelEditor(con, *mf, this);
    lrLink = new LrLink(con, *mf, this);
    scenes = new Scenes(con, *mf, *linkCtl, this);
    dialogOwner = new Dialogs(con, *mf, this);
    // OptionMenu is built before Language, which takes it by reference. EditHistory comes later,
    // so its undo and redo items are appended at 378 and end up after the compare and link-log
    // items.
    options = new OptionMenu(con, *mf, *linkCtl, this);
    // Language gets the source buttons and the option menu so it can re-render them at a switch.
    // The window's own re-render steps are registered further down with addStep.
    language = new Language(con, *mf, *sources, *options, this);
    // An open car plan follows the main window's delays and unit.
    connect(levels, &LevelEditor::delaysChanged, dialogOwner, &Dialogs::delaysChanged);
    connect(dialogOwner, &Dialogs::carMapChanged, levels, &LevelEditor::followDelays);
    connect(lrLink, &LrLink::linkDialogWanted, dialogOwner, &Dialogs::openLinkForm);
    connect(dialogOwner, &Dialogs::linkReceived, lrLink, &LrLink::LinkForm_ChangeUpdate);
    connect(dialogOwner, &Dialogs::sourcesChanged, this, &Tarnell::Matrix_ChangeUpdate);
    connect(scenes, &Scenes::sceneManagerWanted, dialogOwner, &Dialogs::openSceneManager);
    // The progress bar shows the long transfers' progress, the read-back's too.
    connect(scenes, &Scenes::progressChanged, ui->TickBar, &QProgressBar::setValue);
    // Scenes and the link controller both drive the same TickBar, through its value and its
    // visibility. Whichever emits last decides what the bar shows.
    connect(scenes, &Scenes::progressShown, ui->TickBar, &QWidget::setVisible);
    edits = new EditHistory(con, this);
    // The undo and redo actions are added to the window, so any shortcuts they carry work while
    // the window is active. The same action objects also sit at the end of the Option menu.
    addAction(edits->undoAction());
    addAction(edits->redoAction());
    options->addHistoryItems(edits->undoAction(), edits->redoAction());
    connect(edits, &EditHistory::shown, this, &Tarnell::showStore);
    connect(options, &OptionMenu::aboutWanted, dialogOwner, &Dialogs::openAbout);
    connect(options, &OptionMenu::sensitivityWanted, dialogOwner, &Dialogs::openSensitivity);
    // The firmware item goes through the window to `scenes->firmware()`, which checks the link and
    // the busy state itself. That is why OptionMenu::Option_Sub5_Fun emits without a busy check.
    connect(options, &OptionMenu::firmwareUpgradeWanted, this, &Tarnell::Option_Sub5_Fun);
    connect(options, &OptionMenu::languageWanted, language, &Language::choose);
    connectLinkSignals();

    // Graph markers over the form, the EQ columns and the channel buttons.
    graphView = new GraphView(con, *mf, this);
    eq = new EqEditor(con, *mf, this);
    connect(eq, &EqEditor::graphChanged, graphView, &GraphView::updateGraph);
    connect(eq, &EqEditor::markerFreqWanted, graphView, &GraphView::Mark_Point_Set_Freq);
    connect(eq, &EqEditor::markerGainWanted, graphView, &GraphView::Mark_Point_Set_Gain);
    connect(graphView, &GraphView::bandDragged, eq, &EqEditor::bandDragged);
    connect(graphView, &GraphView::crossoverMoved, crossovers, &CrossoverEditor::crossoverFreqStepped);
    channelSel = new ChannelSelect(con, *mf, *eq, this);
    connect(channelSel, &ChannelSelect::channelShown, graphView, &GraphView::channelShown);
    connect(channelSel, &ChannelSelect::channelFieldsWanted, levels, &LevelEditor::showChannel);
    connect(channelSel, &ChannelSelect::channelFieldsWanted, crossovers, &CrossoverEditor::showChannel);
    // The two callbacks are stored and only dereference `graphView` and `measures` when they are
    // called. `measures` is still null here; it is assigned at 409.
    sheets = new SheetController(
        con, *this, [this] { return graphView->picture(true); },
        [this](int c) { return measures->strokesFor(c, con.store.Param_Image); }, this);
    connect(scenes, &Scenes::tuningSheetWanted, sheets, &SheetController::openDialog);
    compares = new CompareController(con, *mf, *linkCtl, this);
    connect(options, &OptionMenu::compareWanted, compares, &CompareController::compareWithMachine);
    connect(scenes, &Scenes::compareFilesWanted, compares, &CompareController::compareFiles);
    // A compare that takes the machine's values redraws just the fields at the given offsets. The
    // -1 keeps the current channel selection.
    connect(compares, &CompareController::storeTaken, this, [this](const std::vector<uint16_t> &offsets) {
        showStore(offsets, -1);
    });
    connect(options, &OptionMenu::linkLogWanted, dialogOwner, &Dialogs::openLinkLog);
    measures = new MeasureController(con, *this, this);
    graphView->setExtraStrokes([this](GraphPicture &p) { measures->addStrokes(p); });
    connect(measures, &MeasureController::graphChanged, graphView, &GraphView::updateGraph);
    // Stored measurement bands redraw no particular offsets and select channel `c`.
    connect(measures, &MeasureController::bandsStored, this, [this](int c) { showStore({}, c); });
    connect(channelSel, &ChannelSelect::linkDisplayWanted, this, &Tarnell::BT_Link_Display);
    connect(lrLink, &LrLink::channelSelectWanted, this, &Tarnell::selectChannel);
    stepper = new FieldStepper(con, *mf, *eq, *crossovers, *levels, this);

    // What the controllers re-render at a language switch, in order.
    language->addStep([this] {
        // Link_State 2 is shown as Synchronised. Every other state is shown with the look a user
        // disconnect gives.
        setConnectLook(con.session.Link_State == 2 ? LinkController::Synchronised
                                                   : LinkController::DisconnectedByUser);
    });
    language->addStep([this] {
        eq->showModeIcons();
        eq->showBypass();
        eq->showStandardBandsText();
        graphView->showDisplayLook();
        BT_Link_Display();
        scenes->retranslate();
        edits->retranslate();
    });
    language->addStep([this] {
        // Chinese: the channel is selected again; English: its captions only.
        if (con.Language_English)
            channelSel->Channel_Refresh(con.store.Current_Channel);
        channelSel->languageApplied(con.Language_English != 0);
        crossovers->showCaptions();
    });
    language->addStep([this] {
        crossovers->retranslate();
        levels->Phase_Buttons_Refresh();
        // English: the link's channel is shown and, after a sync, sent again.
        if (con.Language_English)
            lrLink->LinkForm_ChangeUpdate(con.store.Current_Channel);
    });

    // Band number labels; the LEDs get their icons from the EQ editor.
    for (int b = 0; b < kBands; ++b)
        tbl.Edit_Label_Table[size_t(b)]->setText(QString::number(b + 1));

    // Runs the EQ editor's BT_PEQ click handler once, as a click would, before any values are
    // shown.
    eq->on_BT_PEQ_clicked();
    // Hidden until a controller emits progressShown(true).
    ui->TickBar->setVisible(false);
    // The id is kept so that timerEvent can recognise the poll timer and pausePolling can kill it.
    // A coarse timer may drift a few milliseconds around 20 ms.
    pollTimerId = startTimer(20, Qt::CoarseTimer);

    kxSetBackground(this, QStringLiteral(":/PNG/MainBackGround.png"));

    // Parameter defaults, shown on the channel strip and the master slider.
    con.store.loadDefaults();
    // Each channel's delay is shown in the unit picked by Delay_Unit_Cm, and its volume is shown
    // next to it.
    for (int c = 0; c < kChannels; ++c) {
        tbl.Edit_CHDelay_Table[size_t(c)]->setText(
            GetDelayDisplayStr(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
        levels->showVolume(c);
    }
    levels->showMaster();
    for (int b = 0; b < kBands; ++b)
        eq->refreshBand(b);

    // Every channel computed once; channel 1 ends selected.
    channelSel->Update_Channel_Name();
    // Channels are selected from the last down to 0, so each one is computed once and the one
    // behind BT_CH1 ends selected. With ten channels the order is 9, 8, …, 0.
    for (int c = kChannels - 1; c >= 0; --c)
        channelSel->select(c);

    con.store.resetSceneNames();

    // The language chosen last time.
    language->applyAtStart();

    // Only digits are accepted, and an empty field stays editable as an intermediate state.
    ui->Edit_Password->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this));

    // Widgets the form builds but the console never shows.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Password_Lable, ui->Edit_Password, ui->label_17,
                                                       ui->label_18, ui->label_19})
        w->setVisible(false);
    ui->Edit_Password->clear();
    for (QPushButton *solo : tbl.BT_SOLO_Table)
        solo->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Edit_HighShift_Freq, ui->Edit_HighShift_Gain, ui->Edit_LowShift_Freq, ui->Edit_LowShift_Gain,
             ui->BT_SH_FREQ_UP, ui->BT_SH_FREQ_DOWN, ui->BT_SL_FREQ_UP, ui->BT_SL_FREQ_DOWN})
        w->setVisible(false);

    // The Scene and Option buttons are usable from the start, before any connection.
    ui->BT_SENCE->setEnabled(true);
    ui->BT_OPTION->setEnabled(true);
    // What start-up stored is the machine-less starting point, not an edit.
    edits->clear();
}

Tarnell::~Tarnell()
{
    // The poll timer stops first, so no tick reaches the link while the port closes and the
    // children go.
    pausePolling();
    if (serialPort()->isOpen())
        serialPort()->close();
    dialogOwner->deleteSources();
    // The console outlives the window, so its writer must not keep pointing at a port owned by the
    // link controller, which is deleted with the window's children.
    con.writer.setDevice(nullptr);
    delete ui;
    ui = nullptr;
}

void Tarnell::pausePolling()
{
    // An id of 0 means no timer is running. Pausing twice is therefore harmless, and resumePolling
    // restarts the timer only after a pause.
    if (pollTimerId != 0)
        killTimer(pollTimerId);
    pollTimerId = 0;
}

void Tarnell::resumePolling()
{
    // The check keeps a second call from starting a second timer; the first id would otherwise be
    // lost and keep firing unrecognised.
    if (pollTimerId == 0)
        pollTimerId = startTimer(20, Qt::CoarseTimer);
}

QString Tarnell::picture(const QString &base) const { return form::picture(base, con.Language_English); }

void Tarnell::connectLinkSignals()
{
    using L = LinkController;
    // Both texts are forwarded; the console picks the one for the current language.
    connect(linkCtl, &L::notice, this, [this](const QString &zh, const QString &en) { con.notice(zh, en); });
    connect(linkCtl, &L::progressChanged, ui->TickBar, &QProgressBar::setValue);
    connect(linkCtl, &L::progressShown, ui->TickBar, &QWidget::setVisible);
    connect(linkCtl, &L::connectLookChanged, this, &Tarnell::setConnectLook);
    connect(linkCtl, &L::machineNamed, ui->label_2, &QLabel::setText);
    // The full refresh runs before the password field is enabled, so the field only becomes usable
    // once a read-back has completed.
    connect(linkCtl, &L::readBackComplete, this, [this] {
        Update_All_State();
        ui->Edit_Password->setEnabled(true);
    });
    connect(linkCtl, &L::passwordWanted, this, [this] {
        ui->Edit_Password->setFocus();
        con.notice(QStringLiteral("请输入解锁密码！"), QStringLiteral("Please input password！"));
    });
    connect(linkCtl, &L::sourceReported, this, [this] {
        // The pending flag is raised before the buttons get their normal look and the sources are
        // redrawn.
        con.views.Source_Refresh_Pending = 1;
        sources->giveNormalLook(false);
        sources->Display_Source();
    });
    connect(linkCtl, &L::masterVolumeReported, this,
            [this] { levels->showMaster(); });
}

bool Tarnell::eventFilter(QObject *watched, QEvent *event)
{
    // The router sees every watched child's event first; when it returns true, the event stops
    // here.
    if (router.dispatch(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Tarnell::timerEvent(QTimerEvent *event)
{
    // Only the poll timer runs pollTick; any other timer goes to the base class.
    if (event->timerId() == pollTimerId)
        pollTick();
    else
        QWidget::timerEvent(event);
}

void Tarnell::pollTick()
{
    // English_Reapply is a one-shot flag. It is cleared before the language is re-applied, so a
    // set flag causes exactly one re-apply, on the next tick.
    if (con.views.English_Reapply) {
        con.views.English_Reapply = 0;
        applyLanguage(true);
    }
    // Freq_Step_Boost counts down once per tick and stops at 0. A value of 5 lasts five ticks,
    // about 100 ms.
    if (con.views.Freq_Step_Boost != 0)
        --con.views.Freq_Step_Boost;
    linkCtl->pollTick();
}

void Tarnell::Display_Source() { sources->Display_Source(); }

void Tarnell::selectChannel(int ch) { channelSel->select(ch); }

void Tarnell::Update_Channel_Name() { channelSel->Update_Channel_Name(); }

void Tarnell::paintEvent(QPaintEvent *)
{
    // All painting of the window is done by the graph view.
    QPainter painter(this);
    graphView->paint(painter);
}

void Tarnell::contextMenuEvent(QContextMenuEvent *event)
{
    // Right-clicks outside the graph area get the default handling.
    if (!GraphView::kGraphArea.contains(event->pos())) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu *menu = sheets->graphMenu();
    // The measure submenu is removed and added again, so it appears once, at the end of the sheet
    // menu, however often the menu opens. Removing an action that is not present does nothing.
    menu->removeAction(measures->menu()->menuAction());
    menu->addMenu(measures->menu());
    menu->popup(event->globalPos());
}

void Tarnell::applyLanguage(bool english) { language->apply(english); }

void Tarnell::BT_Link_Display() { lrLink->BT_Link_Display(); }

void Tarnell::LinkForm_ChangeUpdate(uint8_t TempCH) { lrLink->LinkForm_ChangeUpdate(TempCH); }

void Tarnell::on_BT_CLOSE_clicked()
{
    // The program exits only when scenes agree to the close; otherwise the window stays open.
    if (scenes->confirmClose())
        QCoreApplication::exit(0);
}

void Tarnell::Sence_Sub1_Fun() { scenes->Sence_Sub1_Fun(); }
void Tarnell::Sence_Sub2_Fun() { scenes->Sence_Sub2_Fun(); }
void Tarnell::Sence_Sub3_Fun() { scenes->Sence_Sub3_Fun(); }
void Tarnell::Sence_Sub4_Fun() { scenes->Sence_Sub4_Fun(); }
void Tarnell::Sence_Sub5_Fun() { scenes->Sence_Sub5_Fun(); }
void Tarnell::Option_Sub5_Fun() { scenes->firmware().Option_Sub5_Fun(); }

void Tarnell::closeEvent(QCloseEvent *event)
{
    // A running transfer is only abandoned when the user agrees.
    if (!scenes->confirmClose()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    // Closed by any means, the window ends the program as BT_CLOSE does;
    // an open dialog would otherwise keep the event loop running.
    dialogOwner->deleteSources();
    QWidget::closeEvent(event);
    // exit(0) ends the event loop even while a dialog is still open.
    QCoreApplication::exit(0);
}

void Tarnell::on_BT_SOURCE_SET_clicked() { dialogOwner->openSources(); }

void Tarnell::Matrix_ChangeUpdate(uint8_t TempCH)
{
    // 255 means only the source changed, so the channel selection and names stay as they are.
    if (TempCH == 255) {
        Display_Source();
        return;
    }
    // Only 0..kChannels-1 select a channel. Any other value still refreshes the names and the car
    // plan's delays.
    if (TempCH < kChannels)
        selectChannel(TempCH); // as a click on BT_CH<TempCH + 1>
    Update_Channel_Name();
    // A role moved a channel to another place of the car plan.
    dialogOwner->delaysChanged();
}

void Tarnell::on_BT_MIN_clicked() { setWindowState(Qt::WindowMinimized); }

void Tarnell::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }

void Tarnell::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

// ---------------------------------------------------------------- connection

void Tarnell::setConnectLook(int look)
{
    const QString name = QStringLiteral("BT_CONNECT");
    switch (look) {
    // A user disconnect gets a three-picture image button (Disconnect, ConnectNor, ConnectOn). An
    // error gets the plain Disconnect picture, and every other look, Synchronised among them, gets
    // the plain ConnectOn picture.
    case LinkController::DisconnectedByUser:
        form::setSheet(ui->BT_CONNECT,
            form::imageButtonSheet(name, picture("Disconnect"), picture("ConnectNor"), picture("ConnectOn")));
        break;
    case LinkController::AfterError:
        form::setSheet(ui->BT_CONNECT, form::plainImageSheet(name, picture("Disconnect"), true));
        break;
    default:
        form::setSheet(ui->BT_CONNECT, form::plainImageSheet(name, picture("ConnectOn"), true));
        break;
    }
}

void Tarnell::on_BT_CONNECT_clicked() { linkCtl->toggleConnection(); }

void Tarnell::on_Edit_Password_returnPressed()
{
    // The field is cleared straight after reading, so the typed code never stays visible, whatever
    // the check's result.
    const QByteArray typed = ui->Edit_Password->text().toLatin1();
    ui->Edit_Password->clear();
    switch (linkCtl->checkPassword(typed)) {
    case LinkController::PasswordCheck::Wrong:
        con.notice(QStringLiteral("密码错误！"), QStringLiteral("Password error！"));
        break;
    case LinkController::PasswordCheck::ResetCode:
        // The reset code is refused while busy, then asked about. It is checked again after the
        // answer, because the question's event loop kept the ticks running.
        if (con.refuseWhileBusy())
            break;
        if (con.ask(QStringLiteral("确定要将当前机器复位到出厂模式？"), QStringLiteral("Config system reset？")) &&
            !con.refuseWhileBusy()) // a transfer may have started while the question was open
            linkCtl->factoryReset();
        break;
    case LinkController::PasswordCheck::Accepted:
        // On acceptance this handler does nothing further; any follow-up comes from the link
        // controller's signals.
        break;
    }
}

// The window's option slots forward to OptionMenu, which does the busy and link checks.
void Tarnell::Option_Sub3_Fun() { options->Option_Sub3_Fun(); }
void Tarnell::Option_Sub6_Fun() { options->Option_Sub6_Fun(); }
void Tarnell::Option_Sub7_Fun() { options->Option_Sub7_Fun(); }
