/*
 * Links the window to the tuning sheet and to the graph's picture files. openDialog builds the
 * title dialog, whose save and print signals reach saveSheet and printSheet. Each of those first
 * copies the dialog's title and paper into the controller (takeTitle), so they outlive the dialog.
 * Each then refuses while the console is busy and builds the content from the store as it is at
 * that moment. The graph menu is built once and its texts are set again on every call. Its actions
 * ask for a file and write what graph_() gives at that moment.
 */
#include "sheet/sheet_controller.h"

#include "forms/form_styles.h"
#include "sheet/graph_files.h"

#include <QDir>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace kx {

SheetController::SheetController(Console &console, QWidget &w, std::function<GraphPicture()> graph,
                                 std::function<std::vector<GraphStroke>(int)> measured, QObject *parent)
    : QObject(parent), con(console), window(w), graph_(std::move(graph)), measured_(std::move(measured))
{
}

// dialog_ is a QPointer: it is null once a closed dialog has deleted itself, so only a dialog
// still open is deleted here.
SheetController::~SheetController() { delete dialog_; }

void SheetController::openDialog()
{
    // A dialog closed earlier has already deleted itself and left dialog_ null, so this removes
    // only one that is still open.
    delete dialog_; // one at a time, built anew
    dialog_ = new SheetDialog(title_, paper_, con.Language_English != 0);
    // Closing the dialog deletes it and nulls dialog_, which takeTitle and the close calls in
    // saveSheet and printSheet check.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &SheetDialog::saveWanted, this, &SheetController::saveSheet);
    connect(dialog_, &SheetDialog::printWanted, this, &SheetController::printSheet);
    dialog_->show();
}

void SheetController::takeTitle()
{
    // With no dialog open, the title and paper of the last sheet are kept as they were.
    if (!dialog_)
        return;
    title_ = dialog_->title();
    paper_ = dialog_->paper();
}

SheetContent SheetController::content() const
{
    // The store is read at the moment of the call. The measured strokes come from the window's
    // callback, one call per channel, only when one was given.
    SheetContent c = sheetFromStore(con.store, con.session, con.Language_English != 0);
    c.title = title_;
    if (measured_)
        for (int ch = 0; ch < kChannels; ++ch)
            c.measured[ch] = measured_(ch);
    return c;
}

QString SheetController::askFile(const QString &chinese, const QString &english, const QString &filter,
                                 const QString &ending)
{
    // An empty path means the file dialog was cancelled. Otherwise the ending is added unless the
    // name already has it, in any case: "car" becomes "car.pdf", while "CAR.PDF" is left alone.
    QString path = con.ui->getSaveFileName(&window, con.text(chinese, english), QDir::currentPath(), filter);
    if (!path.isEmpty() && !path.endsWith(ending, Qt::CaseInsensitive))
        path += ending;
    return path;
}

void SheetController::saveSheet()
{
    // The typed lines are taken before the busy check, so they are kept for the session even when
    // the sheet is refused or the file dialog is cancelled.
    takeTitle();
    // A transfer may be rewriting the image block by block.
    if (con.refuseWhileBusy())
        return;
    const QString path = askFile(QStringLiteral("保存调音报告"), QStringLiteral("Save tuning sheet"),
                                 QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    QString why;
    // On failure the title dialog stays open, so the installer can try another path.
    if (!saveSheetPdf(path, content(), paper_, &why)) {
        con.notice(QStringLiteral("调音报告未能保存：") + why, QStringLiteral("The tuning sheet was not saved: ") + why);
        return;
    }
    if (dialog_)
        dialog_->close();
}

void SheetController::printSheet()
{
    takeTitle();
    if (con.refuseWhileBusy())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Full page with no margins of the printer's own: the sheet places its kMargin itself, and
    // paintSheet sets a margin-free page layout.
    printer.setFullPage(true);
    printer.setDocName(con.text(QStringLiteral("调音报告"), QStringLiteral("Tuning sheet")));
    // The print dialog sits over the title dialog while that is open, otherwise over the window.
    QPrintDialog ask(&printer, dialog_ ? static_cast<QWidget *>(dialog_) : &window);
    if (ask.exec() != QDialog::Accepted)
        return;
    // The content is built only after the print dialog is accepted, so it reflects the store at
    // that moment.
    if (!paintSheet(printer, content(), paper_)) {
        con.notice(QStringLiteral("调音报告未能打印。"), QStringLiteral("The tuning sheet could not be printed."));
        return;
    }
    if (dialog_)
        dialog_->close();
}

QMenu *SheetController::graphMenu()
{
    // The menu is built once, owned by the window. Its three actions keep this order, which the
    // indices below rely on.
    if (!graphMenu_) {
        graphMenu_ = new QMenu(&window);
        graphMenu_->setStyleSheet(form::dropDownMenuSheet());
        graphMenu_->addAction(QString(), this, [this] { saveGraphPng(1); });
        graphMenu_->addAction(QString(), this, [this] { saveGraphPng(2); });
        graphMenu_->addAction(QString(), this, &SheetController::saveGraphSvg);
    }
    // The texts are set again on every call, so the menu follows a language change made since it
    // was built.
    const QList<QAction *> items = graphMenu_->actions();
    items[0]->setText(con.text(QStringLiteral("保存曲线图 (PNG)…"), QStringLiteral("Save graph as PNG…")));
    items[1]->setText(con.text(QStringLiteral("保存曲线图 (PNG 2×)…"), QStringLiteral("Save graph as PNG (2×)…")));
    items[2]->setText(con.text(QStringLiteral("保存曲线图 (SVG)…"), QStringLiteral("Save graph as SVG…")));
    return graphMenu_;
}

void SheetController::saveGraphPng(qreal ratio)
{
    const QString path = askFile(QStringLiteral("保存曲线图"), QStringLiteral("Save graph"),
                                 QStringLiteral("PNG (*.png)"), QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    QString why;
    // The picture is taken only after a file was chosen, so it shows the graph as it is at that
    // moment.
    if (!saveGraphPicture(path, graph_(), ratio, &why))
        con.notice(QStringLiteral("曲线图未能保存：") + why, QStringLiteral("The graph was not saved: ") + why);
}

void SheetController::saveGraphSvg()
{
    const QString path = askFile(QStringLiteral("保存曲线图"), QStringLiteral("Save graph"),
                                 QStringLiteral("SVG (*.svg)"), QStringLiteral(".svg"));
    if (path.isEmpty())
        return;
    QString why;
    if (!saveGraphPicture(path, graph_(), 1, &why))
        con.notice(QStringLiteral("曲线图未能保存：") + why, QStringLiteral("The graph was not saved: ") + why);
}

} // namespace kx
