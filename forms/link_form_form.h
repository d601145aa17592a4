// Generated-form class of the LinkForm dialog ("Parameter joint Set"), in the
// shape uic produces: one pointer per child named by its object name, setupUi
// building the tree at fixed positions, retranslateUi choosing the captions.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Ui_LinkForm
{
public:
    QPushButton *BT_CLOSE;
    QLineEdit *lineEdit, *lineEdit_2, *lineEdit_3;
    QGroupBox *groupBox, *groupBox_2;
    QRadioButton *radioButton_1, *radioButton_2; // base: left, right
    QRadioButton *radioButton_3, *radioButton_4, *radioButton_5; // filters, EQ, both
    QPushButton *pushButton;

    // Builds the 578 x 227 form; the caller connects the slots by name after it.
    void setupUi(QDialog *LinkForm);
    // Chinese captions, or the English ones.
    void retranslateUi(QDialog *LinkForm, bool english);
};

namespace Ui {
class LinkForm : public Ui_LinkForm
{
};
} // namespace Ui
