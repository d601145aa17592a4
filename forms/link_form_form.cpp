/*
 * Builds the LinkForm dialog at fixed positions. Three helpers make the read-only caption fields,
 * the radio buttons and the untitled group boxes. setupUi lays these out with a close button and
 * an action button. retranslateUi fills every caption in Chinese or English. setupUi ends with
 * English off, so the form starts in Chinese, and it connects no slots itself.
 */
#include "forms/link_form_form.h"

#include "forms/form_styles.h"

#include <QFont>
#include <QMetaObject>

namespace {
// Returns the default font with only the point size changed.
QFont points(int pt)
{
    QFont f;
    f.setPointSize(pt);
    return f;
}

// Line edits serve as labels: read-only, white on the dialog colour.
QLineEdit *label(QWidget *parent, const char *name, const QRect &g)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(g);
    e->setFont(points(12));
    e->setReadOnly(true);
    // NoFocus keeps these caption fields out of the tab order, on top of their being read-only.
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(30, 41, 66);"));
    return e;
}

QRadioButton *radio(QWidget *parent, const char *name, const QRect &g)
{
    auto *r = new QRadioButton(parent);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(g);
    r->setFont(points(12));
    r->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(30, 41, 66);"));
    return r;
}

QGroupBox *group(QWidget *parent, const char *name, const QRect &g)
{
    auto *b = new QGroupBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(g);
    // An empty title leaves each box a plain frame. Its use here is to parent a separate set of
    // radio buttons.
    b->setTitle(QString());
    return b;
}
} // namespace

void Ui_LinkForm::setupUi(QDialog *LinkForm)
{
    if (LinkForm->objectName().isEmpty())
        LinkForm->setObjectName(QStringLiteral("LinkForm"));
    LinkForm->resize(578, 227);
    // The dialog's own sheet sets the dark blue background and the gray border. The helpers repeat
    // the same background colour in each child's sheet.
    LinkForm->setStyleSheet(QStringLiteral("background-color: rgb(30, 41, 66);\nborder : 2px solid gray;"));

    BT_CLOSE = new QPushButton(LinkForm);
    BT_CLOSE->setObjectName(QStringLiteral("BT_CLOSE"));
    BT_CLOSE->setGeometry(545, 9, 21, 22);
    BT_CLOSE->setStyleSheet(kx::form::imageButtonSheet(QStringLiteral("BT_CLOSE"), QStringLiteral("MainClose.png"),
                                                       QStringLiteral("MainCloseEnter.png"),
                                                       QStringLiteral("MainCloseOn.png")));

    lineEdit = label(LinkForm, "lineEdit", {210, 10, 171, 20});
    lineEdit_2 = label(LinkForm, "lineEdit_2", {100, 44, 113, 20});
    lineEdit_3 = label(LinkForm, "lineEdit_3", {404, 44, 121, 20});

    groupBox = group(LinkForm, "groupBox", {15, 72, 257, 100});
    // Radio buttons are auto-exclusive only among siblings, so buttons 1 and 2 form one choice and
    // buttons 3 to 5 another. The checked defaults are 1 and 5.
    radioButton_1 = radio(groupBox, "radioButton_1", {10, 10, 233, 24});
    radioButton_1->setChecked(true);
    radioButton_2 = radio(groupBox, "radioButton_2", {10, 64, 235, 24});

    groupBox_2 = group(LinkForm, "groupBox_2", {307, 72, 257, 100});
    radioButton_3 = radio(groupBox_2, "radioButton_3", {10, 10, 241, 24});
    radioButton_4 = radio(groupBox_2, "radioButton_4", {10, 38, 237, 24});
    radioButton_5 = radio(groupBox_2, "radioButton_5", {10, 68, 237, 24});
    radioButton_5->setChecked(true);

    pushButton = new QPushButton(LinkForm);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(250, 190, 75, 23);
    pushButton->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    // Starts the form in Chinese; calling retranslateUi with true switches the captions to
    // English.
    retranslateUi(LinkForm, false);
}

void Ui_LinkForm::retranslateUi(QDialog *LinkForm, bool english)
{
    // The literals are UTF-8, so fromUtf8 decodes the Chinese text. The flag picks one string from
    // each pair.
    const auto t = [english](const char *zh, const char *en) { return QString::fromUtf8(english ? en : zh); };
    LinkForm->setWindowTitle(QStringLiteral("左右联调"));
    lineEdit->setText(t("   参数联调同步", "Parameter joint Set"));
    lineEdit_2->setText(t("联调基准", "Joint Based"));
    lineEdit_3->setText(t("联调参数", "Joint Parameter"));
    radioButton_1->setText(t("以左通道为基准", "Based on the left channel"));
    radioButton_2->setText(t("以右通道为基准", "Based on the right channel"));
    radioButton_3->setText(t("滤波器联调", "Joint Filter"));
    radioButton_4->setText(t("均衡联调", "Joint EQ"));
    radioButton_5->setText(t("滤波器和均衡联调", "Joint EQ and Filter"));
    pushButton->setText(t("立即同步", "Sync"));
}
