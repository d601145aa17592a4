// The one seam between the console and its modal message boxes and file
// dialogs. The default asks the user with the Qt statics (message boxes
// without a parent, file dialogs over the window that asks); tests install
// one that answers and records.
#pragma once

#include <QMessageBox>
#include <QString>

namespace kx {

class UiSeam
{
public:
    virtual ~UiSeam() = default;
    virtual void information(const QString &title, const QString &text);
    // Yes/No question; returns QMessageBox::Yes or QMessageBox::No.
    virtual QMessageBox::StandardButton question(const QString &title, const QString &text);
    // File dialogs open over `parent` (the main window), centred on it and
    // kept above it.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);
};

} // namespace kx
