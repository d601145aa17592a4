// Moving a frameless dialog by dragging it with the left button: the press
// keeps the mouse's offset from the frame's top-left corner, each move with
// the left button held puts the frame back under the mouse. Other buttons
// are ignored.
#pragma once

#include <QMouseEvent>
#include <QPoint>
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
        offset = e->globalPos() - w.frameGeometry().topLeft();
        e->accept();
    }
    void move(QWidget &w, QMouseEvent *e)
    {
        if (!(e->buttons() & Qt::LeftButton)) {
            e->ignore();
            return;
        }
        w.move(e->globalPos() - offset);
        e->accept();
    }

private:
    QPoint offset;
};

} // namespace kx
