/*
 * Builds the car-plan delay dialog from three parallel tables of fifteen entries, all indexed by
 * the same position. kCarPositionTable holds the member pointers and roles, kPlaces the geometry
 * and speaker kind, and kSuffix the object-name suffixes. setupUi loops once over them, creating
 * each position's speaker label, delay field and badge and storing them through the member
 * pointers. It then adds the close and unit buttons and chains the tab order; reordering one table
 * without the others mixes up names, places and roles.
 */
#include "forms/car_map_form.h"

#include "forms/form_styles.h"

#include <QFont>
#include <QMetaObject>

namespace kx::form {

// Expands a suffix into the three member pointers in CarPosition's field, badge, speaker order;
// for example, KX_POS(FL_3) yields Edit_FL_3, BT_FL_3 and SPK_FL_3.
#define KX_POS(p) &Ui_CarMap::Edit_##p, &Ui_CarMap::BT_##p, &Ui_CarMap::SPK_##p
// The third position of each side carries two roles; for example, FL_3 holds roles 0 and 3, and
// Sub_1 holds 16 and 18.
const CarPosition kCarPositionTable[kCarPositions] = {
    {KX_POS(FL_1), {1, -1}},  {KX_POS(FL_2), {2, -1}},  {KX_POS(FL_3), {0, 3}},
    {KX_POS(FR_1), {5, -1}},  {KX_POS(FR_2), {6, -1}},  {KX_POS(FR_3), {4, 7}},
    {KX_POS(RL_1), {9, -1}},  {KX_POS(RL_2), {10, -1}}, {KX_POS(RL_3), {8, 11}},
    {KX_POS(RR_1), {13, -1}}, {KX_POS(RR_2), {14, -1}}, {KX_POS(RR_3), {12, 15}},
    {KX_POS(Cent), {19, -1}}, {KX_POS(Sub_1), {16, 18}}, {KX_POS(Sub_2), {17, -1}},
};
#undef KX_POS

} // namespace kx::form

namespace {

using kx::form::kCarPositionTable;
using kx::form::kCarPositions;

// Indexes both speakerPicture and speakerSize in setupUi, so its order must match theirs.
enum Speaker { Hi, Mid, Low };

// Geometry of each position, in the table's order.
struct Place {
    QPoint field, badge;
    QPoint speaker;
    Speaker kind;
};
// Each row gives the top-left corners of the field, the badge and the speaker, then the kind; the
// sizes come from setupUi.
const Place kPlaces[kCarPositions] = {
    {{50, 108}, {6, 106}, {108, 107}, Hi},   {{50, 130}, {6, 126}, {108, 130}, Mid},
    {{50, 152}, {6, 148}, {100, 147}, Low},  {{276, 108}, {330, 106}, {252, 107}, Hi},
    {{276, 130}, {330, 126}, {252, 130}, Mid}, {{276, 152}, {330, 148}, {244, 147}, Low},
    {{50, 202}, {6, 201}, {106, 201}, Hi},   {{50, 224}, {6, 222}, {106, 222}, Mid},
    {{50, 246}, {6, 244}, {98, 241}, Low},   {{274, 202}, {330, 201}, {250, 201}, Hi},
    {{274, 224}, {330, 222}, {250, 222}, Mid}, {{274, 246}, {330, 244}, {242, 241}, Low},
    {{150, 40}, {204, 37}, {174, 62}, Mid},  {{140, 330}, {145, 350}, {148, 297}, Low},
    {{194, 330}, {200, 350}, {203, 297}, Low},
};

// Tab order of the fields.
QLineEdit *Ui_CarMap::*const kTabOrder[kCarPositions] = {
    &Ui_CarMap::Edit_FL_1, &Ui_CarMap::Edit_FR_1, &Ui_CarMap::Edit_FL_2, &Ui_CarMap::Edit_FR_2,
    &Ui_CarMap::Edit_FL_3, &Ui_CarMap::Edit_FR_3, &Ui_CarMap::Edit_RL_1, &Ui_CarMap::Edit_RR_1,
    &Ui_CarMap::Edit_RL_2, &Ui_CarMap::Edit_RR_2, &Ui_CarMap::Edit_RL_3, &Ui_CarMap::Edit_RR_3,
    &Ui_CarMap::Edit_Sub_1, &Ui_CarMap::Edit_Sub_2, &Ui_CarMap::Edit_Cent,
};

// Must stay in kCarPositionTable's order. setupUi builds the Edit_, BT_ and SPK_ names from it,
// and the per-widget style selectors and connectSlotsByName depend on those names.
const char *const kSuffix[kCarPositions] = {"FL_1", "FL_2", "FL_3", "FR_1", "FR_2", "FR_3", "RL_1", "RL_2",
                                            "RL_3", "RR_1", "RR_2", "RR_3", "Cent", "Sub_1", "Sub_2"};

} // namespace

