// The dark look of the console's own dialogs (measurement import, Auto EQ,
// the compares, the link log, the tuning sheet's title dialog): the
// colours of the window and of the scene manager (the base and plates of the
// background pictures, white lettering, the blue accent), given by one style
// sheet on the dialog, set before its children exist, and the palette for
// what a sheet does not reach (item views, tool tips). Widgets are drawn by
// the sheet's box model, whatever the desktop's style or theme.
#pragma once

#include <QPalette>
#include <QString>

class QWidget;

namespace kx::form
{

// The sheet of a dialog of the console's own.
const QString &dialogSheet();
// The palette under it.
QPalette dialogPalette();
// Gives `dialog` both; call first in its constructor, before any child exists.
void giveDialogLook(QWidget *dialog);

} // namespace kx::form
