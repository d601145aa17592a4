/*
 * Builds the scene manager dialog by hand, with no layouts: a background, a close button, a title
 * label, a frame holding slot numbers 1 to 9, and for each slot a check box, a name field and a
 * mark label, then four command buttons and four column headers. Slot widgets are placed by their
 * row in kRows and stored in the Ui_SenceManage arrays at index 0 to 8. setupUi ends by calling
 * retranslateUi, which writes every visible text through those arrays and pointers, so it relies
 * on them being set. Each widget carries its own style sheet.
 */
#include "forms/sence_manage_form.h"

#include <QFont>
#include <QPalette>

namespace {

// No family: the window's own font (Arial, mapped to the installed
// Arial-metric face), as a form that sets only the size gives. QFont(QString())
// would name an empty family, which takes the first installed family in
// alphabetical order: a math serif on one machine, another face on the next.
QFont font(const QString &family, int points)
{
    // Starts from a default QFont; an empty family leaves its family untouched and sets only the
    // size.
    QFont f;
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSize(points);
    return f;
}

// Rows of slot 1..9: y of the number label (inside the frame), the check box,
// the name field and the mark label.
struct Row {
    int number, check, name, mark;
};
// One row per slot, indexed 0 to kSlots - 1. The number y is relative to the frame: slot 1's 4
// plus the frame's y of 56 gives 60, level with its check box at 60.
constexpr Row kRows[Ui_SenceManage::kSlots] = {
    {4, 60, 58, 59},      {26, 83, 82, 82},     {49, 106, 104, 105},
    {73, 128, 128, 128},  {94, 151, 150, 150},  {119, 174, 174, 174},
    {142, 197, 198, 196}, {164, 220, 220, 219}, {188, 244, 244, 243},
};

// Declarations without a selector apply to the widget that carries them.
const QString kWhite = QStringLiteral("color: rgb(255, 255, 255);");

QPushButton *commandButton(QDialog *d, const char *name, const QRect &g, bool green)
{
    auto *b = new QPushButton(d);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(g);
    b->setFont(font(QString(), 11));
    b->setIconSize(QSize(108, 23));
    b->setFocusPolicy(Qt::NoFocus);
    // The id selector keeps the rule on this button alone; the rule is closed only after the
    // optional colour is added.
    QString sheet = QStringLiteral("QPushButton#%1{background-color: transparent; border-color: rgb(27, 27, 27);")
                        .arg(QLatin1String(name));
    if (green)
        sheet += QStringLiteral("color: rgb(0, 255, 0);");
    b->setStyleSheet(sheet + QLatin1Char('}'));
    return b;
}

QPushButton *columnHeader(QDialog *d, const char *name, const QRect &g, const char *text)
{
    auto *b = new QPushButton(d);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(g);
    // Headers name their font family, unlike the command buttons, which keep the window's family.
    b->setFont(font(QStringLiteral("微软雅黑"), 11));
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(QLatin1String(text));
    b->setStyleSheet(QStringLiteral("QPushButton#%1{background-color: rgb(30, 44, 61); color: rgb(255, 255, 255);"
                                    "border: 0px groove gray; border-radius: 6px; padding: 1px 4px;"
                                    "border-style: outset;}")
                         .arg(QLatin1String(name)));
    return b;
}

} // namespace

