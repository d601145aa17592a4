// What every controller of the main window is given besides the console: the
// window itself (for repaints and as dialog owner), its form, the widget
// tables over the form's families, and the event router.
#pragma once

#include "forms/event_router.h"
#include "forms/tarnell_form.h"
#include "forms/widget_tables.h"

class QWidget;

namespace kx {

struct MainForm {
    QWidget &window;
    Ui::Tarnell &ui;
    const WidgetTables &tables;
    EventRouter &events;
};

} // namespace kx
