#include "graph/drag_push_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace kx {

DragPushButton::DragPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void DragPushButton::pressAt(const QPointF &pos)
{
    Press_X = qRound(pos.x());
    Press_Y = qRound(pos.y());
}

void DragPushButton::dragTo(const QPointF &pos)
{
    Move_X = qRound(pos.x());
    Move_Y = qRound(pos.y());
    const int nx = std::clamp(x() + (Move_X - Press_X), kLeftMin, kLeftMax);
    const int ny = fixedHeight_ ? kCrossoverDragTop : std::clamp(y() + (Move_Y - Press_Y), kTopMin, kTopMax);
    move(nx, ny);
}

void DragPushButton::mousePressEvent(QMouseEvent *event) { pressAt(event->localPos()); }

void DragPushButton::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        dragTo(event->localPos());
}

void DragPushButton::keyPressEvent(QKeyEvent *event)
{
    const QWidget *p = parentWidget();
    if (!p)
        return;
    const int step = 4;
    switch (event->key()) {
    case Qt::Key_Left:
        if (x() >= step)
            move(x() - step, y());
        break;
    case Qt::Key_Right:
        if (p->width() - width() - x() >= step)
            move(x() + step, y());
        break;
    case Qt::Key_Up:
        if (y() >= step)
            move(x(), y() - step);
        break;
    case Qt::Key_Down:
        if (p->height() - height() - y() >= step)
            move(x(), y() + step);
        break;
    default:
        break;
    }
}

} // namespace kx
