// A marker on the response graph that follows the mouse while the left
// button drags it. It never shows a pressed state and never emits clicked():
// its press, move and key handlers replace QPushButton's. A click gives it
// the focus (it is not in the Tab order), so the value field focused before
// no longer takes the arrow keys; on the marker they change nothing.
#pragma once

#include <QPoint>
#include <QPushButton>

class QKeyEvent;
class QMouseEvent;

namespace kx {

class DragPushButton : public QPushButton
{
    Q_OBJECT

public:
    // Where a dragged band marker may go, in window pixels: its left edge from
    // 20 Hz to 20 kHz, its top between +15 and -15 dB. A crossover marker's
    // left edge sits 12 pixels off its corner, so its limits are shifted.
    static constexpr int kLeftMin = 234;
    static constexpr int kLeftMax = 1246;
    static constexpr int kTopMin = 101;
    static constexpr int kTopMax = 230;
    // A crossover marker rides at this top while it is dragged.
    static constexpr int kCrossoverDragTop = 168;

    // Its look (form::bandMarkerSheet() for a band marker) is given by the
    // graph once the marker has its name, from the window's sheet.
    DragPushButton(const QString &text, QWidget *parent);

    // The left edge's drag limits (kLeftMin..kLeftMax unless set).
    void setLeftLimits(int min, int max)
    {
        leftMin_ = min;
        leftMax_ = max;
    }
    int leftMin() const { return leftMin_; }
    int leftMax() const { return leftMax_; }
    // Crossover markers keep kCrossoverDragTop while dragged.
    void setFixedHeightDrag(bool fixed) { fixedHeight_ = fixed; }
    bool fixedHeightDrag() const { return fixedHeight_; }

    // A press at `pos` (inside the marker) starts a drag.
    void pressAt(const QPointF &pos);
    // Moves the marker by the mouse displacement since the press, to a move
    // at `pos` (inside the marker), within the limits above.
    void dragTo(const QPointF &pos);

    // Position of the last press and the last move inside the marker,
    // rounded to whole pixels.
    QPoint pressPosition() const { return {Press_X, Press_Y}; }
    QPoint movePosition() const { return {Move_X, Move_Y}; }

signals:
    void Mark_Point_UpdateEvent(int X, int Y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Arrow keys do nothing: a marker moved without its value would show
    // what the machine does not have. Other keys go to the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    int Press_X = 0, Press_Y = 0;
    int Move_X = 0, Move_Y = 0;
    bool fixedHeight_ = false;
    int leftMin_ = kLeftMin;
    int leftMax_ = kLeftMax;
};

} // namespace kx