void Ui_CarMap::setupUi(QDialog *CarMap)
{
    if (CarMap->objectName().isEmpty())
        CarMap->setObjectName(QStringLiteral("CarMap"));
    CarMap->resize(380, 380);
    // The dialog may have its sheet already (the English background), given
    // before its children exist.
    if (CarMap->styleSheet().isEmpty())
        CarMap->setStyleSheet(QStringLiteral("#CarMap\n{\t\t\n\tbackground-image: url(:/PNG/CarMapNor.png);\n}"));

    label = new QLabel(CarMap);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(132, 86, 104, 210);
    label->setStyleSheet(QStringLiteral("#label{border-image: url(:/PNG/CarNor.png);}"));

    QFont yaHei(QStringLiteral("微软雅黑"));
    yaHei.setPointSize(10);
    const char *const speakerPicture[] = {"SpkHiNor.png", "SpkMidNor.png", "SpkLowNor.png"};
    const QSize speakerSize[] = {{15, 17}, {15, 17}, {31, 29}};
    for (int p = 0; p < kCarPositions; ++p) {
        const kx::form::CarPosition &pos = kCarPositionTable[p];
        const Place &pl = kPlaces[p];
        const QString suffix = QLatin1String(kSuffix[p]);

        QLabel *spk = new QLabel(CarMap);
        spk->setObjectName(QStringLiteral("SPK_") + suffix);
        spk->setGeometry(QRect(pl.speaker, speakerSize[pl.kind]));
        spk->setStyleSheet(QStringLiteral("#SPK_%1{border-image: url(:/PNG/%2);}")
                               .arg(suffix, QLatin1String(speakerPicture[pl.kind])));
        // Stores the new widget into the Ui_CarMap member the table names, so the named members
        // are valid only after this loop.
        this->*pos.speaker = spk;

        QLineEdit *field = new QLineEdit(CarMap);
        field->setObjectName(QStringLiteral("Edit_") + suffix);
        // Every field is 48 x 16 and every badge 33 x 19; only the speaker size varies with kind,
        // the low picture being 31 x 29.
        field->setGeometry(QRect(pl.field, QSize(48, 16)));
        field->setFont(yaHei);
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(QStringLiteral("#Edit_%1{color: rgb(255, 255, 255);background-color: rgb(0, 0, 0);"
                                            "border-width:0;}")
                                 .arg(suffix));
        this->*pos.field = field;

        QPushButton *badge = new QPushButton(CarMap);
        badge->setObjectName(QStringLiteral("BT_") + suffix);
        badge->setGeometry(QRect(pl.badge, QSize(33, 19)));
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setIconSize(QSize(52, 24));
        // All badges start with the same picture, whatever channel their position holds.
        badge->setStyleSheet(QStringLiteral("#BT_%1{border-image: url(:/PNG/CarCH1On.png);"
                                            "background-color: transparent;}")
                                 .arg(suffix));
        this->*pos.badge = badge;
    }

    BT_CLOSE = new QPushButton(CarMap);
    BT_CLOSE->setObjectName(QStringLiteral("BT_CLOSE"));
    BT_CLOSE->setGeometry(350, 12, 12, 12);
    BT_CLOSE->setFocusPolicy(Qt::NoFocus);
    // The close button never takes focus, so it does not break into the fields' tab chain.
    BT_CLOSE->setStyleSheet(kx::form::plainImageSheet(QStringLiteral("BT_CLOSE"), QStringLiteral("MainClose.png"), true));

    BT_Unit = new QPushButton(CarMap);
    BT_Unit->setObjectName(QStringLiteral("BT_Unit"));
    BT_Unit->setGeometry(30, 54, 76, 18);
    QFont arial12(QStringLiteral("Arial"));
    arial12.setPointSize(12);
    BT_Unit->setFont(arial12);
    BT_Unit->setFocusPolicy(Qt::NoFocus);
    kx::form::giveMenuButtonColours(BT_Unit);
    BT_Unit->setStyleSheet(kx::form::menuButtonSheet(QStringLiteral("BT_Unit"),
                                                     QStringLiteral("UpdownDnNor.png"),
                                                     QStringLiteral("UpdownDnOn.png")));

    label_2 = new QLabel(CarMap);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(30, 10, 65, 27);
    QFont arial10(QStringLiteral("Arial"));
    arial10.setPointSize(10);
    label_2->setFont(arial10);
    label_2->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));

    // Fourteen setTabOrder calls chain the fields in kTabOrder's sequence, which alternates left
    // and right and puts the subwoofers before the centre.
    for (int i = 0; i + 1 < kCarPositions; ++i)
        QWidget::setTabOrder(this->*kTabOrder[i], this->*kTabOrder[i + 1]);

    retranslateUi(CarMap);
    QMetaObject::connectSlotsByName(CarMap);
}

void Ui_CarMap::retranslateUi(QDialog *CarMap)
{
    CarMap->setWindowTitle(QStringLiteral("分配示图"));
    BT_Unit->setText(QStringLiteral("cm"));
    label_2->setText(QString());
    // Every delay field starts as 0ms, whatever the unit button shows.
    for (const kx::form::CarPosition &pos : kCarPositionTable)
        (this->*pos.field)->setText(QStringLiteral("0ms"));
}
