// The looks the main window's widgets take at run time (selection, on/off
// states, the interface language), added to the window's book so that each
// change is a property and a re-polish of one widget. The controllers build
// the same sheets from form_styles.h; a sheet missing here still shows, as
// the widget's own sheet.
#pragma once

#include "forms/look_book.h"

namespace kx::form
{

// "#Tarnell{background-image: ...}" in the interface language.
QString mainWindowSheet(bool english);

// Adds every run-time look of the main window's widgets to `book`.
void addRunTimeLooks(LookBook &book);

} // namespace kx::form
