/*
 * Keeps undo and redo for the edits EditCore records, on a QUndoStack. Each recorded gesture
 * becomes a Step whose first redo is skipped, because the change is already in the store. Undo and
 * redo apply the record, send its fields, emit shown and rebase, with applying_ set so nothing
 * done meanwhile becomes a step. An application-wide event filter marks gesture boundaries: a
 * press, key or wheel cuts at once, and a release or key also schedules a cut after the event. The
 * filter also lets a line edit being typed in keep Ctrl+Z.
 */
#include "app/edit_history.h"

#include "model/field_table.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QUndoStack>

namespace kx {

namespace {
// Set on a field while its text is being typed: Ctrl+Z then undoes the
// typing, as in any text field; after Return it undoes the edit.
const char *const kTyping = "kxTyping";

bool isUndoKey(QKeyEvent *e) { return e->matches(QKeySequence::Undo); }
// Ctrl+Shift+Z and Ctrl+Y are accepted explicitly as well as the platform's own Redo binding,
// matching the redo item's two shortcuts.
bool isRedoKey(QKeyEvent *e)
{
    return e->matches(QKeySequence::Redo) ||
           (e->key() == Qt::Key_Z && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier);
}
} // namespace

class EditHistory::Step : public QUndoCommand
{
public:
    Step(EditHistory &history, EditRecord record, const QString &text) : history_(history), record_(std::move(record))
    {
        setText(text);
    }
    const EditRecord &record() const { return record_; }
    void undo() override { history_.put(record_, true); }
    void redo() override
    {
        // Pushed after the gesture was done: the first redo is the gesture itself.
        if (first_) {
            first_ = false;
            return;
        }
        // Later redos reapply the record forwards; undo applies it backwards.
        history_.put(record_, false);
    }

private:
    EditHistory &history_;
    EditRecord record_;
    bool first_ = true;
};

EditHistory::EditHistory(Console &console, QObject *parent) : QObject(parent), con(console)
{
    stack_ = new QUndoStack(this);
    // Beyond kDepth steps the oldest are dropped.
    stack_->setUndoLimit(kDepth);
    undo_ = new QAction(this);
    redo_ = new QAction(this);
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Wherever the focus is: the main window and the dialogs that edit.
    undo_->setShortcutContext(Qt::ApplicationShortcut);
    // ApplicationShortcut makes both items reachable from any window of the application.
    redo_->setShortcutContext(Qt::ApplicationShortcut);
    connect(undo_, &QAction::triggered, this, &EditHistory::undo);
    connect(redo_, &QAction::triggered, this, &EditHistory::redo);
    // Every move of the stack renames and enables or disables the two items.
    connect(stack_, &QUndoStack::indexChanged, this, &EditHistory::showItems);
    connect(&con.edits, &EditCore::recorded, this, &EditHistory::recorded);
    // Filtering at the application level lets it see the events of every widget, dialogs included.
    qApp->installEventFilter(this);
    retranslate();
}

EditHistory::~EditHistory()
{
    // The application object may already be gone when this is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

void EditHistory::cut()
{
    // While a step is being applied, cuts from the filter or the timer do nothing.
    if (!applying_)
        con.edits.cut();
}

void EditHistory::recorded(const EditRecord &record)
{
    // Records raised by put's own apply are not pushed, or each undo would add a step.
    if (applying_)
        return;
    stack_->push(new Step(*this, record, nameOf(record)));
}

void EditHistory::undo()
{
    // The gesture in progress is cut before the stack moves.
    cut();
    // While a transfer runs, the busy notice is shown and the stack is left as it is.
    if (!stack_->canUndo() || con.refuseWhileBusy())
        return;
    stack_->undo();
}

void EditHistory::redo()
{
    cut();
    if (!stack_->canRedo() || con.refuseWhileBusy())
        return;
    stack_->redo();
}

void EditHistory::clear()
{
    // The store's base is reset before the steps that led to it are thrown away.
    con.edits.rebase();
    stack_->clear();
    showItems();
}

void EditHistory::put(const EditRecord &record, bool undo)
{
    applying_ = true;
    con.edits.apply(record, undo);
    // The machine gets the fields the record touched before the views are told.
    con.sendFields(record.offsets);
    emit shown(record.offsets, editChannelOf(record.offsets));
    // Whatever the views' refresh put right in the store is not an edit.
    con.edits.rebase();
    applying_ = false;
}

QString EditHistory::nameOf(const EditRecord &record) const
{
    if (!record.label.isEmpty())
        return record.label;
    const bool en = con.Language_English != 0;
    std::vector<fields::FieldRef> refs;
    int sideOffset = -1;
    for (uint16_t o : record.offsets) {
        // Offsets at or past kImageSize are console-side state; only the first one is kept,
        // relative to kImageSize.
        if (o >= kImageSize) {
            if (sideOffset < 0)
                sideOffset = o - kImageSize;
            continue;
        }
        const fields::ByteOwner owner = fields::ownerOf(o);
        // Only element bytes are named, and runs of one element count once.
        if (owner.kind == fields::ByteOwner::Element && (refs.empty() || refs.back() != owner.ref))
            refs.push_back(owner.ref);
    }
    if (refs.empty()) {
        // Only console-side state: what the strip's buttons call it.
        if (sideOffset < side::Link_Table)
            return en ? QStringLiteral("EQ band switch") : QStringLiteral("均衡开关");
        if (sideOffset < side::Sync_Groups)
            return en ? QStringLiteral("left/right link") : QStringLiteral("左右联调");
        if (sideOffset < side::Solo_State)
            return en ? QStringLiteral("groups") : QStringLiteral("编组");
        if (sideOffset < side::Master_Mute_On)
            return en ? QStringLiteral("solo") : QStringLiteral("独奏");
        return en ? QStringLiteral("master mute") : QStringLiteral("总静音");
    }
    QString name = fields::rowLabel(refs.front(), con.store.Param_Image, en);
    if (refs.size() > 1)
        name += QStringLiteral(" (+%1)").arg(refs.size() - 1);
    return name;
}

void EditHistory::retranslate()
{
    // The gestures' names in the new language.
    for (int k = 0; k < stack_->count(); ++k) {
        // command() gives const access only; every command on this stack is a Step pushed by
        // recorded.
        auto *step = const_cast<Step *>(static_cast<const Step *>(stack_->command(k)));
        step->setText(nameOf(step->record()));
    }
    showItems();
}

void EditHistory::showItems()
{
    const bool en = con.Language_English != 0;
    const QString undoName = stack_->canUndo() ? stack_->undoText() : QString();
    const QString redoName = stack_->canRedo() ? stack_->redoText() : QString();
    undo_->setText((en ? QStringLiteral("Undo ") : QStringLiteral("撤销 ")) +
                   (undoName.isEmpty() ? QStringLiteral("…") : undoName));
    redo_->setText((en ? QStringLiteral("Redo ") : QStringLiteral("重做 ")) +
                   (redoName.isEmpty() ? QStringLiteral("…") : redoName));
    undo_->setEnabled(stack_->canUndo());
    redo_->setEnabled(stack_->canRedo());
}

void EditHistory::scheduleCut()
{
    // At most one zero-delay cut is pending at a time.
    if (cutScheduled_)
        return;
    cutScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        cutScheduled_ = false;
        // Inside a message box's loop the gesture that opened it goes on.
        if (mouseHeld_ || QApplication::activeModalWidget()) {
            if (!mouseHeld_)
                QTimer::singleShot(20, this, [this] { scheduleCut(); });
            return;
        }
        cut();
    });
}

