#include "dialogs/link_form.h"

#include "edit/link_rules.h"


namespace kx {

LinkForm::LinkForm(Console &console, QWidget *parent) : QDialog(parent), con(console)
{
    ui = new Ui::LinkForm;
    // Frameless before the children exist: set later, it styles every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    if (con.Language_English)
        ui->retranslateUi(this, true);
    QMetaObject::connectSlotsByName(this);
}

LinkForm::~LinkForm() { delete ui; }

void LinkForm::on_BT_CLOSE_clicked() { close(); }

void LinkForm::on_radioButton_1_clicked() { con.store.Link_Base = 0; }
void LinkForm::on_radioButton_2_clicked() { con.store.Link_Base = 1; }
void LinkForm::on_radioButton_3_clicked() { con.store.Link_Mode[con.store.Current_Channel] = LinkFiltersOnly; }
void LinkForm::on_radioButton_4_clicked() { con.store.Link_Mode[con.store.Current_Channel] = LinkEqOnly; }
void LinkForm::on_radioButton_5_clicked() { con.store.Link_Mode[con.store.Current_Channel] = LinkEqAndFilters; }

void LinkForm::on_pushButton_clicked()
{
    Store &s = con.store;
    if (ui->radioButton_1->isChecked())
        s.Link_Base = 0;
    else if (ui->radioButton_2->isChecked())
        s.Link_Base = 1;
    const int c = s.Current_Channel;
    if (ui->radioButton_5->isChecked())
        s.Link_Mode[c] = LinkEqAndFilters;
    else if (ui->radioButton_4->isChecked())
        s.Link_Mode[c] = LinkEqOnly;
    else if (ui->radioButton_3->isChecked())
        s.Link_Mode[c] = LinkFiltersOnly;
    s.Link_Applied = 1;
    // Base 0xFF (none chosen) reads as the right-hand side giving, as any
    // value other than 0 does.
    linkSync(s, c, s.Link_Base == 0 ? 0 : 1, s.Link_Mode[c], [this](int i) { emit LinkForm_ChangeEvent(uint8_t(i)); });
    close();
}

void LinkForm::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }

void LinkForm::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

} // namespace kx
