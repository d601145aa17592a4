/*
 * Default implementation of the dialog seam: each virtual forwards its arguments unchanged to the
 * matching Qt static, so overriding a method replaces the real dialog.
 */
#include "app/ui_seam.h"

#include <QFileDialog>

namespace kx {

void UiSeam::information(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text);
}

QMessageBox::StandardButton UiSeam::question(const QString &title, const QString &text)
{
    // Only Yes and No buttons are offered, so the answer is one of those two.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No);
}

QString UiSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // Qt returns an empty string when the user cancels, so callers must check for it.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString UiSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

} // namespace kx
