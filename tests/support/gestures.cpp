/*
 * Performs one randomly shaped user gesture of a chosen kind against the main window, taking every
 * random value from the caller's generator. For most kinds performGesture first selects a channel,
 * then types, scrolls, drags, clicks or triggers a menu action. Kinds that need a dialog open it
 * through its button and close it afterwards. Menu choices go through choose, which cuts the edit
 * history on both sides of the trigger. The names table gives a label for each Gesture value.
 */
#include "tests/support/gestures.h"

#include "app/edit_history.h"
#include "app/option_menu.h"
#include "app/dialogs.h"
#include "dialogs/car_map.h"
#include "dialogs/link_form.h"
#include "graph/graph_view.h"
#include "matrix/matrix.h"
#include "strip/crossover_editor.h"
#include "strip/lr_link.h"

#include <QAction>
#include <QMenu>
#include <iterator>

namespace kx::test {

// One label per Gesture value, listed in the same order as the cases of performGesture's switch.
const char *const kGestureNames[GestureCount] = {
    "typed frequency", "typed gain",     "typed Q",          "typed volume",  "typed delay",
    "wheel notch",     "arrow key",      "band marker drag", "crossover drag", "type menu",
    "EQ bypass",       "phase button",   "matrix cell",      "role choice",   "link sync",
    "car map",         "flat reset",     "one Q for all",    "noise gate menu", "refused value",
    "undo key",        "redo key"};

namespace {

// The sources dialog, opened by a click on its button.
Matrix *openSources(Tarnell &w)
{
    click(w.form()->BT_SOURCE_SET);
    // The dialog is searched for among visible top-level widgets. If none is found the result is
    // null, and the callers then return false.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Matrix *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// A menu item chosen: the click that chooses it is the gesture.
void choose(Tarnell &w, QAction *a)
{
    // The history is cut right before and right after the trigger, bracketing exactly this one
    // action.
    w.history().cut();
    a->trigger();
    w.history().cut();
}

// Texts a field must refuse: not numbers, not finite, out of every range.
const char *const kRefused[] = {"abc", "", "-", "1e9", "nan", "inf", "99999", "-99999", "1,5", "0x10"};

} // namespace

bool performGesture(Tarnell &w, ScriptedUi &answers, Gesture g, std::mt19937 &rng)
{
    // Both bounds are inclusive: pick(0, 5) yields any value from 0 to 5.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const WidgetTables &t = w.tables();
    Ui::Tarnell &ui = *w.form();
    // ch and band are drawn on every call, even by gestures that ignore them, before any draws
    // specific to a gesture.
    const int ch = pick(0, 5);
    // A refused value goes to the channel selected, so that nothing but the
    // typing is part of it (selecting a channel may send its bands).
    if (g != RoleChoice && g != MatrixTyped && g != LinkSync && g != UndoKey && g != RedoKey && g != TypedRefused)
        click(t.BT_CH_Table[size_t(ch)]);
    const int band = pick(0, 30);
    switch (g) {
    case TypedFreq:
        typeInto(t.Edit_EQ_Freq_Table[size_t(band)], QString::number(pick(20, 20000)));
        break;
    case TypedGain:
        typeInto(t.Edit_EQ_Gain_Table[size_t(band)], QString::number(pick(-120, 120) / 10.0, 'f', 1));
        break;
    case TypedQ:
        typeInto(t.Edit_EQ_Q_Table[size_t(band)], QString::number(pick(4, 100) / 10.0, 'f', 1));
        break;
    case TypedVolume:
        typeInto(t.Edit_CHVol_Table[size_t(ch)], QString::number(pick(-600, 0) / 10.0, 'f', 1));
        break;
    case TypedDelay:
        typeInto(t.Edit_CHDelay_Table[size_t(ch)], QString::number(pick(0, 600)));
        break;
    case WheelGain:
        wheel(t.Edit_EQ_Gain_Table[size_t(band)], pick(0, 1) ? 120 : -120);
        break;
    case KeyStepQ:
        t.Edit_EQ_Q_Table[size_t(band)]->setFocus();
        QTest::keyClick(t.Edit_EQ_Q_Table[size_t(band)], pick(0, 1) ? Qt::Key_Up : Qt::Key_Down);
        break;
    case BandDrag: {
        DragPushButton *m = w.graph().bandMarker(band);
        // The marker moves from start to start + delta in 40 equal steps, and step 40 lands
        // exactly on delta before the release.
        const QPoint grip(5, 5), start = m->pos() + grip, delta(pick(-200, 200), pick(-40, 40));
        press(m, grip);
        for (int k = 1; k <= 40; ++k)
            moveTo(m, start + delta * k / 40);
        release(m, grip);
        break;
    }
    case CrossoverDrag: {
        DragPushButton *m = pick(0, 1) ? w.graph().hpfMarker() : w.graph().lpfMarker();
        // Crossover markers move only horizontally, up to 300 pixels in total, in 10 steps.
        const QPoint grip(5, 5), start = m->pos() + grip, delta(pick(-300, 300), 0);
        press(m, grip);
        for (int k = 1; k <= 10; ++k)
            moveTo(m, start + delta * k / 10);
        release(m, grip);
        break;
    }
    case TypeMenu: {
        QMenu *menu = w.crossoverEditor().typeMenu(pick(0, 1) ? FilterSide::High : FilterSide::Low);
        choose(w, menu->actions().at(pick(0, menu->actions().size() - 1)));
        break;
    }
    case Bypass:
        click(ui.BT_EQ_BYPASS);
        break;
    case PhaseClick:
        click(t.BT_Phase_Table[size_t(ch)]);
        break;
    case MatrixTyped: {
        Matrix *m = openSources(w);
        if (!m)
            return false;
        QLineEdit *cell = m->form().Edit_Mix[size_t(pick(0, 19))];
        // A disabled or hidden cell is skipped, yet the gesture still counts as performed.
        if (cell->isEnabled() && cell->isVisible())
            typeInto(cell, QString::number(pick(0, 100) / 100.0, 'f', 2));
        m->close();
        break;
    }
    case RoleChoice: {
        Matrix *m = openSources(w);
        if (!m)
            return false;
        QAction *a = m->roleAction(ch, pick(1, 27));
        if (a->isEnabled())
            choose(w, a);
        m->close();
        break;
    }
    case LinkSync: {
        click(t.BT_CH_Table[size_t(pick(0, 1))]);
        click(ui.BT_LINK); // on a linked channel this unlinks instead
        // The link dialog is confirmed only when it is visible after the click.
        if (LinkForm *d = w.dialogs().linkForm(); d && d->isVisible()) {
            click(d->form()->pushButton);
            d->close();
        }
        break;
    }
    case CarMapDelay: {
        click(ui.BT_CAR_MAP);
        CarMap *map = w.dialogs().carMap();
        if (!map)
            return false;
        // Only the first car position that maps to a channel gets a new delay.
        for (int p = 0; p < form::kCarPositions; ++p)
            if (map->channelOf(p) >= 0) {
                map->field(p)->setText(QString::number(pick(0, 500)));
                QTest::keyClick(map->field(p), Qt::Key_Return);
                break;
            }
        map->close();
        break;
    }
    case FlatReset:
        // The expected prompt and its Yes answer are queued before the click, because the click
        // raises the confirmation.
        answers.expect(QStringLiteral("确定要将当前机器复位到出厂模式？"));
        answers.answers << QMessageBox::Yes;
        click(ui.BT_EQ_RESET);
        break;
    case OneQForAll:
        typeInto(ui.Edit_Q_SetText, QString::number(pick(4, 100) / 10.0, 'f', 1));
        break;
    case NoiseGateMenu:
        choose(w, w.optionMenu().noiseGateItem(pick(0, 6)));
        break;
    case TypedRefused: {
        // One of six fields, including the shared Q field, receives one of the refused texts.
        QLineEdit *const fields[] = {t.Edit_EQ_Freq_Table[size_t(band)], t.Edit_EQ_Gain_Table[size_t(band)],
                                     t.Edit_EQ_Q_Table[size_t(band)], t.Edit_CHVol_Table[size_t(ch)],
                                     t.Edit_CHDelay_Table[size_t(ch)], ui.Edit_Q_SetText};
        typeInto(fields[pick(0, 5)], QString::fromLatin1(kRefused[pick(0, int(std::size(kRefused)) - 1)]));
        break;
    }
    case UndoKey:
        // Undo and redo go to the window itself, with no channel selected first.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        break;
    case RedoKey:
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        break;
    case GestureCount:
        break;
    }
    return true;
}

} // namespace kx::test
