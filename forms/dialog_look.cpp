/*
 * Gives dialogs one dark look in two layers: a palette built from the named colours, and a style
 * sheet that repeats the same values as rgb literals for each widget kind. giveDialogLook applies
 * both to the dialog. A colour change therefore has to be made in both the constants and the sheet
 * text.
 */
#include "forms/dialog_look.h"

#include <QWidget>

namespace kx::form
{

namespace
{

// From the background pictures (tools/artgen): the base, the panels, the
// wells of the value fields, the plates of the buttons, the accent.
const QColor kBase(19, 21, 25);
// Backs alternate rows, the tooltip base and the palette's Dark role; in the sheet the same value
// fills combo lists, disabled buttons and tooltips.
const QColor kPanel(24, 27, 32);
// The palette's Base, and in the sheet the background of the edit, spin, combo, list and table
// widgets.
const QColor kWell(8, 9, 11);
// The 1 px border of the fields and spin buttons, and the palette's Mid role.
const QColor kEdge(46, 52, 60);
// The button plate, also the top stop of the sheet's button gradient; Light and Midlight are
// derived from it.
const QColor kPlate(46, 52, 61);
const QColor kInk(230, 235, 240);
// Text colour of every role in the disabled group, and placeholder text in all groups.
const QColor kMuted(110, 118, 128);
// Highlight, and the sheet's selection background. The hover, default and focus borders use a
// brighter blue, 46, 160, 214, which is also the palette's Link.
const QColor kAccent(26, 123, 169);

} // namespace

const QString &dialogSheet()
{
    // Built once on the first call and returned by reference. Set on a dialog, its type selectors
    // reach every child widget of that dialog.
    static const QString sheet = QStringLiteral(
        "QDialog{background-color: rgb(19, 21, 25);}"
        "QLabel{color: rgb(220, 226, 232); background: transparent;}"
        "QPushButton{color: rgb(255, 255, 255); border: 1px solid rgb(72, 82, 94); border-radius: 4px;"
        " background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(46, 52, 61), stop:1 rgb(26, 30, 36));"
        " padding: 3px 12px; min-height: 18px;}"
        "QPushButton:hover{border-color: rgb(46, 160, 214);}"
        "QPushButton:default{border-color: rgb(46, 160, 214);}"
        "QPushButton:pressed, QPushButton:checked{background-color: rgb(18, 88, 124); border-color: rgb(132, 210, 244);}"
        "QPushButton:disabled{color: rgb(96, 102, 110); border-color: rgb(46, 52, 60); background-color: rgb(24, 27, 32);}"
        "QLineEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QListWidget, QTableView{"
        " color: rgb(255, 255, 255); background-color: rgb(8, 9, 11); border: 1px solid rgb(46, 52, 60);"
        " border-radius: 3px; selection-background-color: rgb(26, 123, 169); selection-color: rgb(255, 255, 255);}"
        "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox{padding: 1px 4px; min-height: 18px;}"
        "QLineEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,"
        " QListWidget:focus, QTableView:focus{border-color: rgb(46, 160, 214);}"
        "QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled{color: rgb(96, 102, 110);}"
        "QComboBox::drop-down{border: none; width: 18px;}"
        "QComboBox::down-arrow{image: url(:/PNG/DownNor.png); width: 10px; height: 7px;}"
        "QComboBox QAbstractItemView{color: rgb(255, 255, 255); background-color: rgb(24, 27, 32);"
        " border: 1px solid rgb(66, 76, 88); selection-background-color: rgb(26, 123, 169);}"
        "QSpinBox::up-button, QDoubleSpinBox::up-button{subcontrol-origin: border; subcontrol-position: top right;"
        " width: 16px; border: none; border-left: 1px solid rgb(46, 52, 60);}"
        "QSpinBox::down-button, QDoubleSpinBox::down-button{subcontrol-origin: border;"
        " subcontrol-position: bottom right; width: 16px; border: none; border-left: 1px solid rgb(46, 52, 60);}"
        "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow{image: url(:/PNG/UpdownUpNor.png); width: 10px; height: 7px;}"
        "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow{image: url(:/PNG/UpdownDnNor.png); width: 10px; height: 7px;}"
        "QTableView{gridline-color: rgb(36, 41, 48);}"
        "QHeaderView::section{color: rgb(255, 255, 255); background-color: rgb(30, 44, 61); border: none;"
        " border-right: 1px solid rgb(19, 21, 25); padding: 3px 6px;}"
        "QTableCornerButton::section{background-color: rgb(30, 44, 61); border: none;}"
        "QScrollBar:vertical{background: rgb(15, 16, 18); width: 12px; margin: 0;}"
        "QScrollBar:horizontal{background: rgb(15, 16, 18); height: 12px; margin: 0;}"
        "QScrollBar::handle:vertical{background: rgb(66, 76, 88); min-height: 24px; border-radius: 4px; margin: 2px;}"
        "QScrollBar::handle:horizontal{background: rgb(66, 76, 88); min-width: 24px; border-radius: 4px; margin: 2px;}"
        "QScrollBar::add-line, QScrollBar::sub-line{width: 0; height: 0; border: none;}"
        "QScrollBar::add-page, QScrollBar::sub-page{background: none;}"
        "QToolTip{color: rgb(255, 255, 255); background-color: rgb(24, 27, 32); border: 1px solid rgb(66, 76, 88);}");
    return sheet;
}

QPalette dialogPalette()
{
    QPalette p;
    // The three groups get the same colours except the text roles, which turn kMuted in the
    // disabled group.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, kBase);
        p.setColor(g, QPalette::WindowText, off ? kMuted : kInk);
        p.setColor(g, QPalette::Base, kWell);
        p.setColor(g, QPalette::AlternateBase, kPanel);
        p.setColor(g, QPalette::Text, off ? kMuted : QColor(255, 255, 255));
        p.setColor(g, QPalette::PlaceholderText, kMuted);
        p.setColor(g, QPalette::Button, kPlate);
        p.setColor(g, QPalette::ButtonText, off ? kMuted : QColor(255, 255, 255));
        p.setColor(g, QPalette::BrightText, QColor(255, 255, 255));
        // QColor::lighter(150) returns the colour at 150 percent brightness, and lighter(120) at
        // 120 percent.
        p.setColor(g, QPalette::Light, kPlate.lighter(150));
        p.setColor(g, QPalette::Midlight, kPlate.lighter(120));
        p.setColor(g, QPalette::Mid, kEdge);
        p.setColor(g, QPalette::Dark, kPanel);
        p.setColor(g, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(g, QPalette::Highlight, kAccent);
        p.setColor(g, QPalette::HighlightedText, QColor(255, 255, 255));
        p.setColor(g, QPalette::Link, QColor(46, 160, 214));
        p.setColor(g, QPalette::ToolTipBase, kPanel);
        p.setColor(g, QPalette::ToolTipText, QColor(255, 255, 255));
    }
    return p;
}

void giveDialogLook(QWidget *dialog)
{
    // The palette is set first, so it still supplies the roles the sheet leaves unset. Auto-fill
    // paints the window in the palette's Window colour, kBase, which matches the sheet's QDialog
    // background.
    dialog->setPalette(dialogPalette());
    dialog->setAutoFillBackground(true);
    dialog->setStyleSheet(dialogSheet());
}

} // namespace kx::form
