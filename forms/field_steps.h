// The one reading of a value field's step gestures, shared by the main
// window's strip, the sources dialog and the car map: a wheel notch or an
// Up/Down key press asks for one step up or down; a key held down repeats.
#pragma once

#include <QKeyEvent>
#include <QWheelEvent>

namespace kx::form {

struct StepAsk {
    bool stepEvent = false; // a wheel event or an Up/Down key press
    int dir = 0;            // +1 up, -1 down; 0 for a wheel turned sideways
    bool held = false;      // the key's auto-repeat
};

inline StepAsk stepAsked(const QEvent *event)
{
    StepAsk ask;
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<const QWheelEvent *>(event)->angleDelta().y();
        ask.stepEvent = true;
        ask.dir = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            ask.stepEvent = true;
            ask.dir = key->key() == Qt::Key_Up ? 1 : -1;
            ask.held = key->isAutoRepeat();
        }
    }
    return ask;
}

} // namespace kx::form
