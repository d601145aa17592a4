// Generated-form class of the About dialog, in the shape uic produces: one
// public pointer per child, named by its object name; setupUi builds the
// tree and connects the dialog's on_<name>_<signal> slots by name.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class Ui_AboutForm
{
public:
    QLabel *label;
    QPushButton *BT_CLOSE;
    QLabel *label_2, *label_7, *label_3, *label_4, *label_5, *label_6, *label_8;
    QPushButton *BT_EXIT;

    void setupUi(QDialog *AboutForm);
    // The form's own (Chinese) texts.
    void retranslateUi(QDialog *AboutForm);
};

namespace Ui {
class AboutForm : public Ui_AboutForm
{
};
} // namespace Ui
