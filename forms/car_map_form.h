// Generated-form class of the car-plan delay dialog, in the shape uic
// produces: fifteen speaker positions, each a delay field (Edit_), a channel
// badge (BT_) and a speaker picture (SPK_), over the plan of the car, plus the
// unit menu button and the close button. Absolute positions in 380 x 380.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Ui_CarMap
{
public:
    QLabel *label;   // the car
    QLabel *label_2; // empty caption
    QPushButton *BT_CLOSE;
    QPushButton *BT_Unit;

    QLabel *SPK_FL_1, *SPK_FL_2, *SPK_FL_3, *SPK_FR_1, *SPK_FR_2, *SPK_FR_3;
    QLabel *SPK_RL_1, *SPK_RL_2, *SPK_RL_3, *SPK_RR_1, *SPK_RR_2, *SPK_RR_3;
    QLabel *SPK_Cent, *SPK_Sub_1, *SPK_Sub_2;
    QLineEdit *Edit_FL_1, *Edit_FL_2, *Edit_FL_3, *Edit_FR_1, *Edit_FR_2, *Edit_FR_3;
    QLineEdit *Edit_RL_1, *Edit_RL_2, *Edit_RL_3, *Edit_RR_1, *Edit_RR_2, *Edit_RR_3;
    QLineEdit *Edit_Cent, *Edit_Sub_1, *Edit_Sub_2;
    QPushButton *BT_FL_1, *BT_FL_2, *BT_FL_3, *BT_FR_1, *BT_FR_2, *BT_FR_3;
    QPushButton *BT_RL_1, *BT_RL_2, *BT_RL_3, *BT_RR_1, *BT_RR_2, *BT_RR_3;
    QPushButton *BT_Cent, *BT_Sub_1, *BT_Sub_2;

    void setupUi(QDialog *CarMap);
    void retranslateUi(QDialog *CarMap);
};

namespace Ui {
class CarMap : public Ui_CarMap
{
};
} // namespace Ui

namespace kx::form {

// One speaker position of the plan: its widgets and the output roles
// (indices of the role table) whose channels play there.
struct CarPosition {
    QLineEdit *Ui_CarMap::*field;
    QPushButton *Ui_CarMap::*badge;
    QLabel *Ui_CarMap::*speaker;
    int roles[2]; // -1: none
};
constexpr int kCarPositions = 15;
// In the form's order: front left high/mid/low, front right, rear left,
// rear right, centre, subwoofer 1 and 2.
extern const CarPosition kCarPositionTable[kCarPositions];

} // namespace kx::form
