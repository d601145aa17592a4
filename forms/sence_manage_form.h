// Generated-form class of the scene manager dialog SenceManage, in the shape
// uic produces: one pointer per child, named by its object name, and a
// setupUi that builds the 563 x 311 dialog at absolute positions over its
// painted background. The nine rows are also kept in arrays by slot index.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

class Ui_SenceManage
{
public:
    static constexpr int kSlots = 9;

    QPushButton *BT_CLOSE;
    QLabel *label;
    QFrame *frame;
    std::array<QLabel *, kSlots> Row_Number;          // label_2 .. label_10, in frame
    std::array<QCheckBox *, kSlots> Check_S;          // Check_S_1 .. Check_S_9
    std::array<QLineEdit *, kSlots> Edit_Sence_Name;  // Edit_Sence_Name_1 .. _9
    std::array<QLabel *, kSlots> Label_Mark;          // Label_Mark_1 .. _9
    QPushButton *BT_SAVE, *BT_CALL, *BT_DEL, *BT_EXIT;
    QPushButton *BT_SAVE_2, *BT_SAVE_3, *BT_SAVE_4, *BT_SAVE_5; // column headers

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

namespace Ui {
class SenceManage : public Ui_SenceManage
{
};
} // namespace Ui
