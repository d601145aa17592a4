// The tuning sheet's short dialog: the title lines (car, customer,
// installer, notes), the paper, and whether to save a PDF or print.
#pragma once

#include "sheet/tuning_sheet.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kx {

class SheetDialog : public QDialog
{
    Q_OBJECT

public:
    SheetDialog(const SheetTitle &title, Paper paper, bool english, QWidget *parent = nullptr);

    SheetTitle title() const;
    Paper paper() const;

    QLineEdit *carField() const { return car_; }
    QLineEdit *customerField() const { return customer_; }
    QLineEdit *installerField() const { return installer_; }
    QPlainTextEdit *notesField() const { return notes_; }
    QComboBox *paperChoice() const { return paper_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *printButton() const { return print_; }

signals:
    void saveWanted();
    void printWanted();

private:
    QLineEdit *car_, *customer_, *installer_;
    QPlainTextEdit *notes_;
    QComboBox *paper_;
    QPushButton *save_, *print_;
};

} // namespace kx