bool EditHistory::shortcutTakenByField(QObject *watched, QEvent *event) const
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!field || !(isUndoKey(key) || isRedoKey(key)))
        return true;
    // The field keeps the key only while it is being typed in and has its own undo or redo to
    // perform.
    return field->property(kTyping).toBool() && (isUndoKey(key) ? field->isUndoAvailable() : field->isRedoAvailable());
}

bool EditHistory::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A field that is being typed keeps Ctrl+Z for its text; otherwise
        // the shortcut reaches the undo items.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((isUndoKey(key) || isRedoKey(key)) && qobject_cast<QLineEdit *>(watched) &&
            !shortcutTakenByField(watched, event)) {
            // Ignoring the override and eating the event keeps the field from claiming the key, so
            // the application shortcut fires.
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press cuts at once unless a button is already held or a modal box is open.
        if (!mouseHeld_ && !QApplication::activeModalWidget())
            cut();
        mouseHeld_ = true;
        break;
    case QEvent::MouseButtonRelease:
        mouseHeld_ = false;
        scheduleCut();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (auto *field = qobject_cast<QLineEdit *>(watched)) {
            // Only keys that change text start typing: printable ones, Backspace and Delete; undo
            // and redo keys do not.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                field->setProperty(kTyping, false);
            else if (!isUndoKey(key) && !isRedoKey(key) &&
                     (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete))
                field->setProperty(kTyping, true);
        }
        // A key ends the previous gesture and, through the scheduled cut, its own gesture once the
        // event has been handled.
        if (!mouseHeld_ && !QApplication::activeModalWidget())
            cut();
        scheduleCut();
        break;
    }
    case QEvent::FocusOut:
        // Leaving a field ends its typing, so Ctrl+Z there then reaches the undo item.
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            field->setProperty(kTyping, false);
        break;
    case QEvent::Wheel:
        if (!mouseHeld_ && !QApplication::activeModalWidget())
            cut();
        scheduleCut();
        break;
    default:
        break;
    }
    return false;
}

} // namespace kx
