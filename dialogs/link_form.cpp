/*
 * Edits the link settings: each radio click stores Link_Base or the current channel's Link_Mode as
 * a field change of its own. The confirm button stores the checked choices again, sets
 * Link_Applied, runs linkSync for Current_Channel and closes the dialog. The slots are connected
 * by name, and the dialog deletes itself when it closes.
 */
#include "dialogs/link_form.h"

#include "edit/link_rules.h"
#include "link/field_changes.h"


namespace kx {

LinkForm::LinkForm(Console &console, QWidget *parent) : QDialog(parent), con(console)
{
    ui = new Ui::LinkForm;
    // Frameless before the children exist: set later, it styles every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    // Because of this attribute, close() in either button handler destroys the dialog, so any
    // pointer to it held elsewhere must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    if (con.Language_English)
        ui->retranslateUi(this, true);
    QMetaObject::connectSlotsByName(this);
}

LinkForm::~LinkForm() { delete ui; }

void LinkForm::on_BT_CLOSE_clicked() { close(); }

namespace {
using fields::FieldId;
using fields::FieldRef;
} // namespace

void LinkForm::setBase(int base)
{
    FieldChanges change(con);
    change.set(FieldRef(FieldId::Link_Base), base);
}

void LinkForm::setMode(int mode)
{
    FieldChanges change(con);
    // Link_Mode is kept per channel; the click writes the entry of whichever channel is current at
    // that moment.
    change.set(FieldRef(FieldId::Link_Mode, con.store.Current_Channel), mode);
}

void LinkForm::on_radioButton_1_clicked() { setBase(0); }
void LinkForm::on_radioButton_2_clicked() { setBase(1); }
void LinkForm::on_radioButton_3_clicked() { setMode(LinkFiltersOnly); }
void LinkForm::on_radioButton_4_clicked() { setMode(LinkEqOnly); }
void LinkForm::on_radioButton_5_clicked() { setMode(LinkEqAndFilters); }

void LinkForm::on_pushButton_clicked()
{
    Store &s = con.store;
    if (ui->radioButton_1->isChecked())
        setBase(0);
    else if (ui->radioButton_2->isChecked())
        setBase(1);
    // Read after setBase so that Link_Mode[c] below reflects the mode just stored.
    const int c = s.Current_Channel;
    if (ui->radioButton_5->isChecked())
        setMode(LinkEqAndFilters);
    else if (ui->radioButton_4->isChecked())
        setMode(LinkEqOnly);
    else if (ui->radioButton_3->isChecked())
        setMode(LinkFiltersOnly);
    {
        // The braces end this change before linkSync runs, so Link_Applied is already committed
        // when the sync starts.
        FieldChanges change(con);
        change.set(FieldRef(FieldId::Link_Applied), 1);
    }
    // Base 0xFF (none chosen) reads as the right-hand side giving, as any
    // value other than 0 does.
    linkSync(s, c, s.Link_Base == 0 ? 0 : 1, s.Link_Mode[c], [this](int i) { emit LinkForm_ChangeEvent(uint8_t(i)); });
    // close() deletes the dialog here, so nothing may follow it.
    close();
}

void LinkForm::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }

void LinkForm::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

} // namespace kx
