/*
 * Moves a marker with the mouse and clamps it to its limits. A press records the local point. Each
 * move made with any button held shifts the marker by the offset from that point. Arrow keys are
 * swallowed, and other keys bypass QPushButton.
 */
#include "graph/drag_push_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace kx {

DragPushButton::DragPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void DragPushButton::pressAt(const QPointF &pos)
{
    Press_X = qRound(pos.x());
    Press_Y = qRound(pos.y());
}

void DragPushButton::dragTo(const QPointF &pos)
{
    Move_X = qRound(pos.x());
    Move_Y = qRound(pos.y());
    // Local positions are measured from where the marker now stands, so after each move the offset
    // is only the new motion. Example: press at x 5, move at x 9, left edge 300 gives 304.
    const int nx = std::clamp(x() + (Move_X - Press_X), leftMin_, leftMax_);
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
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        break;
    default:
        // Not QPushButton's: Space and Return would click it.
        QWidget::keyPressEvent(event);
        break;
    }
}

} // namespace kx
