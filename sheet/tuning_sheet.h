// The tuning sheet: what was set in the machine, as pages a person reads
// (the customer taking the car back, the next installer). Made from the
// console's store or from a scene file; written by the sheet's own PDF
// writer, or drawn on any paged device (a printer), in Chinese or English.
// No widgets and no controller: the window and the offline command both fill
// a SheetContent.
#pragma once

#include "graph/graph_picture.h"
#include "model/param_image.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <vector>

class QIODevice;
class QPagedPaintDevice;

namespace kx {

struct Store;
struct LinkSession;

// The title lines the installer types (remembered for the session).
struct SheetTitle {
    QString car, customer, installer, notes;
};

struct SheetContent {
    ParamImage image;
    bool english = false;
    SheetTitle title;
    QDateTime made = QDateTime::currentDateTime();
    // The machine's name and firmware version, when the image was read back
    // from it; empty / negative otherwise.
    QString machineName;
    int firmwareVersion = -1;
    // The scene file's name ("CAR.ALL:3") when made from a file.
    QString sceneFile;
    // Groups and links are console-side state: known only when the sheet is
    // made from the console.
    bool hasConsoleState = false;
    uint8_t Sync_Groups[kChannels][4] = {};
    uint8_t Link_Table[kChannels][kChannels] = {};
    uint8_t Link_Mode[kChannels] = {};
    // A channel's measurement, its prediction with these settings and its
    // target, as the window's graph draws them (graph pixels); empty for a
    // channel the console keeps no measurement of (and from a file).
    std::vector<GraphStroke> measured[kChannels];
};

// The console's live image with its groups and links; the machine's name and
// firmware version once a read-back has ended.
SheetContent sheetFromStore(const Store &store, const LinkSession &session, bool english);

enum class Paper { A4, Letter };

// Where a curve plot went: its page (0 first), the graph area in points from
// the page's top-left corner, and the channels drawn, in drawing order.
struct SheetPlot {
    int page = 0;
    QRectF frame;
    std::vector<int> channels;
};

// Draws the sheet on `device` (its page size is set first; every page is
// drawn), telling where the plots went when `plots` is given. False when no
// painter could be opened on it.
bool paintSheet(QPagedPaintDevice &device, const SheetContent &content, Paper paper,
                std::vector<SheetPlot> *plots = nullptr);

// The sheet as a PDF written to `out` (open for writing): by the sheet's own
// writer when its faces can be embedded, else through Qt's PDF writer. False
// with a reason when it could not be drawn or written.
bool writeSheetPdf(QIODevice &out, const SheetContent &content, Paper paper, QString *why,
                   std::vector<SheetPlot> *plots = nullptr);

// Saves the PDF to `path` by writeOutputFile (model/output_file.h): a file
// in one piece, a sheet that cannot be written completely leaving the old
// file as it was; a device or a pipe (/dev/stdout) written directly. False
// with a reason.
bool saveSheetPdf(const QString &path, const SheetContent &content, Paper paper, QString *why);

} // namespace kx
