#include "scenes/sence_manage.h"

#include "app/console.h"

#include <QMouseEvent>
#include <algorithm>
#include <cstring>

using namespace kx;

namespace {
constexpr int kNameBytes = 16; // one slot's name field; a full name carries no NUL

bool beginsWithLetter(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QChar c = name.at(0);
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
} // namespace

SenceManage::SenceManage(Console &console, QWidget *parent) : QDialog(parent), con(console), ui(new Ui::SenceManage)
{
    // Frameless before the children exist: set later, it styles every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);

    const bool english = con.Language_English != 0;
    if (english) {
        ui->label->setText(QStringLiteral("Load/Save"));
        ui->BT_SAVE->setText(QStringLiteral("Save"));
        ui->BT_CALL->setText(QStringLiteral("Load"));
        ui->BT_DEL->setText(QStringLiteral("Delete"));
        ui->BT_EXIT->setText(QStringLiteral("Exit"));
        for (QLabel *mark : ui->Label_Mark)
            mark->setText(QStringLiteral("UnMark"));
    }
    for (QPushButton *header : {ui->BT_SAVE_2, ui->BT_SAVE_3, ui->BT_SAVE_4, ui->BT_SAVE_5})
        header->setVisible(english);

    for (int k = 0; k < Ui_SenceManage::kSlots; ++k) {
        QLineEdit *edit = ui->Edit_Sence_Name[size_t(k)];
        edit->setAlignment(Qt::AlignCenter);
        // A name of 16 bytes has no terminating NUL: never read past the field.
        const char *name = con.store.Scene_Names[k];
        edit->setText(QString::fromUtf8(name, int(strnlen(name, kNameBytes))));
        connect(ui->Check_S[size_t(k)], &QCheckBox::clicked, this, [this, k] { on_Check_S_clicked(k); });
    }
    showMarks(false);

    connect(ui->BT_CLOSE, &QPushButton::clicked, this, &SenceManage::on_BT_CLOSE_clicked);
    connect(ui->BT_EXIT, &QPushButton::clicked, this, &SenceManage::on_BT_EXIT_clicked);
    connect(ui->BT_SAVE, &QPushButton::clicked, this, &SenceManage::on_BT_SAVE_clicked);
    connect(ui->BT_CALL, &QPushButton::clicked, this, &SenceManage::on_BT_CALL_clicked);
    connect(ui->BT_DEL, &QPushButton::clicked, this, &SenceManage::on_BT_DEL_clicked);
}

SenceManage::~SenceManage() { delete ui; }

void SenceManage::on_Check_S_clicked(int index)
{
    if (!ui->Check_S[size_t(index)]->isChecked())
        return;
    for (int k = 0; k < Ui_SenceManage::kSlots; ++k)
        if (k != index)
            ui->Check_S[size_t(k)]->setChecked(false);
}

int SenceManage::tickedSlot() const
{
    for (int k = 0; k < Ui_SenceManage::kSlots; ++k)
        if (ui->Check_S[size_t(k)]->isChecked())
            return k;
    return -1;
}

bool SenceManage::linkReady()
{
    if (con.session.Link_State != 2 || !con.writer.isOpen()) {
        con.notice(QStringLiteral("请先联机！"), QStringLiteral("Please connect machine！"));
        return false;
    }
    return !con.refuseWhileBusy();
}

void SenceManage::showMarks(bool emptyToo)
{
    const bool english = con.Language_English != 0;
    for (int k = 0; k < Ui_SenceManage::kSlots; ++k) {
        if (con.store.Scene_Name_Valid[k] == 1)
            ui->Label_Mark[size_t(k)]->setText(english ? QStringLiteral("Mark") : QStringLiteral("非空"));
        else if (emptyToo)
            ui->Label_Mark[size_t(k)]->setText(english ? QStringLiteral("UnMark") : QStringLiteral("空"));
    }
}

void SenceManage::on_BT_SAVE_clicked()
{
    const int k = tickedSlot();
    if (k < 0) {
        con.ui->information(QStringLiteral("提示"), QStringLiteral("请勾选对应的场景!"));
        return;
    }
    const QString name = ui->Edit_Sence_Name[size_t(k)]->text();
    if (!beginsWithLetter(name)) {
        con.notice(QStringLiteral("场景名称格式不正确，要字母开头!"), QStringLiteral("Sence name error!"));
        return;
    }
    if (!linkReady())
        return;
    Selected_Scene_Slot = k;

    // Latin-1 bytes up to the first NUL, the rest of the 16-byte field zero,
    // so a shorter name leaves nothing of the one it replaces.
    const QByteArray bytes = name.toLatin1();
    char *field = con.store.Scene_Names[k];
    std::memset(field, 0, kNameBytes);
    const int nul = bytes.indexOf('\0');
    const int length = std::min(nul < 0 ? bytes.size() : nul, kNameBytes);
    std::memcpy(field, bytes.constData(), size_t(length));
    con.store.Scene_Name_Valid[k] = 1;
    con.send([k](CommandSet &c) { c.CMD_SCENE_SAVE(k + 1); });
    con.notice(QStringLiteral("场景保存成功!"), QStringLiteral("Scence save success!"));
    showMarks(false);
    // About 2 s later the machine's live settings are read and offered as a
    // single-scene file.
    con.xfer.LiveRead_Start_Countdown = 100;
}

void SenceManage::on_BT_CALL_clicked()
{
    const int k = tickedSlot();
    if (k < 0) {
        con.notice(QStringLiteral("请勾选对应的场景!"), QStringLiteral("Please select sence!"));
        return;
    }
    if (!linkReady())
        return;
    Selected_Scene_Slot = k;
    con.send([k](CommandSet &c) { c.CMD_SCENE_RECALL(k + 1); });
    con.notice(QStringLiteral("场景加载成功，请耐心等待参数更新!"), QStringLiteral("Load sence success,please wait updata!"));
    // The read-back brings the recalled scene into the window, unless the
    // link went while the message was up. A transfer that started meanwhile
    // (the message's own event loop keeps ticking) runs to its end first.
    if (con.session.Link_State == 2 && con.writer.isOpen()) {
        if (con.xfer.busy())
            con.xfer.Sync_After_Transfer = 1;
        else
            con.xfer.Sync_Request = 1;
    }
}

void SenceManage::on_BT_DEL_clicked()
{
    const int k = tickedSlot();
    if (k < 0) {
        con.notice(QStringLiteral("请勾选对应的场景!"), QStringLiteral("Select Sence!"));
        return;
    }
    if (!linkReady())
        return;
    Selected_Scene_Slot = k;
    if (!con.ask(QStringLiteral("请确认是否要删除当前场景"), QStringLiteral("Config Delect Sence")))
        return;
    if (!linkReady()) // the question's own event loop may have seen the link go
        return;
    con.store.Scene_Name_Valid[k] = 0;
    con.send([k](CommandSet &c) { c.CMD_SCENE_DELETE(k + 1); });
    showMarks(true);
}

void SenceManage::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }

void SenceManage::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }
