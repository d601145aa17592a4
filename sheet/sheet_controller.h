// The window's tuning sheet and graph pictures: the scene menu's "Tuning
// sheet…" (the title dialog, then a PDF or the printer) and the graph's
// right-click menu (save the graph as PNG at 1x or 2x, or as SVG). The sheet
// is made from the console's store; the title lines are kept for the session.
#pragma once

#include "app/console.h"
#include "graph/graph_picture.h"
#include "sheet/sheet_dialog.h"
#include "sheet/tuning_sheet.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QWidget;

namespace kx {

class SheetController : public QObject
{
    Q_OBJECT

public:
    // `graph` gives what the window's graph shows, for its picture files;
    // `measured` a channel's measurement strokes with the store's settings,
    // for the sheet's plots.
    SheetController(Console &console, QWidget &window, std::function<GraphPicture()> graph,
                    std::function<std::vector<GraphStroke>(int)> measured, QObject *parent = nullptr);
    ~SheetController() override;

    // The open title dialog, if any.
    SheetDialog *dialog() const { return dialog_; }
    // The graph's right-click menu (texts in the current language).
    QMenu *graphMenu();
    // The title lines and paper of the last sheet this session.
    const SheetTitle &title() const { return title_; }

public slots:
    // Opens the title dialog (one at a time, built anew in the current language).
    void openDialog();
    // From the dialog: a PDF through the file dialog, or the printer.
    void saveSheet();
    void printSheet();
    // The graph as a picture: PNG at ratio 1 or 2, or SVG.
    void saveGraphPng(qreal ratio);
    void saveGraphSvg();

private:
    void takeTitle();
    SheetContent content() const;
    QString askFile(const QString &chinese, const QString &english, const QString &filter, const QString &ending);

    Console &con;
    QWidget &window;
    std::function<GraphPicture()> graph_;
    std::function<std::vector<GraphStroke>(int)> measured_;
    SheetTitle title_;
    Paper paper_ = Paper::A4;
    QPointer<SheetDialog> dialog_;
    QMenu *graphMenu_ = nullptr;
};

} // namespace kx