void Ui_SenceManage::setupUi(QDialog *d)
{
    // An existing object name is kept, and the background rule below matches only a dialog named
    // SenceManage.
    if (d->objectName().isEmpty())
        d->setObjectName(QStringLiteral("SenceManage"));
    d->resize(563, 311);
    d->setStyleSheet(QStringLiteral("#SenceManage { background-image: url(:/PNG/SenceManage.png); }"));

    BT_CLOSE = new QPushButton(d);
    BT_CLOSE->setObjectName(QStringLiteral("BT_CLOSE"));
    BT_CLOSE->setGeometry(532, 6, 21, 22);
    BT_CLOSE->setIconSize(QSize(27, 27));
    BT_CLOSE->setFocusPolicy(Qt::NoFocus);
    BT_CLOSE->setStyleSheet(QStringLiteral("QPushButton#BT_CLOSE{border-image: url(:/PNG/MainClose.png);"
                                           "background-color: transparent;}"));

    label = new QLabel(d);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(-8, 10, 135, 16);
    label->setFont(font(QStringLiteral("Agency FB"), 13));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(kWhite);

    // Parent of the slot number labels, so their geometry is relative to it; the other slot
    // widgets are children of the dialog.
    frame = new QFrame(d);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(82, 56, 28, 203);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    for (int k = 0; k < kSlots; ++k) {
        const Row &r = kRows[k];
        const QString n = QString::number(k + 1);
        auto *num = new QLabel(frame);
        // Numbered from label_2 onward (slot 1 gives "label_2"), because "label" is already the
        // title's name.
        num->setObjectName(QStringLiteral("label_%1").arg(k + 2));
        num->setGeometry(16, r.number, 16, 16);
        num->setFont(font(QStringLiteral("Arial"), 10));
        num->setAlignment(Qt::AlignCenter);
        num->setStyleSheet(kWhite);
        Row_Number[size_t(k)] = num;

        auto *check = new QCheckBox(d);
        check->setObjectName(QStringLiteral("Check_S_") + n);
        check->setGeometry(22, r.check, 19, 16);
        check->setFocusPolicy(Qt::NoFocus);
        Check_S[size_t(k)] = check;

        auto *edit = new QLineEdit(d);
        edit->setObjectName(QStringLiteral("Edit_Sence_Name_") + n);
        edit->setGeometry(222, r.name, 159, 16);
        edit->setFont(font(QStringLiteral("Arial"), 11));
        // Scene names are held to 16 characters.
        edit->setMaxLength(16);
        edit->setAlignment(Qt::AlignCenter);
        // Click focus only: the name fields are not reached by Tab, and the dialog's other widgets
        // take no focus.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background-color: transparent;"
                                           "border-width: 0; border-style: outset;"));
        Edit_Sence_Name[size_t(k)] = edit;

        auto *mark = new QLabel(d);
        mark->setObjectName(QStringLiteral("Label_Mark_") + n);
        mark->setGeometry(495, r.mark, 32, 16);
        mark->setFont(font(QStringLiteral("Arial"), 10));
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(kWhite);
        Label_Mark[size_t(k)] = mark;
    }

    BT_SAVE = commandButton(d, "BT_SAVE", {58, 272, 75, 33}, false);
    // Its sheet names no text colour, so the palette's shows: black by
    // default, on the black bevel the style draws for the sheet's transparent
    // background with a border colour. White, as the dialog's other lettering.
    QPalette ink = BT_SAVE->palette();
    ink.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    BT_SAVE->setPalette(ink);
    // Call, delete and exit have green text from their sheets; save has white text from its
    // palette.
    BT_CALL = commandButton(d, "BT_CALL", {170, 272, 75, 33}, true);
    BT_DEL = commandButton(d, "BT_DEL", {284, 272, 75, 33}, true);
    BT_EXIT = commandButton(d, "BT_EXIT", {408, 272, 81, 33}, true);

    // Column headers reuse the BT_SAVE_n object names and carry fixed English text that
    // retranslateUi does not touch.
    BT_SAVE_2 = columnHeader(d, "BT_SAVE_2", {7, 36, 55, 17}, "Selete");
    BT_SAVE_3 = columnHeader(d, "BT_SAVE_3", {80, 36, 69, 17}, "Position");
    BT_SAVE_4 = columnHeader(d, "BT_SAVE_4", {262, 36, 115, 17}, "Name");
    BT_SAVE_5 = columnHeader(d, "BT_SAVE_5", {474, 36, 69, 17}, "State");

    // Runs after every pointer and array slot is filled, since retranslateUi writes through all of
    // them.
    retranslateUi(d);
}

void Ui_SenceManage::retranslateUi(QDialog *d)
{
    d->setWindowTitle(QStringLiteral("场景管理"));
    label->setText(QStringLiteral("加载/保存场景"));
    for (int k = 0; k < kSlots; ++k) {
        Row_Number[size_t(k)]->setText(QString::number(k + 1));
        // Each call resets every name field to Mode1 to Mode9 and every mark label, overwriting
        // any text already in them.
        Edit_Sence_Name[size_t(k)]->setText(QStringLiteral("Mode%1").arg(k + 1));
        Label_Mark[size_t(k)]->setText(QStringLiteral("空"));
    }
    BT_SAVE->setText(QStringLiteral("保存"));
    BT_CALL->setText(QStringLiteral("调用"));
    BT_DEL->setText(QStringLiteral("删除"));
    BT_EXIT->setText(QStringLiteral("退出"));
}
