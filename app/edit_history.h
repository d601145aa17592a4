// Undo and redo of the user's gestures. Each gesture is one transaction of
// the edit core (link/edit_core.h); this controller decides where gestures
// begin and end, keeps them on a QUndoStack (one command per gesture) and
// offers the menu items and the shortcuts (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y).
//
// Where gestures end: a mouse gesture lasts from a press to its release (a
// drag, a held up/down button); a key press (a typed Return, an arrow step, a
// held key's repeat) and a wheel notch are one gesture each. The open
// transaction is cut when the next gesture begins, when the event loop comes
// back after the gesture (outside any message box), and before an undo.
//
// Undo puts the gesture's bytes back into the store, sends the commands
// that carry them when the link allows, and asks the window to show the
// store (`shown`). A read-back, a scene recall or load and the resets replace
// the machine's state: `clear()` forgets the history then.
#pragma once

#include "app/console.h"

#include <QObject>
#include <QPointer>

class QAction;
class QUndoStack;

namespace kx {

class EditHistory : public QObject
{
    Q_OBJECT

public:
    // At least this many gestures are kept; older ones are dropped.
    static constexpr int kDepth = 10000;

    explicit EditHistory(Console &console, QObject *parent = nullptr);
    ~EditHistory() override;

    QUndoStack &stack() { return *stack_; }
    // The Option menu's items, "Undo …" / "撤销 …" and "Redo …" / "重做 …",
    // naming the gesture they undo or redo; they carry the shortcuts.
    QAction *undoAction() const { return undo_; }
    QAction *redoAction() const { return redo_; }

    // Ends the open gesture (recording it when it changed anything).
    void cut();
    // Refused with the busy notice while a transfer owns the link.
    void undo();
    void redo();
    // The machine's state was replaced: no gesture before it can be undone.
    void clear();
    // Menu texts and the gestures' names in the interface language.
    void retranslate();

    // The name of a recorded gesture, as the menu shows it after "Undo ".
    QString nameOf(const EditRecord &record) const;

signals:
    // The store changed by an undo or a redo at these editable-state offsets:
    // the views that show them follow. `channel` is the one strip channel the
    // gesture touched (to be selected), or -1.
    void shown(const std::vector<uint16_t> &offsets, int channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Step;
    void recorded(const EditRecord &record);
    void put(const EditRecord &record, bool undo);
    void scheduleCut();
    void showItems();
    bool shortcutTakenByField(QObject *watched, QEvent *event) const;

    Console &con;
    QUndoStack *stack_ = nullptr;
    QAction *undo_ = nullptr;
    QAction *redo_ = nullptr;
    bool mouseHeld_ = false;
    bool cutScheduled_ = false;
    bool applying_ = false;
};

} // namespace kx
