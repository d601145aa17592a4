/*
 * Builds one window-wide style sheet out of per-widget looks, and switches widgets between those
 * looks by a dynamic property. add rewrites each rule of a look so that its selector also requires
 * the look's number, and appends the result to the book's text. carryBook puts that text on the
 * window and stores a raw pointer to the book in a second property; bookOf, setSheet and sheetOf
 * read it back through the widget's window, so the book has to outlive every window that carries
 * it. setSheet falls back to the widget's own sheet when the book has no such look.
 */
#include "forms/look_book.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace kx::form
{

namespace
{

// Window property that holds the book pointer, stored as a void pointer inside a QVariant.
constexpr char kBookProperty[] = "kxLookBook";

// Lets qualify reject a longer name that merely starts with `name`: for name "BT_CH1", "#BT_CH10"
// fails because '0' follows.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'); }

// A selector of the widget `name`, qualified by `tag`; empty when it is not
// one simple selector of that widget (or of its class).
QString qualify(const QString &selector, const QString &name, const QString &tag)
{
    const QString sel = selector.trimmed();
    // Descendant, child, list and attribute selectors cannot take a single tag, so they are
    // refused.
    if (sel.isEmpty() || sel.contains(QLatin1Char(' ')) || sel.contains(QLatin1Char('>')) ||
        sel.contains(QLatin1Char(',')) || sel.contains(QLatin1Char('[')))
        return {};
    const int hash = sel.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const int after = hash + 1 + name.size();
        if (sel.mid(hash + 1, name.size()) != name || (after < sel.size() && isNameChar(sel.at(after))) ||
            sel.indexOf(QLatin1Char('#'), after) >= 0)
            return {};
        // The tag goes straight after the id, before any sub-control or pseudo-state: with tag
        // [kxLook="3"], "QPushButton#BT_CH1:hover" becomes
        // "QPushButton#BT_CH1[kxLook=\"3\"]:hover".
        return sel.left(after) + tag + sel.mid(after);
    }
    // A class alone ("QSlider::groove:vertical", "QPushButton"): the tag
    // keeps it to this widget.
    int end = 0;
    // Skips the leading type name or '*', so "QSlider::groove:vertical" becomes
    // "QSlider[kxLook=\"n\"]::groove:vertical"; a selector that starts with ':' gets the tag at
    // its front.
    while (end < sel.size() && (isNameChar(sel.at(end)) || sel.at(end) == QLatin1Char('*')))
        ++end;
    return sel.left(end) + tag + sel.mid(end);
}

void repolish(QWidget *w)
{
    // An unpolished widget picks up the property at its first polish, so only a polished one needs
    // unpolish and polish.
    if (w->testAttribute(Qt::WA_WState_Polished)) {
        QStyle *style = w->style();
        style->unpolish(w);
        style->polish(w);
    }
    w->update();
}

} // namespace

int LookBook::add(const QString &name, const QString &sheet)
{
    // The duplicate check comes first, so adding a known look again returns its number without
    // re-parsing.
    if (const int known = find(name, sheet); known >= 0)
        return known;
    if (name.isEmpty())
        return -1;
    // Look numbers are positions in sheets_, counting 0, 1, 2 in the order looks are added.
    const int look = int(sheets_.size());
    const QString tag = QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(kLookProperty)).arg(look);
    QString rules;
    if (!sheet.contains(QLatin1Char('{'))) {
        // Bare declarations: they style the widget that carries them.
        rules = QLatin1Char('#') + name + tag + QLatin1Char('{') + sheet.trimmed() + QLatin1Char('}');
    } else {
        int at = 0;
        for (;;) {
            const int open = sheet.indexOf(QLatin1Char('{'), at);
            if (open < 0) {
                // Anything other than whitespace after the last '}' rejects the whole sheet.
                if (!sheet.mid(at).trimmed().isEmpty())
                    return -1;
                break;
            }
            const int close = sheet.indexOf(QLatin1Char('}'), open);
            if (close < 0)
                return -1;
            // Selector text runs from the previous '}' (or the start) to this '{'.
            const QString selector = qualify(sheet.mid(at, open - at), name, tag);
            if (selector.isEmpty())
                return -1;
            rules += selector + sheet.mid(open, close - open + 1);
            at = close + 1;
        }
    }
    // The book changes only after every rule has qualified, so a rejected sheet leaves it
    // untouched.
    sheets_ << sheet;
    looks_[name].insert(sheet, look);
    text_ += rules;
    return look;
}

int LookBook::find(const QString &name, const QString &sheet) const
{
    const auto widget = looks_.constFind(name);
    if (widget == looks_.constEnd())
        return -1;
    // Matches the exact string, so two sheets that differ only in spacing are different looks.
    return widget->value(sheet, -1);
}

QString LookBook::sheet(int look) const { return look >= 0 && look < sheets_.size() ? sheets_.at(look) : QString(); }

const LookBook *bookOf(const QWidget *window)
{
    return window ? static_cast<const LookBook *>(window->property(kBookProperty).value<void *>()) : nullptr;
}

void carryBook(QWidget *window, const LookBook &book, const QString &windowSheet)
{
    window->setProperty(kBookProperty, QVariant::fromValue(static_cast<void *>(const_cast<LookBook *>(&book))));
    // The window's own look number, or -1 when the book does not know windowSheet.
    window->setProperty(kLookProperty, book.find(window->objectName(), windowSheet));
    window->setStyleSheet(book.styleSheet());
}

void giveLook(QWidget *w, const LookBook &book, const QString &sheet)
{
    const int look = book.find(w->objectName(), sheet);
    w->setProperty(kLookProperty, look);
    // An unknown look becomes the child's own sheet; property -1 keeps every book rule off it.
    if (look < 0)
        w->setStyleSheet(sheet);
}

void setSheet(QWidget *w, const QString &sheet)
{
    const LookBook *book = bookOf(w->window());
    const bool owner = w->isWindow();
    const int look = book ? book->find(w->objectName(), sheet) : -1;
    const QVariant current = w->property(kLookProperty);
    if (look >= 0) {
        // A widget with no property yet counts as changed.
        const bool changed = !current.isValid() || current.toInt() != look;
        if (changed)
            w->setProperty(kLookProperty, look);
        // Clearing the child's own sheet already re-polishes it, so repolish is needed only when
        // no own sheet is cleared.
        if (!owner && !w->styleSheet().isEmpty())
            w->setStyleSheet(QString()); // re-polishes it, with the property
        else if (changed)
            repolish(w);
        return;
    }
    // Replacing the window's sheet would drop every look in the book, so an unknown window look is
    // ignored.
    if (owner && book)
        return; // the window's sheet is the book; its own rules are all in it
    // Property -1 stops the book's rules from matching before the widget's own sheet applies.
    if (current.isValid() && current.toInt() != -1)
        w->setProperty(kLookProperty, -1);
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
    else if (current.isValid() && current.toInt() != -1)
        repolish(w);
}

QString sheetOf(const QWidget *w)
{
    const LookBook *book = bookOf(w->window());
    const QVariant look = w->property(kLookProperty);
    // A look number from the book wins over the widget's own sheet.
    if (book && look.isValid() && look.toInt() >= 0)
        return book->sheet(look.toInt());
    return w->styleSheet();
}

} // namespace kx::form
