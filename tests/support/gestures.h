// Gestures on the main window done the way a user does them: real mouse,
// key and wheel events on the real widgets, menus chosen, dialogs opened and
// closed. Shared by the undo tests and the soak driver.
#pragma once

#include "app/tarnell.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <random>

namespace kx::test {

enum Gesture {
    TypedFreq,
    TypedGain,
    TypedQ,
    TypedVolume,
    TypedDelay,
    WheelGain,
    KeyStepQ,
    BandDrag,
    CrossoverDrag,
    TypeMenu,
    Bypass,
    PhaseClick,
    MatrixTyped,
    RoleChoice,
    LinkSync,
    CarMapDelay,
    FlatReset,
    OneQForAll,
    // The gestures above each make one undo step when they change something.
    NoiseGateMenu,
    TypedRefused, // a value the field refuses: no step, nothing sent
    UndoKey,      // Ctrl+Z on the window
    RedoKey,      // Ctrl+Y on the window
    GestureCount
};
constexpr int kEditGestureCount = NoiseGateMenu;

extern const char *const kGestureNames[GestureCount];

// Runs gesture g on the window with values drawn from rng. The question the
// flat reset asks is announced to `answers` and answered Yes. False when a
// dialog the gesture needs did not open.
bool performGesture(Tarnell &window, ScriptedUi &answers, Gesture g, std::mt19937 &rng);

// --- The events themselves ---

// Types the text into the field and presses Return.
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A click as a mouse makes it: press and release through the application.
inline void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }

// One wheel notch (dy = +-120) over the widget.
inline void wheel(QWidget *w, int dy)
{
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Left-button drag events as a mouse would deliver them: positions relative
// to the widget where it is at each event.
inline void press(QWidget *w, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// Moves the mouse to `windowPos` (coordinates of the widget's parent).
inline void moveTo(QWidget *w, QPoint windowPos, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPoint local = windowPos - w->pos();
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void release(QWidget *w, QPoint local)
{
    QMouseEvent e(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace kx::test
