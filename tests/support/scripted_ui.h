// Answers the console's message boxes and file dialogs in tests and records
// them. A message box that the test did not announce is recorded as
// unexpected; tests check `unexpected` at their end.
#pragma once

#include "app/ui_seam.h"

#include <QStringList>
#include <functional>

namespace kx::test {

class ScriptedUi : public UiSeam
{
public:
    struct Shown {
        QString kind; // "information" or "question"
        QString title;
        QString text;
    };

    QList<Shown> shown;
    QStringList unexpected;
    // Texts the test allows, consumed in order of arrival.
    QStringList expectedTexts;
    // Texts that may or may not appear (timing on a loaded machine); never unexpected.
    QStringList tolerated;
    // Answers of the questions, in order; a question without one is unexpected.
    QList<QMessageBox::StandardButton> answers;
    QStringList files; // answers of the file dialogs, in order
    QList<QWidget *> fileDialogParents; // the parent each file dialog was given
    // Runs while a message box is up (its text given), as the event loop of a
    // real one would let the poll tick and the link go on meanwhile.
    std::function<void(const QString &)> whileShown;

    void expect(const QString &text) { expectedTexts << text; }

    void information(const QString &title, const QString &text) override
    {
        shown << Shown{QStringLiteral("information"), title, text};
        if (whileShown)
            whileShown(text);
        if (!expectedTexts.removeOne(text) && !tolerated.contains(text))
            unexpected << text;
    }
    QMessageBox::StandardButton question(const QString &title, const QString &text) override
    {
        shown << Shown{QStringLiteral("question"), title, text};
        if (whileShown)
            whileShown(text);
        if (!expectedTexts.removeOne(text) || answers.isEmpty()) {
            unexpected << text;
            return QMessageBox::No;
        }
        return answers.takeFirst();
    }
    QString getOpenFileName(QWidget *parent, const QString &, const QString &, const QString &) override
    {
        fileDialogParents << parent;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString getSaveFileName(QWidget *parent, const QString &, const QString &, const QString &) override
    {
        fileDialogParents << parent;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    // Texts shown, in order, leaving out the tolerated ones.
    QStringList texts() const
    {
        QStringList t;
        for (const Shown &s : shown)
            if (!tolerated.contains(s.text))
                t << s.text;
        return t;
    }
};

} // namespace kx::test
