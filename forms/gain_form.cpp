/*
 * Builds the input-sensitivity dialog's widget tree at fixed pixel positions. Two local helpers
 * create the value fields and the horizontal sliders with shared sheets. setupUi places ten
 * fields, seven sliders, a caption label and a close button, then sets the texts through
 * retranslateUi and wires slots by name. Fields and sliders are stored as separate members, and
 * nothing here ties a slider to a field.
 */
#include "forms/gain_form.h"

#include <QFont>
#include <QMetaObject>

namespace {

// Shared by every field: white text on a transparent background so the dialog picture shows
// through, with a 1 px outset border.
const QString kFieldSheet = QStringLiteral("color: rgb(255, 255, 255);background-color: transparent;"
                                           "border-width:1;border-style:outset;");

// Uses the same gradient groove and EqThumbNor.png thumb as the vertical slider look. The negative
// handle margins let the thumb overhang the 5 px groove.
const QString kSliderSheet = QStringLiteral(
    "QSlider::groove:horizontal{height: 5px;border: 2px solid white;"
    "padding-left: -1px;padding-right: -1px;padding-top: 1px;padding-bottom: -1px;"
    "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0.722, y2:0.676, "
    "stop:0 rgba(0, 0, 0, 255), stop:1 rgba(26, 123, 169, 255));}"
    "QSlider::handle:horizontal{width: 5px;border-image: url(:/PNG/EqThumbNor.png);"
    "margin-top: -6px;margin-bottom: -4.5px;padding-left: 2.5px;padding-right: 2px;}");

QLineEdit *field(QDialog *d, const char *name, QRect geometry)
{
    auto *e = new QLineEdit(d);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    // Fixes the layout direction to left-to-right, so the centred text does not mirror if the
    // application runs right-to-left.
    e->setLayoutDirection(Qt::LeftToRight);
    e->setAlignment(Qt::AlignCenter);
    e->setStyleSheet(kFieldSheet);
    return e;
}

QSlider *slider(QDialog *d, const char *name, QRect geometry, int lo, int hi, int value)
{
    auto *s = new QSlider(Qt::Horizontal, d);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setRange(lo, hi);
    s->setValue(value);
    // A page step of 1 makes a click on the groove move the value by only one unit.
    s->setPageStep(1);
    s->setStyleSheet(kSliderSheet);
    return s;
}

} // namespace

void Ui_GainForm::setupUi(QDialog *GainForm)
{
    // Keeps any object name the caller already set. The #GainForm selector in the default sheet
    // below matches only when the name is GainForm.
    if (GainForm->objectName().isEmpty())
        GainForm->setObjectName(QStringLiteral("GainForm"));
    GainForm->resize(374, 360);
    GainForm->setFocusPolicy(Qt::NoFocus);
    // The dialog may have its sheet already (the English background), given
    // before its children exist.
    if (GainForm->styleSheet().isEmpty())
        GainForm->setStyleSheet(QStringLiteral("#GainForm\n{\t\t\t\n\t\n\tbackground-image: url(:/PNG/GainForm.png);\n"
                                           "\tborder : 2px solid gray;\n}"));

    // The caption gets its own white colour and 12 pt Arial font, because the dialog's #GainForm
    // rule does not match children.
    label_2 = new QLabel(GainForm);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(394, -4, 169, 39);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(12);
    label_2->setFont(arial);
    label_2->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    BT_CLOSE = new QPushButton(GainForm);
    BT_CLOSE->setObjectName(QStringLiteral("BT_CLOSE"));
    BT_CLOSE->setGeometry(348, 12, 12, 12);
    BT_CLOSE->setFocusPolicy(Qt::NoFocus);
    BT_CLOSE->setIconSize(QSize(27, 27));
    BT_CLOSE->setStyleSheet(QStringLiteral("QPushButton#BT_CLOSE{border-image: url(:/PNG/MainClose.png);"
                                           "background-color: transparent;}"
                                           "QPushButton#BT_CLOSE:hover{border-image: url(:/PNG/MainClose.png);}"
                                           "QPushButton#BT_CLOSE:pressed{border-image: url(:/PNG/MainClose.png);}"));

    // Fields are placed top to bottom by y, from 23 to 313, which puts their object-name numbers
    // out of sequence. The last field is 16 px high instead of 20.
    Edit_CHVol_1 = field(GainForm, "Edit_CHVol_1", {134, 23, 48, 20});
    Edit_CHVol_8 = field(GainForm, "Edit_CHVol_8", {134, 45, 48, 20});
    Edit_CHVol_6 = field(GainForm, "Edit_CHVol_6", {134, 70, 48, 20});
    Edit_CHVol_9 = field(GainForm, "Edit_CHVol_9", {134, 92, 48, 20});
    Edit_CHVol_7 = field(GainForm, "Edit_CHVol_7", {134, 118, 48, 20});
    Edit_CHVol_10 = field(GainForm, "Edit_CHVol_10", {134, 140, 48, 20});
    Edit_CHVol_2 = field(GainForm, "Edit_CHVol_2", {134, 173, 48, 20});
    Edit_CHVol_3 = field(GainForm, "Edit_CHVol_3", {134, 219, 48, 20});
    Edit_CHVol_4 = field(GainForm, "Edit_CHVol_4", {134, 265, 48, 20});
    Edit_CHVol_5 = field(GainForm, "Edit_CHVol_5", {134, 313, 48, 16});

    // Bars 1, 6 and 7 span 57 to 80 and start at 80. Bar 2 spans 15 to 33 and starts at 33. Bars 3
    // to 5 span 0 to 70 and start at 40, 47 and 60.
    Slider_CHVol_Bar_1 = slider(GainForm, "Slider_CHVol_Bar_1", {192, 38, 120, 15}, 57, 80, 80);
    Slider_CHVol_Bar_6 = slider(GainForm, "Slider_CHVol_Bar_6", {192, 86, 120, 15}, 57, 80, 80);
    Slider_CHVol_Bar_7 = slider(GainForm, "Slider_CHVol_Bar_7", {194, 130, 120, 15}, 57, 80, 80);
    Slider_CHVol_Bar_2 = slider(GainForm, "Slider_CHVol_Bar_2", {192, 174, 120, 15}, 15, 33, 33);
    Slider_CHVol_Bar_3 = slider(GainForm, "Slider_CHVol_Bar_3", {192, 218, 120, 15}, 0, 70, 40);
    Slider_CHVol_Bar_4 = slider(GainForm, "Slider_CHVol_Bar_4", {192, 266, 120, 15}, 0, 70, 47);
    Slider_CHVol_Bar_5 = slider(GainForm, "Slider_CHVol_Bar_5", {192, 312, 120, 15}, 0, 70, 60);

    // retranslateUi must run after every member exists, since it writes to the label and all ten
    // fields. connectSlotsByName then hooks the dialog's slots named on_<object name>_<signal>.
    retranslateUi(GainForm);
    QMetaObject::connectSlotsByName(GainForm);
}

void Ui_GainForm::retranslateUi(QDialog *GainForm)
{
    GainForm->setWindowTitle(QStringLiteral("输入灵敏度设置"));
    label_2->setText(QStringLiteral("输入灵敏度设置"));
    // Every field starts with the same 0.0dB text. The window title and the caption share one
    // string.
    for (QLineEdit *e : {Edit_CHVol_1, Edit_CHVol_8, Edit_CHVol_6, Edit_CHVol_9, Edit_CHVol_7, Edit_CHVol_10,
                         Edit_CHVol_2, Edit_CHVol_3, Edit_CHVol_4, Edit_CHVol_5})
        e->setText(QStringLiteral("0.0dB"));
}
