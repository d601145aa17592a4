/*
 * Builds the title dialog from the last title and paper, in Chinese or English; the controller
 * reads title() and paper() back when save or print is clicked. The save and print buttons only
 * emit signals and leave the dialog open; Cancel closes it through reject.
 */
#include "sheet/sheet_dialog.h"

#include "forms/dialog_look.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

SheetDialog::SheetDialog(const SheetTitle &title, Paper paper, bool english, QWidget *parent) : QDialog(parent)
{
    // Picks the English or the Chinese literal and decodes it as UTF-8.
    const auto tr = [english](const char *chinese, const char *englishText) {
        return QString::fromUtf8(english ? englishText : chinese);
    };
    setObjectName(QStringLiteral("SheetDialog"));
    form::giveDialogLook(this);
    setWindowTitle(tr("调音报告", "Tuning sheet"));
    car_ = new QLineEdit(title.car, this);
    customer_ = new QLineEdit(title.customer, this);
    installer_ = new QLineEdit(title.installer, this);
    notes_ = new QPlainTextEdit(title.notes, this);
    // Tab leaves the notes box instead of typing a tab, so the form can still be walked with the
    // keyboard.
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(70);
    paper_ = new QComboBox(this);
    paper_->addItem(QStringLiteral("A4"));
    paper_->addItem(QStringLiteral("Letter"));
    // Index 1 is Letter, the same mapping paper() reads back.
    paper_->setCurrentIndex(paper == Paper::Letter ? 1 : 0);

    auto *form = new QFormLayout;
    form->addRow(tr("车辆", "Car"), car_);
    form->addRow(tr("客户", "Customer"), customer_);
    form->addRow(tr("调音师", "Installer"), installer_);
    form->addRow(tr("备注", "Notes"), notes_);
    form->addRow(tr("纸张", "Paper"), paper_);

    auto *buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(tr("保存PDF…", "Save PDF…"), QDialogButtonBox::AcceptRole);
    print_ = buttons->addButton(tr("打印…", "Print…"), QDialogButtonBox::ActionRole);
    buttons->addButton(tr("取消", "Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Cancel"));
    save_->setDefault(true);
    // Only the button's click is connected; the box's accepted signal is not, so saving does not
    // close the dialog by itself. The controller closes it after a successful save.
    connect(save_, &QPushButton::clicked, this, &SheetDialog::saveWanted);
    connect(print_, &QPushButton::clicked, this, &SheetDialog::printWanted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

SheetTitle SheetDialog::title() const
{
    return {car_->text(), customer_->text(), installer_->text(), notes_->toPlainText()};
}

Paper SheetDialog::paper() const { return paper_->currentIndex() == 1 ? Paper::Letter : Paper::A4; }

} // namespace kx
