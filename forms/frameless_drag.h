// Moving a frameless window by a left-button drag: the press keeps the mouse
// position relative to the frame's top-left corner, each move with the left
// button held puts the frame there; other buttons are left to the window.
#pragma once

#include <QMouseEvent>
#include <QWidget>

namespace kx::form {

class FramelessDrag
{
public:
    void press(QWidget *window, QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        offset_ = event->globalPos() - window->frameGeometry().topLeft();
        event->accept();
    }
    void move(QWidget *window, QMouseEvent *event)
    {
        if (!(event->buttons() & Qt::LeftButton)) {
            event->ignore();
            return;
        }
        window->move(event->globalPos() - offset_);
        event->accept();
    }

private:
    QPoint offset_;
};

} // namespace kx::form
