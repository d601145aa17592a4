// Moving a frameless dialog by dragging it with the left button: the press
// keeps the mouse's offset from the frame's top-left corner, each move with
// the left button held puts the frame back under the mouse. Other buttons
// are ignored. Kept in logical pixels to a fraction (the event's screen
// position), so on a screen at 125 or 150 % the frame stays under the mouse
// to the device pixel instead of creeping by a rounded pixel per move.
#pragma once

#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

namespace kx {

class FrameDrag
{
public:
    void press(QWidget &w, QMouseEvent *e)
    {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        offset = e->screenPos() - QPointF(w.frameGeometry().topLeft());
        e->accept();
    }
    void move(QWidget &w, QMouseEvent *e)
    {
        if (!(e->buttons() & Qt::LeftButton)) {
            e->ignore();
            return;
        }
        w.move((e->screenPos() - offset).toPoint());
        e->accept();
    }

private:
    QPointF offset;
};

} // namespace kx
