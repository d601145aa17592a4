// Main window life cycle and window chrome: construction in its fixed order,
// destruction, the frameless drag, minimise and close, and the language.
#include "app/tarnell.h"

#include "app/language_file.h"
#include "forms/form_styles.h"
#include "model/encodings.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QRegExpValidator>
#include <QTimerEvent>

using namespace kx;

Tarnell::Tarnell(Console &console, QWidget *parent) : QWidget(parent), con(console), pen(), brush()
{
    // The form: every child widget at its place.
    ui = new Ui::Tarnell;
    ui->setupUi(this);

    // The serial port, closed until Connect.
    serial = new QSerialPort(this);
    con.writer.setDevice(serial);
    portLister = [] { return systemPorts(QString()); };

    tbl.fill(*ui);

    for (int b = 0; b < kBands; ++b) {
        tbl.BT_LED_Table[size_t(b)]->setIcon(QIcon(QStringLiteral(":/PNG/LedNor.png")));
        tbl.Edit_Label_Table[size_t(b)]->setText(QString::number(b + 1));
    }

    ui->BT_MainMute->setStyleSheet(form::imageButtonSheet(QStringLiteral("BT_MainMute"), QStringLiteral("CHMuteNor.png"),
                                                          QStringLiteral("CHMuteEnter.png"),
                                                          QStringLiteral("CHMuteOn.png")));
    ui->TickBar->setVisible(false);
    connectCheckTimerId = 0;
    pollTimerId = startTimer(20, Qt::CoarseTimer);

    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(QPixmap(QStringLiteral(":/PNG/MainBackGround.png"))));
    setPalette(pal);
    setWindowFlags(Qt::FramelessWindowHint);

    // Parameter defaults, shown on the channel strip and the master slider.
    con.store.loadDefaults();
    for (int c = 0; c < kChannels; ++c) {
        tbl.Edit_CHDelay_Table[size_t(c)]->setText(
            delayText(con.store.Param_Image.CH_Delay(c), con.store.Delay_Unit_Cm));
        tbl.Slider_CHVol_Bar_Table[size_t(c)]->setValue(con.store.Param_Image.CH_Volume(c));
    }
    con.store.Param_Image.Master_Volume() = 600;
    ui->Slider_Total_Bar->setValue(600);

    con.store.resetSceneNames();

    connect(serial, &QSerialPort::errorOccurred, this, &Tarnell::handleSerialError);

    // The language chosen last time.
    const bool english = languageFileSelectsEnglish(languageFilePath());
    applyLanguage(english);
    con.xfer.English_Reapply = english ? 1 : 0;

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

    ui->BT_SENCE->setEnabled(true);
    ui->BT_OPTION->setEnabled(true);
}

Tarnell::~Tarnell()
{
    pausePolling();
    if (serial->isOpen())
        serial->close();
    if (Matrix_Dialog)
        Matrix_Dialog->close();
    con.writer.setDevice(nullptr);
    delete ui;
    ui = nullptr;
}

void Tarnell::pausePolling()
{
    if (pollTimerId != 0)
        killTimer(pollTimerId);
    pollTimerId = 0;
}

void Tarnell::resumePolling()
{
    if (pollTimerId == 0)
        pollTimerId = startTimer(20, Qt::CoarseTimer);
}

QString Tarnell::picture(const QString &base) const
{
    return base + (con.Language_English ? QStringLiteral("_EN.png") : QStringLiteral(".png"));
}

void Tarnell::applyLanguage(bool english)
{
    con.Language_English = english ? 1 : 0;
    QPalette pal = palette();
    const QString bg = english ? QStringLiteral(":/PNG/MainBackGround_EN.png") : QStringLiteral(":/PNG/MainBackGround.png");
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(QPixmap(bg)));
    setPalette(pal);
    // The connect button carries lettering: keep its current look in the new language.
    setConnectLook(con.session.Link_State == 2 ? 2 : 0);
    Display_Source();
}

void Tarnell::on_BT_CLOSE_clicked() { QCoreApplication::exit(0); }

void Tarnell::on_BT_MIN_clicked() { setWindowState(Qt::WindowMinimized); }

void Tarnell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void Tarnell::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    move(event->globalPos() - dragOffset);
    event->accept();
}

void Tarnell::on_Slider_Total_Bar_valueChanged(int value)
{
    con.store.Param_Image.Master_Volume() = uint16_t(value);
    ui->Edit_Total->setText(volumeText(value));
    if (con.session.Link_State == 2)
        con.cmd.CMD_MASTER_VOLUME();
}
