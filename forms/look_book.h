// One style sheet per window, and looks that change at run time without it.
//
// Parsing a style sheet and cascading it costs as much per sheet as per
// rule: a window whose every child carries a sheet of its own pays that
// hundreds of times when it is built, and again whenever a sheet is set.
// A LookBook holds every look a window's widgets may take (a look is the
// sheet the widget would carry on its own, "QPushButton#BT_CH1{...}..."),
// each under a number of its own. The window carries all of them as one
// sheet, set once while its children are not yet polished; in it each rule of
// a look is qualified by the widget's look property ([kxLook="n"]), so a rule
// applies to that widget in that look only and the rules of one look keep
// their order and relative weight. A child then changes its look by a
// property and a re-polish of itself alone (setSheet).
//
// A sheet the book does not know still works: setSheet gives it to the widget
// as its own, as before (slower, same look).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace kx::form
{

// The dynamic property that names a widget's look in its window's book.
inline constexpr char kLookProperty[] = "kxLook";

class LookBook
{
public:
    // Adds the look `sheet` of the widget named `name` and returns its number,
    // unique in the book; adding it again returns the same number. -1 when
    // the sheet cannot be carried by the window: a selector that names
    // another widget or combines several (descendants, lists).
    int add(const QString &name, const QString &sheet);
    // The number of a look, or -1.
    int find(const QString &name, const QString &sheet) const;
    // The sheet of look `look`, or an empty string.
    QString sheet(int look) const;
    // Every look, qualified: the window's one sheet.
    const QString &styleSheet() const { return text_; }
    int size() const { return int(sheets_.size()); }

private:
    QHash<QString, QHash<QString, int>> looks_; // widget name -> sheet -> number
    QStringList sheets_;                        // by number
    QString text_;
};

// The book of the window `window` carries, or nullptr.
const LookBook *bookOf(const QWidget *window);

// Gives `window` the book's sheet, once, before its children are polished,
// and its own look `windowSheet` (the rules that name the window itself).
void carryBook(QWidget *window, const LookBook &book, const QString &windowSheet);

// Gives the child `w` the look `sheet` as it is created, before it is polished.
void giveLook(QWidget *w, const LookBook &book, const QString &sheet);

// Gives `w` the look `sheet` at run time: when its window's book knows it, by
// the look property and a re-polish of `w` alone (nothing when it has that
// look already); otherwise as its own sheet.
void setSheet(QWidget *w, const QString &sheet);

// The sheet that gives `w` its look now: its look in the book, or its own sheet.
QString sheetOf(const QWidget *w);

} // namespace kx::form
