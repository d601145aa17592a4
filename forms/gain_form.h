// Generated-form class of the input-sensitivity dialog, in the shape uic
// produces. The row captions are part of the background picture; the form
// holds the ten value fields and the seven sliders at absolute positions.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

class Ui_GainForm
{
public:
    QLabel *label_2;
    QPushButton *BT_CLOSE;
    QLineEdit *Edit_CHVol_1, *Edit_CHVol_8, *Edit_CHVol_6, *Edit_CHVol_9, *Edit_CHVol_7, *Edit_CHVol_10;
    QLineEdit *Edit_CHVol_2, *Edit_CHVol_3, *Edit_CHVol_4, *Edit_CHVol_5;
    QSlider *Slider_CHVol_Bar_1, *Slider_CHVol_Bar_6, *Slider_CHVol_Bar_7, *Slider_CHVol_Bar_2;
    QSlider *Slider_CHVol_Bar_3, *Slider_CHVol_Bar_4, *Slider_CHVol_Bar_5;

    void setupUi(QDialog *GainForm);
    void retranslateUi(QDialog *GainForm);
};

namespace Ui {
class GainForm : public Ui_GainForm
{
};
} // namespace Ui
