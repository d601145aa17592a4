// The one seam between the console and its modal message boxes and file
// dialogs. The default asks the user with the Qt statics, always without a
// parent; tests install one that answers and records.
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
    virtual QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter);
    virtual QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter);
};

} // namespace kx
