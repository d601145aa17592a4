// The offline tuning sheet: `kestrix-console --sheet IN -o OUT.pdf`, made
// from a scene file without a window, a port or a display.
#pragma once

#include <QString>

namespace kx {

// Exit status of a refused sheet (unreadable or wrong-size file, a scene
// outside 1..9, an output that cannot be written, a wrong option).
constexpr int kSheetRefused = 2;

struct SheetCommand {
    QString input;  // "CAR.SCE" or "CAR.ALL:N"
    QString output; // the PDF
    bool english = false;
    bool letter = false; // Letter paper instead of A4
};

// Makes the sheet. 0 when the PDF was written; otherwise kSheetRefused with
// a one-line reason in `why`, and the output file left as it was.
int runSheetCommand(const SheetCommand &command, QString *why);

} // namespace kx
