/*
 * Builds the About dialog by hand in uic's style on a fixed 523 x 314 dark dialog. The children
 * are a logo label, a close button, seven white Arial labels made by one helper, and an exit
 * button. setupUi creates every child before retranslateUi fills in their texts, and only then
 * connects the dialog's slots by object name.
 */
#include "forms/about_form.h"

#include <QFont>
#include <QMetaObject>

namespace {

QFont arial(int pt)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pt);
    return f;
}

// Parenting the label to d makes the dialog own and delete it. The object name is what
// connectSlotsByName and #name style selectors match.
QLabel *whiteLabel(QDialog *d, const char *name, QRect geometry, int pt)
{
    auto *l = new QLabel(d);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setFont(arial(pt));
    l->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    return l;
}

} // namespace

void Ui_AboutForm::setupUi(QDialog *AboutForm)
{
    // A name given by the caller is kept. The sheet below selects #AboutForm, so it applies only
    // under this default name.
    if (AboutForm->objectName().isEmpty())
        AboutForm->setObjectName(QStringLiteral("AboutForm"));
    AboutForm->resize(523, 314);
    AboutForm->setStyleSheet(QStringLiteral("#AboutForm { background-color: rgb(15, 16, 16); }"));

    label = new QLabel(AboutForm);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(4, 84, 130, 130);
    label->setStyleSheet(QStringLiteral("#label { background-image: url(:/PNG/Loggic.png); }"));

    BT_CLOSE = new QPushButton(AboutForm);
    BT_CLOSE->setObjectName(QStringLiteral("BT_CLOSE"));
    // The button is 12 x 12 and shows the same image when normal, hovered and pressed.
    BT_CLOSE->setGeometry(490, 10, 12, 12);
    BT_CLOSE->setIconSize(QSize(27, 27));
    BT_CLOSE->setStyleSheet(QStringLiteral("QPushButton#BT_CLOSE{border-image: url(:/PNG/MainClose.png);"
                                           "background-color: transparent;}"
                                           "QPushButton#BT_CLOSE:hover{border-image: url(:/PNG/MainClose.png);}"
                                           "QPushButton#BT_CLOSE:pressed{border-image: url(:/PNG/MainClose.png);}"));

    // Every label is 12 point except the title at 14.
    label_2 = whiteLabel(AboutForm, "label_2", {160, 2, 217, 39}, 14);
    label_7 = whiteLabel(AboutForm, "label_7", {60, 38, 421, 39}, 12);
    label_3 = whiteLabel(AboutForm, "label_3", {144, 80, 199, 39}, 12);
    label_4 = whiteLabel(AboutForm, "label_4", {144, 112, 211, 39}, 12);
    label_5 = whiteLabel(AboutForm, "label_5", {144, 146, 211, 39}, 12);
    label_6 = whiteLabel(AboutForm, "label_6", {142, 184, 107, 39}, 12);
    label_8 = whiteLabel(AboutForm, "label_8", {262, 184, 107, 39}, 12);

    BT_EXIT = new QPushButton(AboutForm);
    BT_EXIT->setObjectName(QStringLiteral("BT_EXIT"));
    BT_EXIT->setGeometry(426, 270, 81, 33);
    // The default application font, only resized to 11 point.
    QFont exitFont;
    exitFont.setPointSize(11);
    BT_EXIT->setFont(exitFont);
    BT_EXIT->setIconSize(QSize(108, 23));
    BT_EXIT->setStyleSheet(QStringLiteral("#BT_EXIT{background-color: transparent;color: rgb(0, 255, 0);"
                                          "border-color: rgb(27, 27, 27);}"));

    // The texts must come after the children exist, because retranslateUi dereferences each label
    // pointer.
    retranslateUi(AboutForm);
    QMetaObject::connectSlotsByName(AboutForm);
}

void Ui_AboutForm::retranslateUi(QDialog *AboutForm)
{
    AboutForm->setWindowTitle(QStringLiteral("关于"));
    label_2->setText(QStringLiteral("关于Corvane Kestrix"));
    label_7->setText(QStringLiteral("Corvane Kestrix 多功能智能DSP处理器图形用户界面"));
    label_3->setText(QStringLiteral("Corvane Kestrix"));
    label_4->setText(QStringLiteral("应用程序版本"));
    label_5->setText(QStringLiteral("© 2026 Corvane Audio"));
    label_6->setText(QStringLiteral("机器软件版本："));
    label_8->setText(QStringLiteral("00"));
    BT_EXIT->setText(QStringLiteral("确定"));
}
